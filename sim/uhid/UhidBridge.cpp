#include "sim/uhid/UhidBridge.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace orvanta::sim::uhid {
namespace {

constexpr std::size_t kLargestInputReport = 4096;

PortSetup setupFor(const VirtualDevice& device, ReportLayout layout) {
    std::array<char, 64> name{};
    std::snprintf(name.data(), name.size(), "Orvanta simulated device %04x:%04x", device.vendorId(),
                  device.productId());
    return PortSetup{name.data(), device.serialNumber(), device.vendorId(), device.productId(),
                     reportDescriptor(layout)};
}

}  // namespace

UhidBridge::UhidBridge(VirtualHidBus& bus, PortFactory factory)
    : bus_(bus), factory_(std::move(factory)) {}

UhidBridge::~UhidBridge() {
    // Close the virtual side before the uhid devices go, as a host would.
    for (auto& mirror : mirrors_) {
        mirror.handle.reset();
    }
}

bool UhidBridge::sync() {
    const auto onBus = bus_.devices();
    for (auto& mirror : mirrors_) {
        mirror.leftBus = std::find(onBus.begin(), onBus.end(), mirror.device) == onBus.end();
    }
    std::erase_if(mirrors_, [](const Mirror& m) {
        return !m.device->isPlugged() || (m.leftBus && !m.handle);
    });

    bool created = true;
    for (const auto& device : onBus) {
        const bool mirrored = std::any_of(mirrors_.begin(), mirrors_.end(), [&](const Mirror& m) {
            return m.device == device || (m.device->vendorId() == device->vendorId() &&
                                          m.device->productId() == device->productId() &&
                                          m.device->serialNumber() == device->serialNumber());
        });
        if (mirrored) {
            continue;
        }
        const ReportLayout layout = layoutForOutputLength(device->outputReportLength());
        auto port = factory_(setupFor(*device, layout));
        if (!port) {
            created = false;
            continue;
        }
        mirrors_.push_back(Mirror{device, layout, std::move(port), nullptr, false});
    }
    return created;
}

void UhidBridge::serviceEvents() {
    PortEvent event;
    for (auto& mirror : mirrors_) {
        while (mirror.port->nextEvent(event)) {
            handle(mirror, event);
        }
    }
}

void UhidBridge::handle(Mirror& mirror, const PortEvent& event) {
    switch (event.type) {
        case PortEvent::Type::Open:
            // By its path: another device with the same ids (two HalfKay bootloaders) must
            // not get this one's reports. Once it has left the bus nothing is opened.
            if (!mirror.leftBus && !mirror.handle) {
                mirror.handle = bus_.openPath(mirror.device->path());
            }
            break;
        case PortEvent::Type::Close:
            mirror.handle.reset();
            break;
        case PortEvent::Type::Output:
            deliver(mirror, event.data);
            break;
        case PortEvent::Type::SetReport:
            mirror.port->replySetReport(event.requestId,
                                        !event.featureReport && deliver(mirror, event.data));
            break;
        case PortEvent::Type::GetReport:
            mirror.port->refuseGetReport(event.requestId);
            break;
        case PortEvent::Type::Other:
            break;
    }
}

bool UhidBridge::deliver(Mirror& mirror, const std::vector<uint8_t>& report) {
    if (!mirror.handle || report.empty()) {
        return false;
    }
    return mirror.handle->write(report.data(), report.size(), kDeviceWriteTimeoutMs) > 0;
}

void UhidBridge::sendInputs() {
    std::array<uint8_t, kLargestInputReport> buffer{};
    for (auto& mirror : mirrors_) {
        if (!mirror.handle || mirror.device->pendingInputCount() == 0) {
            continue;
        }
        const int n = mirror.handle->read(buffer.data(), buffer.size(), 0);
        if (n <= 0) {
            continue;
        }
        const auto report = fullLengthInput(mirror.layout, {buffer.data(), std::size_t(n)});
        if (!report.empty()) {
            mirror.port->sendInput(report);
        }
    }
}

bool UhidBridge::hasPendingInput() const {
    return std::any_of(mirrors_.begin(), mirrors_.end(), [](const Mirror& m) {
        return m.handle && m.device->pendingInputCount() > 0;
    });
}

std::vector<int> UhidBridge::pollFds() const {
    std::vector<int> fds;
    for (const auto& mirror : mirrors_) {
        if (mirror.port->pollFd() >= 0) {
            fds.push_back(mirror.port->pollFd());
        }
    }
    return fds;
}

}  // namespace orvanta::sim::uhid
