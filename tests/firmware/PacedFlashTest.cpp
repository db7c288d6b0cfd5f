// A KBOOT update on a bus paced as USB full speed: its report count is the least time it can
// take, as no report can move before the one before it has.
#include <gtest/gtest.h>

#include <memory>

#include "app/ToolServices.h"
#include "devices/KnownKinds.h"
#include "firmware/KbootClient.h"
#include "sim/BusMeter.h"
#include "sim/SimulatedInstrument.h"
#include "sim/VirtualHidBus.h"
#include "tests/firmware/FirmwareFiles.h"
#include "tests/support/CountingPause.h"

namespace orvanta {
namespace {

// Erase, WriteMemory and Reset, each answered; the data frames; the answer after the data.
constexpr int64_t kCommands = 3;

TEST(PacedFlash, AKbootUpdateTakesOneFrameForEachReportEachWay) {
    for (const std::size_t size : {std::size_t{32}, std::size_t{1000}, std::size_t{4096 + 16}}) {
        KnownKinds kinds;
        sim::VirtualHidBus bus(sim::BusTiming::Instant, sim::BusPace::UsbFullSpeed);
        auto meter = std::make_shared<sim::BusMeter>();
        meter->threadCpuNs = [] { return int64_t{0}; };
        bus.meter(meter);
        testing::CountingPause pause;
        ToolServices services(kinds.catalogue, bus, pause);
        sim::SimulatedInstrument loom(bus, kinds.loom);
        loom.switchTo(sim::InstrumentMode::Kboot);
        testing::TempDir files;
        const std::string path =
            files.write("loom.hex", testing::hexText({{0, testing::patternBytes(size)}}));

        ASSERT_EQ(services.kboot.flashFile(kinds.loom.usbVendorId(), kinds.loom.usbProductId(),
                                           path.c_str()),
                  KbootClient::kSuccess)
            << size;
        const auto dataFrames = static_cast<int64_t>((size + KbootClient::kDataChunkBytes - 1) /
                                                     KbootClient::kDataChunkBytes);
        EXPECT_EQ(meter->reportsOut.load(), kCommands + dataFrames) << size;
        EXPECT_EQ(meter->reportsIn.load(), kCommands + 1) << size;
        EXPECT_EQ(bus.virtualElapsedMs(), meter->reportsOut.load() + meter->reportsIn.load())
            << size;
    }
}

}  // namespace
}  // namespace orvanta
