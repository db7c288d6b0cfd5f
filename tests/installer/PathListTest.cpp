// The installer's edit of the machine's PATH: added once, removed exactly, every other entry
// left byte for byte, whatever the PATH's length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packaging/windows/installer/path-entry/PathList.h"

namespace orvanta::installer {
namespace {

const std::wstring kFolder = L"C:\\Program Files\\Orvanta Tool";

// Sixty entries, 2,579 characters: far beyond the 1,024 of NSIS's strings.
std::wstring longPath() {
    std::wstring list;
    for (int i = 0; i < 60; ++i) {
        list += (i > 0 ? L";" : L"") + std::wstring(L"C:\\Vendor\\Suite ") +
                std::to_wstring(1000 + i) + L"\\Shared Components\\bin";
    }
    return list;
}

enum class Edit { kAdd, kRemove };

struct EditCase {
    const char* name;
    Edit edit;
    std::wstring before;
    std::wstring folder;
    std::wstring after;
    bool changed;
    friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<EditCase> editCases() {
    const std::wstring windows = L"%SystemRoot%\\system32;%SystemRoot%";
    const std::wstring tools = L"C:\\Tools";
    const std::wstring toolsOther = L"C:\\Tools\\Other\\bin";
    return {
        {"AddToEmpty", Edit::kAdd, L"", kFolder, kFolder, true},
        {"AddAppends", Edit::kAdd, windows, kFolder, windows + L";" + kFolder, true},
        {"AddKeepsEmptyEntries", Edit::kAdd, L";" + windows + L";;", kFolder,
         L";" + windows + L";;;" + kFolder, true},
        {"AddWhenPresentInOtherCase", Edit::kAdd, windows + L";c:\\PROGRAM files\\orvanta TOOL",
         kFolder, windows + L";c:\\PROGRAM files\\orvanta TOOL", false},
        {"AddWhenPresentWithTrailingBackslash", Edit::kAdd, kFolder + L"\\;" + windows, kFolder,
         kFolder + L"\\;" + windows, false},
        {"AddBesideAnEntryItPrefixes", Edit::kAdd, toolsOther, tools, toolsOther + L";" + tools,
         true},
        {"AddToLongPath", Edit::kAdd, longPath(), kFolder, longPath() + L";" + kFolder, true},
        {"RemoveTheOnlyEntry", Edit::kRemove, kFolder, kFolder, L"", true},
        {"RemoveKeepsEveryOtherEntry", Edit::kRemove, L";" + windows + L";;;" + kFolder, kFolder,
         L";" + windows + L";;", true},
        {"RemoveFromTheMiddle", Edit::kRemove, windows + L";" + kFolder + L";D:\\x ", kFolder,
         windows + L";D:\\x ", true},
        {"RemoveInOtherCaseWithTrailingBackslash", Edit::kRemove,
         windows + L";C:\\PROGRAM FILES\\ORVANTA TOOL\\", kFolder, windows, true},
        {"RemoveOnlyTheWholeEntryNotAPrefix", Edit::kRemove,
         toolsOther + L";" + tools + L";C:\\ToolsX", tools, toolsOther + L";C:\\ToolsX", true},
        {"RemoveOnlyTheLastOfTwo", Edit::kRemove, tools + L";" + windows + L";" + tools, tools,
         tools + L";" + windows, true},
        {"RemoveWhenAbsent", Edit::kRemove, toolsOther + L";;" + windows, tools,
         toolsOther + L";;" + windows, false},
        {"RemoveFromLongPath", Edit::kRemove, longPath() + L";" + kFolder, kFolder, longPath(),
         true},
    };
}

class PathListEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(PathListEditTest, GivesThePathExpected) {
    const EditCase& c = GetParam();
    const PathListEdit edit = c.edit == Edit::kAdd ? withFolderAdded(c.before, c.folder)
                                                   : withFolderRemoved(c.before, c.folder);
    EXPECT_EQ(edit.list, c.after);
    EXPECT_EQ(edit.changed, c.changed);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathListEditTest, ::testing::ValuesIn(editCases()),
                         [](const auto& p) { return std::string(p.param.name); });

// An uninstall after an install gives back the very text that was there, on any PATH.
TEST(PathListRoundTrip, RemovingWhatWasAddedRestoresThePath) {
    for (const std::wstring& before :
         {std::wstring(), std::wstring(L";"), std::wstring(L"a;;b;"), longPath()}) {
        const PathListEdit added = withFolderAdded(before, kFolder);
        ASSERT_TRUE(added.changed);
        const PathListEdit removed = withFolderRemoved(added.list, kFolder);
        EXPECT_TRUE(removed.changed);
        EXPECT_EQ(removed.list, before);
    }
}

TEST(PathListNames, AFoldersRootKeepsItsBackslash) {
    EXPECT_TRUE(namesFolder(L"C:\\", L"c:\\"));
    EXPECT_FALSE(namesFolder(L"C:\\", L"C:"));
    EXPECT_TRUE(namesFolder(L"C:\\Tools\\\\", L"C:\\Tools"));
    EXPECT_FALSE(namesFolder(L"", L"C:\\Tools"));
}

}  // namespace
}  // namespace orvanta::installer
