#pragma once
// orvanta-cli's run called in the test's own process, on the simulated clock: the tool's
// pauses are counted and the simulated instruments' time-outs skipped, not waited for.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Run.h"
#include "tests/support/CountingPause.h"

namespace orvanta::testing {

// A console as orvanta-cli's main makes it.
cli::ConsoleMaker plainConsole();

// Runs orvanta-cli with these arguments (without the program's name), its status lines and
// reports on out and err; makeConsole, when given, makes the console. The exit status.
int runInThisProcess(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err, CountingPause& pause,
                     const cli::ConsoleMaker& makeConsole = plainConsole());

// The same, the simulated instruments shown to see once built (to plug one in later).
int runSeeingSimulation(const std::vector<std::string>& arguments, std::ostream& out,
                        std::ostream& err, Pause& pause,
                        const std::function<void(sim::Simulation&)>& see);

}  // namespace orvanta::testing
