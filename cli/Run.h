#pragma once
// Carries out one invocation of orvanta-cli.
#include <ostream>

#include "cli/CommandLine.h"

namespace orvanta::cli {

// Checks the invocation before touching any file or device (exit status 2 with one line on
// err when it is wrong), then runs "Find Devices", selects the kind and runs the command's
// handler on the calling thread. Status texts go to out, one per line; progress (a terminal,
// or null) gets the text bar. Returns 0 when the command ended on its success text, 1 when it
// ended otherwise, 2 for a wrong invocation.
int runInvocation(const Invocation& invocation, std::ostream& out, std::ostream& err,
                  std::ostream* progress);

}  // namespace orvanta::cli
