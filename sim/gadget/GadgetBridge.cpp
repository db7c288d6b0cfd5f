/*
 * Carries HID reports between simulated devices on a virtual bus and the USB gadgets that present
 * them to a host. The caller alternates sync, which follows each instrument's current device and
 * binds or unbinds its gadget, with service, which takes the gadget's requests, writes output
 * reports to the device's handle and passes input back. What is in progress is kept in each Port,
 * and the bridge's own delays are deadlines compared with the time passed in, so they pass only as
 * these calls are repeated.
 */
#include "sim/gadget/GadgetBridge.h"

#include <algorithm>
#include <array>

namespace orvanta::sim::gadget {
namespace {

// Well below the 5 s after which the host gives up on a control transfer.
constexpr int kDeviceWriteTimeoutMs = 4000;
constexpr std::size_t kLargestInputReport = 4096;

GadgetSetup setupFor(const VirtualDevice& device, const std::string& udc,
                     uhid::ReportLayout layout) {
    const HidDeviceInfo info = device.info();
    return GadgetSetup{udc,
                       device.vendorId(),
                       device.productId(),
                       info.serialNumber,
                       info.manufacturer,
                       info.product,
                       layout,
                       uhid::reportDescriptor(layout)};
}

}  // namespace

GadgetBridge::GadgetBridge(VirtualHidBus& bus, GadgetFactory factory, BridgeTiming timing)
    : bus_(bus), factory_(std::move(factory)), timing_(timing) {}

GadgetBridge::~GadgetBridge() {
    for (auto& port : ports_) {
        unbind(port, Clock::now());
    }
}

void GadgetBridge::addPort(SimulatedInstrument& instrument, std::string udc,
                           BootloaderFaults faults) {
    Port port;
    port.instrument = &instrument;
    port.udc = std::move(udc);
    port.faults = faults;
    ports_.push_back(std::move(port));
}

bool GadgetBridge::sync(Clock::time_point now) {
    bool bound = true;
    for (auto& port : ports_) {
        syncPort(port, now);
        // The bind comes first in the expression, so a failure on one port does not skip the ports
        // after it.
        bound = bindIfDue(port, now) && bound;
    }
    return bound;
}

void GadgetBridge::syncPort(Port& port, Clock::time_point now) {
    auto current = port.instrument->device();
    const auto onBus = bus_.devices();
    const bool enumerated = std::find(onBus.begin(), onBus.end(), port.device) != onBus.end();
    // A device that left the enumeration restarts once its host lets go, and not before the
    // host has taken its last answer (a bootloader's reply to its reset command).
    if (port.handle && port.device == current && !enumerated) {
        // Noted once per restart: later syncs leave restartSince alone, or the upper bound below
        // would never be reached.
        if (!port.restarting) {
            port.restarting = true;
            port.restartSince = now;
            port.answered = false;
        }
        // Taken means both that the device's queue is empty and that the gadget's last report has
        // gone to the host.
        if (!port.answered && port.device->pendingInputCount() == 0 &&
            (!port.function || port.function->readyForInput())) {
            port.answered = true;
            port.answeredSince = now;
        }
        // With the default timing the handle closes 250 ms after the answer was taken, or after
        // 1250 ms if the host never takes it.
        if ((port.answered && now - port.answeredSince >= timing_.restartDelay) ||
            now - port.restartSince >= timing_.lastAnswerBound + timing_.restartDelay) {
            port.handle.reset();
            // Asked again because closing the handle may let the successor appear; it is then
            // picked up in this same pass.
            current = port.instrument->device();
        }
    }
    // unbind clears port.device, so the next block can take on the successor at once.
    if (port.device && (port.device != current || !port.device->isPlugged())) {
        unbind(port, now);
    }
    if (!port.device && current) {
        port.device = current;
        port.bindDue = true;
        // A gadget unbound at 1000 ms with a gap of 300 ms gets its successor at 1300 ms; if the
        // new device appears later than that, it is due immediately.
        port.bindAt = port.everBound ? port.unboundAt + timing_.gap : now;
    }
}

// Returns false only when the factory fails. Handle and gadget stay in locals until both exist, so
// a failed attempt leaves bindDue set and the next sync tries again.
bool GadgetBridge::bindIfDue(Port& port, Clock::time_point now) {
    if (!port.bindDue || now < port.bindAt) {
        return true;
    }
    const auto layout = uhid::layoutForOutputLength(port.device->outputReportLength());
    auto handle = bus_.openPath(port.device->path());
    if (!handle) {
        return true;  // gone meanwhile; the next sync sees its successor
    }
    auto function = factory_(setupFor(*port.device, port.udc, layout));
    if (!function) {
        return false;
    }
    port.layout = layout;
    port.function = std::move(function);
    port.handle = std::move(handle);
    port.bindDue = false;
    port.everBound = true;
    port.faulty = port.instrument->mode() == InstrumentMode::HalfKay ||
                  port.instrument->mode() == InstrumentMode::Kboot;
    // Write numbers, and with them the faults, start anew with each gadget.
    port.writes = 0;
    port.setReportHeld = false;
    port.erased = false;
    port.restarting = false;
    port.nextInput = now;
    return true;
}

void GadgetBridge::service(Clock::time_point now) {
    for (auto& port : ports_) {
        servicePort(port, now);
    }
}

void GadgetBridge::servicePort(Port& port, Clock::time_point now) {
    GadgetEvent event;
    // function is tested on each round because onOutput may pull the cable and destroy it. A held
    // SET_REPORT ends the loop until it is decided.
    while (port.function && !port.setReportHeld && port.function->nextEvent(event)) {
        if (event.type == GadgetEvent::Type::Output) {
            onOutput(port, std::move(event.data), now);
        } else {
            port.setReportHeld = true;
            port.setReportSince = now;
        }
    }
    if (port.function && port.setReportHeld) {
        decideSetReport(port, now);
    }
    // At most one input report goes out per call. A device is looked at only behind the handle
    // test, since unbind clears both.
    if (!port.function || !port.handle || port.device->pendingInputCount() == 0 ||
        now < port.nextInput || !port.function->readyForInput()) {
        return;
    }
    std::array<uint8_t, kLargestInputReport> buffer{};
    const int n = port.handle->read(buffer.data(), buffer.size(), 0);
    if (n <= 0) {
        return;
    }
    const auto report = uhid::fullLengthInput(port.layout, {buffer.data(), std::size_t(n)});
    if (!report.empty()) {
        port.function->sendInput(report);
    }
    // Counted from now rather than from the last slot, so a late call is not followed by a burst.
    port.nextInput = now + timing_.inputInterval;
}

void GadgetBridge::onOutput(Port& port, std::vector<uint8_t> report, Clock::time_point now) {
    const int64_t index = port.writes++;
    if (port.faulty && port.faults.unplugAt == index) {
        pullCable(port, now);
        return;
    }
    if (port.faulty && port.faults.refuseFrom >= 0 && index >= port.faults.refuseFrom) {
        return;  // the kernel acknowledged it already: all a device can do is drop it
    }
    deliver(port, report);
}

// Runs again on each service call while the request is held. port.writes moves only once it is
// decided, so every attempt sees the same index.
void GadgetBridge::decideSetReport(Port& port, Clock::time_point now) {
    // Decided before the frame is read: once it is read, the host's write has succeeded.
    const int64_t index = port.writes;
    if (port.faulty && port.faults.unplugAt == index) {
        pullCable(port, now);
        return;
    }
    if (port.faulty && port.faults.refuseFrom >= 0 && index >= port.faults.refuseFrom) {
        port.function->refuseSetReport();
        port.setReportHeld = false;
        ++port.writes;
        return;
    }
    // The delay runs from the arrival of the request and ends for good, until the next bind, with
    // the first frame that has data.
    if (!port.erased && now - port.setReportSince < timing_.firstFrameDelay) {
        return;
    }
    auto report = port.function->acceptSetReport();
    port.setReportHeld = false;
    ++port.writes;
    // An empty report means the host gave up: the write still counts, but the next frame has to
    // wait out the delay again.
    if (!report.empty()) {
        port.erased = true;
        deliver(port, report);
    }
}

void GadgetBridge::deliver(Port& port, const std::vector<uint8_t>& report) {
    if (!port.handle || report.empty()) {
        return;
    }
    // The virtual device takes a report id first, as hidapi writes it.
    std::vector<uint8_t> written;
    // An unnumbered report AA BB is written as 00 AA BB; a numbered one already starts with its
    // id.
    if (!uhid::numbersReports(port.layout)) {
        written.push_back(0);
    }
    written.insert(written.end(), report.begin(), report.end());
    port.handle->write(written.data(), written.size(), kDeviceWriteTimeoutMs);
}

// Leaves the port without function, handle and device, so callers must return without touching
// them.
void GadgetBridge::pullCable(Port& port, Clock::time_point now) {
    unbind(port, now);
    port.instrument->switchTo(InstrumentMode::Off);
}

void GadgetBridge::unbind(Port& port, Clock::time_point now) {
    // unboundAt moves only when a gadget really goes, so dropping a bind that was still pending
    // does not lengthen the gap.
    if (port.function) {
        port.function.reset();
        port.unboundAt = now;
    }
    port.handle.reset();
    port.device.reset();
    port.bindDue = false;
    port.setReportHeld = false;
    port.restarting = false;
}

bool GadgetBridge::busy() const {
    return std::any_of(ports_.begin(), ports_.end(), [](const Port& p) {
        // These states move on by time or by the device, which the gadgets' descriptors need not
        // signal, so the caller has to poll faster.
        return p.bindDue || p.setReportHeld || p.restarting ||
               (p.handle && p.device && p.device->pendingInputCount() > 0);
    });
}

std::vector<int> GadgetBridge::pollFds() const {
    std::vector<int> fds;
    for (const auto& port : ports_) {
        if (port.function && port.function->pollFd() >= 0) {
            fds.push_back(port.function->pollFd());
        }
    }
    return fds;
}

std::size_t GadgetBridge::boundCount() const {
    return static_cast<std::size_t>(std::count_if(
        ports_.begin(), ports_.end(), [](const Port& p) { return p.function != nullptr; }));
}

}  // namespace orvanta::sim::gadget
