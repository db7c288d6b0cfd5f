// "Update" as the window runs it: the kind remembered for a HalfKay bootloader the tool saw an
// instrument go into, the dialog's caption where nothing is known, the cancelled wait and what
// the window is told around every handler.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/FailureExplanations.h"
#include "sim/SimulatedInstrument.h"
#include "tests/firmware/FirmwareFiles.h"
#include "tests/support/ToolFixture.h"

namespace orvanta {
namespace {

using sim::InstrumentMode;
using testing::WindowEvent;

constexpr const char* kCancelledWait =
    "Update cancelled; the instrument may still wait in its bootloader";

struct UpdateFlowTest : ::testing::Test {
    UpdateFlowTest() : brio(tool.bus, tool.kinds.catalogue.kindAt(kBrio)) {}

    // The window's update with the dialog answering path (nullopt cancels); the reset button
    // is pressed during its first pause.
    void updateWithReset(std::optional<std::string> path) {
        const int first = tool.pause.count() + 1;
        tool.pause.onPause([&, first](int n) {
            if (n == first) {
                brio.pressReset();
            }
        });
        tool.window.answerDialog(std::move(path));
        tool.dispatcher.updateFirmware();
        tool.pause.onPause({});
    }
    // A Brio reset by the tool, whose update was refused a Nimbus file: it stays in HalfKay.
    void leaveBrioInBootloaderByTheTool() {
        brio.switchTo(InstrumentMode::Running);
        tool.findAndSelect(kBrio);
        updateWithReset(files.write("nimbus_1.3.hex", good));
        ASSERT_EQ(tool.window.status(), "Invalid firmware file (1)");
        ASSERT_EQ(brio.mode(), InstrumentMode::HalfKay);
    }

    testing::Tool tool;
    testing::TempDir files;
    sim::SimulatedInstrument brio;
    const std::string good = testing::hexText({{0, testing::patternBytes(64)}});
};

TEST_F(UpdateFlowTest, FindDevicesShowsTheKindTheToolSawGoIntoItsBootloaderAlone) {
    // Waiting before the tool saw it: any HalfKay kind's.
    brio.switchTo(InstrumentMode::HalfKay);
    tool.dispatcher.findDevices();
    EXPECT_EQ(tool.window.visibleDeviceButtons(), (std::vector<uint32_t>{kBrio, kNimbus}));

    leaveBrioInBootloaderByTheTool();
    tool.dispatcher.findDevices();
    EXPECT_EQ(tool.window.visibleDeviceButtons(), (std::vector<uint32_t>{kBrio}));

    // Once it has left its bootloader, a reset the tool did not see is not known again.
    brio.switchTo(InstrumentMode::Running);
    tool.dispatcher.findDevices();
    brio.switchTo(InstrumentMode::HalfKay);
    tool.dispatcher.findDevices();
    EXPECT_EQ(tool.window.visibleDeviceButtons(), (std::vector<uint32_t>{kBrio, kNimbus}));
}

TEST_F(UpdateFlowTest, AnUpdateAsAnotherKindIntoARememberedBootloaderIsRefusedUnwritten) {
    leaveBrioInBootloaderByTheTool();
    const std::vector<uint8_t> flash = brio.flash();
    const std::size_t dialogs = tool.window.dialogs().size();
    tool.catalogue().select(kNimbus);
    tool.dispatcher.updateFirmware();

    EXPECT_EQ(tool.window.status(), "Update refused (the bootloader is a Brio's)");
    EXPECT_EQ(tool.window.dialogs().size(), dialogs);
    EXPECT_EQ(brio.flash(), flash);
    EXPECT_EQ(brio.mode(), InstrumentMode::HalfKay);
    EXPECT_EQ(tool.window.progressMode(), ProgressMode::Hidden);

    // As the Brio it was seen to be, the same bootloader takes the Brio's file.
    tool.catalogue().select(kBrio);
    tool.window.answerDialog(files.write("brio_1.3.hex", good));
    tool.dispatcher.updateFirmware();
    EXPECT_EQ(tool.window.status(), "Updated successfully");
    EXPECT_EQ(tool.window.dialogs().back().title, "");
}

TEST_F(UpdateFlowTest, TheDialogNamesTheKindWhereTheBootloaderCannotTellWhoseItIs) {
    struct Case {
        bool seenByTheTool;
        uint32_t selected;
        const char* title;
    };
    const Case cases[] = {
        {false, kNimbus, "Choose the Nimbus firmware"},
        {false, kBrio, "Choose the Brio firmware"},
        {true, kBrio, ""},
    };

    // The Brio's file refused there: the explanation says why the Nimbus was taken.
    brio.switchTo(InstrumentMode::HalfKay);
    tool.findAndSelect(kNimbus);
    tool.window.answerDialog(files.write("brio_1.3.hex", good));
    tool.dispatcher.updateFirmware();
    const std::optional<HandlerOutcome> refused = tool.window.lastOutcome();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(tool.window.status(), "Invalid firmware file (1)");
    const std::optional<std::string> explanation =
        explainFailure(*refused, Direction::Any, {.kind = "Nimbus", .key = "nimbus"});
    ASSERT_TRUE(explanation.has_value());
    EXPECT_NE(explanation->find("cannot tell a Nimbus from a Brio"), std::string::npos)
        << *explanation;
    EXPECT_EQ(unknownBootloaderKindExplanation(tool.catalogue()),
              explanation->substr(explanation->find("This HalfKay bootloader")));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        if (c.seenByTheTool) {
            leaveBrioInBootloaderByTheTool();
            tool.catalogue().select(c.selected);
            tool.window.answerDialog(std::nullopt);
            tool.dispatcher.updateFirmware();
        } else {
            brio.switchTo(InstrumentMode::HalfKay);
            tool.findAndSelect(c.selected);
            tool.window.answerDialog(std::nullopt);
            tool.dispatcher.updateFirmware();
        }
        ASSERT_FALSE(tool.window.dialogs().empty());
        EXPECT_EQ(tool.window.dialogs().back().title, c.title);
    }
}

TEST_F(UpdateFlowTest, CancelEndsTheWaitForTheBootloaderAtThePauseItCameIn) {
    brio.switchTo(InstrumentMode::Running);
    tool.findAndSelect(kBrio);
    // A request before the wait began does not count.
    tool.dispatcher.cancelBootloaderWait();
    tool.pause.onPause([&](int n) {
        if (n == 3) {
            tool.dispatcher.cancelBootloaderWait();
        }
    });
    tool.dispatcher.updateFirmware();

    EXPECT_EQ(tool.pause.count(), 3);
    EXPECT_EQ(tool.pause.totalMs(), 6000);
    EXPECT_EQ(tool.window.status(), kCancelledWait);
    EXPECT_TRUE(tool.window.dialogs().empty());
    EXPECT_EQ(tool.window.progressMode(), ProgressMode::Hidden);
    EXPECT_EQ(tool.window.events(),
              (std::vector<WindowEvent>{WindowEvent::CancelOffered, WindowEvent::CancelWithdrawn}));

    // Once the bootloader is found, a request comes too late to stop anything.
    tool.window.onStatus([&](const std::string& text) {
        if (text == "Select firmware file") {
            tool.dispatcher.cancelBootloaderWait();
        }
    });
    updateWithReset(files.write("brio_1.3.hex", good));
    EXPECT_EQ(tool.window.status(), "Updated successfully");
}

// KBOOT reads the flash back after the write when asked: a phase of its own, its bar from 0.
TEST_F(UpdateFlowTest, TheReadBackCountsAgainFromZeroUnderItsOwnStatus) {
    sim::SimulatedInstrument loom(tool.bus, tool.kinds.catalogue.kindAt(kLoom));
    loom.switchTo(InstrumentMode::Kboot);
    tool.findAndSelect(kLoom);
    tool.services->flashDriver.options.verify = true;
    std::vector<int> atVerifying;
    tool.window.onStatus([&](const std::string& text) {
        if (text == "Verifying...") {
            atVerifying.push_back(static_cast<int>(tool.window.progressHistory().size()));
        }
    });
    tool.window.answerDialog(
        files.write("loom_1.3.hex", testing::hexText({{0, testing::patternBytes(8000)}})));
    tool.dispatcher.updateFirmware();

    EXPECT_EQ(tool.window.status(), "Updated successfully");
    ASSERT_EQ(atVerifying.size(), 1u);
    const std::vector<int> history = tool.window.progressHistory();
    const auto split = history.begin() + atVerifying.front();
    const std::vector<int> writing(history.begin(), split);
    const std::vector<int> readingBack(split, history.end());
    for (const std::vector<int>& phase : {writing, readingBack}) {
        ASSERT_GE(phase.size(), 2u);
        EXPECT_EQ(phase.front(), 0);
        EXPECT_EQ(phase.back(), 100);
        EXPECT_TRUE(std::is_sorted(phase.begin(), phase.end()));
    }
}

TEST_F(UpdateFlowTest, TheWindowIsToldWhileEveryHandlerRuns) {
    brio.switchTo(InstrumentMode::Running);
    std::vector<std::vector<WindowEvent>> seenAtStatus;
    tool.window.onStatus([&](const std::string&) { seenAtStatus.push_back(tool.window.events()); });
    tool.dispatcher.request(SlotFindDevices);
    ASSERT_TRUE(tool.dispatcher.servePass());
    tool.dispatcher.requestDevice(kBrio);
    ASSERT_TRUE(tool.dispatcher.servePass());

    using E = WindowEvent;
    EXPECT_EQ(tool.window.events(), (std::vector<E>{E::OperationStarted, E::OperationEnded,
                                                    E::OperationStarted, E::OperationEnded}));
    ASSERT_FALSE(seenAtStatus.empty());
    for (const std::vector<E>& events : seenAtStatus) {
        EXPECT_EQ(events.back(), E::OperationStarted);
    }
}

}  // namespace
}  // namespace orvanta
