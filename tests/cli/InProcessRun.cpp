#include "tests/cli/InProcessRun.h"

#include <gtest/gtest.h>

#include <memory>

#include "cli/CommandLine.h"
#include "cli/ConsoleWindow.h"

namespace orvanta::testing {

cli::ConsoleMaker plainConsole() {
    return [](const DeviceCatalogue& catalogue, std::ostream& statusLines, std::ostream* textBar) {
        return std::make_unique<cli::ConsoleWindow>(catalogue, statusLines, textBar);
    };
}

namespace {

int runWith(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
            const cli::RunParts& parts) {
    std::vector<const char*> argv{"orvanta-cli"};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    const cli::ParsedCommandLine parsed =
        cli::parseCommandLine(static_cast<int>(argv.size()), argv.data());
    if (!parsed.invocation) {
        ADD_FAILURE() << "not a run: " << parsed.message;
        return parsed.exitCode;
    }
    return cli::runInvocation(*parsed.invocation, out, err, nullptr, parts);
}

}  // namespace

int runInThisProcess(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err, CountingPause& pause,
                     const cli::ConsoleMaker& makeConsole) {
    return runWith(arguments, out, err, {pause, sim::BusTiming::Instant, makeConsole});
}

int runSeeingSimulation(const std::vector<std::string>& arguments, std::ostream& out,
                        std::ostream& err, Pause& pause,
                        const std::function<void(sim::Simulation&)>& see) {
    cli::RunParts parts{pause, sim::BusTiming::Instant, plainConsole()};
    parts.seeSimulation = see;
    return runWith(arguments, out, err, parts);
}

}  // namespace orvanta::testing
