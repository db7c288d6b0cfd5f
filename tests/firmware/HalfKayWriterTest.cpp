// The HalfKay writer against the simulated HalfKay bootloader.
#include <gtest/gtest.h>

#include "sim/HalfKayBootloader.h"
#include "tests/firmware/FlashRig.h"

namespace orvanta {
namespace {

using sim::HalfKayBootloader;
using sim::InstrumentMode;

constexpr int32_t kBrioFlash = 0x40000;
constexpr int32_t kBrioBlock = 1024;

struct HalfKayWriterTest : ::testing::Test {
    HalfKayWriterTest() : brio(rig.bus, rig.kinds.brio) {
        brio.switchTo(InstrumentMode::HalfKay);
        boot = std::dynamic_pointer_cast<HalfKayBootloader>(brio.device());
        std::fill(brio.flash().begin(), brio.flash().end(), uint8_t{0x00});
    }
    int flash(const std::string& path, int32_t blockSize = kBrioBlock) {
        return rig.services->halfKay.flashFile(DeviceCatalogue::halfKayVendorId,
                                               DeviceCatalogue::halfKayProductId, path.c_str(),
                                               kBrioFlash, blockSize);
    }

    testing::FlashRig rig;
    sim::SimulatedInstrument brio;
    std::shared_ptr<HalfKayBootloader> boot;
};

TEST_F(HalfKayWriterTest, BrioGetsEveryBlockThenTheRebootFrame) {
    // Data at 0x0000 to 0x00FF and beyond the flash: the rest of the flash is sent as 0xFF and
    // the data beyond it never.
    const std::vector<uint8_t> low = testing::patternBytes(256);
    const std::string file =
        rig.files.write("brio.hex", testing::hexText({{0, low}, {0x40000, {1, 2, 3, 4}}}));

    ASSERT_EQ(flash(file), 0);

    const auto& writes = rig.tap.writes();
    ASSERT_EQ(writes.size(), 257u);
    for (std::size_t i = 0; i < 256; ++i) {
        const uint32_t address = static_cast<uint32_t>(i) * kBrioBlock;
        EXPECT_EQ(writes[i].length, 1089u);
        EXPECT_EQ(writes[i].head[0], 0x00);
        EXPECT_EQ(writes[i].head[1], address & 0xFF);
        EXPECT_EQ(writes[i].head[2], (address >> 8) & 0xFF);
        EXPECT_EQ(writes[i].head[3], (address >> 16) & 0xFF);
        EXPECT_EQ(writes[i].timeoutMs, i == 0 ? 5000 : 500);
    }
    EXPECT_EQ(writes[255].head[2], 0xFC);
    EXPECT_EQ(writes[255].head[3], 0x03);
    const testing::TappedWrite& reboot = writes[256];
    EXPECT_EQ(reboot.length, 1089u);
    EXPECT_EQ(std::vector<uint8_t>(reboot.head.begin(), reboot.head.begin() + 8),
              (std::vector<uint8_t>{0x00, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    EXPECT_TRUE(boot->rebootReceived());

    std::vector<int32_t> expectedProgress;
    for (int32_t a = 0; a < kBrioFlash; a += kBrioBlock) {
        expectedProgress.push_back(a * 100 / kBrioFlash);
    }
    EXPECT_EQ(rig.progress.values, expectedProgress);
    EXPECT_EQ(rig.progress.values[2], 0);
    EXPECT_EQ(rig.progress.values[254], 99);

    std::vector<uint8_t> expected = low;
    expected.resize(kBrioFlash, 0xFF);
    EXPECT_EQ(brio.flash(), expected);
    // The first block waited for the flash erase within its budget, without a retry.
    EXPECT_EQ(rig.pause.count(), 0);
    EXPECT_EQ(rig.bus.virtualElapsedMs(), HalfKayBootloader::kDefaultFirstBlockDelayMs);
    EXPECT_EQ(brio.mode(), InstrumentMode::Running);
}

TEST_F(HalfKayWriterTest, RefusedFramesAreRetriedWithinTheirBudget) {
    struct Case {
        const char* name;
        int64_t refuseFrom;
        int result;
        std::size_t blocks;
        int pauses;
        bool reboot;
    };
    const Case cases[] = {
        {"first block", 0, 1, 0, 500, false},
        {"block 1", 1, 1, 1, 50, false},
        {"block 10", 10, 1, 10, 50, false},
        {"reboot frame", 256, 0, 256, 50, false},
    };
    const std::string file = rig.imageFile(testing::patternBytes(4096));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        brio.switchTo(InstrumentMode::HalfKay);
        boot = std::dynamic_pointer_cast<HalfKayBootloader>(brio.device());
        const int pausesBefore = rig.pause.count();
        const long long pausedBefore = rig.pause.totalMs();
        boot->failWritesFrom(c.refuseFrom);

        EXPECT_EQ(flash(file), c.result);
        EXPECT_EQ(boot->blockAddresses().size(), c.blocks);
        EXPECT_EQ(rig.pause.count() - pausesBefore, c.pauses);
        EXPECT_EQ(rig.pause.totalMs() - pausedBefore, c.pauses * 10LL);
        EXPECT_EQ(boot->rebootReceived(), c.reboot);
        EXPECT_FALSE(boot->isOpen());
    }
}

TEST_F(HalfKayWriterTest, EachAttemptWaitsTheBudgetLessTenMsPerEarlierAttempt) {
    // A first block that takes 3 s is accepted at once; one that takes longer than the whole
    // budget times out on every attempt, each attempt waiting 10 ms less than the one before.
    const std::string file = rig.imageFile(testing::patternBytes(16));
    boot->setFirstBlockDelayMs(3000);
    EXPECT_EQ(flash(file), 0);
    EXPECT_EQ(rig.pause.count(), 0);

    brio.switchTo(InstrumentMode::HalfKay);
    boot = std::dynamic_pointer_cast<HalfKayBootloader>(brio.device());
    boot->setFirstBlockDelayMs(5001);
    const int64_t before = rig.bus.virtualElapsedMs();
    EXPECT_EQ(flash(file), 1);
    EXPECT_EQ(boot->writeCount(), 500);
    EXPECT_EQ(rig.bus.virtualElapsedMs() - before, 10LL * 500 * 501 / 2);
}

TEST_F(HalfKayWriterTest, NothingIsSentForOverlongFramesOrAnUnreadableFile) {
    EXPECT_EQ(flash(rig.imageFile(testing::patternBytes(16)), 1026), 1);
    EXPECT_EQ(flash(rig.files.path("missing.hex")), 1);
    EXPECT_EQ(boot->writeCount(), 0);
    EXPECT_EQ(boot->openCount(), 2);
    EXPECT_FALSE(boot->isOpen());

    brio.switchTo(InstrumentMode::Off);
    EXPECT_FALSE(rig.services->halfKay.probe(DeviceCatalogue::halfKayVendorId,
                                             DeviceCatalogue::halfKayProductId));
    EXPECT_EQ(flash(rig.files.path("missing.hex")), 1);
}

TEST_F(HalfKayWriterTest, UnplugDuringTheTransferFails) {
    boot->unplugAtBlock(5);
    EXPECT_EQ(flash(rig.imageFile(testing::patternBytes(16))), 1);
    EXPECT_EQ(boot->blockAddresses().size(), 5u);
    EXPECT_FALSE(boot->rebootReceived());
}

}  // namespace
}  // namespace orvanta
