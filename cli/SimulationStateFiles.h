#pragma once
// --sim-state: the simulated instruments' memory in files of a folder between runs. The folder
// is locked for the whole run, so that runs on one folder take turns.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "files/FileSystem.h"

namespace orvanta::sim {
class Simulation;
}

namespace orvanta::cli {

// Waits, with one line on err, while another run holds the folder; nothing and problem set
// when it cannot be locked.
std::optional<files::FileLock> lockSimulationState(const std::filesystem::path& folder,
                                                   std::ostream& err, std::string& problem);

// Every instrument's memory from the folder, or false and problem.
bool loadSimulationState(const std::filesystem::path& folder, sim::Simulation& simulation,
                         std::string& problem);

}  // namespace orvanta::cli
