// reset, erase, read and verify as the core runs them for the selected kind, on the virtual bus:
// one table per command with success, a refusal by the bootloader, a cable pulled midway and a
// kind whose bootloader cannot do it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "app/BenchOperations.h"
#include "firmware/FirmwareImage.h"
#include "firmware/IntelHexReader.h"
#include "sim/KbootBootloader.h"
#include "sim/SimulatedInstrument.h"
#include "tests/firmware/FirmwareFiles.h"
#include "tests/support/ToolFixture.h"

namespace orvanta {
namespace {

using sim::InstrumentMode;
using sim::KbootBootloader;
using Fault = KbootBootloader::Fault;
using Step = KbootBootloader::Answer;

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr uint8_t kEraseTag = 0x02;
constexpr uint8_t kResetTag = 0x0B;

struct Bench {
    Bench() : loom(tool.bus, tool.kinds.loom, "L1"), brio(tool.bus, tool.kinds.brio, "H1") {
        const std::vector<uint8_t> pattern = testing::patternBytes(loom.flash().size());
        std::copy(pattern.begin(), pattern.end(), loom.flash().begin());
    }
    std::shared_ptr<KbootBootloader> bootloader() {
        return std::dynamic_pointer_cast<KbootBootloader>(loom.device());
    }
    BenchOutcome run(uint32_t kindIndex, BenchRequest request) {
        tool.findAndSelect(kindIndex);
        BenchOperations bench(tool.catalogue(), tool.window, *tool.services, tool.pause);
        return bench.run(request);
    }

    testing::Tool tool;
    sim::SimulatedInstrument loom;
    sim::SimulatedInstrument brio;
    std::unique_ptr<sim::SimulatedInstrument> kite;
    testing::TempDir files;
};

struct Case {
    const char* name;
    // Puts the instruments on the bus and sets the faults.
    std::function<void(Bench&)> arrange;
    uint32_t kindIndex;
    BenchOutcome outcome;
    const char* finalStatus;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

void loomInBootloader(Bench& bench) {
    bench.loom.switchTo(InstrumentMode::Kboot);
}

void brioInHalfKay(Bench& bench) {
    bench.brio.switchTo(InstrumentMode::HalfKay);
}

// --- reset ---

class ResetTable : public ::testing::TestWithParam<Case> {};

TEST_P(ResetTable, LeavesTheBootloaderOrSaysWhyNot) {
    const Case& c = GetParam();
    Bench bench;
    c.arrange(bench);
    BenchRequest request;
    request.command = HandlerTask::Reset;
    EXPECT_EQ(bench.run(c.kindIndex, request), c.outcome);
    EXPECT_EQ(bench.tool.window.status(), c.finalStatus);
    const sim::SimulatedInstrument& target = c.kindIndex == kLoom ? bench.loom : bench.brio;
    EXPECT_EQ(target.mode() == InstrumentMode::Running, c.outcome == BenchOutcome::Done);
}

INSTANTIATE_TEST_SUITE_P(
    Bench, ResetTable,
    ::testing::Values(
        Case{"KbootResets", loomInBootloader, kLoom, BenchOutcome::Done, "Reset done"},
        Case{"HalfKayReboots", brioInHalfKay, kBrio, BenchOutcome::Done, "Reset done"},
        Case{"RefusedByTheBootloader",
             [](Bench& b) {
                 loomInBootloader(b);
                 b.bootloader()->injectFault(Step::Reset, Fault::ErrorStatus);
             },
             kLoom, BenchOutcome::Failed, "Reset failed (54)"},
        Case{"UnpluggedMidway",
             [](Bench& b) {
                 loomInBootloader(b);
                 b.bootloader()->unplugAtCommand(kResetTag);
             },
             kLoom, BenchOutcome::Failed, "Reset failed (51)"},
        Case{"KindWithoutBootloader",
             [](Bench& b) {
                 b.kite = std::make_unique<sim::SimulatedInstrument>(b.tool.bus, b.tool.kinds.kite);
                 b.kite->switchTo(InstrumentMode::Running);
             },
             kKite, BenchOutcome::NotOffered,
             "Reset not offered by the Kite, which has no bootloader"}),
    [](const auto& param) { return std::string(param.param.name); });

// --- erase ---

class EraseTable : public ::testing::TestWithParam<Case> {};

TEST_P(EraseTable, ErasesTheWholeFlashOrSaysWhyNot) {
    const Case& c = GetParam();
    Bench bench;
    c.arrange(bench);
    BenchRequest request;
    request.command = HandlerTask::Erase;
    EXPECT_EQ(bench.run(c.kindIndex, request), c.outcome);
    EXPECT_EQ(bench.tool.window.status(), c.finalStatus);
    const std::vector<uint8_t>& flash = bench.loom.flash();
    const bool erased =
        std::all_of(flash.begin(), flash.end(), [](uint8_t byte) { return byte == 0xFF; });
    // A refused answer says nothing of the flash; the others do.
    if (c.outcome != BenchOutcome::Failed) {
        EXPECT_EQ(erased, c.outcome == BenchOutcome::Done);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bench, EraseTable,
    ::testing::Values(Case{"Erased", loomInBootloader, kLoom, BenchOutcome::Done,
                           "Erased successfully"},
                      Case{"RefusedByTheBootloader",
                           [](Bench& b) {
                               loomInBootloader(b);
                               b.bootloader()->injectFault(Step::FlashEraseRegion,
                                                           Fault::ErrorStatus);
                           },
                           kLoom, BenchOutcome::Failed, "Erase failed (34)"},
                      Case{"UnpluggedMidway",
                           [](Bench& b) {
                               loomInBootloader(b);
                               b.bootloader()->unplugAtCommand(kEraseTag);
                           },
                           kLoom, BenchOutcome::Failed, "Erase failed (31)"},
                      Case{"HalfKayCannotErase", brioInHalfKay, kBrio, BenchOutcome::NotOffered,
                           "Erase not offered by the Brio's HalfKay bootloader"}),
    [](const auto& param) { return std::string(param.param.name); });

// --- read ---

struct ReadCase {
    Case base;
    bool binary;
    uint32_t start;
    std::optional<uint32_t> length;
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.base.name; }
};

class ReadTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTable, WritesTheFlashIntoTheFileOrLeavesItAlone) {
    const ReadCase& c = GetParam();
    Bench bench;
    c.base.arrange(bench);
    const std::string target = bench.files.write("loom.out", "earlier");
    BenchRequest request;
    request.command = HandlerTask::Read;
    request.file = target;
    request.binary = c.binary;
    request.start = c.start;
    request.length = c.length;
    EXPECT_EQ(bench.run(c.base.kindIndex, request), c.base.outcome);
    EXPECT_EQ(bench.tool.window.status(), c.base.finalStatus);

    const std::vector<uint8_t> file = fileBytes(target);
    if (c.base.outcome != BenchOutcome::Done) {
        EXPECT_EQ(std::string(file.begin(), file.end()), "earlier");
        return;
    }
    const std::vector<uint8_t>& flash = bench.loom.flash();
    const uint32_t length = c.length.value_or(static_cast<uint32_t>(flash.size()) - c.start);
    const std::vector<uint8_t> expected(flash.begin() + c.start, flash.begin() + c.start + length);
    if (c.binary) {
        EXPECT_EQ(file, expected);
        return;
    }
    // Intel HEX that the tool's own loader reads back to the same bytes at the same place.
    auto image = std::make_unique<FirmwareImage>();
    IntelHexReader reader(*image);
    const uint8_t* bytes = nullptr;
    ASSERT_EQ(reader.load(target.c_str(), bytes), static_cast<int32_t>(length));
    EXPECT_EQ(image->extent(), c.start + length);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image->bytes.begin() + c.start));
}

INSTANTIATE_TEST_SUITE_P(
    Bench, ReadTable,
    ::testing::Values(ReadCase{{"WholeFlashAsHex", loomInBootloader, kLoom, BenchOutcome::Done,
                                "Read successfully"},
                               false,
                               0,
                               std::nullopt},
                      ReadCase{{"RangeAcross64KiBAsHex", loomInBootloader, kLoom,
                                BenchOutcome::Done, "Read successfully"},
                               false,
                               0xFFF0,
                               0x40},
                      ReadCase{{"RangeAsBinary", loomInBootloader, kLoom, BenchOutcome::Done,
                                "Read successfully"},
                               true,
                               0x123,
                               100},
                      ReadCase{{"RefusedByTheBootloader",
                                [](Bench& b) {
                                    loomInBootloader(b);
                                    b.loom.setReadBackFault({sim::ReadBackFault::Refused, 0});
                                },
                                kLoom, BenchOutcome::Failed, "Read failed at 0x00000 (64)"},
                               true,
                               0,
                               std::nullopt},
                      ReadCase{{"UnpluggedMidway",
                                [](Bench& b) {
                                    loomInBootloader(b);
                                    b.bootloader()->unplugAfterReadReports(10);
                                },
                                kLoom, BenchOutcome::Failed, "Read failed at 0x00140 (65)"},
                               true,
                               0,
                               std::nullopt},
                      ReadCase{{"HalfKayCannotRead", brioInHalfKay, kBrio, BenchOutcome::NotOffered,
                                "Read not offered by the Brio's HalfKay bootloader"},
                               true,
                               0,
                               std::nullopt}),
    [](const auto& param) { return std::string(param.param.base.name); });

// A read into memory (identify) writes no file and leaves the bootloader as reset does; a
// refused leave keeps the bytes but says the reset failed.
TEST(BenchReadIntoMemory, LeavesTheBootloaderAfterTheRead) {
    const struct {
        const char* name;
        bool leaveRefused;
        BenchOutcome outcome;
        const char* finalStatus;
    } cases[] = {
        {"left", false, BenchOutcome::Done, "Read successfully"},
        {"leave refused", true, BenchOutcome::Failed, "Reset failed (54)"},
    };
    for (const auto& c : cases) {
        Bench bench;
        loomInBootloader(bench);
        if (c.leaveRefused) {
            bench.bootloader()->injectFault(Step::Reset, Fault::ErrorStatus);
        }
        std::vector<uint8_t> flash;
        BenchRequest request;
        request.command = HandlerTask::Read;
        request.flashInto = &flash;
        EXPECT_EQ(bench.run(kLoom, request), c.outcome) << c.name;
        EXPECT_EQ(bench.tool.window.status(), c.finalStatus) << c.name;
        EXPECT_EQ(flash, bench.loom.flash()) << c.name;
        EXPECT_EQ(bench.loom.mode() == InstrumentMode::Running, !c.leaveRefused) << c.name;
    }
}

// --- verify ---

struct VerifyCase {
    Case base;
    // Changes the flash after the file was made from it.
    std::function<void(std::vector<uint8_t>&)> change;
    friend void PrintTo(const VerifyCase& c, std::ostream* os) { *os << c.base.name; }
};

class VerifyTable : public ::testing::TestWithParam<VerifyCase> {};

TEST_P(VerifyTable, ComparesWithoutWriting) {
    const VerifyCase& c = GetParam();
    Bench bench;
    c.base.arrange(bench);
    std::vector<uint8_t>& flash = bench.loom.flash();
    const std::vector<uint8_t> image(flash.begin(), flash.begin() + 5000);
    const std::string file = bench.files.write("loom.hex", testing::hexText({{0, image}}));
    if (c.change) {
        c.change(flash);
    }
    const std::vector<uint8_t> before = flash;
    BenchRequest request;
    request.command = HandlerTask::Verify;
    request.file = file;
    EXPECT_EQ(bench.run(c.base.kindIndex, request), c.base.outcome);
    EXPECT_EQ(bench.tool.window.status(), c.base.finalStatus);
    EXPECT_EQ(flash, before);
    if (auto bootloader = bench.bootloader()) {
        EXPECT_EQ(bootloader->eraseCount(), 0);
        EXPECT_EQ(bootloader->dataFrameCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bench, VerifyTable,
    ::testing::Values(
        VerifyCase{{"Verified", loomInBootloader, kLoom, BenchOutcome::Done, "Verified"}, {}},
        VerifyCase{{"FirstDifferenceNamed", loomInBootloader, kLoom, BenchOutcome::Failed,
                    "Verify failed at 0x00123 (66)"},
                   [](std::vector<uint8_t>& flash) {
                       flash[0x123] ^= 0x10;
                       flash[0x200] ^= 0x10;
                   }},
        VerifyCase{{"RefusedByTheBootloader",
                    [](Bench& b) {
                        loomInBootloader(b);
                        b.loom.setReadBackFault({sim::ReadBackFault::Refused, 0});
                    },
                    kLoom, BenchOutcome::Failed, "Verify failed at 0x00000 (64)"},
                   {}},
        VerifyCase{{"UnpluggedMidway",
                    [](Bench& b) {
                        loomInBootloader(b);
                        b.bootloader()->unplugAfterReadReports(3);
                    },
                    kLoom, BenchOutcome::Failed, "Verify failed at 0x00060 (65)"},
                   {}},
        VerifyCase{{"HalfKayCannotRead", brioInHalfKay, kBrio, BenchOutcome::NotOffered,
                    "Verify not offered by the Brio's HalfKay bootloader"},
                   {}}),
    [](const auto& param) { return std::string(param.param.base.name); });

// --- the wait for the bootloader, shared by all four ---

TEST(BenchWait, ARunningInstrumentIsAskedForTheResetAndTheChecksAreCounted) {
    struct WaitCase {
        int waitMs;
        int pressAtPause;  // 0: never
        BenchOutcome outcome;
        int pauses;
    };
    for (const WaitCase& c :
         {WaitCase{15000, 2, BenchOutcome::Done, 2}, WaitCase{15000, 0, BenchOutcome::Failed, 7},
          WaitCase{0, 0, BenchOutcome::Failed, 0}}) {
        Bench bench;
        bench.loom.switchTo(InstrumentMode::Running);
        bench.tool.pause.onPause([&](int n) {
            if (n == c.pressAtPause) {
                bench.loom.pressReset();
            }
        });
        BenchRequest request;
        request.command = HandlerTask::Erase;
        request.bootloaderWaitMs = c.waitMs;
        EXPECT_EQ(bench.run(kLoom, request), c.outcome) << c.waitMs << " " << c.pressAtPause;
        const std::vector<std::string> statuses = bench.tool.window.statuses();
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Press reset button."), 1);
        EXPECT_EQ(bench.tool.pause.count(), c.pauses);
        if (c.outcome == BenchOutcome::Failed) {
            EXPECT_EQ(statuses.back(), "Erase failed (timeout exceeded)");
        }
    }
}

TEST(BenchWait, AHalfKayBootloaderIsChosenByItsSerialBesideAnother) {
    Bench bench;
    sim::SimulatedInstrument other(bench.tool.bus, bench.tool.kinds.brio, "H2");
    other.switchTo(InstrumentMode::HalfKay);
    bench.brio.switchTo(InstrumentMode::HalfKay);
    BenchRequest request;
    request.command = HandlerTask::Reset;
    request.serial = "H1";
    EXPECT_EQ(bench.run(kBrio, request), BenchOutcome::Done);
    EXPECT_EQ(bench.brio.mode(), InstrumentMode::Running);
    EXPECT_EQ(other.mode(), InstrumentMode::HalfKay);

    // Without the serial, which one is ours cannot be told.
    Bench unnamed;
    sim::SimulatedInstrument second(unnamed.tool.bus, unnamed.tool.kinds.brio, "H2");
    second.switchTo(InstrumentMode::HalfKay);
    unnamed.brio.switchTo(InstrumentMode::HalfKay);
    request.serial.clear();
    EXPECT_EQ(unnamed.run(kBrio, request), BenchOutcome::Failed);
    EXPECT_EQ(unnamed.tool.window.status(), "Reset failed (several bootloaders attached)");
}

// The bench finds its bootloader by update's rule: a HalfKay bootloader that was attached
// before the reset prompt, or that appears on another instrument's port, is not this one's.
TEST(BenchWait, ResetFindsItsHalfKayBootloaderByUpdatesRule) {
    struct RuleCase {
        const char* name;
        bool otherWaitsInHalfKay;  // else the other Brio runs and is reset during the wait
        bool chooseByPath;         // the instrument named by its path, as --path does
        BenchOutcome outcome;
        const char* finalStatus;
    };
    for (const RuleCase& c : {
             RuleCase{"a Nimbus waited in HalfKay before the prompt", true, false,
                      BenchOutcome::Done, "Reset done"},
             RuleCase{"another Brio enters HalfKay on its own port first", false, true,
                      BenchOutcome::Done, "Reset done"},
             RuleCase{"two Brios, neither named, both reset", false, false, BenchOutcome::Failed,
                      "Reset failed (several bootloaders attached)"},
         }) {
        SCOPED_TRACE(c.name);
        Bench bench;
        bench.brio.switchTo(InstrumentMode::Running);
        sim::SimulatedInstrument other(
            bench.tool.bus, c.otherWaitsInHalfKay ? bench.tool.kinds.nimbus : bench.tool.kinds.brio,
            "X9");
        other.switchTo(c.otherWaitsInHalfKay ? InstrumentMode::HalfKay : InstrumentMode::Running);
        bench.tool.findAndSelect(kBrio);
        if (c.chooseByPath) {
            const DeviceChoice choice{bench.tool.kinds.brio.usbVendorId(),
                                      bench.tool.kinds.brio.usbProductId(), "",
                                      bench.brio.device()->path()};
            bench.tool.services->link.choose(&choice);
        }
        bench.tool.pause.onPause([&](int n) {
            if (n == 1 && !c.otherWaitsInHalfKay) {
                other.pressReset();
            }
            if (n == (c.chooseByPath ? 2 : 1)) {
                bench.brio.pressReset();
            }
        });
        BenchOperations operations(bench.tool.catalogue(), bench.tool.window, *bench.tool.services,
                                   bench.tool.pause);
        BenchRequest request;
        request.command = HandlerTask::Reset;
        EXPECT_EQ(operations.run(request), c.outcome);
        EXPECT_EQ(bench.tool.window.status(), c.finalStatus);
        // Only ours left its bootloader; another instrument's is never restarted.
        EXPECT_EQ(bench.brio.mode(), c.outcome == BenchOutcome::Done ? InstrumentMode::Running
                                                                     : InstrumentMode::HalfKay);
        EXPECT_EQ(other.mode(), InstrumentMode::HalfKay);
    }
}

TEST(BenchWait, AnUpdateAskedForOneCheckStopsAfterIt) {
    for (int waitMs : {1, 15000}) {
        Bench bench;
        bench.loom.switchTo(InstrumentMode::Running);
        bench.tool.services->flashDriver.options.bootloaderWaitMs = waitMs;
        bench.tool.findAndSelect(kLoom);
        bench.tool.dispatcher.updateFirmware();
        EXPECT_EQ(bench.tool.window.status(), "Update failed (timeout exceeded)");
        // The window's wait still ends on its eighth pause.
        EXPECT_EQ(bench.tool.pause.count(), waitMs == 1 ? 0 : 8) << waitMs;
    }
}

}  // namespace
}  // namespace orvanta
