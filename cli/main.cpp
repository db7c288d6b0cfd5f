// orvanta-cli: the tool's handlers behind a command line, for scripted updates and backups.
#include <unistd.h>

#include <iostream>

#include "cli/CommandLine.h"
#include "cli/Run.h"

int main(int argc, char** argv) {
    using namespace orvanta::cli;
    const ParsedCommandLine parsed = parseCommandLine(argc, argv);
    if (!parsed.invocation) {
        if (parsed.exitCode == 0) {
            std::cout << parsed.message;
        } else {
            std::cerr << "orvanta-cli: " << parsed.message << '\n';
        }
        return parsed.exitCode;
    }
    std::ostream* progress = isatty(STDERR_FILENO) ? &std::cerr : nullptr;
    return runInvocation(*parsed.invocation, std::cout, std::cerr, progress);
}
