// "Update" through the handler: the wait, the dialog, the file checks, the two bootloaders and
// every failure code as the user sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "firmware/KbootFrames.h"
#include "sim/HalfKayBootloader.h"
#include "sim/KbootBootloader.h"
#include "sim/RecordingDevice.h"
#include "sim/SimulatedInstrument.h"
#include "tests/firmware/FirmwareFiles.h"
#include "tests/support/ToolFixture.h"

namespace orvanta {
namespace {

using sim::HalfKayBootloader;
using sim::InstrumentMode;
using sim::KbootBootloader;
using Fault = KbootBootloader::Fault;
using Step = KbootBootloader::Answer;

// Fixture for updates run from start to end inside one call: plugIn sets up the instrument, update
// runs the handler, and the tests read the results afterwards. The tool and its counters last for
// the whole test, so tests with several rounds compare against values taken before a round.
struct UpdateTest : ::testing::Test {
    // Puts one instrument of kind i on the bus in mode, then finds and selects it.
    sim::SimulatedInstrument& plugIn(uint32_t i, InstrumentMode mode) {
        // The new instrument is constructed while the previous one still exists, then the
        // assignment destroys the previous one. A reference returned by an earlier plugIn is
        // invalid from here on.
        instrument =
            std::make_unique<sim::SimulatedInstrument>(tool.bus, tool.kinds.catalogue.kindAt(i));
        instrument->switchTo(mode);
        tool.findAndSelect(i);
        EXPECT_EQ(tool.catalogue().selectedIndex(), i);
        return *instrument;
    }
    // Null unless the instrument's current device is a KBOOT bootloader, so callers first plug it
    // in with InstrumentMode::Kboot.
    std::shared_ptr<KbootBootloader> kboot() {
        return std::dynamic_pointer_cast<KbootBootloader>(instrument->device());
    }
    std::shared_ptr<HalfKayBootloader> halfKay() {
        return std::dynamic_pointer_cast<HalfKayBootloader>(instrument->device());
    }
    // Runs "Update" with the dialog confirming path (nullopt cancels).
    void update(std::optional<std::string> path) {
        // The answer must be in place first, because the dialog opens and closes inside
        // updateFirmware.
        tool.window.answerDialog(std::move(path));
        tool.dispatcher.updateFirmware();
    }
    std::vector<std::string> statusesSince(std::size_t from) const {
        const auto all = tool.window.statuses();
        return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
    }

    testing::Tool tool;
    testing::TempDir files;
    std::unique_ptr<sim::SimulatedInstrument> instrument;
};

const std::vector<std::string> kSuccessStatuses = {"Press reset button.", "Select firmware file",
                                                   "Updating in progress...",
                                                   "Updated successfully"};

// The running instrument is opened once per check, so its open count tells the number of checks.
// Eight checks, each followed by a 2000 ms pause, make the 16000 ms; the eighth pause also runs to
// its end before the time-out is reported.
TEST_F(UpdateTest, NoBootloaderWaitsEightChecksAndEightPauses) {
    plugIn(kLoom, InstrumentMode::Running);
    std::shared_ptr<sim::VirtualDevice> running = instrument->device();
    const int opensBefore = running->openCount();
    const std::size_t from = tool.window.statuses().size();

    // No dialog answer is prepared: the update ends before it would ask for a file.
    tool.dispatcher.updateFirmware();

    EXPECT_EQ(running->openCount() - opensBefore, 8);
    EXPECT_EQ(tool.pause.count(), 8);
    EXPECT_EQ(tool.pause.totalMs(), 16000);
    EXPECT_EQ(statusesSince(from), (std::vector<std::string>{"Press reset button.",
                                                             "Update failed (timeout exceeded)"}));
    // A wait that runs out hides the bar, whereas a failed flash leaves it visible.
    EXPECT_EQ(tool.window.progressMode(), ProgressMode::Hidden);
    EXPECT_TRUE(tool.window.dialogs().empty());
}

TEST_F(UpdateTest, TheWaitLimitSetsTheNumberOfChecks) {
    // The limit is divided by the 2000 ms pause and rounded up: 2000 gives 1 check, 2001 gives 2
    // and 60000 gives 30.
    const std::pair<int, int> cases[] = {{1, 1}, {2000, 1}, {2001, 2}, {60000, 30}};
    for (const auto& [limitMs, checks] : cases) {
        SCOPED_TRACE(limitMs);
        plugIn(kLoom, InstrumentMode::Running);
        tool.services->flashDriver.options.bootloaderWaitMs = limitMs;
        const int opensBefore = instrument->device()->openCount();
        const int pausesBefore = tool.pause.count();
        tool.dispatcher.updateFirmware();
        EXPECT_EQ(instrument->device()->openCount() - opensBefore, checks);
        // A wait shorter than one pause asks for a single check, with no pause after it.
        EXPECT_EQ(tool.pause.count() - pausesBefore, limitMs < 2000 ? 0 : checks);
        EXPECT_EQ(tool.window.status(), "Update failed (timeout exceeded)");
    }
}

TEST_F(UpdateTest, AFailedReadBackNamesTheFirstDifferingAddressAndSkipsTheReset) {
    struct Case {
        sim::ReadBackFault fault;
        const char* status;
    };
    // 0x1234 is 4660, inside the 8000-byte image, so the read-back reaches it. Wrong data is
    // reported with its address and code 66, a refused read with address 0 and code 64.
    const Case cases[] = {
        {{sim::ReadBackFault::None, 0}, "Updated successfully"},
        {{sim::ReadBackFault::WrongData, 0x1234}, "Verify failed at 0x01234 (66)"},
        {{sim::ReadBackFault::Refused, 0}, "Verify failed at 0x00000 (64)"},
    };
    const std::string path =
        files.write("loom.hex", testing::hexText({{0, testing::patternBytes(8000)}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        plugIn(kLoom, InstrumentMode::Kboot);
        instrument->setReadBackFault(c.fault);
        tool.services->flashDriver.options.verify = true;
        update(path);
        EXPECT_EQ(tool.window.status(), c.status);
        const bool good = c.fault.kind == sim::ReadBackFault::None;
        // The mode tells whether the reset was sent: it brings the instrument back to Running, so
        // one still in Kboot has not been reset.
        EXPECT_EQ(instrument->mode(), good ? InstrumentMode::Running : InstrumentMode::Kboot);
    }
}

TEST_F(UpdateTest, BootloaderFoundAtFirstOrThirdCheck) {
    plugIn(kLoom, InstrumentMode::Kboot);
    update(std::nullopt);
    EXPECT_EQ(tool.pause.count(), 0);
    EXPECT_EQ(tool.window.dialogs().size(), 1u);

    plugIn(kBrio, InstrumentMode::Running);
    // Pause 2 lies between the second and the third check, so the reset pressed here is seen by
    // the third.
    tool.pause.onPause([&](int n) {
        if (n == 2) {
            instrument->pressReset();
        }
    });
    update(std::nullopt);
    EXPECT_EQ(tool.pause.count(), 2);
    EXPECT_EQ(tool.window.dialogs().size(), 2u);
    EXPECT_EQ(instrument->mode(), InstrumentMode::HalfKay);
}

TEST_F(UpdateTest, BusyBarRunsWhileWaitingAndDuringTheDialog) {
    plugIn(kLoom, InstrumentMode::Kboot);
    ProgressMode duringDialog = ProgressMode::Hidden;
    // Sampled from inside the status call, because the bar is hidden again by the time a cancelled
    // update returns.
    tool.window.onStatus([&](const std::string& text) {
        if (text == "Select firmware file") {
            duringDialog = tool.window.progressMode();
        }
    });
    update(std::nullopt);
    EXPECT_EQ(duringDialog, ProgressMode::Busy);
}

TEST_F(UpdateTest, CancelledDialogKeepsThePreviousPath) {
    plugIn(kLoom, InstrumentMode::Kboot);
    const std::string previous = files.write("loom_1.0.hex", testing::hexText({{0, {1, 2, 3}}}));
    ASSERT_TRUE(tool.services->flashDriver.firmwarePath.assign(previous));

    update(std::nullopt);
    EXPECT_EQ(tool.window.status(), "");
    // The cancel clears the status line, so the prompt is the last entry but one.
    EXPECT_EQ(tool.window.statuses().end()[-2], "Select firmware file");
    EXPECT_EQ(tool.window.progressMode(), ProgressMode::Hidden);
    EXPECT_EQ(tool.services->flashDriver.firmwarePath.view(), previous);

    update(std::nullopt);
    ASSERT_EQ(tool.window.dialogs().size(), 2u);
    EXPECT_EQ(tool.window.dialogs()[1].initialPath, previous);
}

TEST_F(UpdateTest, FileChecks) {
    const std::string good = testing::hexText({{0, testing::patternBytes(40)}});
    struct Case {
        std::string name;
        std::string content;
        std::string status;
    };
    // Code 1 refuses the name, code 2 the contents. The pike file holds good records, so only its
    // name can be the reason. LOOM/update.hex fits through its directory, in capitals, and appears
    // once empty and once good, so there the contents alone decide.
    const Case cases[] = {
        {"fw/pike_2.0.hex", good, "Invalid firmware file (1)"},
        {"LOOM/update.hex", "", "Invalid firmware file (2)"},
        {"loom_empty_line.hex", "\n" + good, "Invalid firmware file (2)"},
        {"loom_bom.hex", "\xEF\xBB\xBF" + good, "Invalid firmware file (2)"},
        {"loom_short.hex", ":1", "Invalid firmware file (2)"},
        {"loom_not_hex.hex", ":1G" + good.substr(3), "Invalid firmware file (2)"},
        {"LOOM/update.hex", good, "Updated successfully"},
        {"loom_1.3.orb", good, "Updated successfully"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plugIn(kLoom, InstrumentMode::Kboot);
        update(files.write(c.name, c.content));
        EXPECT_EQ(tool.window.status(), c.status);
        EXPECT_EQ(tool.window.progressMode(), ProgressMode::Hidden);
    }
    plugIn(kLoom, InstrumentMode::Kboot);
    update(files.path("loom_missing.hex"));
    EXPECT_EQ(tool.window.status(), "Invalid firmware file (2)");
}

TEST_F(UpdateTest, EveryKindWithABootloaderIsUpdatedEndToEnd) {
    struct Case {
        uint32_t kind;
        std::size_t imageSize;
        int lastProgress;
    };
    const Case cases[] = {
        {kBrio, 200000, 100},         // HalfKay: the whole flash; the driver ends at 100
        {kNimbus, 1000, 100},         // HalfKay
        {kDyad2, 0x1F000, 100},       // KBOOT: the whole flash
        {kQuill, 5000, 100},          // KBOOT
        {kLoom, 0x100000 - 16, 100},  // KBOOT: the largest image the loader takes
        {kPike, 777, 100},            // KBOOT
    };
    for (const Case& c : cases) {
        const DeviceKind& kind = tool.kinds.catalogue.kindAt(c.kind);
        SCOPED_TRACE(kind.displayName);
        const bool viaHalfKay = kind.has(DeviceKind::FeatureHalfKay);
        sim::SimulatedInstrument& target =
            plugIn(c.kind, viaHalfKay ? InstrumentMode::HalfKay : InstrumentMode::Kboot);
        // Zero differs from the 0xFF of erased flash, so the comparison below can tell erased
        // bytes from untouched ones.
        std::fill(target.flash().begin(), target.flash().end(), uint8_t{0x00});
        const std::vector<uint8_t> image = testing::patternBytes(c.imageSize);
        const std::string path =
            files.write(std::string(kind.key) + "_2.0.hex", testing::hexText({{0, image}}));
        const std::size_t from = tool.window.statuses().size();

        update(path);

        EXPECT_EQ(statusesSince(from), kSuccessStatuses);
        EXPECT_EQ(tool.window.progressMode(), ProgressMode::Hidden);
        EXPECT_EQ(tool.window.progressHistory().back(), c.lastProgress);
        // Built in layers: the image, 0xFF up to the end of what was erased, then the 0x00 fill.
        // For quill's 5000 bytes KBOOT erases 8192, so bytes 5000 to 8191 are 0xFF and the rest
        // must still be 0x00.
        std::vector<uint8_t> expected = image;
        // HalfKay rewrites every block; KBOOT erases whole multiples of 4096 bytes.
        expected.resize(viaHalfKay ? kind.flashSize : kboot::eraseByteCount(image.size()), 0xFF);
        expected.resize(kind.flashSize, 0x00);
        EXPECT_TRUE(target.flash() == expected);
        EXPECT_EQ(target.mode(), InstrumentMode::Running);
    }
}

// The file is read once per update: a check ahead of it (the command line's, before the reset
// prompt) stands for the update's own, and the next update reads the file anew.
TEST_F(UpdateTest, TheFileIsReadOncePerUpdateAndAnewForTheNext) {
    const std::string name = std::string(tool.kinds.catalogue.kindAt(kQuill).key) + "_2.0.hex";
    const IntelHexReader& reader = tool.services->hexReader;
    const uint64_t before = reader.loads();
    // Both rounds use one path, so data kept from the 5000-byte file would be caught in the second
    // round.
    for (const std::size_t size : {5000, 3000}) {
        SCOPED_TRACE(size);
        sim::SimulatedInstrument& target = plugIn(kQuill, InstrumentMode::Kboot);
        std::vector<uint8_t> image = testing::patternBytes(size);
        // Were the shorter pattern the beginning of the longer, unreversed images would match even
        // if the first file were flashed again. Reversed, each starts with the end of its own
        // pattern.
        std::reverse(image.begin(), image.end());
        const std::string path = files.write(name, testing::hexText({{0, image}}));
        const uint64_t loads = reader.loads();

        // False means the file is accepted. This check does the load, and the update that follows
        // must use its result: one load for both calls.
        EXPECT_FALSE(tool.dispatcher.refuseFirmwareFile(path.c_str()));
        update(path);

        EXPECT_EQ(reader.loads(), loads + 1);
        EXPECT_TRUE(std::equal(image.begin(), image.end(), target.flash().begin()));
    }
    EXPECT_EQ(reader.loads(), before + 2);
}

TEST_F(UpdateTest, HalfKaySuccessNeverTriesKboot) {
    plugIn(kBrio, InstrumentMode::HalfKay);
    // Plugged in once the bootloader is found: before, it would make the HalfKay bootloader
    // another instrument's.
    auto atOwnIds = std::make_shared<sim::RecordingDevice>(tool.kinds.brio.usbVendorId(),
                                                           tool.kinds.brio.usbProductId(), 65);
    tool.window.onStatus([&](const std::string& text) {
        if (text == "Select firmware file") {
            tool.bus.attach(atOwnIds);
        }
    });
    update(files.write("brio.hex", testing::hexText({{0, {1, 2, 3}}})));
    EXPECT_EQ(tool.window.status(), "Updated successfully");
    // The KBOOT attempt would open a device at the own ids, so no open means it was not made.
    EXPECT_EQ(atOwnIds->openCount(), 0);
}

// One way to fail and the code expected for it. arrange runs after plugIn and before the update,
// so it may use the plugged-in bootloader directly or set a status handler for a later moment.
struct FailureCase {
    std::string name;
    uint32_t kind;
    InstrumentMode mode;
    std::function<void(UpdateTest&)> arrange;
    int code;
};

// Named after the plugged-in instrument's key to pass the name check, so plugIn has to come first.
std::string firmwareName(const UpdateTest& t) {
    return std::string(t.instrument->kind().key) + ".hex";
}

// From the dialog on, a device at the own ids that answers nothing: after the bootloader check.
void attachSilentDeviceAtTheDialog(UpdateTest& t) {
    t.tool.window.onStatus([&t](const std::string& status) {
        if (status == "Select firmware file") {
            t.tool.bus.attach(std::make_shared<sim::RecordingDevice>(
                t.tool.kinds.brio.usbVendorId(), t.tool.kinds.brio.usbProductId(), 65));
        }
    });
}

std::vector<FailureCase> failureCases() {
    std::vector<FailureCase> cases;
    // The expected code is the step's base plus the fault's number: an error status to the erase
    // gives 30 + 4 = 34, silence after the data 44 + 1 = 45.
    const std::pair<Step, int> steps[] = {{Step::FlashEraseRegion, 30},
                                          {Step::WriteMemory, 40},
                                          {Step::WriteMemoryFinal, 44},
                                          {Step::Reset, 50}};
    const std::pair<Fault, int> faults[] = {{Fault::Silent, 1},
                                            {Fault::NotGeneric, 2},
                                            {Fault::OtherCommandTag, 3},
                                            {Fault::ErrorStatus, 4}};
    for (const auto& [step, base] : steps) {
        for (const auto& [fault, sub] : faults) {
            // step and fault are captured by value, as the arrays are gone when arrange runs.
            cases.push_back({"step " + std::to_string(base) + " fault " + std::to_string(sub),
                             kLoom, InstrumentMode::Kboot,
                             [step, fault](UpdateTest& t) { t.kboot()->injectFault(step, fault); },
                             base + sub});
        }
    }
    // The device stops opening only once the flash is announced, so the bootloader and file checks
    // have already passed and code 11 comes from the flash's own open.
    cases.push_back({"bootloader gone before the flash", kLoom, InstrumentMode::Kboot,
                     [](UpdateTest& t) {
                         t.tool.window.onStatus([&t](const std::string& text) {
                             if (text == "Updating in progress...") {
                                 t.instrument->device()->setOpenable(false);
                             }
                         });
                     },
                     11});
    cases.push_back({"data writes refused from frame 2", kLoom, InstrumentMode::Kboot,
                     [](UpdateTest& t) {
                         // The count is read when the flash is announced, since the failing write
                         // is given as an absolute number. With n writes so far, n and n + 1 are
                         // the two commands, n + 2 and n + 3 are data frames 0 and 1, and n + 4,
                         // frame 2, is the first refused.
                         t.tool.window.onStatus([&t](const std::string& text) {
                             if (text == "Updating in progress...") {
                                 // After the erase and WriteMemory commands.
                                 t.kboot()->failWritesFrom(t.kboot()->writeCount() + 2 + 2);
                             }
                         });
                     },
                     45});
    cases.push_back({"unplugged during the data phase", kLoom, InstrumentMode::Kboot,
                     [](UpdateTest& t) { t.kboot()->unplugAtDataFrame(3); }, 45});
    // A HalfKay failure is followed by a KBOOT attempt, whose code is reported plus 100: with
    // nothing to open at the own ids, 100 + 11.
    cases.push_back({"HalfKay refuses block 0, nothing at the own ids", kBrio,
                     InstrumentMode::HalfKay, [](UpdateTest& t) { t.halfKay()->failWritesFrom(0); },
                     111});
    cases.push_back({"HalfKay unplugged at block 3", kNimbus, InstrumentMode::HalfKay,
                     [](UpdateTest& t) { t.halfKay()->unplugAtBlock(3); }, 111});
    // The silent device lets the open succeed and then leaves the erase unanswered: 100 + 31. Keep
    // this case last, as nothing in the loop takes the device off the bus again.
    cases.push_back({"HalfKay refuses block 0, a silent device at the own ids", kBrio,
                     InstrumentMode::HalfKay,
                     [](UpdateTest& t) {
                         t.halfKay()->failWritesFrom(0);
                         attachSilentDeviceAtTheDialog(t);
                     },
                     131});
    return cases;
}

TEST_F(UpdateTest, EveryFailureCodeEndsInItsStatusWithTheBarLeftVisible) {
    const std::string good = testing::hexText({{0, testing::patternBytes(100000)}});
    for (const FailureCase& c : failureCases()) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's handler, which acts on the shared fixture and would otherwise
        // disturb this case too.
        tool.window.onStatus({});
        plugIn(c.kind, c.mode);
        if (c.arrange) {
            c.arrange(*this);
        }
        update(files.write(firmwareName(*this), good));
        EXPECT_EQ(tool.window.status(), "Update failed (" + std::to_string(c.code) + ")");
        EXPECT_NE(tool.window.progressMode(), ProgressMode::Hidden);
    }
}

TEST_F(UpdateTest, HalfKayFailureFallsBackToKbootAtTheOwnIds) {
    // The KBOOT bootloader starts after the check found the HalfKay one: the check itself would
    // take a KBOOT bootloader attached before the prompt as the instrument's.
    sim::SimulatedInstrument second(tool.bus, tool.kinds.brio);
    const std::string path = files.write("brio.hex", testing::hexText({{0, {1, 2, 3}}}));

    plugIn(kBrio, InstrumentMode::HalfKay);
    halfKay()->failWritesFrom(0);
    tool.window.onStatus([&](const std::string& status) {
        if (status == "Select firmware file") {
            second.switchTo(InstrumentMode::Kboot);
        }
    });
    update(path);
    EXPECT_EQ(tool.window.status(), "Updated successfully");
    EXPECT_EQ(second.flash()[2], 3);

    // Off until the prompt, second cannot be taken for the instrument's own bootloader by the
    // check.
    second.switchTo(InstrumentMode::Off);
    plugIn(kBrio, InstrumentMode::HalfKay);
    halfKay()->failWritesFrom(0);
    tool.window.onStatus([&](const std::string& status) {
        if (status == "Select firmware file") {
            second.switchTo(InstrumentMode::Kboot);
            // The cast finds a KBOOT bootloader only after switchTo, so the fault has to be
            // injected second.
            std::dynamic_pointer_cast<KbootBootloader>(second.device())
                ->injectFault(Step::FlashEraseRegion, Fault::ErrorStatus);
        }
    });
    update(path);
    // 100 for the fallback, 30 for the erase and 4 for an error status.
    EXPECT_EQ(tool.window.status(), "Update failed (134)");
}

TEST_F(UpdateTest, AnInterruptStopsAfterTheFrameInFlightAndTheUpdateCanRunAgain) {
    for (const uint32_t kindIndex : {kBrio, kQuill}) {
        const DeviceKind& kind = tool.kinds.catalogue.kindAt(kindIndex);
        SCOPED_TRACE(kind.displayName);
        const InstrumentMode bootloader =
            kind.has(DeviceKind::FeatureHalfKay) ? InstrumentMode::HalfKay : InstrumentMode::Kboot;
        sim::SimulatedInstrument& target = plugIn(kindIndex, bootloader);
        std::fill(target.flash().begin(), target.flash().end(), uint8_t{0x00});
        const std::vector<uint8_t> image = testing::patternBytes(kind.flashSize / 2);
        const std::string path =
            files.write(std::string(kind.key) + ".hex", testing::hexText({{0, image}}));
        InterruptFlag interrupt{false};
        tool.services->watchInterrupts(interrupt);
        // The flag is raised from within the transfer, at the first progress of 30 or more. The
        // bound of 40 checked below leaves room for the frame in flight but not for the rest.
        tool.window.onProgress([&](int position) {
            if (position >= 30) {
                interrupt = true;
            }
        });

        update(path);

        EXPECT_EQ(tool.window.status(), "Update interrupted");
        // A reset would start half-written firmware; staying in the bootloader lets the update be
        // run again.
        EXPECT_EQ(target.mode(), bootloader) << "left in its bootloader";
        EXPECT_FALSE(target.device()->isOpen());
        EXPECT_LT(tool.window.progressHistory().back(), 40) << "nothing sent after the interrupt";

        // The handler has to go before the rerun, whose progress would raise the flag again. It
        // also refers to the loop's own flag and must not outlive it.
        tool.window.onProgress({});
        interrupt = false;
        update(path);
        EXPECT_EQ(tool.window.status(), "Updated successfully");
        EXPECT_TRUE(std::equal(image.begin(), image.end(), target.flash().begin()));
    }
}

}  // namespace
}  // namespace orvanta
