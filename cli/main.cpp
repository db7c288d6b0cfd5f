// orvanta-cli: the tool's handlers behind a command line, for scripted updates and backups.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ConsoleWindow.h"
#include "cli/JsonReport.h"
#include "cli/ProcessConsole.h"
#include "cli/Run.h"
#include "devices/Pause.h"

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

// Started from Explorer with nothing to do, it shows its help and then how to run it, last,
// where a console window of 80 columns still shows it.
constexpr const char* kStartedAloneNote =
    "\norvanta-cli runs from a command prompt: open Command Prompt or PowerShell,\n"
    "go to this program's folder (or add it to the PATH) and type orvanta-cli\n"
    "with a command, for example \"orvanta-cli list\".\n";

int runCommandLine(const std::vector<std::string>& given,
                   const orvanta::cli::ProcessConsole& console) {
    using namespace orvanta::cli;
    std::vector<const char*> arguments;
    for (const std::string& argument : given) {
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
    orvanta::SleepingPause pause;
    const RunParts parts{pause, orvanta::sim::BusTiming::RealTime,
                         [](const orvanta::DeviceCatalogue& catalogue, std::ostream& statusLines,
                            std::ostream* textBar) {
                             return std::make_unique<ConsoleWindow>(catalogue, statusLines,
                                                                    textBar);
                         }};
    const int status = runInvocation(*parsed.invocation, std::cout, std::cerr, progress, parts);
    return checkedExitStatus(status, console.startedWithoutOutput());
}

}  // namespace

int main(int argc, char** argv) {
    const orvanta::cli::ProcessConsole console(argc, argv);
    if (!console.startedInItsOwnConsole()) {
        return runCommandLine(console.arguments(), console);
    }
    // Its own console closes when it ends: what it printed stays until a key is pressed.
    std::vector<std::string> arguments = console.arguments();
    const bool nothingToDo = arguments.size() <= 1;
    if (nothingToDo) {
        arguments.resize(1);
        arguments.emplace_back("--help");
    }
    const int status = runCommandLine(arguments, console);
    if (nothingToDo) {
        std::cout << kStartedAloneNote;
    }
    std::cout << "\nPress any key to close this window.\n" << std::flush;
    console.waitForKeyPress();
    return status;
}
