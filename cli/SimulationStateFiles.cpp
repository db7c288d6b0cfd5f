#include "cli/SimulationStateFiles.h"

#include "files/Utf8Paths.h"
#include "sim/Simulation.h"
#include "sim/SimulationState.h"

namespace orvanta::cli {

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
    for (const auto& instrument : simulation.instruments()) {
        if (!sim::loadInstrumentState(folder, *instrument, problem)) {
            return false;
        }
    }
    return true;
}

}  // namespace orvanta::cli
