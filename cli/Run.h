#pragma once
// Carries out one invocation of orvanta-cli.
#include <functional>
#include <memory>
#include <ostream>

#include "cli/CommandLine.h"
#include "sim/VirtualDevice.h"

namespace orvanta {
class DeviceCatalogue;
class Pause;
}  // namespace orvanta

namespace orvanta::sim {
class Simulation;
}

namespace orvanta::cli {

class ConsoleWindow;

// Makes the console that stands in the window's place, for the run's catalogue, its status
// lines and its text bar (null: no bar).
using ConsoleMaker = std::function<std::unique_ptr<ConsoleWindow>(
    const DeviceCatalogue& catalogue, std::ostream& statusLines, std::ostream* textBar)>;

// What a run is built on besides its invocation and its streams; main gives the program's.
struct RunParts {
    // Every wait of the tool's workflows and of --wait.
    Pause& pause;
    // How the bus of --simulate spends the simulated instruments' time-outs and delays.
    sim::BusTiming simulatedTime;
    ConsoleMaker makeConsole;
    // Tests: shown the simulated instruments of --simulate once they are built, before the
    // run (to plug one in later, say).
    std::function<void(sim::Simulation&)> seeSimulation{};
};

// Checks the invocation before touching any file or device (exit status 2 with one line on
// err when it is wrong), then runs "Find Devices", selects the kind and runs the command's
// handler on the calling thread. Status texts go to out, one per line; progress (a terminal,
// or null) gets the text bar. Returns 0 when the command's handler succeeded, 1 when it
// ended otherwise, 2 for a wrong invocation.
int runInvocation(const Invocation& invocation, std::ostream& out, std::ostream& err,
                  std::ostream* progress, const RunParts& parts);

}  // namespace orvanta::cli
