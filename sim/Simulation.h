#pragma once
// The simulated instruments of a SimulationList on their own virtual bus, with a person at
// the bench: when the tool asks for the reset button to be pressed, the instrument it works
// with leaves the bus a few seconds later, if it is running then, and its bootloader appears
// after a gap, as a real instrument restarts.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devices/HidBackend.h"
#include "sim/SimulatedInstrument.h"
#include "sim/SimulationList.h"
#include "sim/VirtualHidBus.h"

namespace orvanta {
class DeviceCatalogue;
}

namespace orvanta::sim {

class Simulation {
  public:
    static constexpr int kResetDelayMs = 3000;
    static constexpr int kResetGapMs = 500;

    Simulation(const DeviceCatalogue& catalogue, const SimulationList& list,
               BusTiming timing = BusTiming::RealTime, int resetDelayMs = kResetDelayMs,
               int resetGapMs = kResetGapMs);
    // On a bus that moves reports at pace.
    Simulation(const DeviceCatalogue& catalogue, const SimulationList& list, BusTiming timing,
               BusPace pace, int resetDelayMs = kResetDelayMs, int resetGapMs = kResetGapMs);
    // Forgets a pending reset and switches every instrument off.
    ~Simulation();
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    VirtualHidBus& bus() { return bus_; }
    // The bus as the tool should reach it: each open is noted, so that resetRequested without a
    // kind can tell which instrument the tool works with.
    HidBackend& backend() { return watcher_; }
    // Where the tool's claims on these instruments live from now on; by default nowhere, as
    // the instruments are this process's own. Before the tool is built on backend().
    void keepClaims(ClaimSite site) { claimSite_ = site; }

    // In the order of the list.
    const std::vector<std::unique_ptr<SimulatedInstrument>>& instruments() const {
        return instruments_;
    }
    // The first instrument of kind index in the list, or null.
    SimulatedInstrument* instrumentOf(uint32_t kindIndex) const;

    // The tool asked for the reset button (its prompt event), with the catalogue's selected
    // index at that moment: presses the reset button of the selected kind's instrument
    // resetDelayMs later. Any thread; returns at once.
    void resetRequested(uint32_t selectedIndex);
    // The same for a front end that cannot tell the selected kind: the button pressed is that
    // of the instrument last opened through backend() at its running ids when the time comes
    // (the update's first bootloader check opens the selected kind's ids), or, when none has
    // been opened by then, of the first one opened after it.
    void resetRequested();
    // The same for the instrument the tool works with, known by its serial number, else by its
    // port: several instruments can be reset at once, each pressed on its own.
    void resetRequested(const HidDeviceInfo& device);
    // The instrument a device of the bus belongs to, by its serial number, else by its port.
    SimulatedInstrument* instrumentOf(const HidDeviceInfo& device) const;

  private:
    class Watcher final : public HidBackend {
      public:
        explicit Watcher(Simulation& simulation) : simulation_(simulation) {}
        std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) override;
        HidOpenAttempt tryOpenPath(const std::string& path) override;
        ClaimSite claimSite() override { return simulation_.claimSite_; }

      private:
        // Notes the instrument whose running device has this path, if any.
        void noteOpened(const std::string& path);

        Simulation& simulation_;
    };

    void schedulePress(SimulatedInstrument* target);
    void runTimer();

    VirtualHidBus bus_;
    ClaimSite claimSite_;
    Watcher watcher_{*this};
    std::vector<std::unique_ptr<SimulatedInstrument>> instruments_;
    std::vector<uint32_t> kindIndexes_;
    const std::chrono::milliseconds resetDelay_;
    const std::chrono::milliseconds resetGap_;

    using Clock = std::chrono::steady_clock;
    struct Press {
        SimulatedInstrument* target;  // null: the one last opened
        Clock::time_point at;
    };
    struct Restart {
        SimulatedInstrument* instrument;  // off the bus until at
        Clock::time_point at;
    };

    // The next time the timer has something to do; nothing: it waits to be told.
    std::optional<Clock::time_point> nextDue() const;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Press> presses_;
    SimulatedInstrument* lastOpened_ = nullptr;
    std::vector<Restart> restarts_;
    bool stopping_ = false;
    std::thread timer_;
};

}  // namespace orvanta::sim
