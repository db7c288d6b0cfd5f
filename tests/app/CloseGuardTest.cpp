// Closing the window: at once while no transfer runs, held through a transfer until its
// handler has ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/OutcomeTable.h"
#include "sim/SimulatedInstrument.h"
#include "tests/support/ToolFixture.h"
#include "tests/support/UniqueFolder.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using testing::Tool;

// A Brio's whole "Save Presets" file.
constexpr std::uintmax_t kBrioPresetsFileSize = 704640;

TEST(CloseGuard, AClosesAtOnceWhileNoTransferRuns) {
    {
        Tool tool;
        EXPECT_TRUE(tool.window.mayCloseNow()) << "idle";
    }
    {
        // An update waiting for a bootloader that never comes has written nothing yet.
        Tool tool;
        sim::SimulatedInstrument brio(tool.bus, tool.kinds.brio);
        brio.switchTo(sim::InstrumentMode::Running);
        tool.findAndSelect(kBrio);
        std::optional<bool> closedAtOnce;
        tool.window.onStatus([&](const std::string& text) {
            if (text == "Press reset button." && !closedAtOnce) {
                closedAtOnce = tool.window.mayCloseNow();
            }
        });
        tool.dispatcher.request(SlotUpdate);
        ASSERT_TRUE(tool.dispatcher.servePass());
        EXPECT_EQ(closedAtOnce, true) << "during the bootloader wait";
        EXPECT_EQ(tool.window.heldCloses(), 0);
    }
}

TEST(CloseGuard, ACloseDuringASaveIsHeldUntilTheHandlerEndsAndTheFileIsWhole) {
    Tool tool;
    sim::SimulatedInstrument brio(tool.bus, tool.kinds.brio);
    brio.switchTo(sim::InstrumentMode::Running);
    tool.findAndSelect(kBrio);
    const fs::path folder = testing::makeUniqueFolder("close-guard");
    const fs::path file = folder / "presets.orb";
    tool.window.answerDialog(file.string());
    int closesAsked = 0;
    bool everClosed = false;
    std::string statusWhenHeld;
    tool.window.onProgress([&](int position) {
        // Twice, as an impatient user would: the second close adds nothing.
        if (position > 10 && closesAsked < 2) {
            ++closesAsked;
            everClosed = everClosed || tool.window.mayCloseNow();
            statusWhenHeld = tool.window.status();
        }
    });
    tool.dispatcher.request(SlotSavePresets);
    ASSERT_TRUE(tool.dispatcher.servePass());

    EXPECT_EQ(closesAsked, 2);
    EXPECT_FALSE(everClosed);
    EXPECT_EQ(statusWhenHeld, closeHeldStatusText());
    EXPECT_EQ(tool.window.status(), "File saved successfully");
    EXPECT_EQ(tool.window.heldCloses(), 1) << "due once, after the handler";
    EXPECT_EQ(fs::file_size(file), kBrioPresetsFileSize);
    EXPECT_TRUE(tool.window.mayCloseNow());
    fs::remove_all(folder);
}

}  // namespace
}  // namespace orvanta
