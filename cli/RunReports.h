#pragma once
// What a run leaves besides its status lines: the trace's header, the JSON report and the
// explanation of a failure on standard error.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/HandlerOutcome.h"
#include "cli/CommandLine.h"
#include "cli/CommandPlan.h"
#include "cli/HidTrace.h"
#include "cli/RunOutputs.h"
#include "cli/TraceFile.h"

namespace orvanta {
class DeviceCatalogue;
}

namespace orvanta::cli {

// The header line: which tool, when, what was asked, and the firmware file it was given.
TraceHeader traceHeader(const Invocation& invocation, const Plan& plan);

// After a failure: what it means, with the kind and the chosen file filled in; messagesSent
// counts the writes of the transfer.
void explainFinalStatus(const DeviceCatalogue& catalogue, const Plan& plan,
                        const Invocation& invocation, const std::optional<HandlerOutcome>& outcome,
                        long messagesSent, std::ostream& err);

// --trace: on err for "-", else into its file, headed; the problem when the file is refused.
std::optional<std::string> openTrace(const Invocation& invocation, const Plan& plan,
                                     TraceFile& traceFile, std::optional<HidTrace>& trace,
                                     std::ostream& err);

// --json: the list's array, or the operation's object, on standard output.
void printJson(const DeviceCatalogue& catalogue, const Plan& plan, const Outputs& outputs,
               int status);

// The files a trace may not be: what the command reads, the file a save replaces (as its
// dialog completes the name).
std::vector<std::filesystem::path> commandFiles(const Plan& plan);

}  // namespace orvanta::cli
