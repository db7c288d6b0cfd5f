// The uhid character device: one open file per emulated device, one struct uhid_event per
// read or write.
#include <fcntl.h>
#include <linux/uhid.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

class KernelPort final : public UhidPort {
  public:
    explicit KernelPort(int fd) : fd_(fd) {}
    ~KernelPort() override {
        uhid_event event{};
        event.type = UHID_DESTROY;
        send(event);
        ::close(fd_);
    }

    int pollFd() const override { return fd_; }

    bool nextEvent(PortEvent& out) override {
        uhid_event event{};
        const ssize_t n = ::read(fd_, &event, sizeof event);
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
                const std::size_t size =
                    std::min<std::size_t>(event.u.set_report.size, UHID_DATA_MAX);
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

    const int fd_;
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
