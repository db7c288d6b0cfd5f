// list on a bench of simulated instruments: its time, counted in the simulation's clock (the
// pauses and the time-outs the virtual bus skipped), grows less than linearly with the running
// KBOOT instruments; each device is handed on in order as soon as it is known.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cli/DeviceListing.h"
#include "firmware/KbootVersionQuery.h"
#include "sim/SimulatedInstrument.h"
#include "tests/support/ToolFixture.h"

namespace orvanta {
namespace {

using sim::InstrumentMode;

struct Listing {
    // count running instruments of a KBOOT kind, one waiting in its KBOOT bootloader and a Kite.
    explicit Listing(int running) {
        for (int i = 0; i < running; ++i) {
            add(i % 2 == 0 ? tool.kinds.loom : tool.kinds.quill, InstrumentMode::Running);
        }
        add(tool.kinds.pike, InstrumentMode::Kboot);
        add(tool.kinds.kite, InstrumentMode::Running);
        tool.dispatcher.findDevices();
    }
    void add(const DeviceKind& kind, InstrumentMode mode) {
        instruments.push_back(std::make_unique<sim::SimulatedInstrument>(
            tool.bus, kind, "S" + std::to_string(instruments.size())));
        instruments.back()->switchTo(mode);
    }
    std::vector<cli::ListedDevice> list(
        const std::function<void(const cli::ListedDevice&)>& f = {}) {
        const cli::ListingBus bus{tool.bus, nullptr, tool.pause};
        return cli::listAttachedDevices(tool.catalogue(), *tool.services, bus, "", "", f);
    }
    long long simulatedMs() const { return tool.pause.totalMs() + tool.bus.virtualElapsedMs(); }

    testing::Tool tool;
    std::vector<std::unique_ptr<sim::SimulatedInstrument>> instruments;
};

TEST(DeviceListing, EightRunningInstrumentsTakeAboutTheTimeOfOne) {
    Listing one(1);
    one.list();
    Listing eight(8);
    const std::vector<cli::ListedDevice> devices = eight.list();
    ASSERT_EQ(devices.size(), 10u);
    EXPECT_GE(one.simulatedMs(), KbootVersionQuery::kAnswerTimeoutMs);
    EXPECT_LT(eight.simulatedMs(), 2 * one.simulatedMs());
    EXPECT_LE(eight.simulatedMs(), 200);
}

TEST(DeviceListing, LinesComeInOrderAsSoonAsKnownWithTheBootloadersVersion) {
    Listing bench(2);
    std::vector<std::string> lines;
    std::vector<int> pausesAtLine;
    const std::vector<cli::ListedDevice> devices = bench.list([&](const cli::ListedDevice& d) {
        lines.push_back(cli::deviceLine(d));
        pausesAtLine.push_back(bench.tool.pause.count());
    });
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Kite (kite): running, serial S3, path virtual:3, port 1-4",
                         "Quill (quill): running, serial S1, path virtual:1, port 1-2",
                         "Loom (loom): running, serial S0, path virtual:0, port 1-1",
                         "Pike (pike): KBOOT bootloader, version KBOOT 2.8.0, serial S2, path "
                         "virtual:2, port 1-3"}));
    // The Kite needs no query: it is out before any answer time has passed.
    EXPECT_EQ(pausesAtLine.front(), 0);
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[3].bootloaderVersion, "KBOOT 2.8.0");
    EXPECT_FALSE(devices[2].bootloaderVersion);
}

}  // namespace
}  // namespace orvanta
