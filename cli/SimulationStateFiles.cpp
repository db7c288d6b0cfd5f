#include "cli/SimulationStateFiles.h"

#include "files/Utf8Paths.h"
#include "sim/Simulation.h"
#include "sim/SimulationState.h"

namespace orvanta::cli {
namespace {

using InstrumentStep = bool (*)(const std::filesystem::path& folder,
                                sim::SimulatedInstrument& instrument, std::string& problem);

// The step for each instrument in turn, up to the first that fails.
bool everyInstrument(const std::filesystem::path& folder, sim::Simulation& simulation,
                     InstrumentStep step, std::string& problem) {
    for (const auto& instrument : simulation.instruments()) {
        if (!step(folder, *instrument, problem)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<files::FileLock> lockSimulationState(const std::filesystem::path& folder,
                                                   std::ostream& err, std::string& problem) {
    const auto waiting = [&] {
        err << "orvanta-cli: --sim-state: waiting for another run to finish with "
            << utf8FromPath(folder) << '\n';
    };
    return sim::lockStateFolder(folder, waiting, problem);
}

bool loadSimulationState(const std::filesystem::path& folder, sim::Simulation& simulation,
                         std::string& problem) {
    return everyInstrument(folder, simulation, sim::loadInstrumentState, problem);
}

bool saveSimulationState(const std::filesystem::path& folder, sim::Simulation& simulation,
                         std::string& problem) {
    return everyInstrument(folder, simulation, sim::saveInstrumentState, problem);
}

}  // namespace orvanta::cli
