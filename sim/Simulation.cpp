#include "sim/Simulation.h"

#include "devices/DeviceCatalogue.h"

namespace orvanta::sim {

Simulation::Simulation(const DeviceCatalogue& catalogue, const SimulationList& list,
                       BusTiming timing, int resetDelayMs, int resetGapMs)
    : bus_(timing), resetDelay_(resetDelayMs), resetGap_(resetGapMs) {
    for (const SimulatedEntry& entry : list.instruments) {
        auto instrument = std::make_unique<SimulatedInstrument>(
            bus_, catalogue.kindAt(entry.kindIndex), entry.serial);
        instrument->switchTo(entry.mode);
        instruments_.push_back(std::move(instrument));
        kindIndexes_.push_back(entry.kindIndex);
    }
    timer_ = std::thread([this] { runTimer(); });
}

Simulation::~Simulation() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    timer_.join();
    for (auto& instrument : instruments_) {
        instrument->switchTo(InstrumentMode::Off);
    }
}

SimulatedInstrument* Simulation::instrumentOf(uint32_t kindIndex) const {
    for (std::size_t n = 0; n < kindIndexes_.size(); ++n) {
        if (kindIndexes_[n] == kindIndex) {
            return instruments_[n].get();
        }
    }
    return nullptr;
}

void Simulation::Watcher::noteOpened(const std::string& path) {
    for (const auto& instrument : simulation_.instruments_) {
        const auto device = instrument->device();
        const DeviceKind& kind = instrument->kind();
        if (device && device->path() == path && device->vendorId() == kind.usbVendorId() &&
            device->productId() == kind.usbProductId()) {
            {
                std::lock_guard lock(simulation_.mutex_);
                simulation_.lastOpened_ = instrument.get();
            }
            simulation_.changed_.notify_all();
        }
    }
}

std::vector<HidDeviceInfo> Simulation::Watcher::enumerate(uint16_t vendorId, uint16_t productId) {
    return simulation_.bus_.enumerate(vendorId, productId);
}

HidOpenAttempt Simulation::Watcher::tryOpenPath(const std::string& path) {
    noteOpened(path);
    return simulation_.bus_.tryOpenPath(path);
}

void Simulation::resetRequested(uint32_t selectedIndex) {
    if (SimulatedInstrument* instrument = instrumentOf(selectedIndex)) {
        schedulePress(instrument);
    }
}

void Simulation::resetRequested() {
    schedulePress(nullptr);
}

void Simulation::schedulePress(SimulatedInstrument* target) {
    {
        std::lock_guard lock(mutex_);
        pressDue_ = true;
        pressTarget_ = target;
        pressAt_ = std::chrono::steady_clock::now() + resetDelay_;
    }
    changed_.notify_all();
}

void Simulation::runTimer() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto now = std::chrono::steady_clock::now();
        if (resetting_ != nullptr && now >= appearAt_) {
            SimulatedInstrument* instrument = resetting_;
            resetting_ = nullptr;
            lock.unlock();
            instrument->finishReset();
            lock.lock();
            continue;
        }
        // A press for the instrument last opened waits for the first open when none came yet:
        // a program reached through the test-side HID pipes opens it only with its first write.
        const bool pressReady = pressDue_ && (pressTarget_ != nullptr || lastOpened_ != nullptr);
        if (pressReady && now >= pressAt_) {
            pressDue_ = false;
            SimulatedInstrument* instrument = pressTarget_ != nullptr ? pressTarget_ : lastOpened_;
            lock.unlock();
            const bool leaves =
                instrument != nullptr && instrument->mode() == InstrumentMode::Running;
            if (leaves) {
                instrument->leaveForReset();
            }
            lock.lock();
            if (leaves) {
                resetting_ = instrument;
                appearAt_ = std::chrono::steady_clock::now() + resetGap_;
            }
            continue;
        }
        if (!pressReady && resetting_ == nullptr) {
            changed_.wait(lock);
        } else if (resetting_ == nullptr || (pressReady && pressAt_ < appearAt_)) {
            changed_.wait_until(lock, pressAt_);
        } else {
            changed_.wait_until(lock, appearAt_);
        }
    }
}

}  // namespace orvanta::sim
