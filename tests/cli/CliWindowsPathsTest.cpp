// Windows' own kinds of path on the command line: \\?\ paths and network paths kept as the
// user gave them, device names refused as such.
#include <windows.h>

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

TEST(CliWindowsPaths, SavesLoadsAndUpdatesThroughVerbatimPaths) {
    TempFolder folder;
    const std::string verbatim = "\\\\?\\" + utf8FromPath(fs::absolute(folder / "presets"));

    const CliResult save = runOnBrio({"save", verbatim}, folder);
    ASSERT_EQ(save.exitCode, 0) << save.out << save.err;
    EXPECT_EQ(save.outLines().back(), "File saved successfully");
    EXPECT_EQ(readFile(folder / "presets.orvanta").size(), 704640u);

    const CliResult load = runOnBrio({"load", verbatim + ".orvanta"}, folder);
    ASSERT_EQ(load.exitCode, 0) << load.out << load.err;
    EXPECT_EQ(load.outLines().back(), "File loaded successfully");

    const std::vector<uint8_t> hex = readFile(fs::path(ORVANTA_SAMPLES_DIR) / "brio-demo.hex");
    writeFile(folder / "brio-demo.hex", std::string(hex.begin(), hex.end()));
    const CliResult update =
        runCli({"update", "\\\\?\\" + utf8FromPath(fs::absolute(folder / "brio-demo.hex")),
                "--device", "brio", "--simulate", "brio:halfkay"},
               folder.path());
    ASSERT_EQ(update.exitCode, 0) << update.out << update.err;
    EXPECT_EQ(update.outLines().back(), "Updated successfully");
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

// Another program's handle on the file, with its sharing.
class HeldOpen {
  public:
    HeldOpen(const fs::path& path, DWORD share)
        : handle_(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
    }
    ~HeldOpen() { ::CloseHandle(handle_); }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

  private:
    HANDLE handle_;
};

// Windows does not replace a file another program has open, however it shares it, nor lets
// a load read one held without read sharing: both are told before the instrument is touched.
TEST(CliWindowsPaths, AFileHeldOpenElsewhereIsExplainedAsSuch) {
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    struct Case {
        const char* command;
        DWORD share;
        int exitCode;
        const char* says;
    };
    TempFolder folder;
    ASSERT_EQ(runOnBrio({"save", "held"}, folder).exitCode, 0);
    const fs::path held = folder / "held.orvanta";
    for (const Case& c : {
             Case{"save", kShareAll, 2,
                  "held.orvanta: another program has it open, so it cannot "
                  "be replaced; close that program and save again"},
             Case{"load", FILE_SHARE_WRITE, 2,
                  "held.orvanta: another program holds it open and lets no one read it"},
             Case{"load", FILE_SHARE_READ | FILE_SHARE_WRITE, 0, ""},
         }) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.share));
        const HeldOpen other(held, c.share);
        const CliResult result = runOnBrio(
            {c.command, std::string(c.command) == "save" ? "held" : "held.orvanta"}, folder);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
        EXPECT_THAT(result.err, HasSubstr(c.says));
        if (c.exitCode != 0) {
            EXPECT_THAT(result.out, ::testing::Not(HasSubstr("Transfer in progress...")));
        }
    }
}

}  // namespace
}  // namespace orvanta::testing
