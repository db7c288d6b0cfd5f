#include "sim/ClaimedState.h"

#include <system_error>

#include "sim/Simulation.h"
#include "sim/SimulationState.h"

namespace orvanta::sim {

SimulatedInstrument* ClaimedState::instrumentOf(const HidDeviceInfo& device) const {
    for (const auto& instrument : simulation_.instruments()) {
        if (!device.serialNumber.empty() ? instrument->serial() == device.serialNumber
                                         : instrument->port() == device.port) {
            return instrument.get();
        }
    }
    return nullptr;
}

void ClaimedState::keepFirstProblem(const std::string& error) {
    if (problem_.empty()) {
        problem_ = error;
    }
}

void ClaimedState::claimed(const HidDeviceInfo& device) {
    held_ = instrumentOf(device);
    std::string error;
    const auto lock = lockStateFolder(
        folder_, [] {}, error);
    if (held_ != nullptr && lock && !loadInstrumentState(folder_, *held_, error)) {
        held_ = nullptr;
    }
    keepFirstProblem(error);
}

void ClaimedState::releasing(const HidDeviceInfo&) {
    if (held_ == nullptr) {
        return;
    }
    std::string error;
    const auto lock = lockStateFolder(
        folder_, [] {}, error);
    if (lock) {
        saveInstrumentState(folder_, *held_, error);
    }
    keepFirstProblem(error);
    held_ = nullptr;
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
