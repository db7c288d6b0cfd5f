// orvanta-cli's options for the bench, as separate processes on simulated instruments: the
// read-back and the Reset of a KBOOT update, the bootloader wait, JSON parsed back, the trace,
// --quiet and the explanation after a failure text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "tests/cli/RunCli.h"
#include "tests/firmware/FirmwareFiles.h"

namespace orvanta::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

const std::vector<std::string> kUpdateStatuses = {
    "Searching for devices...", "Devices found, select one", "Device selected",
    "Press reset button.",      "Select firmware file",      "Updating in progress..."};

std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The trace lines of commands sent with this tag ("out  id 01  35 bytes  00 0c 00 TAG").
long commandsSent(const std::vector<std::string>& trace, const std::string& tag) {
    const std::string wanted = "out  id 01  35 bytes  00 0c 00 " + tag + " ";
    return std::count_if(trace.begin(), trace.end(), [&](const std::string& line) {
        return line.find(wanted) != std::string::npos;
    });
}

struct LoomUpdate {
    const char* name;
    std::vector<std::string> options;
    int exitCode;
    const char* finalStatus;
    const char* explanation;  // in standard error; "" for none
    bool readBack;
    bool resetSent;
    friend void PrintTo(const LoomUpdate& c, std::ostream* os) { *os << c.name; }
};

class CliLoomUpdate : public ::testing::TestWithParam<LoomUpdate> {};

TEST_P(CliLoomUpdate, ReadsBackAndResetsAsAsked) {
    const LoomUpdate& c = GetParam();
    TempFolder folder;
    const std::vector<uint8_t> image = patternBytes(5000);
    writeFile(folder / "loom-fw.hex", hexText({{0, image}}));
    std::vector<std::string> arguments = {"update",     "loom-fw.hex", "--device",    "loom",
                                          "--simulate", "loom:kboot",  "--sim-state", "st",
                                          "--trace",    "trace.txt"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());

    const CliResult result = runCli(arguments, folder.path());

    EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
    std::vector<std::string> expected = kUpdateStatuses;
    expected.push_back(c.finalStatus);
    EXPECT_EQ(result.outLines(), expected);
    if (*c.explanation != '\0') {
        EXPECT_THAT(result.err, HasSubstr(c.explanation));
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    } else {
        EXPECT_EQ(result.err, "");
    }
    const std::vector<std::string> trace = linesOf(folder / "trace.txt");
    EXPECT_EQ(commandsSent(trace, "03"), c.readBack ? 1 : 0);
    EXPECT_EQ(commandsSent(trace, "0b"), c.resetSent ? 1 : 0);
    // Whatever the read-back said, the flash holds the image.
    const std::vector<uint8_t> flash = readFile(folder / "st" / "loom.flash");
    ASSERT_GE(flash.size(), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliLoomUpdate,
    ::testing::Values(LoomUpdate{.name = "verify",
                                 .options = {"--verify"},
                                 .exitCode = 0,
                                 .finalStatus = "Updated successfully",
                                 .explanation = "",
                                 .readBack = true,
                                 .resetSent = true},
                      LoomUpdate{.name = "verify_wrong_data",
                                 .options = {"--verify", "--sim-fault", "loom:read-wrong@0x123"},
                                 .exitCode = 1,
                                 .finalStatus = "Verify failed at 0x00123 (66)",
                                 .explanation = "The flash differs from the file at 0x00123",
                                 .readBack = true,
                                 .resetSent = false},
                      LoomUpdate{.name = "verify_refused",
                                 .options = {"--verify", "--sim-fault", "loom:read-refused"},
                                 .exitCode = 1,
                                 .finalStatus = "Verify failed at 0x00000 (64)",
                                 .explanation = "refused to read its flash back",
                                 .readBack = true,
                                 .resetSent = false},
                      LoomUpdate{.name = "no_reset",
                                 .options = {"--no-reset"},
                                 .exitCode = 0,
                                 .finalStatus = "Updated successfully",
                                 .explanation = "",
                                 .readBack = false,
                                 .resetSent = false},
                      LoomUpdate{.name = "verify_no_reset",
                                 .options = {"--verify", "--no-reset"},
                                 .exitCode = 0,
                                 .finalStatus = "Updated successfully",
                                 .explanation = "",
                                 .readBack = true,
                                 .resetSent = false},
                      LoomUpdate{.name = "wrong_data_beyond_the_image",
                                 .options = {"--verify", "--sim-fault", "loom:read-wrong@6000"},
                                 .exitCode = 0,
                                 .finalStatus = "Updated successfully",
                                 .explanation = "",
                                 .readBack = true,
                                 .resetSent = true}));

struct WaitCase {
    const char* wait;
    int exitCode;
    const char* finalStatus;
    // GetProperty for the current version, the first query of each check. The reset comes
    // 3 s after the prompt, as the second check starts: it finds the bootloader or the third.
    long fewestChecks;
    long mostChecks;
    friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << "--wait " << c.wait; }
};

class CliWait : public ::testing::TestWithParam<WaitCase> {};

// A running Loom: the simulated reset button is pressed 3 seconds after the prompt.
TEST_P(CliWait, LimitsTheChecksForTheBootloader) {
    const WaitCase& c = GetParam();
    TempFolder folder;
    writeFile(folder / "loom-fw.hex", hexText({{0, patternBytes(64)}}));
    const CliResult result = runCli({"update", "loom-fw.hex", "--device", "loom", "--simulate",
                                     "loom", "--wait", c.wait, "--trace", "trace.txt"},
                                    folder.path());
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
    EXPECT_EQ(result.outLines().back(), c.finalStatus);
    const std::vector<std::string> trace = linesOf(folder / "trace.txt");
    const std::string firstQuery = "out  id 01  35 bytes  00 0c 00 07 00 00 02 01 ";
    const long checks = std::count_if(trace.begin(), trace.end(), [&](const std::string& line) {
        return line.find(firstQuery) != std::string::npos;
    });
    EXPECT_GE(checks, c.fewestChecks);
    EXPECT_LE(checks, c.mostChecks);
    if (c.exitCode != 0) {
        EXPECT_THAT(result.err, HasSubstr("--wait SECONDS"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliWait,
    ::testing::Values(WaitCase{"0", 1, "Update failed (timeout exceeded)", 1, 1},
                      WaitCase{"2", 1, "Update failed (timeout exceeded)", 1, 1},
                      WaitCase{"9", 0, "Updated successfully", 2, 3}));

nlohmann::json parsed(const CliResult& result) {
    return nlohmann::json::parse(result.out);
}

TEST(CliJson, ListIsAnArrayOfDevices) {
    TempFolder folder;
    const CliResult result =
        runCli({"list", "--json", "--simulate", "brio,nimbus:halfkay,loom:kboot"}, folder.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const nlohmann::json list = parsed(result);
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 3u) << list.dump();
    const struct {
        const char* name;
        const char* key;
        const char* state;
        int vendorId;
        int productId;
    } expected[] = {
        {"Brio", "brio", "running", 0x1FC9, 0x815B},
        {"Loom", "loom", "KBOOT bootloader", 0x16D0, 0x0E9F},
        {"HalfKay bootloader (Brio or Nimbus)", "", "HalfKay bootloader", 0x16C0, 0x0478}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].at("name"), expected[i].name);
        EXPECT_EQ(list[i].at("key"), expected[i].key);
        EXPECT_EQ(list[i].at("state"), expected[i].state);
        EXPECT_EQ(list[i].at("vendor_id"), expected[i].vendorId);
        EXPECT_EQ(list[i].at("product_id"), expected[i].productId);
        EXPECT_TRUE(list[i].contains("serial"));
        EXPECT_TRUE(list[i].contains("path"));
    }
}

struct JsonCase {
    const char* name;
    std::vector<std::string> arguments;
    int exitStatus;
    std::vector<std::string> lastStatuses;  // after "Searching for devices..."
    nlohmann::json code;
    nlohmann::json fault;
    bool written;
    friend void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.name; }
};

class CliJsonOperation : public ::testing::TestWithParam<JsonCase> {};

TEST_P(CliJsonOperation, EndsWithOneObjectOfTheOutcome) {
    const JsonCase& c = GetParam();
    TempFolder folder;
    writeFile(folder / "loom-fw.hex", hexText({{0, patternBytes(300)}}));
    writeFile(folder / "loom-text.hex", "not Intel HEX");
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--json");

    const CliResult result = runCli(arguments, folder.path());

    EXPECT_EQ(result.exitCode, c.exitStatus) << result.err;
    const nlohmann::json report = parsed(result);
    ASSERT_TRUE(report.is_object()) << result.out;
    EXPECT_EQ(report.size(), 10u) << report.dump();
    EXPECT_EQ(report.at("command"), c.arguments.front());
    EXPECT_EQ(report.at("kind"), "Loom");
    EXPECT_TRUE(report.at("serial").is_null() || report.at("serial").is_string());
    EXPECT_TRUE(report.at("path").is_null() || report.at("path").is_string());
    std::vector<std::string> statuses = {"Searching for devices..."};
    statuses.insert(statuses.end(), c.lastStatuses.begin(), c.lastStatuses.end());
    EXPECT_EQ(report.at("statuses").get<std::vector<std::string>>(), statuses);
    EXPECT_EQ(report.at("final_status"), statuses.back());
    EXPECT_EQ(report.at("code"), c.code);
    EXPECT_EQ(report.at("fault"), c.fault);
    EXPECT_EQ(report.at("written"), c.written);
    EXPECT_EQ(report.at("exit_status"), c.exitStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliJsonOperation,
    ::testing::Values(
        JsonCase{"success",
                 {"update", "loom-fw.hex", "--device", "loom", "--simulate", "loom:kboot"},
                 0,
                 {"Devices found, select one", "Device selected", "Press reset button.",
                  "Select firmware file", "Updating in progress...", "Updated successfully"},
                 nullptr,
                 nullptr,
                 true},
        JsonCase{
            "verify_failure",
            {"update", "loom-fw.hex", "--device", "loom", "--simulate", "loom:kboot", "--verify",
             "--sim-fault", "loom:read-wrong@0x20"},
            1,
            {"Devices found, select one", "Device selected", "Press reset button.",
             "Select firmware file", "Updating in progress...", "Verify failed at 0x00020 (66)"},
            66,
            "mismatch",
            true},
        JsonCase{"refused_file",
                 {"update", "loom-text.hex", "--device", "loom", "--simulate", "loom:kboot"},
                 1,
                 {"Devices found, select one", "Device selected", "Invalid firmware file (2)"},
                 2,
                 "file_refused",
                 false},
        JsonCase{"not_found",
                 {"update", "loom-fw.hex", "--device", "loom", "--simulate", "brio"},
                 1,
                 {"Devices found, select one", "Device not found"},
                 nullptr,
                 "device_not_found",
                 false}));

TEST(CliJson, InspectReportsTheLoadedRange) {
    TempFolder folder;
    writeFile(folder / "gap.hex", ":020010000102EB\n:020014000304E3\n:00000001FF\n");
    const CliResult result = runCli({"inspect", "gap.hex", "--json"}, folder.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const nlohmann::json report = parsed(result);
    EXPECT_EQ(report.at("command"), "inspect");
    EXPECT_EQ(report.at("loaded"), true);
    EXPECT_EQ(report.at("data_bytes"), 4);
    EXPECT_EQ(report.at("lowest_address"), 0x10);
    EXPECT_EQ(report.at("highest_address"), 0x15);
    EXPECT_EQ(report.at("exit_status"), 0);
}

// A 16-byte Loom update in its bootloader, from "Find Devices" to the Reset, line by line.
TEST(CliTrace, AShortExchangeLineByLine) {
    TempFolder folder;
    writeFile(folder / "loom-tiny.hex",
              ":10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n");
    const CliResult result = runCli({"update", "loom-tiny.hex", "--device", "loom", "--simulate",
                                     "loom:kboot", "--trace", "trace.txt", "-q"},
                                    folder.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Updated successfully\n");

    // The header with what differs between runs put in words, then the steps without their
    // times (which must not go back), as the golden file has them.
    const std::vector<std::string> lines = linesOf(folder / "trace.txt");
    ASSERT_FALSE(lines.empty());
    std::string header =
        std::regex_replace(lines.front(), std::regex("started [^;]+;"), "started <UTC>;");
    header = std::regex_replace(header, std::regex("command [^ ]+"), "command orvanta-cli",
                                std::regex_constants::format_first_only);
    const std::string folderText = folder.path().string();
    const auto inWords = [&folderText](std::string line) {
        for (std::size_t at; (at = line.find(folderText)) != std::string::npos;) {
            line.replace(at, folderText.size(), "<FOLDER>");
        }
        // Windows names the file in its folder with a backslash.
        for (std::size_t at; (at = line.find("<FOLDER>\\")) != std::string::npos;) {
            line.replace(at, 9, "<FOLDER>/");
        }
        return line;
    };
    std::vector<std::string> steps = {inWords(header)};
    const std::regex stamp(R"(^ *(\d+) ms  (.*)$)");
    long previous = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[i], match, stamp)) << lines[i];
        const long ms = std::stol(match[1]);
        EXPECT_GE(ms, previous) << lines[i];
        previous = ms;
        steps.push_back(inWords(match[2]));
    }
    EXPECT_EQ(steps, linesOf(ORVANTA_TRACE_GOLDEN));
}

TEST(CliQuiet, PrintsOnlyTheFinalStatusText) {
    TempFolder folder;
    writeFile(folder / "loom-fw.hex", hexText({{0, patternBytes(64)}}));
    const CliResult update =
        runCli({"-q", "update", "loom-fw.hex", "--device", "loom", "--simulate", "loom:kboot"},
               folder.path());
    EXPECT_EQ(update.exitCode, 0);
    EXPECT_EQ(update.out, "Updated successfully\n");
    const CliResult list =
        runCli({"list", "--quiet", "--simulate", "loom:kboot,brio"}, folder.path());
    EXPECT_THAT(
        list.outLines(),
        ElementsAre("Devices found, select one",
                    "Brio (brio): running, serial BRIO0001, path virtual:1, port 1-2",
                    "Loom (loom): KBOOT bootloader, version KBOOT 2.8.0, serial LOOM0001, path "
                    "virtual:0, port 1-1"));
}

TEST(CliExplanation, AWrongPresetsFileNamesItsSizeAndTheSizeExpected) {
    TempFolder folder;
    writeFile(folder / "short.orvanta", std::string(1000, '\0'));
    const CliResult result =
        runCli({"load", "short.orvanta", "--device", "brio", "--simulate", "brio"}, folder.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.outLines().back(), "Wrong presets file");
    EXPECT_THAT(result.err,
                HasSubstr("The file has 1000 bytes, but a Brio preset file has 704640"));

    const CliResult fine = runCli({"list", "--simulate", "brio"}, folder.path());
    EXPECT_EQ(fine.err, "") << "no explanation after a success";
}

// Two Brios on the desk, told apart by their serials.
TEST(CliTwoBrios, ListShowsBothAndACommandNeedsOneOfThem) {
    TempFolder folder;
    const std::string twoBrios = "brio@A1,brio@B2";
    const CliResult list = runCli({"list", "--simulate", twoBrios}, folder.path());
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_THAT(list.outLines(),
                ElementsAre("Searching for devices...", "Devices found, select one",
                            "Brio (brio): running, serial A1, path virtual:0, port 1-1",
                            "Brio (brio): running, serial B2, path virtual:1, port 1-2"));

    const CliResult json = runCli({"list", "--json", "--simulate", twoBrios}, folder.path());
    const nlohmann::json devices = parsed(json);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].at("serial"), "A1");
    EXPECT_EQ(devices[1].at("serial"), "B2");
    EXPECT_EQ(devices[1].at("path"), "virtual:1");
    EXPECT_EQ(devices[1].at("port"), "1-2");
    const nlohmann::json onPort =
        parsed(runCli({"list", "--json", "--port", "1-2", "--simulate", twoBrios}, folder.path()));
    ASSERT_EQ(onPort.size(), 1u) << "--port shows only the device on that port";
    EXPECT_EQ(onPort[0].at("serial"), "B2");

    struct Refusal {
        std::vector<std::string> options;
        int exitCode;
        std::vector<std::string> err;
    };
    const Refusal refusals[] = {
        {{},
         2,
         {"orvanta-cli: 2 devices answer at the Brio's USB ids; choose one with --serial or "
          "--path:",
          "orvanta-cli:   serial A1, path virtual:0, port 1-1",
          "orvanta-cli:   serial B2, path virtual:1, port 1-2"}},
        {{"--serial", "C3"},
         1,
         {"orvanta-cli: no Brio with serial C3 found; found:",
          "orvanta-cli:   serial A1, path virtual:0, port 1-1",
          "orvanta-cli:   serial B2, path virtual:1, port 1-2"}},
        {{"--port", "1-3"},
         1,
         {"orvanta-cli: no Brio with port 1-3 found; found:",
          "orvanta-cli:   serial A1, path virtual:0, port 1-1",
          "orvanta-cli:   serial B2, path virtual:1, port 1-2"}},
    };
    for (const Refusal& r : refusals) {
        std::vector<std::string> arguments = {"save", "out",        "--device",
                                              "brio", "--simulate", twoBrios};
        arguments.insert(arguments.end(), r.options.begin(), r.options.end());
        const CliResult result = runCli(arguments, folder.path());
        EXPECT_EQ(result.exitCode, r.exitCode);
        std::vector<std::string> errLines;
        std::istringstream in(result.err);
        for (std::string line; std::getline(in, line);) {
            errLines.push_back(line);
        }
        EXPECT_EQ(errLines, r.err);
        // Nothing may run before the device is chosen; a device named but not attached is
        // the run's final status.
        EXPECT_EQ(result.out, r.exitCode == 1 ? "Device not found\n" : "");
        EXPECT_FALSE(fs::exists(folder / "out.orvanta"));
    }
}

TEST(CliTwoBrios, SaveFromEachBySerialOrPath) {
    TempFolder folder;
    const std::vector<std::string> sim = {"--device",        "brio",        "--simulate",
                                          "brio@A1,brio@B2", "--sim-state", "st"};
    auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), sim.begin(), sim.end());
        return runCli(arguments, folder.path());
    };
    ASSERT_EQ(run({"save", "a1", "--serial", "A1"}).exitCode, 0);
    // B2 gets changed presets, then each is saved again: each keeps its own.
    std::vector<uint8_t> changed = readFile(folder / "a1.orvanta");
    changed[138] ^= 0x01;
    writeFile(folder / "changed.orvanta", std::string(changed.begin(), changed.end()));
    const CliResult load = run({"load", "changed.orvanta", "--serial", "B2", "--json"});
    ASSERT_EQ(load.exitCode, 0) << load.err;
    EXPECT_EQ(parsed(load).at("serial"), "B2");
    EXPECT_EQ(parsed(load).at("path"), "virtual:1");
    ASSERT_EQ(run({"save", "b2", "--serial", "B2"}).exitCode, 0);
    ASSERT_EQ(run({"save", "a1-again", "--path", "virtual:0"}).exitCode, 0);
    ASSERT_EQ(run({"save", "b2-by-port", "--port", "1-2"}).exitCode, 0);

    EXPECT_TRUE(readFile(folder / "b2.orvanta") == changed);
    EXPECT_TRUE(readFile(folder / "b2-by-port.orvanta") == changed);
    EXPECT_TRUE(readFile(folder / "a1-again.orvanta") == readFile(folder / "a1.orvanta"));
}

}  // namespace
}  // namespace orvanta::testing
