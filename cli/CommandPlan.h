#pragma once
// The checks of an invocation before any file or device is touched, and what a run needs
// once they have passed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Operations.h"
#include "sim/BusPace.h"
#include "sim/ReadBackFaults.h"
#include "sim/SimulationList.h"

namespace orvanta {
class DeviceCatalogue;
}

namespace orvanta::cli {

// What a run needs once the invocation has been checked.
struct Plan {
    const Operation* operation = nullptr;  // null for list
    uint32_t kindIndex = 0;
    std::string dialogAnswer;  // absolute path
    std::string backupFolder;  // update --backup DIR, absolute; empty without
    std::optional<sim::SimulationList> simulation;
    std::vector<sim::NamedReadBackFault> readBackFaults;
    sim::BusPace simPace = sim::BusPace::Unpaced;
};

// Everything that can be wrong with the command line itself: a text for standard error, or
// nothing with plan filled in.
std::optional<std::string> makePlan(const DeviceCatalogue& catalogue, const Invocation& invocation,
                                    Plan& plan);

}  // namespace orvanta::cli
