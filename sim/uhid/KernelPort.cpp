// The uhid character device: one open file per emulated device, one struct uhid_event per
// read or write.
#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/uhid/UhidPort.h"

namespace orvanta::sim::uhid {
namespace {

constexpr uint16_t kBusUsb = 0x03;
constexpr uint32_t kDeviceVersion = 0x0100;

bool sendEvent(int fd, const uhid_event& event) {
    for (;;) {
        const ssize_t n = ::write(fd, &event, sizeof event);
        if (n == static_cast<ssize_t>(sizeof event)) {
            return true;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
}

// One event as the kernel gives it; false when none is pending.
bool readEvent(int fd, PortEvent& out) {
    uhid_event event{};
    const ssize_t n = ::read(fd, &event, sizeof event);
    if (n <= 0) {
        return false;
    }
    out = PortEvent{};
    switch (event.type) {
        case UHID_OPEN:
            out.type = PortEvent::Type::Open;
            break;
        case UHID_CLOSE:
            out.type = PortEvent::Type::Close;
            break;
        case UHID_OUTPUT: {
            out.type = PortEvent::Type::Output;
            const std::size_t size = std::min<std::size_t>(event.u.output.size, UHID_DATA_MAX);
            out.data.assign(event.u.output.data, event.u.output.data + size);
            break;
        }
        case UHID_SET_REPORT: {
            out.type = PortEvent::Type::SetReport;
            out.requestId = event.u.set_report.id;
            out.featureReport = event.u.set_report.rtype == UHID_FEATURE_REPORT;
            const std::size_t size = std::min<std::size_t>(event.u.set_report.size, UHID_DATA_MAX);
            out.data.assign(event.u.set_report.data, event.u.set_report.data + size);
            break;
        }
        case UHID_GET_REPORT:
            out.type = PortEvent::Type::GetReport;
            out.requestId = event.u.get_report.id;
            out.featureReport = event.u.get_report.rtype == UHID_FEATURE_REPORT;
            break;
        default:
            out.type = PortEvent::Type::Other;
            break;
    }
    return true;
}

// The kernel keeps at most 32 events of a device and drops the output reports beyond them,
// while the host's write returns as if the report was taken (the interrupt path, which the e2e
// guest's usbhid quirk turns into waiting SET_REPORT requests for four ids only). Threads of the
// port's own, one on each processor at real-time priority where allowed, take each event as it
// comes: the one on the writer's processor runs before the writer's next write, so that the
// bridge's slower handling of a burst never loses one.
class KernelPort final : public UhidPort {
  public:
    explicit KernelPort(int fd) : fd_(fd), ready_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (pipe2(stop_, O_CLOEXEC) != 0) {
            stop_[0] = stop_[1] = -1;
        }
        const long processors = std::clamp(sysconf(_SC_NPROCESSORS_ONLN), 1L, kMostReaders);
        for (long cpu = 0; cpu < processors; ++cpu) {
            readers_.emplace_back([this, cpu] { takeEvents(static_cast<int>(cpu)); });
        }
    }
    ~KernelPort() override {
        const char stop = 1;
        const bool told = stop_[1] >= 0 && ::write(stop_[1], &stop, 1) == 1;
        for (std::thread& reader : readers_) {
            if (told) {
                reader.join();
            } else {
                reader.detach();  // never: the pipe was made; the process ends anyway
            }
        }
        uhid_event event{};
        event.type = UHID_DESTROY;
        send(event);
        ::close(fd_);
        ::close(ready_);
        ::close(stop_[0]);
        ::close(stop_[1]);
    }

    int pollFd() const override { return ready_; }

    bool nextEvent(PortEvent& out) override {
        std::lock_guard lock(mutex_);
        if (taken_.empty()) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t cleared = ::read(ready_, &count, sizeof count);
            return false;
        }
        out = std::move(taken_.front());
        taken_.pop_front();
        return true;
    }

    bool sendInput(std::span<const uint8_t> report) override {
        if (report.size() > UHID_DATA_MAX) {
            return false;
        }
        uhid_event event{};
        event.type = UHID_INPUT2;
        event.u.input2.size = static_cast<uint16_t>(report.size());
        std::memcpy(event.u.input2.data, report.data(), report.size());
        return send(event);
    }

    void replySetReport(uint32_t requestId, bool accepted) override {
        uhid_event event{};
        event.type = UHID_SET_REPORT_REPLY;
        event.u.set_report_reply.id = requestId;
        event.u.set_report_reply.err = accepted ? 0 : EIO;
        send(event);
    }

    void refuseGetReport(uint32_t requestId) override {
        uhid_event event{};
        event.type = UHID_GET_REPORT_REPLY;
        event.u.get_report_reply.id = requestId;
        event.u.get_report_reply.err = EIO;
        send(event);
    }

  private:
    bool send(const uhid_event& event) { return sendEvent(fd_, event); }

    void takeEvents(int cpu) {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        CPU_SET(cpu, &cpus);
        pthread_setaffinity_np(pthread_self(), sizeof cpus, &cpus);  // best effort
        sched_param priority{};
        priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);  // best effort
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
                return;
            }
            if ((fds[1].revents & POLLIN) != 0) {
                return;
            }
            // Read and queued under one lock, so that the events keep their order.
            for (bool taken = true; taken;) {
                bool wasEmpty = false;
                {
                    std::lock_guard lock(mutex_);
                    PortEvent event;
                    taken = readEvent(fd_, event);
                    if (taken) {
                        wasEmpty = taken_.empty();
                        taken_.push_back(std::move(event));
                    }
                }
                if (wasEmpty) {
                    const uint64_t one = 1;
                    [[maybe_unused]] const ssize_t told = ::write(ready_, &one, sizeof one);
                }
            }
        }
    }

    static constexpr long kMostReaders = 16;

    const int fd_;
    const int ready_;  // readable while events are taken and not yet handed on
    int stop_[2] = {-1, -1};
    std::mutex mutex_;
    std::deque<PortEvent> taken_;
    std::vector<std::thread> readers_;
};

bool create(int fd, const PortSetup& setup) {
    if (setup.descriptor.size() > HID_MAX_DESCRIPTOR_SIZE) {
        errno = EINVAL;
        return false;
    }
    uhid_event event{};
    event.type = UHID_CREATE2;
    auto& c = event.u.create2;
    std::strncpy(reinterpret_cast<char*>(c.name), setup.name.c_str(), sizeof c.name - 1);
    std::strncpy(reinterpret_cast<char*>(c.phys), "orvanta-uhid", sizeof c.phys - 1);
    std::strncpy(reinterpret_cast<char*>(c.uniq), setup.uniq.c_str(), sizeof c.uniq - 1);
    c.rd_size = static_cast<uint16_t>(setup.descriptor.size());
    c.bus = kBusUsb;
    c.vendor = setup.vendorId;
    c.product = setup.productId;
    c.version = kDeviceVersion;
    std::memcpy(c.rd_data, setup.descriptor.data(), setup.descriptor.size());
    return sendEvent(fd, event);
}

}  // namespace

std::unique_ptr<UhidPort> openKernelPort(const PortSetup& setup) {
    const int fd = ::open("/dev/uhid", O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return nullptr;
    }
    if (!create(fd, setup)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    return std::make_unique<KernelPort>(fd);
}

}  // namespace orvanta::sim::uhid
