// --sim-pace: the simulated instruments' reports move as USB full speed allows, counted in
// frames on the simulated clock.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sim/BusMeter.h"
#include "sim/Simulation.h"
#include "tests/cli/InProcessRun.h"

namespace orvanta {
namespace {

// Reads 4096 bytes from a simulated Loom on a paced bus and compares the simulated time with the
// reports a meter counted; a second test checks that a wrong use of the option ends with status 2
// and an exact message. The meter and the clock are attached in the callback before the run and
// held by shared pointers, so they can be read after it.
TEST(CliPace, AReadOnAPacedBusTakesAFrameForEachReportEachWay) {
    testing::CountingPause pause;
    std::ostringstream out;
    std::ostringstream err;
    auto meter = std::make_shared<sim::BusMeter>();
    meter->threadCpuNs = [] { return int64_t{0}; };
    std::shared_ptr<const sim::BusClock> clock;
    const int status = testing::runSeeingSimulation(
        {"--simulate", "loom:kboot", "--sim-pace", "usb-full-speed", "-q", "read", "-", "--bin",
         "--range", "0:4096", "--device", "loom"},
        out, err, pause, [&](sim::Simulation& simulation) {
            EXPECT_EQ(simulation.bus().pace(), sim::BusPace::UsbFullSpeed);
            simulation.bus().meter(meter);
            clock = simulation.bus().sharedClock();
        });
    ASSERT_EQ(status, 0) << err.str();
    EXPECT_EQ(out.str().size(), 4096u);
    // 4096 bytes are 128 data reports in.
    EXPECT_GT(meter->reportsIn.load(), 128);
    ASSERT_NE(clock, nullptr);
    // One millisecond for each report, whichever way it goes: 10 out and 130 in would have to take
    // 140 ms. Reports sharing a frame would make the clock fall short of the sum.
    EXPECT_EQ(clock->virtualElapsedMs(), meter->reportsOut.load() + meter->reportsIn.load());
}

TEST(CliPace, IsRefusedWithoutSimulationOrForAnUnknownPace) {
    const struct {
        std::vector<std::string> arguments;
        const char* refusal;
    } cases[] = {
        {{"--sim-pace", "usb-full-speed", "list"}, "--sim-pace needs --simulate"},
        {{"--simulate", "loom", "--sim-pace", "slow", "list"},
         "--sim-pace slow: not a pace (usb-full-speed)"},
    };
    for (const auto& c : cases) {
        testing::CountingPause pause;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(testing::runInThisProcess(c.arguments, out, err, pause), 2) << c.refusal;
        EXPECT_EQ(err.str(), std::string("orvanta-cli: ") + c.refusal + "\n");
    }
}

}  // namespace
}  // namespace orvanta
