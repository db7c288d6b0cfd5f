#include "sim/SimulatedInstrument.h"

#include "sim/VirtualHidBus.h"

namespace orvanta::sim {

SimulatedInstrument::SimulatedInstrument(VirtualHidBus& bus, const DeviceKind& kind)
    : bus_(bus), kind_(kind), flash_(kind.flashSize, 0xFF) {}

SimulatedInstrument::~SimulatedInstrument() {
    switchTo(InstrumentMode::Off);
}

void SimulatedInstrument::switchTo(InstrumentMode mode) {
    std::lock_guard lock(mutex_);
    if (device_) {
        bus_.detach(*device_);
        device_.reset();
    }
    restartPending_ = false;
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
    bus_.attach(device_);
}

void SimulatedInstrument::restartWhenClosed(InstrumentMode mode) {
    std::lock_guard lock(mutex_);
    restartPending_ = true;
    pendingMode_ = mode;
    if (device_) {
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
