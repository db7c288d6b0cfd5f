#pragma once
// --sim-state beside the claims, as one real instrument is beside several programs: the
// instrument an operation claims is read from its files once claimed and written back before
// the claim ends, both under the folder's lock. So a run that waited for another's claim works
// on what that run left, and a run refused (or one on another instrument of the folder) never
// writes back a memory it read before another run changed it.
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "devices/HidBackend.h"

namespace orvanta::sim {

class Simulation;
class SimulatedInstrument;

class ClaimedState final : public ClaimWatcher {
  public:
    ClaimedState(Simulation& simulation, std::filesystem::path folder)
        : simulation_(simulation), folder_(std::move(folder)) {}

    void claimed(const HidDeviceInfo& device) override;
    void releasing(const HidDeviceInfo& device) override;

    // At the end of a run: the files of every instrument that has none yet, as built, so that
    // the folder shows each instrument of the run; files there already are another run's to
    // write.
    void writeNewInstruments();

    // The first state file that could not be read or written; empty when none.
    std::string problem() const;

  private:
    // The first problem met is the one reported.
    void keepFirstProblem(const std::string& error);

    Simulation& simulation_;
    const std::filesystem::path folder_;
    // Several runs of one process may hold claims at once, each on its own instrument.
    mutable std::mutex mutex_;
    std::set<SimulatedInstrument*> held_;
    std::string problem_;
};

}  // namespace orvanta::sim
