#include "tests/windows-hid/PipeHost.h"

#include <algorithm>
#include <array>
#include <cwchar>

#include "files/Utf8Paths.h"

namespace orvanta::testing {
namespace {

// Input reports wait there until the program reads them, as in the HID driver's queue.
constexpr DWORD kOutboundBuffer = 1 << 20;
// Longer than any simulated device takes for a report; the program's own time-outs decide.
constexpr int kDeviceWriteTimeoutMs = 10000;
constexpr DWORD kPollMs = 5;
constexpr std::size_t kListeningInstances = 3;
constexpr std::size_t kKbootReportLength = 36;
constexpr std::size_t kHalfKayReportLength = 1089;
constexpr uint16_t kMessageReportLength = 65;

// The input report length Windows would show: KBOOT's numbered reports are as long as its
// output ones, HalfKay has none, a running instrument sends 64-byte messages.
uint16_t inputLengthFor(std::size_t outputLength) {
    if (outputLength == kKbootReportLength) {
        return static_cast<uint16_t>(kKbootReportLength);
    }
    return outputLength == kHalfKayReportLength ? 0 : kMessageReportLength;
}

// Only KBOOT numbers its reports; a read of the others gives the bytes after report id 0.
bool numbersReports(std::size_t outputLength) {
    return outputLength == kKbootReportLength;
}

// The USB device node's location path, in PCI terms, of a served port ("2-2.3":
// the second controller's root hub, #USB(2)#USB(3)); empty when there is none.
std::wstring locationPathOf(const std::string& port) {
    const std::size_t dash = port.find('-');
    if (dash == std::string::npos || dash + 1 == port.size()) {
        return {};
    }
    const std::string bus = port.substr(0, dash);
    std::wstring path = bus == "1"   ? ORVANTA_HID_ROOT_HUB_1
                        : bus == "2" ? ORVANTA_HID_ROOT_HUB_2
                                     : L"";
    if (path.empty()) {
        return {};
    }
    path += L"#USB(";
    for (std::size_t i = dash + 1; i < port.size(); ++i) {
        path += port[i] == '.' ? std::wstring(L")#USB(") : std::wstring(1, port[i]);
    }
    return path + L")";
}

// UTF-8 into a fixed wide field, cut to fit.
template <std::size_t N>
void copyWide(wchar_t (&out)[N], const std::string& text) {
    const std::wstring wide = pathFromUtf8(text).wstring();
    const std::size_t length = std::min(wide.size(), N - 1);
    std::copy_n(wide.begin(), length, out);
    out[length] = L'\0';
}

HANDLE newInstance(const std::wstring& name) {
    return ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                              PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT,
                              PIPE_UNLIMITED_INSTANCES, kOutboundBuffer, 0, 0, nullptr);
}

struct Event {
    Event() { overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~Event() { ::CloseHandle(overlapped.hEvent); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    OVERLAPPED overlapped{};
};

// Waits for a client on the instance while keepGoing holds; true once one is connected.
template <typename KeepGoing>
bool waitForClient(HANDLE instance, KeepGoing keepGoing) {
    Event connect;
    if (::ConnectNamedPipe(instance, &connect.overlapped) == 0) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_PIPE_CONNECTED) {
            return true;
        }
        if (error != ERROR_IO_PENDING) {
            return false;
        }
    }
    while (keepGoing()) {
        if (::WaitForSingleObject(connect.overlapped.hEvent, kPollMs) == WAIT_OBJECT_0) {
            DWORD unused = 0;
            return ::GetOverlappedResult(instance, &connect.overlapped, &unused, FALSE) != 0;
        }
    }
    ::CancelIoEx(instance, &connect.overlapped);
    DWORD unused = 0;
    ::GetOverlappedResult(instance, &connect.overlapped, &unused, TRUE);
    return false;
}

}  // namespace

struct PipeHost::Served {
    std::shared_ptr<sim::VirtualDevice> device;
    std::wstring pipeName;
    OrvantaHidEntry entry{};
    int number = 0;
    std::atomic<bool> gone{false};
    std::atomic<int> taken{0};
};

PipeHost::PipeHost(sim::VirtualHidBus& bus, HidBackend& backend, std::wstring tag,
                   std::map<std::string, std::string> ports)
    : bus_(bus), backend_(backend), tag_(std::move(tag)), ports_(std::move(ports)) {
    // Both pipes exist before the constructor returns, so a program started next finds them.
    const HANDLE control = newInstance(ORVANTA_HID_PIPE_PREFIX + tag_);
    syncWithBus();
    watcher_ = std::thread([this] { watchBus(); });
    control_ = std::thread([this, control] { serveControl(control); });
}

PipeHost::~PipeHost() {
    stopping_ = true;
    watcher_.join();
    control_.join();
    // Listeners may still start a connection's thread while they end.
    for (;;) {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            threads.swap(threads_);
        }
        if (threads.empty()) {
            break;
        }
        for (auto& thread : threads) {
            thread.join();
        }
    }
}

int PipeHost::reportsTaken(std::size_t outputLength) const {
    std::lock_guard lock(mutex_);
    int taken = 0;
    for (const auto& served : served_) {
        if (served->device->outputReportLength() == outputLength) {
            taken += served->taken;
        }
    }
    return taken;
}

// New devices on the bus get a pipe (listening before the control pipe lists them); devices
// that left it lose theirs, so that opening them fails as opening an unplugged device does.
void PipeHost::watchBus() {
    while (!stopping_) {
        ::Sleep(kPollMs);
        syncWithBus();
    }
}

void PipeHost::syncWithBus() {
    const auto onBus = bus_.devices();
    std::lock_guard lock(mutex_);
    for (const auto& served : served_) {
        if (std::find(onBus.begin(), onBus.end(), served->device) == onBus.end()) {
            served->gone = true;
        }
    }
    for (const auto& device : onBus) {
        const bool known = std::any_of(served_.begin(), served_.end(),
                                       [&](const auto& s) { return s->device == device; });
        if (known) {
            continue;
        }
        auto served = std::make_shared<Served>();
        served->device = device;
        served->number = nextNumber_++;
        served->pipeName = ORVANTA_HID_PIPE_PREFIX + tag_ + L"-" + std::to_wstring(served->number);
        const HidDeviceInfo info = device->info();
        std::wcsncpy(served->entry.pipe, served->pipeName.c_str(), 95);
        copyWide(served->entry.serial, info.serialNumber);
        copyWide(served->entry.manufacturer, info.manufacturer);
        copyWide(served->entry.product, info.product);
        served->entry.vendorId = device->vendorId();
        served->entry.productId = device->productId();
        served->entry.outputLength = static_cast<uint16_t>(device->outputReportLength());
        served->entry.inputLength = inputLengthFor(device->outputReportLength());
        const auto shown = ports_.find(info.port);
        const std::wstring location =
            locationPathOf(shown == ports_.end() ? info.port : shown->second);
        std::wcsncpy(served->entry.location, location.c_str(), 95);
        served->entry.node =
            static_cast<uint32_t>(served->number + 1) * ORVANTA_HID_NODES_PER_DEVICE;
        // A running instrument or KBOOT bootloader as one interface of a composite device,
        // the HalfKay bootloader as a device of its own, so that the program meets both trees.
        served->entry.composite = device->outputReportLength() != kHalfKayReportLength;
        served->entry.interfaceNumber = static_cast<uint16_t>(std::max(info.interfaceNumber, 0));
        served_.push_back(served);
        const HANDLE first = newInstance(served->pipeName);
        threads_.emplace_back([this, served, first] { listen(served, first); });
    }
}

OrvantaHidList PipeHost::list() const {
    OrvantaHidList list{};
    std::lock_guard lock(mutex_);
    for (const auto& served : served_) {
        if (!served->gone && list.count < ORVANTA_HID_MAX_DEVICES) {
            list.entries[list.count++] = served->entry;
        }
    }
    return list;
}

void PipeHost::serveControl(HANDLE instance) {
    while (!stopping_ && waitForClient(instance, [this] { return !stopping_.load(); })) {
        std::array<char, 16> request{};
        DWORD got = 0;
        Event io;
        if (::ReadFile(instance, request.data(), request.size(), &got, &io.overlapped) != 0 ||
            ::GetLastError() == ERROR_IO_PENDING) {
            ::GetOverlappedResult(instance, &io.overlapped, &got, TRUE);
            const OrvantaHidList answer = list();
            DWORD put = 0;
            ::ResetEvent(io.overlapped.hEvent);
            if (::WriteFile(instance, &answer, sizeof answer, &put, &io.overlapped) != 0 ||
                ::GetLastError() == ERROR_IO_PENDING) {
                ::GetOverlappedResult(instance, &io.overlapped, &put, TRUE);
            }
            ::FlushFileBuffers(instance);
        }
        ::DisconnectNamedPipe(instance);
    }
    ::CloseHandle(instance);
}

// Several instances listen at once, so that a program that opens the device twice in quick
// succession (hid_open enumerates, then opens) never finds them all taken, which would fail
// its open (ERROR_PIPE_BUSY). Each client gets its own thread; a fresh instance replaces the
// one it took.
void PipeHost::listen(std::shared_ptr<Served> served, HANDLE first) {
    struct Listening {
        HANDLE instance = INVALID_HANDLE_VALUE;
        std::unique_ptr<Event> connect;
    };
    auto startListening = [&](HANDLE instance) {
        Listening listening{instance, std::make_unique<Event>()};
        if (instance != INVALID_HANDLE_VALUE &&
            ::ConnectNamedPipe(instance, &listening.connect->overlapped) == 0 &&
            ::GetLastError() != ERROR_IO_PENDING) {
            // Connected already (or connected and gone): its thread finds out which.
            ::SetEvent(listening.connect->overlapped.hEvent);
        }
        return listening;
    };
    std::vector<Listening> pool;
    pool.push_back(startListening(first));
    while (pool.size() < kListeningInstances) {
        pool.push_back(startListening(newInstance(served->pipeName)));
    }
    std::vector<HANDLE> events;
    for (const Listening& listening : pool) {
        events.push_back(listening.connect->overlapped.hEvent);
    }
    while (!stopping_ && !served->gone) {
        const DWORD which = ::WaitForMultipleObjects(static_cast<DWORD>(events.size()),
                                                     events.data(), FALSE, kPollMs);
        if (which >= WAIT_OBJECT_0 + events.size()) {
            continue;
        }
        Listening& taken = pool[which - WAIT_OBJECT_0];
        const HANDLE connected = taken.instance;
        taken = startListening(newInstance(served->pipeName));
        events[which - WAIT_OBJECT_0] = taken.connect->overlapped.hEvent;
        std::lock_guard lock(mutex_);
        threads_.emplace_back([this, served, connected] { serveConnection(served, connected); });
    }
    for (Listening& listening : pool) {
        if (listening.instance != INVALID_HANDLE_VALUE) {
            ::CancelIoEx(listening.instance, &listening.connect->overlapped);
            DWORD unused = 0;
            ::GetOverlappedResult(listening.instance, &listening.connect->overlapped, &unused,
                                  TRUE);
            ::CloseHandle(listening.instance);
        }
    }
}

void PipeHost::serveConnection(std::shared_ptr<Served> served, HANDLE pipe) {
    const std::size_t outputLength = served->device->outputReportLength();
    const uint16_t inputLength = served->entry.inputLength;
    std::unique_ptr<HidHandle> device;
    std::vector<uint8_t> message(8192);
    std::vector<uint8_t> input(4096);
    std::vector<uint8_t> report;

    // Input the device queued goes out at once, in the report form a Windows read gives.
    auto sendInputs = [&]() -> bool {
        if (!device || inputLength == 0) {
            return true;
        }
        for (;;) {
            const int n = device->read(input.data(), input.size(), 0);
            if (n < 0) {
                return false;
            }
            if (n == 0) {
                return true;
            }
            report.assign(inputLength, 0);
            const std::size_t offset = numbersReports(outputLength) ? 0 : 1;
            std::copy_n(input.begin(), std::min<std::size_t>(n, inputLength - offset),
                        report.begin() + offset);
            Event writing;
            DWORD put = 0;
            if (::WriteFile(pipe, report.data(), inputLength, &put, &writing.overlapped) == 0 &&
                (::GetLastError() != ERROR_IO_PENDING ||
                 ::GetOverlappedResult(pipe, &writing.overlapped, &put, TRUE) == 0)) {
                return false;
            }
        }
    };

    // A report is read only once the program's write of it is pending, as a HID write always
    // is (hidapi 0.13's hid_write even takes a WriteFile that completes at once for a failure).
    // A read of no bytes tells that a message came without taking it (ERROR_MORE_DATA).
    Event notice;
    bool noticePending = false;
    bool open = true;
    while (open && !stopping_) {
        bool arrived = false;
        DWORD unused = 0;
        if (!noticePending) {
            ::ResetEvent(notice.overlapped.hEvent);
            if (::ReadFile(pipe, message.data(), 0, &unused, &notice.overlapped) != 0 ||
                ::GetLastError() == ERROR_MORE_DATA) {
                arrived = true;
            } else if (::GetLastError() == ERROR_IO_PENDING) {
                noticePending = true;
            } else {
                break;  // the program closed the device
            }
        }
        if (noticePending &&
            ::WaitForSingleObject(notice.overlapped.hEvent, kPollMs) == WAIT_OBJECT_0) {
            noticePending = false;
            if (::GetOverlappedResult(pipe, &notice.overlapped, &unused, FALSE) == 0 &&
                ::GetLastError() != ERROR_MORE_DATA) {
                break;
            }
            arrived = true;
        }
        if (!arrived) {
            open = sendInputs();
            continue;
        }
        // The device takes the report before the program's write of it completes, as a HID
        // write completes only once the device has taken it (the first HalfKay block can take
        // seconds). A report it refuses ends the connection: the program's later writes and
        // reads fail, as they do on a device that went away.
        DWORD got = 0;
        if (::PeekNamedPipe(pipe, message.data(), message.size(), &got, nullptr, nullptr) == 0) {
            break;
        }
        if (!device) {
            device = backend_.openPath(served->device->path());
        }
        if (!device || device->write(message.data(), got, kDeviceWriteTimeoutMs) <= 0) {
            break;
        }
        ++served->taken;
        Event reading;
        if (::ReadFile(pipe, message.data(), message.size(), &got, &reading.overlapped) == 0 &&
            (::GetLastError() != ERROR_IO_PENDING ||
             ::GetOverlappedResult(pipe, &reading.overlapped, &got, TRUE) == 0)) {
            break;
        }
        open = sendInputs();
    }
    if (noticePending) {
        ::CancelIoEx(pipe, &notice.overlapped);
        DWORD unused = 0;
        ::GetOverlappedResult(pipe, &notice.overlapped, &unused, TRUE);
    }
    ::DisconnectNamedPipe(pipe);
    ::CloseHandle(pipe);
}

}  // namespace orvanta::testing
