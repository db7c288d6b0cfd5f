/*
 * Loads an instrument's memory from the state folder when a claim begins and saves it when the
 * claim ends. The set held_ links the two: an instrument enters it once its load has succeeded,
 * and releasing writes back nothing that is not in it. Each step takes the folder lock anew, while
 * mutex_ is let go during the file work.
 */
#include "sim/ClaimedState.h"

#include <system_error>

#include "sim/Simulation.h"
#include "sim/SimulationState.h"

namespace orvanta::sim {

std::string ClaimedState::problem() const {
    std::lock_guard guard(mutex_);
    return problem_;
}

void ClaimedState::keepFirstProblem(const std::string& error) {
    std::lock_guard guard(mutex_);
    // Callers pass an empty error after success, which leaves the slot open for a later problem.
    if (problem_.empty()) {
        problem_ = error;
    }
}

void ClaimedState::claimed(const HidDeviceInfo& device) {
    SimulatedInstrument* instrument = simulation_.instrumentOf(device);
    std::string error;
    const auto lock = lockStateFolder(
        folder_, [] {}, error);
    if (instrument != nullptr && lock && loadInstrumentState(folder_, *instrument, error)) {
        std::lock_guard guard(mutex_);
        held_.insert(instrument);
    }
    keepFirstProblem(error);
}

void ClaimedState::releasing(const HidDeviceInfo& device) {
    SimulatedInstrument* instrument = simulation_.instrumentOf(device);
    {
        std::lock_guard guard(mutex_);
        // Nothing is erased for a failed load or a null instrument, so its files stay untouched.
        if (held_.erase(instrument) == 0) {
            return;
        }
    }
    std::string error;
    const auto lock = lockStateFolder(
        folder_, [] {}, error);
    if (lock) {
        saveInstrumentState(folder_, *instrument, error);
    }
    keepFirstProblem(error);
}

void ClaimedState::writeNewInstruments() {
    std::string error;
    const auto lock = lockStateFolder(
        folder_, [] {}, error);
    for (const auto& instrument : simulation_.instruments()) {
        std::error_code failed;
        const bool kept = std::filesystem::exists(flashStateFile(folder_, *instrument), failed) ||
                          std::filesystem::exists(presetStateFile(folder_, *instrument), failed);
        if (lock && !kept && !failed) {
            saveInstrumentState(folder_, *instrument, error);
        }
    }
    keepFirstProblem(error);
}

}  // namespace orvanta::sim
