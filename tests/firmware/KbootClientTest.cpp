// The KBOOT client against the simulated KBOOT bootloader.
#include <gtest/gtest.h>

#include "devices/InterruptFlag.h"
#include "firmware/KbootFrames.h"
#include "sim/KbootBootloader.h"
#include "sim/RecordingDevice.h"
#include "tests/firmware/FlashRig.h"

namespace orvanta {
namespace {

using sim::InstrumentMode;
using sim::KbootBootloader;
using Fault = KbootBootloader::Fault;
using Step = KbootBootloader::Answer;

struct KbootClientTest : ::testing::Test {
    KbootClientTest() : loom(rig.bus, rig.kinds.loom) {
        loom.switchTo(InstrumentMode::Kboot);
        boot = std::dynamic_pointer_cast<KbootBootloader>(loom.device());
        // Not erased: the flash only ends up equal to the image if the erase happened.
        std::fill(loom.flash().begin(), loom.flash().end(), uint8_t{0x00});
    }
    int flash(const std::string& path) {
        return rig.services->kboot.flashFile(loomVid(), loomPid(), path.c_str());
    }
    uint16_t loomVid() const { return rig.kinds.loom.usbVendorId(); }
    uint16_t loomPid() const { return rig.kinds.loom.usbProductId(); }

    testing::FlashRig rig;
    sim::SimulatedInstrument loom;
    std::shared_ptr<KbootBootloader> boot;
};

TEST_F(KbootClientTest, ImageSizesSetEraseWriteFramesAndProgress) {
    struct Case {
        std::size_t size;
        uint32_t erased;
        int64_t dataFrames;
        std::vector<int32_t> progress;
    };
    const Case cases[] = {
        {0, 0, 0, {}},
        {33, 4096, 2, {96, 100}},
        {4096, 4096, 128, {}},
        {4097, 8192, 129, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        loom.switchTo(InstrumentMode::Kboot);
        boot = std::dynamic_pointer_cast<KbootBootloader>(loom.device());
        std::fill(loom.flash().begin(), loom.flash().end(), uint8_t{0x00});
        rig.progress.values.clear();
        const std::vector<uint8_t> image = testing::patternBytes(c.size);

        ASSERT_EQ(flash(rig.imageFile(image)), 0);

        EXPECT_EQ(boot->lastEraseByteCount(), c.erased);
        EXPECT_EQ(boot->lastWriteByteCount(), c.size);
        EXPECT_EQ(boot->dataFrameCount(), c.dataFrames);
        if (!c.progress.empty()) {
            EXPECT_EQ(rig.progress.values, c.progress);
        }
        EXPECT_EQ(rig.progress.values.empty(), c.size == 0);
        if (c.size > 0) {
            EXPECT_EQ(rig.progress.values.back(), 100);
        }
        std::vector<uint8_t> expected = image;
        expected.resize(c.erased, 0xFF);
        expected.resize(loom.flash().size(), 0x00);
        EXPECT_EQ(loom.flash(), expected);
        // Reset restarted the instrument once the client closed it.
        EXPECT_EQ(loom.mode(), InstrumentMode::Running);
    }
}

TEST_F(KbootClientTest, TheImageIsWrittenUpToItsExtent) {
    // A gap must not leave the end unwritten; overlapping records must not stretch the write.
    const std::vector<uint8_t> low = testing::patternBytes(16);
    const std::vector<uint8_t> again(16, 0x42);
    struct Case {
        const char* name;
        std::vector<testing::HexSegment> segments;
        uint32_t written;
    };
    const Case cases[] = {
        {"gap", {{0, low}, {0x2000, low}}, 0x2010},
        {"overlap", {{0, low}, {0, again}}, 16},
        {"not from 0", {{0x1000, low}}, 0x1010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loom.switchTo(InstrumentMode::Kboot);
        boot = std::dynamic_pointer_cast<KbootBootloader>(loom.device());
        ASSERT_EQ(flash(rig.files.write("extent.hex", testing::hexText(c.segments))), 0);
        EXPECT_EQ(boot->lastWriteByteCount(), c.written);
        EXPECT_EQ(boot->lastEraseByteCount(), kboot::eraseByteCount(c.written));
        const testing::HexSegment& last = c.segments.back();
        EXPECT_TRUE(
            std::equal(last.bytes.begin(), last.bytes.end(), loom.flash().begin() + last.address));
    }
}

TEST_F(KbootClientTest, ExchangeOf33BytesOnTheWire) {
    ASSERT_EQ(flash(rig.imageFile(testing::patternBytes(33))), 0);

    std::vector<std::vector<uint8_t>> heads;
    for (const testing::TappedWrite& w : rig.tap.writes()) {
        EXPECT_EQ(w.length, 36u);
        EXPECT_EQ(w.timeoutMs, KbootClient::kFrameWriteTimeoutMs);
        heads.push_back({w.head[0], w.head[2], w.head[3], w.head[4]});
    }
    const std::vector<std::vector<uint8_t>> expected = {
        {1, 12, 0, 0x02}, {1, 12, 0, 0x04}, {2, 32, 0, 0x00}, {2, 1, 0, 0x00}, {1, 12, 0, 0x0B}};
    heads[2][3] = heads[3][3] = 0;  // data bytes are checked through the flash
    EXPECT_EQ(heads, expected);
    for (const KbootBootloader::Command& command : boot->commands()) {
        EXPECT_EQ(command.parameterCount, 2);
        EXPECT_EQ(command.payloadLength, 12);
        EXPECT_EQ(command.first, 0u);
        EXPECT_EQ(command.flags, command.tag == 0x04 ? 1 : 0);
    }
}

TEST_F(KbootClientTest, QueryAsksFourPropertiesInOrderAndCountsOnlyArrival) {
    EXPECT_TRUE(rig.services->kboot.queryInfo(loomVid(), loomPid()));
    std::vector<uint32_t> asked;
    for (const KbootBootloader::Command& command : boot->commands()) {
        EXPECT_EQ(command.tag, 0x07);
        EXPECT_EQ(command.parameterCount, 2);
        EXPECT_EQ(command.second, 0u);
        asked.push_back(command.first);
    }
    EXPECT_EQ(asked, (std::vector<uint32_t>{1, 4, 3, 5}));
    EXPECT_FALSE(boot->isOpen());

    boot->injectFault(Step::GetProperty, Fault::ErrorStatus);
    EXPECT_TRUE(rig.services->kboot.queryInfo(loomVid(), loomPid()));

    boot->injectFault(Step::GetProperty, Fault::Silent);
    const std::size_t before = boot->commands().size();
    EXPECT_FALSE(rig.services->kboot.queryInfo(loomVid(), loomPid()));
    EXPECT_EQ(boot->commands().size(), before + 1);  // stopped at the first unanswered
    EXPECT_FALSE(boot->isOpen());
}

TEST_F(KbootClientTest, ADeviceThatDoesNotSpeakKbootIsAbsentAndFailsTheErase) {
    loom.switchTo(InstrumentMode::Off);
    auto other = std::make_shared<sim::RecordingDevice>(loomVid(), loomPid(), 65);
    rig.bus.attach(other);

    EXPECT_FALSE(rig.services->kboot.queryInfo(loomVid(), loomPid()));
    EXPECT_EQ(rig.bus.virtualElapsedMs(), KbootClient::kAnswerTimeoutMs);
    EXPECT_EQ(other->outputs().size(), 1u);

    EXPECT_EQ(flash(rig.imageFile(testing::patternBytes(64))), 31);
    EXPECT_EQ(other->outputs().size(), 2u);  // the erase only
    EXPECT_FALSE(other->isOpen());
}

// Answers every command with a generic success naming WriteMemory: another program's write.
class AnswersAnotherCommand final : public sim::VirtualDevice {
  public:
    using VirtualDevice::VirtualDevice;

  protected:
    void onOutput(std::span<const uint8_t> report) override {
        if (!report.empty() && report[0] == kboot::kCommandOut) {
            queueInput(std::vector<uint8_t>{0x03, 0x00, 0x0C, 0x00, 0xA0, 0, 0, 2, 0, 0, 0, 0,
                                            kboot::kWriteMemory, 0, 0, 0});
        }
    }
};

TEST_F(KbootClientTest, AResponseToAnotherCommandIsRefused) {
    loom.switchTo(InstrumentMode::Off);
    rig.bus.attach(std::make_shared<AnswersAnotherCommand>(loomVid(), loomPid(), 36));

    EXPECT_FALSE(rig.services->kboot.queryInfo(loomVid(), loomPid()));
    EXPECT_EQ(flash(rig.imageFile(testing::patternBytes(64))),
              KbootClient::kEraseFailedBase + kboot::kOtherCommandAnswered);
}

TEST_F(KbootClientTest, NoDeviceAndUnreadableFile) {
    loom.switchTo(InstrumentMode::Off);
    EXPECT_FALSE(rig.services->kboot.queryInfo(loomVid(), loomPid()));
    EXPECT_EQ(flash(rig.imageFile(testing::patternBytes(64))), 11);

    loom.switchTo(InstrumentMode::Kboot);
    boot = std::dynamic_pointer_cast<KbootBootloader>(loom.device());
    EXPECT_EQ(flash(rig.files.path("missing.hex")), 21);
    EXPECT_EQ(boot->writeCount(), 0);
    EXPECT_EQ(boot->openCount(), 1);
    EXPECT_FALSE(boot->isOpen());
}

TEST_F(KbootClientTest, ReportsOfAnotherIdOrEmptyReportsEndTheReadAsTheyShould) {
    struct Case {
        Fault fault;
        int code;
        int64_t virtualMs;  // counted read time-outs
        std::size_t leftQueued;
    };
    const Case cases[] = {
        {Fault::ReportId4, 31, 0, 0},  // at once, no second read
        {Fault::ShortReport, 31, 0, 0},
        {Fault::EmptyReports49, 0, 0, 0},   // the proper answer is used
        {Fault::EmptyReports50, 32, 0, 1},  // the 50th report's zero bytes are judged
    };
    const std::string file = rig.imageFile(testing::patternBytes(40));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        loom.switchTo(InstrumentMode::Kboot);
        boot = std::dynamic_pointer_cast<KbootBootloader>(loom.device());
        boot->injectFault(Step::FlashEraseRegion, c.fault);
        const int64_t before = rig.bus.virtualElapsedMs();

        EXPECT_EQ(flash(file), c.code);
        EXPECT_EQ(rig.bus.virtualElapsedMs() - before, c.virtualMs);
        EXPECT_EQ(boot->pendingInputCount(), c.leftQueued);
    }
}

TEST_F(KbootClientTest, AFailedDataWriteSendsOneEmptyFrameAndTheFinalAnswerDecides) {
    const std::vector<uint8_t> image = testing::patternBytes(32 * 10);
    const std::string file = rig.imageFile(image);

    // Data frame 3 and every later write fail: the empty frame is lost too, so no final answer.
    boot->failWritesFrom(2 + 3);
    EXPECT_EQ(flash(file), 45);
    EXPECT_EQ(rig.progress.values, (std::vector<int32_t>{10, 20, 30, 40}));
    const auto& writes = rig.tap.writes();
    ASSERT_EQ(writes.size(), 2u + 4u + 1u);
    EXPECT_EQ(writes.back().head[0], 2);
    EXPECT_EQ(writes.back().head[2], 0);
    EXPECT_EQ(rig.bus.virtualElapsedMs(), KbootClient::kFinalAnswerTimeoutMs);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 96, loom.flash().begin()));

    // Only data frame 3 fails: the empty frame reaches the bootloader, which reports the
    // aborted transfer.
    loom.switchTo(InstrumentMode::Kboot);
    boot = std::dynamic_pointer_cast<KbootBootloader>(loom.device());
    rig.progress.values.clear();
    boot->failWritesFrom(2 + 3);
    rig.progress.hook = [&](int32_t value) {
        if (value == 40) {
            boot->failWritesFrom(-1);
        }
    };
    EXPECT_EQ(flash(file), 48);
    EXPECT_EQ(boot->dataFrameCount(), 3 + 1);
    EXPECT_TRUE(boot->commands().back().tag == 0x04);  // no Reset
}

TEST_F(KbootClientTest, ReadBackBeforeTheResetFindsTheFirstDifferingAddress) {
    using sim::ReadBackFault;
    struct Case {
        const char* name;
        ReadBackFault fault;
        KbootSteps steps;
        int code;
        uint32_t address;
        bool resetSent;
    };
    constexpr KbootSteps kBoth{.verify = true, .reset = true};
    const Case cases[] = {
        {.name = "good", .fault = {}, .steps = kBoth, .code = 0, .address = 0, .resetSent = true},
        {.name = "wrong byte",
         .fault = {ReadBackFault::WrongData, 0x41},
         .steps = kBoth,
         .code = 66,
         .address = 0x41,
         .resetSent = false},
        {.name = "wrong last byte",
         .fault = {ReadBackFault::WrongData, 99},
         .steps = kBoth,
         .code = 66,
         .address = 99,
         .resetSent = false},
        {.name = "refused",
         .fault = {ReadBackFault::Refused, 0},
         .steps = kBoth,
         .code = 64,
         .address = 0,
         .resetSent = false},
        {.name = "no reset",
         .fault = {},
         .steps = {.verify = false, .reset = false},
         .code = 0,
         .address = 0,
         .resetSent = false},
        {.name = "verified, no reset",
         .fault = {},
         .steps = {.verify = true, .reset = false},
         .code = 0,
         .address = 0,
         .resetSent = false},
    };
    const std::vector<uint8_t> image = testing::patternBytes(100);
    const std::string file = rig.imageFile(image);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loom.setReadBackFault(c.fault);
        loom.switchTo(InstrumentMode::Kboot);
        boot = std::dynamic_pointer_cast<KbootBootloader>(loom.device());

        EXPECT_EQ(rig.services->kboot.flashFile(loomVid(), loomPid(), file.c_str(), c.steps),
                  c.code);
        if (c.code != 0) {
            EXPECT_EQ(rig.services->kboot.verifyFailureAddress(), c.address);
        }
        std::vector<uint8_t> tags;
        for (const KbootBootloader::Command& command : boot->commands()) {
            tags.push_back(command.tag);
        }
        std::vector<uint8_t> expected = {0x02, 0x04};
        if (c.steps.verify) {
            expected.push_back(0x03);
        }
        if (c.resetSent) {
            expected.push_back(0x0B);
        }
        EXPECT_EQ(tags, expected);
        // Without a Reset the instrument stays in its bootloader, ready for another try.
        EXPECT_EQ(loom.mode(), c.resetSent ? InstrumentMode::Running : InstrumentMode::Kboot);
        EXPECT_FALSE(boot->isOpen());
        EXPECT_TRUE(std::equal(image.begin(), image.end(), loom.flash().begin()));
    }
}

TEST_F(KbootClientTest, AReadBackThatFailsOrEndsInAnErrorConfirmsNothing) {
    struct Case {
        const char* name;
        Step step;
        Fault fault;
        int code;
    };
    const Case cases[] = {
        {"silent", Step::ReadMemory, Fault::Silent, 61},
        {"not a response", Step::ReadMemory, Fault::NotGeneric, 62},
        {"refused", Step::ReadMemory, Fault::ErrorStatus, 64},
        // Every byte came back equal, but the bootloader's closing answer says it failed.
        {"closing answer refused", Step::ReadMemoryFinal, Fault::ErrorStatus, 65},
        {"closing answer missing", Step::ReadMemoryFinal, Fault::Silent, 65},
        {"closing answer to another command", Step::ReadMemoryFinal, Fault::OtherCommandTag, 65},
    };
    const std::string file = rig.imageFile(testing::patternBytes(70));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loom.switchTo(InstrumentMode::Kboot);
        boot = std::dynamic_pointer_cast<KbootBootloader>(loom.device());
        boot->injectFault(c.step, c.fault);
        EXPECT_EQ(rig.services->kboot.flashFile(loomVid(), loomPid(), file.c_str(),
                                                {.verify = true, .reset = true}),
                  c.code);
        EXPECT_EQ(rig.services->kboot.verifyFailureAddress(), 0u);
        EXPECT_EQ(boot->commands().back().tag, 0x03);  // no Reset
    }
}

TEST_F(KbootClientTest, AnInterruptInTheDataPhaseEndsItWithAnEmptyFrame) {
    InterruptFlag interrupt{false};
    rig.services->watchInterrupts(interrupt);
    rig.progress.hook = [&](int32_t value) {
        if (value >= 30) {
            interrupt = true;
        }
    };

    EXPECT_EQ(flash(rig.imageFile(testing::patternBytes(32 * 10))), KbootClient::kInterrupted);

    // Erase, WriteMemory, three data frames, then the empty one that ends the data phase.
    const auto& writes = rig.tap.writes();
    ASSERT_EQ(writes.size(), 2u + 3u + 1u);
    EXPECT_EQ(writes.back().head[0], 2);
    EXPECT_EQ(writes.back().head[2], 0);
    // The bootloader answered the aborted transfer at once: no final answer was waited for.
    EXPECT_EQ(rig.bus.virtualElapsedMs(), 0);
    EXPECT_EQ(boot->pendingInputCount(), 0u);
    EXPECT_EQ(boot->dataFrameCount(), 3 + 1);
    EXPECT_EQ(loom.mode(), InstrumentMode::Kboot);
}

}  // namespace
}  // namespace orvanta
