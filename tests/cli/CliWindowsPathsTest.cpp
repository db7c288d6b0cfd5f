// Windows' own kinds of path on the command line: \\?\ paths and network paths kept as the
// user gave them, device names refused as such.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "files/Utf8Paths.h"
#include "tests/cli/RunCli.h"

namespace orvanta::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::vector<std::string> kSimulatedBrio = {"--device", "brio",        "--simulate",
                                                 "brio",     "--sim-state", "st"};

CliResult runOnBrio(std::vector<std::string> arguments, const TempFolder& folder) {
    arguments.insert(arguments.end(), kSimulatedBrio.begin(), kSimulatedBrio.end());
    return runCli(arguments, folder.path());
}

TEST(CliWindowsPaths, SavesAndLoadsThroughAVerbatimPath) {
    TempFolder folder;
    const std::string verbatim = "\\\\?\\" + utf8FromPath(fs::absolute(folder / "presets"));

    const CliResult save = runOnBrio({"save", verbatim}, folder);
    ASSERT_EQ(save.exitCode, 0) << save.out << save.err;
    EXPECT_EQ(save.outLines().back(), "File saved successfully");
    EXPECT_EQ(readFile(folder / "presets.orvanta").size(), 704640u);

    const CliResult load = runOnBrio({"load", verbatim + ".orvanta"}, folder);
    ASSERT_EQ(load.exitCode, 0) << load.out << load.err;
    EXPECT_EQ(load.outLines().back(), "File loaded successfully");
}

// The share is named as typed, not taken for a folder on the current drive.
TEST(CliWindowsPaths, ANetworkPathKeepsItsServer) {
    TempFolder folder;
    const CliResult save = runOnBrio({"save", "\\\\nas\\music\\backups\\brio"}, folder);
    EXPECT_EQ(save.exitCode, 2);
    EXPECT_THAT(save.err, HasSubstr("the folder \\\\nas\\music\\backups does not exist"));
}

TEST(CliWindowsPaths, DeviceNamesAreRefusedAsDevices) {
    TempFolder folder;
    for (const char* command : {"save", "load"}) {
        for (const char* name : {"NUL", "con", "COM1.orvanta", "sub\\aux.txt", "\\\\.\\pipe\\x"}) {
            SCOPED_TRACE(std::string(command) + " " + name);
            const CliResult result = runOnBrio({command, name}, folder);
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_THAT(result.err, HasSubstr(std::string(name) + ": names a device, not a file"));
        }
    }
}

}  // namespace
}  // namespace orvanta::testing
