// Paths longer than the file dialogs take: counted in bytes of UTF-8, as the path buffers hold
// them, and refused before an update sends the instrument into its bootloader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "files/Utf8Paths.h"
#include "tests/cli/RunCli.h"

namespace orvanta::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const fs::path kSamples = ORVANTA_SAMPLES_DIR;

// A file in folder, in subfolders named in two-byte letters, whose absolute path takes
// exactly bytes bytes once it ends in tail; the subfolders are made. (No name takes over 200
// bytes: file systems allow 255.)
fs::path pathFilling(const fs::path& folder, std::size_t bytes, const std::string& tail) {
    fs::path path = fs::absolute(folder);
    std::size_t used = utf8FromPath(path).size() + 1 + tail.size();
    std::string name(used % 2 == bytes % 2 ? "" : "x");
    while (used + name.size() < bytes) {
        if (name.size() >= 180) {
            path /= pathFromUtf8(name);
            fs::create_directory(path);
            used += name.size() + 1;
            name = (used % 2 == bytes % 2) ? "" : "x";
            continue;
        }
        name += "é";
    }
    return path / pathFromUtf8(name + tail);
}

TEST(CliPathLimits, AnUpdateRefusesALongFirmwarePathBeforeTheResetPrompt) {
    TempFolder folder;
    const fs::path file = pathFilling(folder.path(), 300, "brio.hex");
    const std::vector<uint8_t> hex = readFile(kSamples / "brio-demo.hex");
    writeFile(file, std::string(hex.begin(), hex.end()));
    const std::string path = utf8FromPath(fs::absolute(file));

    const CliResult update =
        runCli({"update", path, "--device", "brio", "--simulate", "brio", "--sim-state", "st"},
               folder.path());
    EXPECT_EQ(update.exitCode, 1);
    EXPECT_THAT(update.out, Not(HasSubstr("Press reset button.")));
    EXPECT_THAT(update.err, HasSubstr("the path is 300 bytes long in UTF-8, longer than the 259 "
                                      "bytes the file dialog takes"));

    const CliResult inspect = runCli({"inspect", path, "--device", "brio"}, folder.path());
    EXPECT_EQ(inspect.exitCode, 1);
    EXPECT_THAT(inspect.out, HasSubstr("300 bytes long in UTF-8"));
}

// 260 bytes in far fewer characters: the limit is the bytes, and the refusal says so; the
// instrument is not asked for its presets.
TEST(CliPathLimits, ASavePathIsCountedInBytes) {
    TempFolder folder;
    const std::string path = utf8FromPath(pathFilling(folder.path(), 260, ".orvanta"));
    const auto letters = std::count_if(path.begin(), path.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    ASSERT_LT(letters, 200);

    const CliResult save =
        runCli({"save", path, "--device", "brio", "--simulate", "brio"}, folder.path());
    EXPECT_EQ(save.exitCode, 1);
    EXPECT_THAT(save.err, HasSubstr("the path is 260 bytes long in UTF-8, longer than the 259 "
                                    "bytes the file dialog takes"));
    EXPECT_THAT(save.out, Not(HasSubstr("Transfer in progress...")));
}

}  // namespace
}  // namespace orvanta::testing
