// orvanta-hid-pipes.exe: simulated instruments served over the test-side HID pipes for a
// program started beside the test-side DLLs (the window, driven from outside). Reads the
// status texts that program shows from standard input, one per line, as the person at the
// bench reads them (after "Press reset button." the instrument is reset); ends at the end of
// its input.
//   orvanta-hid-pipes.exe TAG LIST     (LIST as --simulate takes it)
#include <cstdio>
#include <iostream>
#include <string>

#include "devices/KnownKinds.h"
#include "files/Utf8Paths.h"
#include "sim/Simulation.h"
#include "tests/windows-hid/PipeHost.h"
#include "tests/windows-hid/ResetPromptLine.h"

int main(int argc, char** argv) {
    using namespace orvanta;
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvanta-hid-pipes TAG LIST\n");
        return 2;
    }
    KnownKinds kinds;
    const sim::SimulationListParse parsed = sim::parseSimulationList(kinds.catalogue, argv[2]);
    if (!parsed.list) {
        std::fprintf(stderr, "orvanta-hid-pipes: %s\n", parsed.error.c_str());
        return 2;
    }
    sim::Simulation simulation(kinds.catalogue, *parsed.list, sim::BusTiming::RealTime, 200);
    testing::PipeHost host(simulation.bus(), simulation.backend(), pathFromUtf8(argv[1]).wstring());
    std::printf("serving\n");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (testing::isResetPromptLine(line)) {
            simulation.resetRequested();
        }
    }
    return 0;
}
