#pragma once
// Carries out one invocation of orvanta-cli.
#include <functional>
#include <ostream>
#include <string>

#include "cli/CommandLine.h"

namespace orvanta::cli {

// What a test may change in a run: how each status text reads on its way to the console
// (none: as the handler set it). The run decides from the handlers' outcomes, so its exit
// status and reports do not depend on the wording.
struct RunSeams {
    std::function<std::string(const std::string&)> wording;
};

// Checks the invocation before touching any file or device (exit status 2 with one line on
// err when it is wrong), then runs "Find Devices", selects the kind and runs the command's
// handler on the calling thread. Status texts go to out, one per line; progress (a terminal,
// or null) gets the text bar. Returns 0 when the command's handler succeeded, 1 when it
// ended otherwise, 2 for a wrong invocation.
int runInvocation(const Invocation& invocation, std::ostream& out, std::ostream& err,
                  std::ostream* progress, const RunSeams& seams = {});

}  // namespace orvanta::cli
