/*
 * Models one instrument whose bus device is replaced at each change of mode, while its serial,
 * port, flash and presets stay. Mode changes go through switchTo, which detaches the old device,
 * then builds and attaches the new one. Delayed restarts and two-step resets keep a flag between
 * their two calls. The mutex is recursive because other methods call switchTo while holding it.
 */
#include "sim/SimulatedInstrument.h"

#include <cstdio>

#include "devices/KindNames.h"
#include "sim/VirtualHidBus.h"

namespace orvanta::sim {
namespace {

constexpr const char* kManufacturer = "Orvanta";

std::string productName(const DeviceKind& kind, InstrumentMode mode) {
    switch (mode) {
        case InstrumentMode::HalfKay:
            return "HalfKay bootloader";
        case InstrumentMode::Kboot:
            return std::string(kind.displayName) + " KBOOT bootloader";
        default:
            return kind.displayName;
    }
}

}  // namespace

// Only a to z are shifted, by hand, so digits stay and the locale plays no part. Four digits is a
// minimum width: 7 gives 0007, 12345 keeps all five.
std::string madeUpSerial(const DeviceKind& kind, int n) {
    std::string serial;
    for (char c : kindSlug(kind)) {
        if (c != '-') {
            serial += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
    }
    char number[16];
    std::snprintf(number, sizeof number, "%04d", n);
    return serial + number;
}

SimulatedInstrument::SimulatedInstrument(VirtualHidBus& bus, const DeviceKind& kind,
                                         std::string serial)
    : bus_(bus),
      kind_(kind),
      serial_(serial.empty() ? madeUpSerial(kind, 1) : std::move(serial)),
      port_(bus.newPort()),
      flash_(kind.flashSize, 0xFF) {}

SimulatedInstrument::~SimulatedInstrument() {
    switchTo(InstrumentMode::Off);
}

void SimulatedInstrument::switchTo(InstrumentMode mode) {
    std::lock_guard lock(mutex_);
    if (device_) {
        bus_.detach(*device_);
        device_.reset();
    }
    // Any switch cancels a restart or reset still under way, so a late hostClosed or finishReset
    // cannot replace the mode chosen here.
    restartPending_ = false;
    resetting_ = false;
    mode_ = mode;
    switch (mode) {
        case InstrumentMode::Off:
            return;
        case InstrumentMode::Running:
            device_ = makeRunningInstrument(*this);
            break;
        case InstrumentMode::HalfKay:
            device_ = makeHalfKayBootloader(*this);
            break;
        case InstrumentMode::Kboot:
            device_ = makeKbootBootloader(*this);
            break;
    }
    // Set before attach, so the device already has its identity and port when the bus gets it.
    device_->setIdentity(serial_, kManufacturer, productName(kind_, mode));
    device_->setPort(port_);
    bus_.attach(device_);
}

void SimulatedInstrument::restartWhenClosed(InstrumentMode mode) {
    std::lock_guard lock(mutex_);
    restartPending_ = true;
    pendingMode_ = mode;
    if (device_) {
        // The device stays in device_ until hostClosed, so a host that has it open can still fetch
        // the last answer.
        bus_.removeFromEnumeration(*device_);
    }
}

void SimulatedInstrument::hostClosed() {
    std::lock_guard lock(mutex_);
    if (restartPending_) {
        switchTo(pendingMode_);
    }
}

void SimulatedInstrument::pressReset() {
    switchTo(kind_.has(DeviceKind::FeatureHalfKay) ? InstrumentMode::HalfKay
                                                   : InstrumentMode::Kboot);
}

void SimulatedInstrument::leaveForReset() {
    std::lock_guard lock(mutex_);
    switchTo(InstrumentMode::Off);
    // Set after switchTo, which clears the flag; the other way round finishReset would do nothing.
    resetting_ = true;
}

void SimulatedInstrument::finishReset() {
    std::lock_guard lock(mutex_);
    if (resetting_) {
        pressReset();
    }
}

InstrumentMode SimulatedInstrument::mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

std::shared_ptr<VirtualDevice> SimulatedInstrument::device() const {
    std::lock_guard lock(mutex_);
    return device_;
}

void SimulatedInstrument::setReadBackFault(ReadBackFault fault) {
    std::lock_guard lock(mutex_);
    readBackFault_ = fault;
}

ReadBackFault SimulatedInstrument::readBackFault() const {
    std::lock_guard lock(mutex_);
    return readBackFault_;
}

}  // namespace orvanta::sim
