// orvanta-cli: the tool's handlers behind a command line, for scripted updates and backups.
#include <iostream>

#include "cli/CommandLine.h"
#include "cli/JsonReport.h"
#include "cli/ProcessConsole.h"
#include "cli/Run.h"

namespace {

// Output that did not reach its reader whole (a closed pipe, a full disk, a stream closed
// before the start) turns a success into a failure: a script must not take a cut-off listing
// or report for a whole one. The operation itself has ended by then either way.
int checkedExitStatus(int status, bool startedWithoutOutput) {
    bool lost = startedWithoutOutput;
    if (!std::cout.flush()) {
        std::cerr << "orvanta-cli: standard output could not be written whole\n";
        lost = true;
    } else if (startedWithoutOutput) {
        std::cerr << "orvanta-cli: standard output or error was closed; output was lost\n";
    }
    if (!std::cerr.flush()) {
        lost = true;
    }
    return lost && status == 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace orvanta::cli;
    const ProcessConsole console(argc, argv);
    std::vector<const char*> arguments;
    for (const std::string& argument : console.arguments()) {
        arguments.push_back(argument.c_str());
    }
    const ParsedCommandLine parsed =
        parseCommandLine(static_cast<int>(arguments.size()), arguments.data());
    if (!parsed.invocation) {
        if (parsed.exitCode == 0) {
            std::cout << parsed.message;
        } else {
            if (parsed.json) {
                std::cout << refusalJson(parsed.message) << '\n';
            }
            std::cerr << "orvanta-cli: " << parsed.message << '\n';
        }
        return checkedExitStatus(parsed.exitCode, console.startedWithoutOutput());
    }
    std::ostream* progress = console.drawsProgress() ? &std::cerr : nullptr;
    const int status = runInvocation(*parsed.invocation, std::cout, std::cerr, progress);
    return checkedExitStatus(status, console.startedWithoutOutput());
}
