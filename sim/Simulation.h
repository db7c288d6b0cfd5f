#pragma once
// The simulated instruments of a SimulationSpec on their own virtual bus, with a person at
// the bench: when the tool asks for the reset button to be pressed, the selected kind's
// running instrument restarts into its bootloader a few seconds later.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "sim/SimulatedInstrument.h"
#include "sim/SimulationSpec.h"
#include "sim/VirtualHidBus.h"

namespace orvanta {
class DeviceCatalogue;
}

namespace orvanta::sim {

class Simulation {
  public:
    static constexpr int kResetDelayMs = 3000;

    Simulation(const DeviceCatalogue& catalogue, const SimulationSpec& spec,
               BusTiming timing = BusTiming::RealTime, int resetDelayMs = kResetDelayMs);
    // Forgets a pending reset and switches every instrument off.
    ~Simulation();
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    VirtualHidBus& bus() { return bus_; }
    // In the order of the spec.
    const std::vector<std::unique_ptr<SimulatedInstrument>>& instruments() const {
        return instruments_;
    }
    // The instrument of kind index, or null.
    SimulatedInstrument* instrumentOf(uint32_t kindIndex) const;

    // Feed every status text the tool shows, with the catalogue's selected index at that
    // moment. After a reset prompt, presses the reset button of the selected kind's instrument
    // resetDelayMs later if it is still running then. Any thread; returns at once.
    void observeStatus(std::string_view text, uint32_t selectedIndex);

  private:
    void runTimer();

    VirtualHidBus bus_;
    std::vector<std::unique_ptr<SimulatedInstrument>> instruments_;
    std::vector<uint32_t> kindIndexes_;
    const std::chrono::milliseconds resetDelay_;

    std::mutex mutex_;
    std::condition_variable changed_;
    SimulatedInstrument* pressDue_ = nullptr;
    std::chrono::steady_clock::time_point pressAt_;
    bool stopping_ = false;
    std::thread timer_;
};

}  // namespace orvanta::sim
