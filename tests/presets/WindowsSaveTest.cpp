// The save's Windows forms: a read-only file and one that another program holds open are
// refused and kept, and names in any letters are saved under those letters.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/SavedFileOrigin.h"
#include "files/Utf8Paths.h"
#include "tests/presets/PresetTestKit.h"

namespace orvanta {
namespace {

using testing::RunningTool;

const std::vector<uint8_t> kEarlier = {9, 8, 7, 6, 5};

TEST(WindowsSave, AReadOnlyFileIsRefusedAndKept) {
    RunningTool t(kBrio);
    const std::string path = t.file("kept.orvanta");
    testing::writeBytes(path, kEarlier);
    ASSERT_NE(::SetFileAttributesW(pathFromUtf8(path).c_str(), FILE_ATTRIBUTE_READONLY), 0);
    t.tool.window.answerDialog(path);

    t.tool.dispatcher.savePresets();

    EXPECT_EQ(t.tool.window.status(), "Presets transfer failed (2)");
    EXPECT_EQ(testing::readBytes(path), kEarlier);
    EXPECT_EQ(t.folder.names(), std::vector<std::string>{"kept.orvanta"});
    EXPECT_FALSE(t.device().inPcConnection());
    EXPECT_FALSE(t.device().isOpen());
    ::SetFileAttributesW(pathFromUtf8(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another program has the file open without letting it be written or replaced (as an editor
// may): a save into it in place could not open it either, so the save is refused before the
// instrument is asked for anything, and the earlier file and the folder stay as they were.
TEST(WindowsSave, AFileHeldOpenElsewhereIsKeptAndNoTemporaryFileStays) {
    RunningTool t(kBrio);
    const std::string path = t.file("held.orvanta");
    testing::writeBytes(path, kEarlier);
    const HANDLE held = ::CreateFileW(pathFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    t.tool.window.answerDialog(path);

    t.tool.dispatcher.savePresets();
    ::CloseHandle(held);

    EXPECT_EQ(t.tool.window.status(), "Presets transfer failed (2)");
    EXPECT_EQ(testing::readBytes(path), kEarlier);
    EXPECT_EQ(t.folder.names(), std::vector<std::string>{"held.orvanta"});
    EXPECT_EQ(t.device().dumpRequestCount(), 0);
    EXPECT_FALSE(t.device().isOpen());
}

TEST(WindowsSave, ANameInAnyLettersIsSavedUnderThoseLetters) {
    RunningTool t(kBrio);
    const std::string name = "Présets Grüße ñ 音色.orvanta";
    const std::string path = utf8FromPath(pathFromUtf8(t.file("")) / pathFromUtf8(name));
    t.tool.window.answerDialog(path);

    t.tool.dispatcher.savePresets();

    EXPECT_EQ(t.tool.window.status(), "File saved successfully");
    std::error_code failed;
    EXPECT_EQ(std::filesystem::file_size(pathFromUtf8(path), failed), 704640u);
    // The file and its sidecar, under the same letters.
    EXPECT_TRUE(std::filesystem::is_regular_file(pathFromUtf8(sidecarPath(path)), failed));
    EXPECT_EQ(t.folder.names().size(), 2u);
}

}  // namespace
}  // namespace orvanta
