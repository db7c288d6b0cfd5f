/*
 * Builds the listed instruments on one virtual bus and runs a timer thread that presses their
 * reset buttons. A request queues a press; when it falls due, the timer takes a running instrument
 * off the bus and queues a restart, which brings up the bootloader. With the default times, a
 * request at 0 ms leads to leaving at about 3000 and returning at about 3500. Opens through the
 * backend are noted for requests that name no instrument. The mutex guards the queues, the last
 * opened instrument and the stop flag, and is released before the timer calls into an instrument.
 */
#include "sim/Simulation.h"

#include <algorithm>

#include "devices/DeviceCatalogue.h"

namespace orvanta::sim {

Simulation::Simulation(const DeviceCatalogue& catalogue, const SimulationList& list,
                       BusTiming timing, int resetDelayMs, int resetGapMs)
    : Simulation(catalogue, list, timing, BusPace::Unpaced, resetDelayMs, resetGapMs) {}

Simulation::Simulation(const DeviceCatalogue& catalogue, const SimulationList& list,
                       BusTiming timing, BusPace pace, int resetDelayMs, int resetGapMs)
    : bus_(timing, pace), resetDelay_(resetDelayMs), resetGap_(resetGapMs) {
    for (const SimulatedEntry& entry : list.instruments) {
        auto instrument = std::make_unique<SimulatedInstrument>(
            bus_, catalogue.kindAt(entry.kindIndex), entry.serial);
        instrument->switchTo(entry.mode);
        instruments_.push_back(std::move(instrument));
        kindIndexes_.push_back(entry.kindIndex);
    }
    // Started once all instruments are in place. The list does not change while the thread runs,
    // so it is read without the lock.
    timer_ = std::thread([this] { runTimer(); });
}

Simulation::~Simulation() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // Joining first means that no reset is acted on while the instruments go off, and that the
    // thread touches none of them once they are destroyed.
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
        // The ids are compared as well as the path, so a device showing other ids than its kind's,
        // such as a HalfKay bootloader at its own, is not noted.
        if (device && device->path() == path && device->vendorId() == kind.usbVendorId() &&
            device->productId() == kind.usbProductId()) {
            {
                std::lock_guard lock(simulation_.mutex_);
                simulation_.lastOpened_ = instrument.get();
            }
            // A press without a target may have been waiting for this first open, so the timer has
            // to look again.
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

void Simulation::resetRequested(const HidDeviceInfo& device) {
    if (SimulatedInstrument* instrument = instrumentOf(device)) {
        schedulePress(instrument);
    }
}

SimulatedInstrument* Simulation::instrumentOf(const HidDeviceInfo& device) const {
    for (const auto& instrument : instruments_) {
        // The port counts only when the device shows no serial; a serial that matches nothing is
        // not tried by port.
        if (!device.serialNumber.empty() ? instrument->serial() == device.serialNumber
                                         : instrument->port() == device.port) {
            return instrument.get();
        }
    }
    return nullptr;
}

void Simulation::schedulePress(SimulatedInstrument* target) {
    {
        std::lock_guard lock(mutex_);
        // A press asked again for the same instrument replaces the one pending.
        std::erase_if(presses_, [&](const Press& press) { return press.target == target; });
        // Asking again starts the delay afresh: with 3000 ms, requests at 0 and 2000 ms give one
        // press at 5000. Null counts as a target of its own here.
        presses_.push_back({target, Clock::now() + resetDelay_});
    }
    changed_.notify_all();
}

// The test for presses without a target must agree with the one in runTimer. If a press that
// runTimer skips were counted here, its time would pass and the loop would spin without waiting.
std::optional<Simulation::Clock::time_point> Simulation::nextDue() const {
    std::optional<Clock::time_point> next;
    const auto consider = [&](Clock::time_point at) {
        if (!next || at < *next) {
            next = at;
        }
    };
    for (const Press& press : presses_) {
        // A press for the instrument last opened waits for the first open when none came yet:
        // a program reached through the test-side HID pipes opens it only with its first write.
        if (press.target != nullptr || lastOpened_ != nullptr) {
            consider(press.at);
        }
    }
    for (const Restart& restart : restarts_) {
        consider(restart.at);
    }
    return next;
}

// Each round does at most one action and then starts over, because time has passed and the queues
// may have changed while the lock was released.
void Simulation::runTimer() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto now = Clock::now();
        const auto restart = std::find_if(restarts_.begin(), restarts_.end(),
                                          [&](const Restart& r) { return now >= r.at; });
        if (restart != restarts_.end()) {
            SimulatedInstrument* instrument = restart->instrument;
            restarts_.erase(restart);
            lock.unlock();
            instrument->finishReset();
            lock.lock();
            continue;
        }
        const auto press = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) {
            return (p.target != nullptr || lastOpened_ != nullptr) && now >= p.at;
        });
        if (press != presses_.end()) {
            SimulatedInstrument* instrument =
                press->target != nullptr ? press->target : lastOpened_;
            // The target is copied and the entry erased before unlocking, since schedulePress may
            // then change the vector and invalidate the iterator.
            presses_.erase(press);
            lock.unlock();
            // An instrument that is off or already in a bootloader uses up the press without
            // effect.
            const bool leaves =
                instrument != nullptr && instrument->mode() == InstrumentMode::Running;
            if (leaves) {
                instrument->leaveForReset();
            }
            lock.lock();
            if (leaves) {
                // The gap counts from when the instrument has left, not from when the press was
                // due.
                restarts_.push_back({instrument, Clock::now() + resetGap_});
            }
            continue;
        }
        if (const auto next = nextDue()) {
            // An earlier press or a stop cuts the wait short through changed_; a wake-up for no
            // reason only costs another look at the queues.
            changed_.wait_until(lock, *next);
        } else {
            changed_.wait(lock);
        }
    }
}

}  // namespace orvanta::sim
