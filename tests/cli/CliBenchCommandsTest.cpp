// reset, erase, read and verify as a technician types them, --wait before any command, and a
// Brio in HalfKay chosen by its serial beside others: orvanta-cli as a separate process on
// simulated instruments.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/cli/RunCli.h"
#include "tests/firmware/FirmwareFiles.h"

namespace orvanta::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct BenchRun {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    const char* finalStatus;  // the last line of standard output; "" when none is expected
    const char* error;        // in standard error; "" for none
    friend void PrintTo(const BenchRun& c, std::ostream* os) { *os << c.name; }
};

class CliBenchCommand : public ::testing::TestWithParam<BenchRun> {};

TEST_P(CliBenchCommand, EndsAsItShould) {
    const BenchRun& c = GetParam();
    TempFolder folder;
    const CliResult result = runCli(c.arguments, folder.path());
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
    if (*c.finalStatus != '\0') {
        ASSERT_FALSE(result.outLines().empty()) << result.err;
        EXPECT_EQ(result.outLines().back(), c.finalStatus);
    } else {
        EXPECT_EQ(result.out, "");
    }
    if (*c.error != '\0') {
        EXPECT_THAT(result.err, HasSubstr(c.error));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bench, CliBenchCommand,
    ::testing::Values(BenchRun{"ResetLeavesTheKbootBootloader",
                               {"reset", "--device", "loom", "--simulate", "loom:kboot"},
                               0,
                               "Reset done",
                               ""},
                      BenchRun{"ResetRebootsAHalfKayBrio",
                               {"reset", "--device", "brio", "--simulate", "brio:halfkay"},
                               0,
                               "Reset done",
                               ""},
                      // Found by update's rule: the Nimbus's bootloader was there before.
                      BenchRun{"ResetFindsItsOwnBesideAnotherHalfKay",
                               {"reset", "--device", "brio", "--simulate", "brio,nimbus:halfkay"},
                               0,
                               "Reset done",
                               ""},
                      BenchRun{"EraseThroughKboot",
                               {"erase", "--device", "pike", "--simulate", "pike:kboot", "--json"},
                               0,
                               "}",
                               ""},
                      BenchRun{"ReadARange",
                               {"read", "out.bin", "--bin", "--range", "0x100:64", "--device",
                                "quill", "--simulate", "quill:kboot"},
                               0,
                               "Read successfully",
                               ""},
                      BenchRun{"ReadRefusedByTheBootloader",
                               {"read", "out.hex", "--device", "loom", "--simulate", "loom:kboot",
                                "--sim-fault", "loom:read-refused"},
                               1,
                               "Read failed at 0x00000 (64)",
                               "orvanta-cli: The bootloader refused to read its flash"},
                      BenchRun{"NoBootloaderWithinTheWait",
                               {"erase", "--device", "loom", "--simulate", "loom", "--wait", "0"},
                               1,
                               "Erase failed (timeout exceeded)",
                               "Nothing was erased."},
                      BenchRun{"HalfKayCannotErase",
                               {"erase", "--device", "brio", "--simulate", "brio:halfkay"},
                               2,
                               "",
                               "erase: the Brio's HalfKay bootloader cannot erase its flash"},
                      BenchRun{
                          "HalfKayCannotRead",
                          {"read", "x.hex", "--device", "nimbus", "--simulate", "nimbus:halfkay"},
                          2,
                          "",
                          "read: the Nimbus's HalfKay bootloader cannot read its flash"},
                      BenchRun{"ARangeBeyondTheFlash",
                               {"read", "x.hex", "--range", "0x3FFFF:2", "--device", "quill",
                                "--simulate", "quill:kboot"},
                               2,
                               "",
                               "--range 0x3FFFF:2: beyond the Quill's flash of 262144 bytes"},
                      BenchRun{"AMalformedRange",
                               {"read", "x.hex", "--range", "12", "--device", "quill", "--simulate",
                                "quill:kboot"},
                               2,
                               "",
                               "--range 12: give START:LEN"},
                      BenchRun{"AKindWithoutBootloader",
                               {"reset", "--device", "kite", "--simulate", "kite"},
                               2,
                               "",
                               "Kite does not offer reset"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CliBenchCommand, WhatReadWritesVerifyConfirms) {
    TempFolder folder;
    const std::vector<std::string> loom = {"--device",    "loom", "--simulate", "loom:kboot",
                                           "--sim-state", "st",   "-q"};
    auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), loom.begin(), loom.end());
        return runCli(arguments, folder.path());
    };
    writeFile(folder / "loom-fw.hex", hexText({{0, patternBytes(5000)}}));
    ASSERT_EQ(run({"update", "loom-fw.hex"}).exitCode, 0);
    const CliResult read = run({"read", "back.hex", "--range", "0:5000"});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(run({"verify", "back.hex"}).out, "Verified\n");
    EXPECT_EQ(run({"verify", "loom-fw.hex"}).out, "Verified\n");
    // After an erase the file no longer matches, from its first byte.
    ASSERT_EQ(run({"erase"}).exitCode, 0);
    const CliResult after = run({"verify", "loom-fw.hex"});
    EXPECT_EQ(after.exitCode, 1);
    EXPECT_EQ(after.out, "Verify failed at 0x00000 (66)\n");
}

TEST(CliBenchCommand, JsonSaysWhetherTheFlashMayHaveChanged) {
    TempFolder folder;
    for (const char* command : {"erase", "reset", "read"}) {
        std::vector<std::string> arguments = {command,      "--device",    "dyad-2",
                                              "--simulate", "dyad2:kboot", "--json"};
        if (std::string(command) == "read") {
            arguments.insert(arguments.begin() + 1, "dyad.hex");
        }
        const CliResult result = runCli(arguments, folder.path());
        ASSERT_EQ(result.exitCode, 0) << command << result.err;
        const nlohmann::json report = nlohmann::json::parse(result.out);
        EXPECT_EQ(report["command"], command);
        EXPECT_EQ(report["kind"], "Dyad 2");
        EXPECT_EQ(report["written"], std::string(command) == "erase") << command;
    }
}

TEST(CliWaitForInstrument, SaysOnceWhatItWaitsForThenGoesOn) {
    TempFolder folder;
    const CliResult result = runCli(
        {"save", "x", "--device", "brio", "--simulate", "brio:off", "--wait", "1"}, folder.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.outLines(),
                ElementsAre("Waiting for Brio...", "Searching for devices...", "No devices found"));
    const CliResult present =
        runCli({"list", "--simulate", "loom:kboot", "--wait", "5", "-q"}, folder.path());
    EXPECT_EQ(present.exitCode, 0);
    EXPECT_THAT(present.out, ::testing::Not(HasSubstr("Waiting")));
}

TEST(CliHalfKaySerial, AnUpdateFindsTheBrioInHalfKayBesideOthers) {
    struct Bench {
        const char* simulate;
        const char* untouched;  // the other instrument's state file
    };
    for (const Bench& bench : {Bench{"brio@A1,brio@H1:halfkay", "brio@A1.flash"},
                               Bench{"brio@H2:halfkay,brio@H1:halfkay", "brio@H2.flash"}}) {
        TempFolder folder;
        const std::vector<uint8_t> image = patternBytes(4096);
        writeFile(folder / "brio-fw.hex", hexText({{0, image}}));
        const CliResult result =
            runCli({"update", "brio-fw.hex", "--device", "brio", "--serial", "H1", "--simulate",
                    bench.simulate, "--sim-state", "st", "-q"},
                   folder.path());
        EXPECT_EQ(result.out, "Updated successfully\n") << bench.simulate << result.err;
        const std::vector<uint8_t> flash = readFile(folder / "st" / "brio@H1.flash");
        ASSERT_GE(flash.size(), image.size());
        EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin())) << bench.simulate;
        const std::vector<uint8_t> other = readFile(folder / "st" / bench.untouched);
        EXPECT_TRUE(std::all_of(other.begin(), other.end(), [](uint8_t b) { return b == 0xFF; }))
            << bench.simulate;
    }
}

}  // namespace
}  // namespace orvanta::testing
