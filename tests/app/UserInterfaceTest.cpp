#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "app/ButtonMnemonics.h"
#include "app/FileDialogs.h"
#include "app/WindowLayout.h"
#include "devices/KnownKinds.h"
#include "tests/support/RecordingWindow.h"

namespace orvanta {
namespace {

using testing::RecordingWindow;

struct WindowOnKinds {
    KnownKinds kinds;
    RecordingWindow window{kinds.catalogue};
};

TEST(UserInterface, TheProgressBarNeverMovesBackWithinAnOperation) {
    WindowOnKinds t;
    RecordingWindow& w = t.window;
    w.resetProgress();
    EXPECT_EQ(w.progressMode(), ProgressMode::Counting);
    w.advanceProgress(40);
    w.advanceProgress(25);
    EXPECT_EQ(w.progressPosition(), 40);
    w.advanceProgress(37);
    w.hideProgress();
    EXPECT_EQ(w.progressMode(), ProgressMode::Hidden);
    EXPECT_EQ(w.progressStepCount(), 40);

    w.resetProgress();
    EXPECT_EQ(w.progressPosition(), 0);
    w.advanceProgress(10);
    EXPECT_EQ(w.progressPosition(), 10);
    w.advanceProgress(100);
    EXPECT_EQ(w.progressPosition(), 100);
    w.showBusyProgress();
    EXPECT_EQ(w.progressMode(), ProgressMode::Busy);
}

TEST(UserInterface, OperationButtonsTakeTheTextsOfTheSelectedKind) {
    WindowOnKinds t;
    RecordingWindow& w = t.window;
    w.showUpdateButton();
    w.showPresetButtons();
    EXPECT_EQ(w.visibleButtons(), (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(w.buttonText(2), "Save Presets");
    EXPECT_EQ(w.buttonText(4), "Load Presets");

    w.hideOperationButtons();
    EXPECT_EQ(w.visibleButtons(), (std::vector<int>{0, 1}));
    w.showBankButtons();
    EXPECT_EQ(w.visibleButtons(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    const char* const banks[] = {"Save Bank A", "Save Bank B", "Load Bank A", "Load Bank B",
                                 "Load Wavetables"};
    for (int slot = 2; slot <= 6; ++slot) {
        EXPECT_EQ(w.buttonText(slot), banks[slot - 2]);
    }
    w.hideUpdateButton();
    EXPECT_FALSE(w.buttonVisible(1));

    w.setStatus("something");
    w.setStatus("");
    EXPECT_EQ(w.status(), "");
    EXPECT_EQ(w.versionText(), "v1.2");
}

// Alt+letter presses a button only when no other button shown beside it has that letter;
// "Back up first" is shown with "Update" and so beside every one of them.
TEST(UserInterface, ButtonsShownTogetherHaveDistinctMnemonicsThatLeaveTheirTexts) {
    WindowOnKinds t;
    RecordingWindow& w = t.window;
    w.showUpdateButton();
    for (void (MainWindow::*show)() :
         {&MainWindow::showPresetButtons, &MainWindow::showBankButtons}) {
        w.hideOperationButtons();
        (w.*show)();
        std::set<char> letters;
        std::vector<std::string> texts = {kBackUpFirstPlace.text};
        for (const int slot : w.visibleButtons()) {
            texts.push_back(w.buttonText(slot));
        }
        for (const std::string& text : texts) {
            SCOPED_TRACE(text);
            const char letter = mnemonicOf(text);
            EXPECT_NE(letter, '\0');
            EXPECT_TRUE(letters.insert(letter).second) << "letter " << letter << " taken";
            std::string marked = textWithMnemonic(text);
            const std::size_t mark = marked.find('&');
            ASSERT_NE(mark, std::string::npos);
            EXPECT_EQ(std::toupper(static_cast<unsigned char>(marked[mark + 1])), letter);
            EXPECT_EQ(marked.erase(mark, 1), text);
        }
    }
    EXPECT_EQ(textWithMnemonic("Brio & Co"), "Brio && Co");
}

TEST(UserInterface, DialogsHaveTheirFixedFiltersAndLimits) {
    struct Row {
        FileDialogKind kind;
        bool save;
        const char* description;
        const char* patterns;
        const char* extension;
        std::size_t longest;
    };
    const Row rows[] = {
        {.kind = FileDialogKind::Firmware,
         .save = false,
         .description = "Firmware File (*.hex;*orb)",
         .patterns = "*.hex;*.orb",
         .extension = nullptr,
         .longest = 259},
        {.kind = FileDialogKind::PresetToLoad,
         .save = false,
         .description = "Presets File (*.orvanta)",
         .patterns = "*.orvanta",
         .extension = nullptr,
         .longest = 254},
        {.kind = FileDialogKind::PresetToSave,
         .save = true,
         .description = "Preset File (*.orvanta)",
         .patterns = "*.orvanta",
         .extension = "orvanta",
         .longest = 259},
        {.kind = FileDialogKind::Wavetable,
         .save = false,
         .description = "Wavetables File (*.orvanta)",
         .patterns = "*.orvanta",
         .extension = nullptr,
         .longest = 259},
    };
    for (const Row& row : rows) {
        const FileDialogRules& rules = fileDialogRules(row.kind);
        SCOPED_TRACE(row.description);
        EXPECT_EQ(rules.save, row.save);
        EXPECT_STREQ(rules.filterDescription, row.description);
        EXPECT_STREQ(rules.patterns, row.patterns);
        EXPECT_EQ(rules.defaultExtension == nullptr, row.extension == nullptr);
        EXPECT_EQ(rules.longestPath, row.longest);
    }
}

std::string pathOfLength(std::size_t n, const std::string& ending) {
    return "/" + std::string(n - 1 - ending.size(), 'p') + ending;
}

TEST(UserInterface, AConfirmedDialogFillsTheBufferAndACancelledOneKeepsIt) {
    WindowOnKinds t;
    RecordingWindow& w = t.window;
    PathBuffer path;
    ASSERT_TRUE(path.assign("/old/brio.hex"));

    w.answerDialog(std::nullopt);
    EXPECT_FALSE(w.chooseFirmwareFile(path));
    EXPECT_EQ(path.view(), "/old/brio.hex");

    w.answerDialog("/new/brio_1.3.orb");
    EXPECT_TRUE(w.chooseFirmwareFile(path));
    EXPECT_EQ(path.view(), "/new/brio_1.3.orb");

    // The next dialog through the same buffer offers the path chosen last.
    w.answerDialog(std::nullopt);
    w.chooseFirmwareFile(path);
    ASSERT_EQ(w.dialogs().size(), 3u);
    EXPECT_EQ(w.dialogs()[0].initialPath, "/old/brio.hex");
    EXPECT_EQ(w.dialogs()[2].initialPath, "/new/brio_1.3.orb");
}

TEST(UserInterface, LongPathsAreRefusedByTheDialogsThatCannotTakeThem) {
    WindowOnKinds t;
    RecordingWindow& w = t.window;
    PathBuffer path;
    const std::string p255 = pathOfLength(255, ".orvanta");
    const std::string p259 = pathOfLength(259, ".orvanta");
    const std::string p260 = pathOfLength(260, ".orvanta");

    w.answerDialog(p255);
    EXPECT_FALSE(w.choosePresetFileToLoad(path));
    EXPECT_TRUE(path.empty());
    w.answerDialog(p255);
    EXPECT_TRUE(w.chooseWavetableFile(path));
    EXPECT_EQ(path.view(), p255);
    w.answerDialog(p259);
    EXPECT_TRUE(w.chooseWavetableFile(path));
    w.answerDialog(p260);
    EXPECT_FALSE(w.chooseFirmwareFile(path));
    EXPECT_EQ(path.view(), p259);
}

TEST(UserInterface, TheSaveDialogCompletesANameTypedWithoutExtension) {
    struct Row {
        const char* typed;
        const char* stored;
    };
    const Row rows[] = {
        {"/home/u/presets", "/home/u/presets.orvanta"},
        {"/home/u/presets.", "/home/u/presets.orvanta"},
        {"/home/u/mine.orvanta", "/home/u/mine.orvanta"},
        {"/home/u/mine.bak", "/home/u/mine.bak"},
        {"/home/u.d/presets", "/home/u.d/presets.orvanta"},
    };
    WindowOnKinds t;
    for (const Row& row : rows) {
        PathBuffer path;
        t.window.answerDialog(row.typed);
        EXPECT_TRUE(t.window.choosePresetFileToSave(path));
        EXPECT_EQ(path.view(), row.stored);
    }
    // The completed name must still fit.
    PathBuffer path;
    t.window.answerDialog(pathOfLength(255, "x"));
    EXPECT_FALSE(t.window.choosePresetFileToSave(path));
}

}  // namespace
}  // namespace orvanta
