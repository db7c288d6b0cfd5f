// How a save replaces the file it is given: what becomes of an earlier file, its link, its
// owner and mode, and the temporary file, whatever ends the save.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "app/SavedFileOrigin.h"
#include "presets/PresetProtocol.h"
#include "tests/presets/PresetTestKit.h"
#include "tests/support/Unprivileged.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using testing::RunningTool;

// 11010 messages of 64 bytes: the enter and leave messages, and 11008 of presets, which is 43 for
// each of the 256 indexes.
constexpr std::size_t kBrioFileSize = 704640;
const std::vector<uint8_t> kEarlier = {9, 8, 7, 6, 5};

// A folder with a short path, so that a file name of nearly 255 bytes still fits the save
// dialog's 259 characters; open to every user.
class ShortFolder {
  public:
    // mkdtemp replaces the six X in place and makes the folder with mode 0700. Without the wider
    // permissions, a save run as another user could not create its files here.
    ShortFolder() {
        std::string pattern = "/tmp/orvXXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no folder");
        }
        path_ = pattern;
        fs::permissions(path_, fs::perms::all);
    }
    ~ShortFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The two paths name the same file except when the user picks a link: then the answer is the link,
// and the file to check is its target.
struct Chosen {
    std::string dialogAnswer;  // what the user picks
    fs::path replaced;         // the file whose bytes change, or not
};

// One row of the table: prepare fills the folder before the save, status is the exact text the
// save must end on, and replaced says whether the earlier bytes give way to a full save. checkTool
// runs while the tool still exists, checkFiles after it is gone. PrintTo makes a failure show the
// name of the case.
struct ReplaceCase {
    const char* what;
    std::function<Chosen(const fs::path& folder)> prepare;
    const char* status;
    bool replaced;
    bool unprivileged = false;
    bool needsRoot = false;
    // Runs during the save, once the bar has passed 10 (the temporary file exists then).
    std::function<void(RunningTool&, InterruptFlag&, const fs::path& folder)> midway = {};
    std::function<void(RunningTool&)> checkTool = {};
    std::function<void(const fs::path& folder)> checkFiles = {};
    friend void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.what; }
};

Chosen earlierFileNamed(const fs::path& folder, const std::string& name) {
    testing::writeBytes((folder / name).string(), kEarlier);
    return {(folder / name).string(), folder / name};
}

// Every name in the folder and its subfolders, sorted.
std::vector<std::string> everything(const fs::path& folder) {
    std::vector<std::string> names;
    // A link is listed under its own name, so a link and its target count as two entries.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs "Save Presets" on a Brio; returns the status text it ended on.
std::string save(const ReplaceCase& c, const Chosen& setup, const fs::path& folder) {
    RunningTool t(kBrio);
    InterruptFlag flag{false};
    t.tool.services->watchInterrupts(flag);
    bool done = false;
    // The bar moves many times in a save, but midway must act once. The flag is set before the
    // call, so a bar movement caused by midway itself cannot start it again.
    t.tool.window.onProgress([&](int position) {
        if (c.midway && !done && position > 10) {
            done = true;
            c.midway(t, flag, folder);
        }
    });
    // The answer has to be in place first, because savePresets opens the dialog and runs the save
    // to its end before it returns.
    t.tool.window.answerDialog(setup.dialogAnswer);
    t.tool.dispatcher.savePresets();
    if (c.checkTool) {
        c.checkTool(t);
    }
    return t.tool.window.status();
}

class SaveReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(SaveReplace, LeavesTheRightFileAndNoTemporaryOne) {
    const ReplaceCase& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0) {
        GTEST_SKIP() << "needs root, which may give files to another user";
    }
    ShortFolder folder;
    const Chosen setup = c.prepare(folder.path());
    // Listed after prepare, so any difference later on comes from the save.
    const std::vector<std::string> before = everything(folder.path());

    const auto run = [&] { return save(c, setup, folder.path()); };
    const std::string status = c.unprivileged ? testing::asUnprivilegedUser(run) : run();

    EXPECT_EQ(status, c.status);
    // Reads the target, not the answer: had the save put a new file in place of a link, the target
    // would still hold its old bytes and the check would fail.
    const std::vector<uint8_t> bytes = testing::readBytes(setup.replaced.string());
    if (c.replaced) {
        // The size is enough here; SaveTest compares the contents byte for byte.
        EXPECT_EQ(bytes.size(), kBrioFileSize);
    } else {
        EXPECT_EQ(bytes, kEarlier);
    }
    // A complete save adds its sidecar beside the chosen name, and nothing else.
    std::vector<std::string> after = before;
    if (c.replaced) {
        // For a link the sidecar goes next to the link, not next to the target: link.orvanta.json,
        // and nothing new in elsewhere.
        after.push_back(fs::relative(sidecarPath(setup.dialogAnswer), folder.path()).string());
        std::sort(after.begin(), after.end());
    }
    EXPECT_EQ(everything(folder.path()), after) << "no temporary file may be left";
    if (c.checkFiles) {
        c.checkFiles(folder.path());
    }
}

void leftThePcConnectionAndClosed(RunningTool& tool) {
    // The leave message must be the very last one received, so nothing may be sent to the
    // instrument after it.
    EXPECT_EQ(tool.device().received().back(), PresetProtocol::setPcConnection(0))
        << "the instrument leaves the PC connection";
    EXPECT_FALSE(tool.device().isOpen());
}

Chosen plainEarlierFile(const fs::path& folder) {
    return earlierFileNamed(folder, "mine.orvanta");
}

// The lambda at the end turns what into the test's name, so each must be unique and use only
// letters, digits and underscores. Designated initializers must follow the order in which
// ReplaceCase declares its members.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveReplace,
    ::testing::Values(
        ReplaceCase{.what = "ReadOnlyFileInAWritableFolder",
                    .prepare =
                        [](const fs::path& folder) {
                            Chosen setup = plainEarlierFile(folder);
                            // A rename needs rights on the folder, not on the file, so it alone
                            // would replace this file. The save has to refuse by itself. The case
                            // runs unprivileged because root may write a file whatever its mode.
                            fs::permissions(setup.replaced, fs::perms::owner_read |
                                                                fs::perms::group_read |
                                                                fs::perms::others_read);
                            return setup;
                        },
                    .status = "Presets transfer failed (2)",
                    .replaced = false,
                    .unprivileged = true},
        ReplaceCase{
            .what = "LinkToAFileInAnotherFolder",
            .prepare =
                [](const fs::path& folder) {
                    fs::create_directory(folder / "elsewhere");
                    const Chosen target = earlierFileNamed(folder / "elsewhere", "real.orvanta");
                    // The target is relative to the link's own folder, not to the working
                    // directory of the test.
                    fs::create_symlink("elsewhere/real.orvanta", folder / "link.orvanta");
                    return Chosen{(folder / "link.orvanta").string(), target.replaced};
                },
            .status = "File saved successfully",
            .replaced = true,
            .checkFiles =
                [](const fs::path& folder) {
                    // read_symlink fails on a regular file and returns the stored text as it is,
                    // so this also shows that the target was not rewritten as an absolute path.
                    EXPECT_EQ(fs::read_symlink(folder / "link.orvanta"), "elsewhere/real.orvanta")
                        << "the link stays";
                }},
        ReplaceCase{.what = "FileOfAnotherUser",
                    .prepare =
                        [](const fs::path& folder) {
                            Chosen setup = earlierFileNamed(folder, "theirs.orvanta");
                            // The save runs as root, so a file it creates would belong to root;
                            // the ids and mode checked below can only match if they are carried
                            // over from the earlier file.
                            if (::chown(setup.replaced.c_str(), testing::kUnprivilegedId,
                                        testing::kUnprivilegedId) != 0 ||
                                ::chmod(setup.replaced.c_str(), 0640) != 0) {
                                throw std::runtime_error("cannot give the file away");
                            }
                            return setup;
                        },
                    .status = "File saved successfully",
                    .replaced = true,
                    .needsRoot = true,
                    .checkFiles =
                        [](const fs::path& folder) {
                            struct stat status {};
                            ASSERT_EQ(::stat((folder / "theirs.orvanta").c_str(), &status), 0);
                            EXPECT_EQ(status.st_uid, testing::kUnprivilegedId);
                            EXPECT_EQ(status.st_gid, testing::kUnprivilegedId);
                            // The mask drops the file type and keeps the permission, set-id and
                            // sticky bits.
                            EXPECT_EQ(status.st_mode & 07777, 0640u);
                        }},
        ReplaceCase{.what = "NameOf244Bytes",
                    .prepare =
                        [](const fs::path& folder) {
                            // 236 letters and the 8 of the extension. With the folder's 14
                            // characters and a slash the path has 259, the most the dialog takes.
                            // The sidecar's name has 249 bytes, but a temporary name that added
                            // more than 11 to the 244 would pass the 255 a file name may have.
                            return earlierFileNamed(folder, std::string(236, 'n') + ".orvanta");
                        },
                    .status = "File saved successfully",
                    .replaced = true},
        // That the data reached the disk cannot be seen short of a power cut; the save
        // forces it there before the rename, and the rename before its success text.
        ReplaceCase{.what = "EarlierFileReplaced",
                    .prepare = plainEarlierFile,
                    .status = "File saved successfully",
                    .replaced = true},
        ReplaceCase{
            .what = "InterruptedOnTheCommandLine",
            .prepare = plainEarlierFile,
            .status = "Presets transfer failed (6)",
            .replaced = false,
            .midway = [](RunningTool&, InterruptFlag& flag, const fs::path&) { flag = true; },
            .checkTool = leftThePcConnectionAndClosed},
        // The signal that interrupts also fails the read it cuts short: the interruption,
        // not the read, ended the save.
        ReplaceCase{.what = "ASignalCutsADumpReadShort",
                    .prepare = plainEarlierFile,
                    .status = "Presets transfer failed (6)",
                    .replaced = false,
                    .midway =
                        [](RunningTool& tool, InterruptFlag& flag, const fs::path&) {
                            // A failed read alone ends a save with 4, as SaveTest shows; with the
                            // flag set as well, the code must be 6.
                            tool.device().cutNextReadShort([&flag] { flag = true; });
                        },
                    .checkTool = leftThePcConnectionAndClosed},
        ReplaceCase{.what = "WindowClosed",
                    .prepare = plainEarlierFile,
                    .status = "Presets transfer failed (2)",
                    .replaced = false,
                    .midway =
                        [](RunningTool& tool, InterruptFlag&, const fs::path& folder) {
                            // Called from within the running save, so the temporary file must be
                            // gone when abandonSave returns: cleanup at the end of the save would
                            // come too late if the process ended here.
                            tool.tool.services->presetTransfer.abandonSave();
                            // The process ends right here, under the save.
                            EXPECT_EQ(everything(folder), std::vector<std::string>{"mine.orvanta"});
                        }}),
    [](const ::testing::TestParamInfo<ReplaceCase>& param) { return param.param.what; });

}  // namespace
}  // namespace orvanta
