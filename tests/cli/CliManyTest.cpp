// Many instruments in one run, on simulated instruments in this process: which are worked,
// what each came to, the exit status, and what a run on many refuses before it starts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/LedgerReading.h"
#include "cli/BatchDisplay.h"
#include "cli/BatchPlan.h"
#include "cli/CommandLine.h"
#include "cli/ConsoleWindow.h"
#include "cli/Run.h"
#include "files/FileDigest.h"
#include "sim/Simulation.h"
#include "tests/cli/InProcessRun.h"
#include "tests/cli/RunCli.h"
#include "tests/firmware/FirmwareFiles.h"

namespace orvanta::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Runs the command line in this process on simulated instruments and compares the exit status, the
// JSON on out, the messages on err, the ledger rows and the flash files left in the state folder.
// ManyBench writes the firmware and builds the arguments; runMany runs them and sorts the JSON
// entries into maps by instrument; flashHolds then looks for the image in a flash file. Tests that
// change the bench midway act at a numbered pause, through a Simulation pointer that the see
// callback must have filled by then. The reset test sleeps for real instead, and the last test
// calls the naming and table helpers directly.
const std::vector<uint8_t>& image() {
    static const std::vector<uint8_t> bytes = patternBytes(8192);
    return bytes;
}

// Tells whether the whole image stands at the start of the flash; what follows it is not looked
// at. An instrument that was never written may have no flash file, and that counts as not holding
// it.
bool flashHolds(const fs::path& flashFile) {
    if (!fs::exists(flashFile)) {
        return false;
    }
    const std::vector<uint8_t> flash = readFile(flashFile);
    // The size goes first because this form of std::equal takes no end for its second range and
    // would read past a flash shorter than the image.
    return flash.size() >= image().size() &&
           std::equal(image().begin(), image().end(), flash.begin());
}

// What one run came to. The two maps have the same keys, and an instrument without a fault keeps a
// JSON null in faults, so tests ask is_null() and do not look for a missing key.
struct ManyEnding {
    int exitStatus = -1;
    std::string out;
    std::string err;
    std::map<std::string, std::string> results;  // instrument → result
    std::map<std::string, nlohmann::json> faults;
};

// Runs with --json, the simulation shown to see before the run.
ManyEnding runMany(std::vector<std::string> arguments, CountingPause& pause,
                   const std::function<void(sim::Simulation&)>& see = {}) {
    arguments.push_back("--json");
    ManyEnding ending;
    std::ostringstream out;
    std::ostringstream err;
    ending.exitStatus = runSeeingSimulation(arguments, out, err, pause, see);
    ending.out = out.str();
    ending.err = err.str();
    // With exceptions turned off, text that is not JSON gives a discarded value, which is no
    // array: the maps stay empty and the test fails on its comparison, with out still there to
    // print.
    const nlohmann::json array = nlohmann::json::parse(ending.out, nullptr, false);
    if (array.is_array()) {
        for (const nlohmann::json& entry : array) {
            // Two entries for one instrument would fall together here, the later one winning; an
            // entry without a name lands under "?" and so still upsets a comparison of the whole
            // map.
            ending.results[entry.value("instrument", "?")] = entry.value("result", "?");
            // Unlike value(), operator[] on a const entry has no default to fall back on: each
            // entry must carry a fault key, null when nothing went wrong.
            ending.faults[entry.value("instrument", "?")] = entry["fault"];
        }
    }
    return ending;
}

// A folder for each test with a Loom firmware file and an empty state folder. Runs within one test
// share both, so a second run finds the flash files and the ledger of the first.
class ManyBench : public ::testing::Test {
  protected:
    ManyBench() { writeFile(firmware_, hexText({{0, image()}})); }

    // Arguments for an update of Looms; the selection goes last and can carry any further options,
    // such as --ledger or --trace.
    std::vector<std::string> update(const std::string& simulate,
                                    std::vector<std::string> selection) const {
        std::vector<std::string> arguments{"update",      firmware_.string(), "--device",
                                           "loom",        "--simulate",       simulate,
                                           "--sim-state", state_.string()};
        arguments.insert(arguments.end(), selection.begin(), selection.end());
        return arguments;
    }
    fs::path flashOf(const std::string& serial) const {
        return state_ / ("loom@" + serial + ".flash");
    }

    // Must stay declared ahead of the two paths below: members are initialised in this order, and
    // both paths are built from it.
    TempFolder folder_;
    const fs::path firmware_ = folder_ / "loom-fw.hex";
    // The folder is made while the member is initialised, so it exists before any test body passes
    // it as --sim-state.
    const fs::path state_ = [this] {
        fs::create_directory(folder_ / "st");
        return folder_ / "st";
    }();
};

// One case for ManySelections. The expected results do double duty: the test also derives from
// each of them whether the flash must hold the image and whether a fault must be named.
struct Selection {
    const char* what;
    const char* simulate;
    std::vector<std::string> selection;
    std::map<std::string, std::string> results;
    int exitStatus;
    // Plugged out at the first counted pause (a bootloader wait), when set.
    const char* unplugAtFirstPause = nullptr;
    // GoogleTest finds this by argument-dependent lookup and prints a failing case by its short
    // name instead of the bytes of the struct.
    friend void PrintTo(const Selection& s, std::ostream* os) { *os << s.what; }
};

// Adds the parameter to the bench in a class of its own, so that ManyBench itself stays usable
// with plain TEST_F.
class ManySelections : public ManyBench, public ::testing::WithParamInterface<Selection> {};

// A running Loom waits for its reset button; on the counted clock its wait ends before the
// simulated person presses it, so it fails while the others go on.
TEST_P(ManySelections, EachChosenInstrumentEndsOnItsOwn) {
    const Selection& selection = GetParam();
    CountingPause pause;
    // Still null when the pause callback is made; the callback holds it by reference and so sees
    // the value set by the lambda given to runMany.
    sim::Simulation* simulation = nullptr;
    pause.onPause([&](int number) {
        if (number == 1 && selection.unplugAtFirstPause != nullptr) {
            HidDeviceInfo device;
            device.serialNumber = selection.unplugAtFirstPause;
            simulation->instrumentOf(device)->switchTo(sim::InstrumentMode::Off);
        }
    });
    const ManyEnding ending = runMany(update(selection.simulate, selection.selection), pause,
                                      [&](sim::Simulation& s) { simulation = &s; });
    EXPECT_EQ(ending.exitStatus, selection.exitStatus) << ending.err;
    // The whole map is compared, so an instrument worked without being chosen fails the case too:
    // in "serial list" an entry for L2 would be one too many.
    EXPECT_EQ(ending.results, selection.results) << ending.out;
    for (const auto& [instrument, result] : selection.results) {
        // Both sides are plain yes or no. For the missing L9 there is no flash file, so flashHolds
        // gives false, and "failed" is not "ok": false equals false, and the check passes.
        EXPECT_EQ(flashHolds(flashOf(instrument)), result == "ok") << instrument;
        EXPECT_EQ(ending.faults.at(instrument).is_null(), result == "ok") << instrument;
    }
}

// A Loom marked :kboot is already in its bootloader and can be written; one without it has to be
// reset first and fails here. One result other than ok is enough for exit status 1. In "stop on
// failure" the single job and L2 being listed first matter: L2 has failed before L1 gets its turn,
// which makes L1 "not started". With more jobs L1 could already be under way.
INSTANTIATE_TEST_SUITE_P(Cases, ManySelections,
                         ::testing::Values(Selection{"all",
                                                     "loom@L1:kboot,loom@L2:kboot,loom@L3:kboot",
                                                     {"--all"},
                                                     {{"L1", "ok"}, {"L2", "ok"}, {"L3", "ok"}},
                                                     0},
                                           Selection{"serial list",
                                                     "loom@L1:kboot,loom@L2:kboot,loom@L3:kboot",
                                                     {"--serial", "L1,L3"},
                                                     {{"L1", "ok"}, {"L3", "ok"}},
                                                     0},
                                           Selection{"port list",
                                                     "loom@L1:kboot,loom@L2:kboot",
                                                     {"--port", "1-2,1-1", "--jobs", "1"},
                                                     {{"L1", "ok"}, {"L2", "ok"}},
                                                     0},
                                           Selection{"one missing",
                                                     "loom@L1:kboot,loom@L2:kboot",
                                                     {"--serial", "L1,L9"},
                                                     {{"L1", "ok"}, {"L9", "failed"}},
                                                     1},
                                           Selection{"one failing",
                                                     "loom@L1:kboot,loom@L2",
                                                     {"--all"},
                                                     {{"L1", "ok"}, {"L2", "failed"}},
                                                     1},
                                           Selection{"one unplugged midway",
                                                     "loom@L1:kboot,loom@L2",
                                                     {"--all"},
                                                     {{"L1", "ok"}, {"L2", "unplugged"}},
                                                     1,
                                                     "L2"},
                                           Selection{"stop on failure",
                                                     "loom@L2,loom@L1:kboot",
                                                     {"--all", "--jobs", "1", "--stop-on-failure"},
                                                     {{"L2", "failed"}, {"L1", "not started"}},
                                                     1}));

// The file of a missing instrument's run names its fault as the run on one would.
TEST_F(ManyBench, AMissingInstrumentIsNamedByItsFault) {
    CountingPause pause;
    const ManyEnding ending = runMany(update("loom@L1:kboot", {"--serial", "L1,L9"}), pause);
    EXPECT_EQ(ending.faults.at("L9"), "device_not_found");
    EXPECT_THAT(ending.err, HasSubstr("L9: orvanta-cli: no Loom with serial L9 found"));
}

// All three Looms begin switched off, and two are switched on at different pauses, so the run has
// to notice each one while it is already watching. --count 2 ends it after the second; L3 stays
// off and must stay unwritten.
TEST_F(ManyBench, WatchWorksEachInstrumentAsItIsPluggedIn) {
    CountingPause pause;
    sim::Simulation* simulation = nullptr;
    // Switches the instrument straight into its bootloader, so no wait for a reset button comes
    // between plugging in and writing.
    const auto plugIn = [&](const char* serial) {
        HidDeviceInfo device;
        device.serialNumber = serial;
        simulation->instrumentOf(device)->switchTo(sim::InstrumentMode::Kboot);
    };
    pause.onPause([&](int number) {
        if (number == 2) {
            plugIn("L1");
        } else if (number == 5) {
            plugIn("L2");
        }
    });
    std::vector<std::string> arguments =
        update("loom@L1:off,loom@L2:off,loom@L3:off", {"--watch", "--count", "2"});
    const ManyEnding ending =
        runMany(arguments, pause, [&](sim::Simulation& s) { simulation = &s; });
    EXPECT_EQ(ending.exitStatus, 0) << ending.err;
    EXPECT_EQ(ending.results, (std::map<std::string, std::string>{{"L1", "ok"}, {"L2", "ok"}}));
    EXPECT_TRUE(flashHolds(flashOf("L1")));
    EXPECT_TRUE(flashHolds(flashOf("L2")));
    EXPECT_FALSE(flashHolds(flashOf("L3")));
}

// Uses EXPECT because ASSERT cannot stand in a function that returns a value. The problem is
// dereferenced only when there is one, since the streamed message is evaluated only on failure.
std::vector<LedgerRow> ledgerRows(const fs::path& file) {
    const std::vector<uint8_t> bytes = readFile(file);
    const LedgerContents contents = parseLedger(std::string(bytes.begin(), bytes.end()));
    EXPECT_FALSE(contents.problem) << *contents.problem;
    return contents.rows;
}

// A row for each instrument as it ends; a second run skips what the first did with this file.
TEST_F(ManyBench, TheLedgerRecordsEachInstrumentAndSkipDoneLeavesTheDoneAlone) {
    const std::string ledger = (folder_ / "line.csv").string();
    const std::string digest = files::fileSha256Hex(firmware_.string()).value();
    CountingPause pause;
    // L2 is running, not in its bootloader, so its wait times out: the first run leaves one ok row
    // and one failed row.
    ManyEnding first =
        runMany(update("loom@L1:kboot,loom@L2", {"--all", "--ledger", ledger}), pause);
    EXPECT_EQ(first.exitStatus, 1);
    std::vector<LedgerRow> rows = ledgerRows(ledger);
    ASSERT_EQ(rows.size(), 2u);
    // Rows are written as instruments end, in no fixed order; sorting by serial makes rows[0] L1
    // and rows[1] L2.
    std::sort(rows.begin(), rows.end(),
              [](const LedgerRow& a, const LedgerRow& b) { return a.serial < b.serial; });
    EXPECT_EQ(rows[0].result, "ok");
    EXPECT_EQ(rows[0].fault, "");
    EXPECT_EQ(rows[0].command, "update");
    EXPECT_EQ(rows[0].kind, "Loom");
    EXPECT_EQ(rows[0].port, "1-1");
    EXPECT_EQ(rows[0].bootloaderVersion, "KBOOT 2.8.0");
    EXPECT_EQ(rows[0].fileSha256, digest);
    EXPECT_EQ(rows[0].fileSize, fs::file_size(firmware_));
    EXPECT_EQ(rows[1].result, "failed");
    EXPECT_EQ(rows[1].fault, "timeout");

    // Now L2 is in its bootloader as well. Its failed row does not count as done, so it is worked
    // again, while the ok row of L1 for the same file makes it skipped.
    const ManyEnding second = runMany(
        update("loom@L1:kboot,loom@L2:kboot", {"--all", "--ledger", ledger, "--skip-done"}), pause);
    EXPECT_EQ(second.exitStatus, 0) << second.err;
    EXPECT_EQ(second.results,
              (std::map<std::string, std::string>{{"L1", "skipped"}, {"L2", "ok"}}));
    rows = ledgerRows(ledger);
    // Two rows from each run: a skipped instrument gets a row too.
    ASSERT_EQ(rows.size(), 4u);
    // One ok row is enough, even with the earlier failed row of L2 still in the ledger.
    EXPECT_TRUE(alreadyDone(rows, "update", "L2", digest));
}

// The file replaced while the tool waits for the bootloader: the ledger and the trace name
// the bytes written, not the file as it was when the run began.
TEST_F(ManyBench, AFileReplacedDuringTheWaitIsTheOneNamed) {
    const std::string ledger = (folder_ / "line.csv").string();
    const std::string trace = (folder_ / "{serial}.trace").string();
    // Half the image's 4096 of 8192 bytes, so both the size and the digest of the file change.
    const std::string replacement = hexText({{0, patternBytes(4096)}});
    const std::string before = files::fileSha256Hex(firmware_.string()).value();
    CountingPause pause;
    sim::Simulation* simulation = nullptr;
    pause.onPause([&](int number) {
        if (number == 1) {
            // The file is replaced before the switch to the bootloader, so the new content is in
            // place by the time the wait can end.
            writeFile(firmware_, replacement);
            HidDeviceInfo device;
            device.serialNumber = "L1";
            simulation->instrumentOf(device)->switchTo(sim::InstrumentMode::Kboot);
        }
    });
    const ManyEnding ending =
        runMany(update("loom@L1", {"--all", "--ledger", ledger, "--trace", trace}), pause,
                [&](sim::Simulation& s) { simulation = &s; });
    ASSERT_EQ(ending.exitStatus, 0) << ending.err;
    const std::string after = files::fileSha256Hex(firmware_.string()).value();
    // Without this the checks below could pass with the file never replaced.
    ASSERT_NE(after, before);
    const std::vector<LedgerRow> rows = ledgerRows(ledger);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].fileSha256, after);
    // The size is that of the hex text on disk, not of the 4096 bytes it describes.
    EXPECT_EQ(rows[0].fileSize, replacement.size());
    // The {serial} in the trace's name has become L1.
    const std::vector<uint8_t> traced = readFile(folder_ / "L1.trace");
    const std::string text(traced.begin(), traced.end());
    EXPECT_THAT(text, HasSubstr(std::to_string(replacement.size()) + " bytes, sha256 " + after));
    EXPECT_THAT(text, ::testing::Not(HasSubstr(before)));
}

// On a line: the instrument the ledger has done is named and left alone, the next one worked.
TEST_F(ManyBench, WatchLeavesAloneWhatTheLedgerHasDone) {
    const std::string ledger = (folder_ / "line.csv").string();
    CountingPause pause;
    // Gives the ledger its ok row for L1; nothing below means anything without it, hence ASSERT.
    ASSERT_EQ(runMany(update("loom@L1:kboot", {"--all", "--ledger", ledger}), pause).exitStatus, 0);
    sim::Simulation* simulation = nullptr;
    // Set after the first run, which was given no lambda to fill the simulation pointer.
    pause.onPause([&](int number) {
        if (number == 3) {
            HidDeviceInfo device;
            device.serialNumber = "L2";
            simulation->instrumentOf(device)->switchTo(sim::InstrumentMode::Kboot);
        }
    });
    // L1 is there in its bootloader from the start, yet must not use up the --count of 1. No
    // --skip-done is given: with --watch the ledger alone is enough.
    const ManyEnding ending = runMany(
        update("loom@L1:kboot,loom@L2:off", {"--watch", "--count", "1", "--ledger", ledger}), pause,
        [&](sim::Simulation& s) { simulation = &s; });
    EXPECT_EQ(ending.exitStatus, 0) << ending.err;
    // L1 has no entry at all here, where a run with --skip-done would report it as "skipped".
    EXPECT_EQ(ending.results, (std::map<std::string, std::string>{{"L2", "ok"}}));
    EXPECT_THAT(ending.err, HasSubstr("Loom L1: done before with this file (ledger); left alone"));
    // One row from each run: leaving L1 alone adds none.
    EXPECT_EQ(ledgerRows(ledger).size(), 2u);
}

// A comma list counts as many just as --all does, as the read on two ports shows. Each refusal
// ends with status 2, apart from the 1 of a run in which an instrument failed, and leaves out
// empty.
TEST_F(ManyBench, ARunOnManyIsRefusedBeforeItStarts) {
    const struct {
        std::vector<std::string> arguments;
        const char* problem;
    } cases[] = {
        {{"save", (folder_ / "p.orvanta").string(), "--device", "brio", "--all"},
         "every instrument would write this one file; put {serial} or {port} in its name"},
        {{"read", (folder_ / "f.hex").string(), "--device", "loom", "--port", "1-1,1-2"},
         "put {serial} or {port}"},
        {{"update", firmware_.string(), "--device", "loom", "--all", "--skip-done"},
         "--skip-done needs --ledger"},
        {{"update", firmware_.string(), "--device", "loom", "--count", "2"},
         "--count needs --watch"},
        {{"update", firmware_.string(), "--device", "loom", "--all", "--serial", "L1"},
         "give one of them"},
        {{"update", firmware_.string(), "--device", "loom", "--all", "--trace", "-"},
         "the traces of several instruments would mix"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        // Both kinds are simulated, so no case can be refused merely for want of an instrument.
        arguments.insert(arguments.end(), {"--simulate", "loom:kboot,brio"});
        std::ostringstream out;
        std::ostringstream err;
        CountingPause pause;
        EXPECT_EQ(runInThisProcess(arguments, out, err, pause), 2) << c.problem;
        EXPECT_THAT(err.str(), HasSubstr(c.problem));
        EXPECT_EQ(out.str(), "");
    }
}

// On the real clock: the simulated person presses each reset button three seconds after it
// was asked for. The bootloader already waiting on a port of no chosen instrument is left alone.
TEST(ManyResets, EachWaitsForItsOwnBootloaderAndNoOtherIsWritten) {
    TempFolder folder;
    const fs::path firmware = folder / "brio-fw.hex";
    writeFile(firmware, hexText({{0, image()}}));
    fs::create_directory(folder / "st");
    // Really sleeps, giving the simulated person time to press; a counted pause would end the wait
    // first.
    SleepingPause pause;
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> arguments{"update",
                                             firmware.string(),
                                             "--device",
                                             "brio",
                                             "--all",
                                             "--simulate",
                                             "brio@A1,brio@B2,nimbus@N1:halfkay",
                                             "--sim-state",
                                             (folder / "st").string()};
    EXPECT_EQ(runSeeingSimulation(arguments, out, err, pause, {}), 0) << err.str();
    // Both instruments are asked for in one prompt, not one after the other.
    EXPECT_THAT(out.str(), HasSubstr("Press the reset button of Brio A1, B2.\n"));
    EXPECT_TRUE(flashHolds(folder / "st" / "brio@A1.flash"));
    EXPECT_TRUE(flashHolds(folder / "st" / "brio@B2.flash"));
    // Holds whether the flash file is missing or there with other bytes.
    EXPECT_FALSE(flashHolds(folder / "st" / "nimbus@N1.flash"));
}

// Only the filled-in values are cleaned, not the pattern, whose own slash in "out/" stays. A
// slash, an escape character or a bracket in a serial becomes an underscore, so "../x" gives
// ".._x" and cannot leave the folder. Dots and dashes are kept, as in port 1-2.4, except that a
// serial of just ".." becomes "__"; an empty value becomes "unknown".
TEST(ManyNames, PlaceholdersNameEachInstrumentsFileSafely) {
    const struct {
        const char* pattern;
        const char* serial;
        const char* port;
        const char* expected;
    } cases[] = {
        {"out/p-{serial}.orvanta", "Q3", "1-2", "out/p-Q3.orvanta"},
        {"{kind}-{port}-{serial}.hex", "Q3", "1-2.4", "quill-1-2.4-Q3.hex"},
        {"p-{serial}.orvanta", "../x", "", "p-.._x.orvanta"},
        {"p-{serial}.orvanta", "..", "", "p-__.orvanta"},
        {"p-{serial}-{port}.orvanta", "", "", "p-unknown-unknown.orvanta"},
        {"p-{serial}.orvanta", "A\x1b[2J", "", "p-A__2J.orvanta"},
    };
    for (const auto& c : cases) {
        HidDeviceInfo device;
        device.serialNumber = c.serial;
        device.port = c.port;
        EXPECT_EQ(cli::fillPlaceholders(c.pattern, device, "quill"), c.expected) << c.pattern;
    }
    // Empty names, between two commas or after the last, are dropped.
    EXPECT_EQ(cli::listedNames("A1,,B2,"), (std::vector<std::string>{"A1", "B2"}));
    // The first column is as wide as its longest cell, here the 15 characters of "Quill port
    // 1-12", plus two spaces. Seconds are rounded to one decimal, 33.41 to 33.4, and the last line
    // counts the instruments by result.
    EXPECT_EQ(cli::summaryTable({{"Quill Q3", "ok", 33.41, "Updated successfully"},
                                 {"Quill port 1-12", "unplugged", 4.0, "Update failed (11)"}}),
              "Instrument       Result     Seconds  Status\n"
              "Quill Q3         ok            33.4  Updated successfully\n"
              "Quill port 1-12  unplugged      4.0  Update failed (11)\n"
              "2 instruments: 1 ok, 1 unplugged\n");
    EXPECT_EQ(cli::resetRequestFor("Quill", {"Q3", "Q7"}),
              "Press the reset button of Quill Q3, Q7.");
}

}  // namespace
}  // namespace orvanta::testing
