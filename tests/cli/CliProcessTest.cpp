// orvanta-cli as a user runs it: separate processes on simulated instruments whose memory is
// kept in --sim-state files between runs.
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/cli/RunCli.h"

namespace orvanta::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const fs::path kSamples = ORVANTA_SAMPLES_DIR;

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string joined(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        text += (text.empty() ? "" : " ") + argument;
    }
    return text;
}

struct BadArguments {
    std::vector<std::string> arguments;
    const char* saying;
    friend void PrintTo(const BadArguments& c, std::ostream* os) { *os << joined(c.arguments); }
};

class CliBadArguments : public ::testing::TestWithParam<BadArguments> {};

TEST_P(CliBadArguments, RefusedWithOneLineAndExit2TouchingNothing) {
    TempFolder folder;
    writeFile(folder / "brio-not-hex.hex", "not Intel HEX");
    writeFile(folder / "nimbus-presets.orvanta", std::string(1220736, '\0'));
#ifdef _WIN32
    if (joined(GetParam().arguments).find("fifo") != std::string::npos) {
        GTEST_SKIP() << "Windows has no FIFOs";
    }
#else
    ASSERT_EQ(mkfifo((folder / "fifo.orvanta").c_str(), 0644), 0);
#endif
    const std::vector<std::string> before = filesIn(folder.path());

    const CliResult result = runCli(GetParam().arguments, folder.path());

    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_THAT(result.err, HasSubstr(GetParam().saying));
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(filesIn(folder.path()), before) << "no file or state may be written";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliBadArguments,
    ::testing::Values(
        BadArguments{{"frobnicate"}, "unknown command \"frobnicate\""},
        BadArguments{{}, "subcommand is required"},
        BadArguments{{"update", "--device", "brio", "--simulate", "brio", "--sim-state", "st"},
                     "update: FILE is required"},
        BadArguments{
            {"save", "out.orvanta", "--device", "dyad", "--simulate", "dyad2", "--sim-state", "st"},
            "\"dyad\" names 2 kinds, \"Dyad 1\" and \"Dyad 2\""},
        BadArguments{{"save", "out.orvanta", "--device", "zither", "--simulate", "brio"},
                     "unknown instrument kind \"zither\""},
        BadArguments{{"save", "out.orvanta", "--simulate", "brio"}, "save needs --device"},
        BadArguments{{"list", "--simulate", "brio:sleeping", "--sim-state", "st"},
                     "unknown state \"sleeping\" for Brio"},
        BadArguments{{"list", "--simulate", "brio,,nimbus", "--sim-state", "st"}, "empty item"},
        BadArguments{{"list", "--simulate", "", "--sim-state", "st"}, "empty item"},
        BadArguments{{"list", "--simulate", "loom:halfkay", "--sim-state", "st"},
                     "Loom has no HalfKay bootloader"},
        BadArguments{{"list", "--simulate", "brio@A1,Brio@A1", "--sim-state", "st"}, "named twice"},
        BadArguments{{"list", "--sim-state", "st"}, "--sim-state needs --simulate"},
        BadArguments{{"update", "missing-brio.hex", "--device", "brio", "--simulate", "brio",
                      "--sim-state", "st"},
                     "missing-brio.hex: no such file"},
        BadArguments{{"save", "no-folder/out.orvanta", "--device", "brio", "--simulate", "brio",
                      "--sim-state", "st"},
                     "does not exist"},
        BadArguments{{"update", "brio-not-hex.hex", "--device", "kite", "--simulate", "kite",
                      "--sim-state", "st"},
                     "Kite does not offer update; it offers no operation"},
        BadArguments{{"load-wavetables", "nimbus-presets.orvanta", "--device", "Brio", "--simulate",
                      "brio", "--sim-state", "st"},
                     "Brio does not offer load-wavetables; it offers update, save, load"},
        BadArguments{{"save-bank-b", "out.orvanta", "--device", "brio", "--simulate", "brio"},
                     "Brio does not offer save-bank-b"},
        BadArguments{{"inspect", "missing.hex"}, "missing.hex: no such file"},
        BadArguments{
            {"update", "brio-not-hex.hex", "--device", "brio", "--simulate", "brio", "--verify"},
            "HalfKay, which cannot read flash back"},
        BadArguments{{"update", "brio-not-hex.hex", "--device", "nimbus", "--simulate", "nimbus",
                      "--no-reset"},
                     "HalfKay, which always restarts the instrument"},
        BadArguments{{"update", "brio-not-hex.hex", "--device", "loom", "--wait", "-1"}, "--wait"},
        BadArguments{{"update", "brio-not-hex.hex", "--device", "loom", "--wait", "soon"},
                     "--wait"},
        BadArguments{{"list", "--sim-fault", "loom:read-refused"}, "--sim-fault needs --simulate"},
        BadArguments{{"list", "--simulate", "kite", "--sim-fault", "kite:read-wrong"},
                     "Kite has no KBOOT bootloader to read back"},
        BadArguments{{"list", "--simulate", "brio", "--sim-fault", "loom:read-refused"},
                     "no Loom is simulated"},
        BadArguments{{"list", "--simulate", "loom", "--sim-fault", "loom:read-wrong@zz"},
                     "\"zz\" is not an address"},
        BadArguments{{"list", "--simulate", "loom", "--sim-fault", "loom:flaky"},
                     "unknown fault \"flaky\""},
        BadArguments{{"list", "--simulate", "brio", "--trace", "no-folder/trace.txt"},
                     "--trace no-folder/trace.txt: the folder"},
        BadArguments{{"load", "fifo.orvanta", "--device", "brio", "--simulate", "brio"},
                     "fifo.orvanta: not a regular file"},
        BadArguments{{"save", "fifo.orvanta", "--device", "brio", "--simulate", "brio"},
                     "fifo.orvanta: not a regular file"},
        BadArguments{{"inspect", "brio-not-hex.hex", "--bin", "brio-not-hex.hex"},
                     "--bin brio-not-hex.hex: is the input file brio-not-hex.hex itself"},
        BadArguments{{"inspect", "brio-not-hex.hex", "--bin", "./brio-not-hex.hex"},
                     "is the input file"}));

struct Outcome {
    std::vector<std::string> arguments;
    int exitCode;
    const char* lastStatus;
    friend void PrintTo(const Outcome& c, std::ostream* os) { *os << joined(c.arguments); }
};

class CliExitStatus : public ::testing::TestWithParam<Outcome> {};

TEST_P(CliExitStatus, FollowsTheOutcomeText) {
    TempFolder folder;
    writeFile(folder / "brio-not-hex.hex", "not Intel HEX");

    const CliResult result = runCli(GetParam().arguments, folder.path());

    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.out << result.err;
    EXPECT_THAT(result.outLines(), ::testing::Contains(GetParam().lastStatus));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliExitStatus,
    ::testing::Values(
        Outcome{{"list", "--simulate", "nimbus,loom:kboot"}, 0, "Devices found, select one"},
        Outcome{{"list", "--simulate", "brio:off"}, 1, "No devices found"},
        Outcome{{"update", "brio-not-hex.hex", "--device", "brio", "--simulate", "brio:halfkay"},
                1,
                "Invalid firmware file (2)"},
        Outcome{{"update", (kSamples / "brio-demo.hex").string(), "--device", "loom", "--simulate",
                 "loom:kboot"},
                1,
                "Invalid firmware file (1)"},
        Outcome{{"update", (kSamples / "nimbus-demo.hex").string(), "--device", "nimbus",
                 "--simulate", "brio"},
                1,
                "Devices found, select one"}));

TEST(CliList, NamesEachAttachedDeviceWithItsStateSerialAndPath) {
    TempFolder folder;
    const CliResult result =
        runCli({"list", "--simulate", "loom:kboot,Dyad-2,nimbus:halfkay"}, folder.path());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(
        result.outLines(),
        ElementsAre("Searching for devices...", "Devices found, select one",
                    "Dyad 2 (dyad): running, serial DYAD20001, path virtual:1, port 1-2",
                    "Loom (loom): KBOOT bootloader, version KBOOT 2.8.0, serial LOOM0001, path "
                    "virtual:0, port 1-1",
                    "HalfKay bootloader (Brio or Nimbus): serial NIMBUS0001, path "
                    "virtual:2, port 1-3"));
}

TEST(CliList, AKindNotFoundIsNamed) {
    TempFolder folder;
    const CliResult result =
        runCli({"save", "x.orvanta", "--device", "nimbus", "--simulate", "brio"}, folder.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("no Nimbus found (found: Brio)"));
    EXPECT_FALSE(fs::exists(folder / "x.orvanta"));
}

TEST(CliDialog, APathLongerThanTheDialogTakesIsLikeACancel) {
    TempFolder folder;
    const std::string name(240, 'p');  // with the folder and ".orvanta" beyond 259 bytes
    const CliResult result =
        runCli({"save", name, "--device", "brio", "--simulate", "brio"}, folder.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.outLines().back(), "Select presets file to save");
    EXPECT_THAT(result.err, HasSubstr("longer than the 259 bytes the file dialog takes"));
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(CliState, AFlashFileOfTheWrongSizeIsRefused) {
    TempFolder folder;
    fs::create_directory(folder / "st");
    writeFile(folder / "st" / "brio.flash", "short");
    const CliResult result =
        runCli({"list", "--simulate", "brio", "--sim-state", "st"}, folder.path());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_THAT(result.err, HasSubstr("brio.flash: 5 bytes, but a Brio's flash holds 262144"));
    EXPECT_EQ(readFile(folder / "st" / "brio.flash").size(), 5u);
}

struct UpdateCase {
    const char* simulate;
    const char* device;
    const char* sample;
    const char* flashFile;
    friend void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.simulate; }
};

class CliUpdate : public ::testing::TestWithParam<UpdateCase> {};

// The update runs on its own, then the flash kept in the state folder is compared with the
// image that inspect makes of the same file.
TEST_P(CliUpdate, WritesTheFileIntoTheSimulatedFlash) {
    const UpdateCase& c = GetParam();
    TempFolder folder;
    const std::string file = (kSamples / c.sample).string();

    const CliResult update = runCli(
        {"update", file, "--device", c.device, "--simulate", c.simulate, "--sim-state", "st"},
        folder.path());
    ASSERT_EQ(update.exitCode, 0) << update.out << update.err;
    EXPECT_THAT(update.outLines(),
                ElementsAre("Searching for devices...", "Devices found, select one",
                            "Device selected", "Press reset button.", "Select firmware file",
                            "Updating in progress...", "Updated successfully"));

    const CliResult inspect = runCli({"inspect", file, "--bin", "image.bin"}, folder.path());
    ASSERT_EQ(inspect.exitCode, 0) << inspect.err;
    EXPECT_THAT(inspect.outLines().front(), HasSubstr("data bytes: "));

    const std::vector<uint8_t> image = readFile(folder / "image.bin");
    const std::vector<uint8_t> flash = readFile(folder / "st" / c.flashFile);
    ASSERT_GT(image.size(), 0u);
    ASSERT_GT(flash.size(), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()))
        << "the flash must begin with the file's image";
    EXPECT_TRUE(std::all_of(flash.begin() + static_cast<std::ptrdiff_t>(image.size()), flash.end(),
                            [](uint8_t b) { return b == 0xFF; }))
        << "the rest of the flash must stay erased";
}

INSTANTIATE_TEST_SUITE_P(Bootloaders, CliUpdate,
                         ::testing::Values(
                             // Running: its reset button is pressed after the prompt.
                             UpdateCase{"brio,nimbus", "Brio", "brio-demo.hex", "brio.flash"},
                             UpdateCase{"loom:kboot", "loom", "loom-demo.hex", "loom.flash"}));

struct RoundTrip {
    const char* simulate;
    const char* device;
    const char* save;
    const char* load;
    const char* loaded;
    std::size_t fileSize;
    friend void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.save << " " << c.device; }
};

class CliPresets : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CliPresets, SaveLoadAndSaveAgainInThreeRunsGiveIdenticalFiles) {
    const RoundTrip& c = GetParam();
    TempFolder folder;
    const std::vector<std::string> sim = {"--device", c.device,      "--simulate",
                                          c.simulate, "--sim-state", "st"};
    auto run = [&](const char* command, const char* file) {
        std::vector<std::string> arguments = {command, file};
        arguments.insert(arguments.end(), sim.begin(), sim.end());
        return runCli(arguments, folder.path());
    };

    // A name without extension gets the save dialog's ".orvanta".
    const CliResult first = run(c.save, "first");
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_EQ(first.outLines().back(), "File saved successfully");
    const CliResult load = run(c.load, "first.orvanta");
    ASSERT_EQ(load.exitCode, 0) << load.out << load.err;
    EXPECT_EQ(load.outLines().back(), c.loaded);
    const CliResult second = run(c.save, "second.orvanta");
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;

    const std::vector<uint8_t> saved = readFile(folder / "first.orvanta");
    EXPECT_EQ(saved.size(), c.fileSize);
    EXPECT_TRUE(saved == readFile(folder / "second.orvanta"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CliPresets,
    ::testing::Values(RoundTrip{"brio", "brio", "save", "load", "File loaded successfully", 704640},
                      RoundTrip{"nimbus", "nimbus", "save-bank-b", "load-bank-b",
                                "Presets loaded successfully", 1220736}));

TEST(CliInspect, ReportsTheLoadedRangeAndFillsGapsWithFF) {
    TempFolder folder;
    // Two bytes at 0x10, two at 0x14: a gap of two bytes between them.
    writeFile(folder / "gap.hex", ":020010000102EB\n:020014000304E3\n:00000001FF\n");
    const CliResult result = runCli({"inspect", "gap.hex", "--bin", "gap.bin"}, folder.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.outLines(),
                ElementsAre("data bytes: 4", "lowest address: 0x00010", "highest address: 0x00015",
                            "fits the flash of: Brio, Nimbus, Dyad 2, Quill, Loom, Pike"));
    EXPECT_EQ(readFile(folder / "gap.bin"),
              (std::vector<uint8_t>{0x01, 0x02, 0xFF, 0xFF, 0x03, 0x04}));
}

TEST(CliInspect, ReportsTheLoadersRefusal) {
    TempFolder folder;
    writeFile(folder / "bad.hex", ":020010000102EC\n");  // wrong checksum
    const CliResult result = runCli({"inspect", "bad.hex", "--bin", "bad.bin"}, folder.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.out, HasSubstr("refused by the Intel HEX loader (-2)"));
    EXPECT_FALSE(fs::exists(folder / "bad.bin"));
}

// A file for an update that holds `bytes` data bytes from address 0 (16-byte records).
std::string hexOf(std::size_t bytes, bool endRecord = true) {
    std::string text;
    for (std::size_t at = 0; at < bytes; at += 16) {
        if (at % 0x10000 == 0) {
            char upper[32];
            const unsigned high = static_cast<unsigned>(at >> 16);
            std::snprintf(upper, sizeof upper, ":02000004%04X%02X\n", high,
                          (0x100 - ((6 + (high >> 8) + (high & 0xFF)) & 0xFF)) & 0xFF);
            text += upper;
        }
        const unsigned address = static_cast<unsigned>(at & 0xFFFF);
        char line[64];
        std::snprintf(line, sizeof line, ":10%04X00%s%02X\n", address,
                      "00000000000000000000000000000000",
                      (0x100 - ((16 + (address >> 8) + (address & 0xFF)) & 0xFF)) & 0xFF);
        text += line;
    }
    return endRecord ? text + ":00000001FF\n" : text;
}

struct InspectCase {
    const char* name;
    std::string content;
    const char* device;  // nullptr: no --device
    const char* lastLine;
    int exitCode;
    friend void PrintTo(const InspectCase& c, std::ostream* os) { *os << c.name; }
};

TEST(CliInspect, SaysWhetherTheFilePassesTheUpdateChecksAndWhy) {
    const InspectCase cases[] = {
        {"loom_small.hex", hexOf(64), "loom", "Loom: passes the file checks of an update", 0},
        {"small.hex", hexOf(64), "loom",
         "Loom: Invalid firmware file (1): the path does not contain \"loom\"", 1},
        {"brio_bom.hex", "\xEF\xBB\xBF" + hexOf(64), "brio",
         "Brio: Invalid firmware file (2): the file does not begin with ':' and two hexadecimal "
         "digits",
         1},
        {"brio_big.hex", hexOf(0x40010), "brio",
         "Brio: Invalid firmware file (3): data up to 0x4000F, beyond Brio's flash of 0x40000 "
         "bytes",
         1},
        {"brio_empty.hex", ":00000001FF\n", "brio",
         "Brio: Invalid firmware file (3): not one data byte: the update would only erase the "
         "flash",
         1},
        {"brio_cut.hex", hexOf(64, false), "brio",
         "Brio: Invalid firmware file (3): no end-of-file record: the file may be cut short", 1},
        {"kite.hex", hexOf(64), "kite", "Kite: has no firmware update", 1},
        {"big.hex", hexOf(0x40010), nullptr, "fits the flash of: Loom, Pike", 0},
        {"cut.hex", hexOf(64, false), nullptr,
         "cut.hex: refused by the Intel HEX loader (-2): no end-of-file record: the file may be "
         "cut short",
         1},
    };
    for (const InspectCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        writeFile(folder / c.name, c.content);
        std::vector<std::string> arguments = {"inspect", c.name};
        if (c.device != nullptr) {
            arguments.insert(arguments.end(), {"--device", c.device});
        }
        const CliResult result = runCli(arguments, folder.path());
        EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
        ASSERT_FALSE(result.outLines().empty());
        EXPECT_EQ(result.outLines().back(), c.lastLine);
    }
}

// The file is checked before the reset prompt: a bad one never leaves the instrument waiting
// in its bootloader, and its flash keeps what it held. Standard error says why, naming the file.
TEST(CliUpdate, ABadFileIsRefusedBeforeTheResetPrompt) {
    const struct {
        const char* name;
        std::string content;
        const char* status;
        const char* reason;  // on standard error after the path; empty: only the explanation
    } cases[] = {
        {"brio_empty.hex", ":00000001FF\n", "Invalid firmware file (3)",
         "brio_empty.hex: Invalid firmware file (3): not one data byte"},
        {"brio_cut.hex", hexOf(64, false), "Invalid firmware file (3)",
         "brio_cut.hex: Invalid firmware file (3): no end-of-file record"},
        {"brio_big.hex", hexOf(0x40010), "Invalid firmware file (3)",
         "brio_big.hex: Invalid firmware file (3): data up to 0x4000F"},
        {"brio.txt", "not Intel HEX", "Invalid firmware file (2)", ""},
        {"fw.hex", hexOf(64), "Invalid firmware file (1)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        writeFile(folder / c.name, c.content);
        const CliResult result = runCli(
            {"update", c.name, "--device", "brio", "--simulate", "brio", "--sim-state", "st"},
            folder.path());
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_THAT(result.outLines(),
                    ElementsAre("Searching for devices...", "Devices found, select one",
                                "Device selected", c.status));
        const std::vector<uint8_t> flash = readFile(folder / "st" / "brio.flash");
        EXPECT_EQ(flash, std::vector<uint8_t>(0x40000, 0xFF));
        EXPECT_THAT(result.err, HasSubstr(c.reason));
        EXPECT_EQ(result.err.find("Invalid firmware file (3)") != std::string::npos,
                  std::string_view(c.reason).size() > 0);
        if (*c.reason != '\0') {
            const std::string path = (folder.path() / c.name).string();
            EXPECT_THAT(result.err, HasSubstr("orvanta-cli: " + path + ": Invalid"));
            EXPECT_THAT(result.err, HasSubstr("inspect " + path + " --device brio"));
        }
    }
}

// The bootloader the check found is the one written; a HalfKay bootloader that nothing tells
// apart is taken as before, with a note that names its serial.
TEST(CliUpdate, WritesTheBootloaderFoundAndSaysWhenItCannotTellTheKind) {
    const struct {
        const char* simulate;
        bool note;
    } cases[] = {
        {"brio:halfkay", true},
        {"brio:kboot,nimbus:halfkay", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.simulate);
        TempFolder folder;
        writeFile(folder / "brio.hex", hexOf(64));
        const CliResult result = runCli({"update", "brio.hex", "--device", "brio", "--simulate",
                                         c.simulate, "--sim-state", "st"},
                                        folder.path());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::vector<uint8_t> written(0x40000, 0xFF);
        std::fill_n(written.begin(), 64, uint8_t{0});
        EXPECT_EQ(readFile(folder / "st" / "brio.flash"), written);
        if (!c.note) {
            EXPECT_EQ(readFile(folder / "st" / "nimbus.flash"),
                      std::vector<uint8_t>(0x40000, 0xFF));
        }
        EXPECT_EQ(result.err.find("the HalfKay bootloader with serial BRIO0001 was taken for the "
                                  "Brio: no Brio was running before the reset prompt, and a "
                                  "HalfKay bootloader cannot tell a Brio from a Nimbus") !=
                      std::string::npos,
                  c.note)
            << result.err;
    }
}

TEST(CliOptions, VersionAndHelp) {
    TempFolder folder;
    const CliResult version = runCli({"--version"}, folder.path());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "orvanta-cli 1.2\n");
    const CliResult help = runCli({"--help"}, folder.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("load-wavetables"));
}

// A command's help names the options it takes: its own and those of orvanta-cli.
TEST(CliOptions, EveryCommandsHelpShowsItsOptions) {
    TempFolder folder;
    const struct {
        const char* command;
        std::vector<const char*> shown;
    } cases[] = {
        {"list", {"--device", "--simulate", "--sim-state"}},
        {"update", {"FILE", "--device", "--simulate", "--sim-state"}},
        {"save", {"FILE", "--device"}},
        {"save-bank-b", {"FILE", "--device"}},
        {"load", {"FILE", "--device"}},
        {"load-bank-b", {"FILE", "--device"}},
        {"load-wavetables", {"FILE", "--device"}},
        {"inspect", {"FILE", "--bin"}},
    };
    const CliResult all = runCli({"--help-all"}, folder.path());
    EXPECT_EQ(all.exitCode, 0);
    for (const auto& c : cases) {
        const CliResult help = runCli({c.command, "--help"}, folder.path());
        EXPECT_EQ(help.exitCode, 0) << c.command;
        EXPECT_THAT(help.out, HasSubstr(std::string("Usage: orvanta-cli ") + c.command))
            << c.command;
        for (const char* option : c.shown) {
            EXPECT_THAT(help.out, HasSubstr(option)) << c.command;
        }
        EXPECT_THAT(all.out, HasSubstr(c.command));
    }
}

}  // namespace
}  // namespace orvanta::testing
