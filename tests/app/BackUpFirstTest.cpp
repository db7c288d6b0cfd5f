// "Back up first": what a tick and an untick ask, remember and tell the dispatcher.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/BackUpFirst.h"
#include "tests/support/ToolFixture.h"

namespace orvanta {
namespace {

using testing::Tool;

struct MemoryInTest final : RememberedFolder {
    std::string recall() const override { return folder; }
    void remember(const std::string& given) override { folder = given; }
    std::string folder;
};

struct Tick {
    const char* name;
    const char* remembered;             // before the tick
    std::optional<std::string> answer;  // of the folder question, when asked
    bool asked;
    bool ticked;
    const char* backUpFolder;  // the dispatcher's afterwards
};

TEST(BackUpFirst, ATickUsesTheRememberedFolderOrAsksForOne) {
    const Tick ticks[] = {
        {"remembered", "/backups", "/other", false, true, "/backups"},
        {"asked and chosen", "", "/chosen", true, true, "/chosen"},
        {"asked and cancelled", "", std::nullopt, true, false, ""},
        {"asked and given nothing", "", "", true, false, ""},
    };
    for (const Tick& tick : ticks) {
        SCOPED_TRACE(tick.name);
        Tool tool;
        MemoryInTest memory;
        memory.folder = tick.remembered;
        BackUpFirst box(tool.dispatcher, memory);
        bool asked = false;
        const bool ticked = box.toggled(true, [&] {
            asked = true;
            return tick.answer;
        });
        EXPECT_EQ(asked, tick.asked);
        EXPECT_EQ(ticked, tick.ticked);
        EXPECT_EQ(tool.dispatcher.backUpBeforeUpdateFolder(), tick.backUpFolder);
        // What is remembered is the folder in use, or what was there.
        EXPECT_EQ(memory.folder, ticked ? tick.backUpFolder : tick.remembered);
    }
}

// Unticking is the way to another folder: it forgets the folder, and the next tick asks.
TEST(BackUpFirst, AnUntickStopsTheBackupAndForgetsTheFolder) {
    Tool tool;
    MemoryInTest memory;
    memory.folder = "/backups";
    BackUpFirst box(tool.dispatcher, memory);
    ASSERT_TRUE(box.toggled(true, {}));
    EXPECT_FALSE(box.toggled(false, [] { return std::optional<std::string>("/unasked"); }));
    EXPECT_EQ(tool.dispatcher.backUpBeforeUpdateFolder(), "");
    EXPECT_EQ(memory.folder, "");
    int questions = 0;
    EXPECT_TRUE(box.toggled(true, [&] {
        ++questions;
        return std::optional<std::string>("/new");
    }));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(tool.dispatcher.backUpBeforeUpdateFolder(), "/new");
}

}  // namespace
}  // namespace orvanta
