// orvanta-cli: the tool's handlers behind a command line, for scripted updates and backups.
#include <iostream>

#include "cli/CommandLine.h"
#include "cli/ProcessConsole.h"
#include "cli/Run.h"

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
            std::cerr << "orvanta-cli: " << parsed.message << '\n';
        }
        return parsed.exitCode;
    }
    std::ostream* progress = console.drawsProgress() ? &std::cerr : nullptr;
    return runInvocation(*parsed.invocation, std::cout, std::cerr, progress);
}
