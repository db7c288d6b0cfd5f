// Two orvanta-cli processes on one instrument of one --sim-state folder, as two programs on one
// real instrument: the second is refused at once, before it sends anything, and the first ends
// as if alone.
#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/RunCli.h"
#include "tests/firmware/FirmwareFiles.h"

namespace orvanta::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::vector<uint8_t> imageA() {
    return patternBytes(4096);
}

std::vector<uint8_t> imageB() {
    std::vector<uint8_t> bytes = patternBytes(4096);
    for (uint8_t& byte : bytes) {
        byte ^= 0x5A;
    }
    return bytes;
}

bool flashBegins(const fs::path& file, const std::vector<uint8_t>& image) {
    const std::vector<uint8_t> flash = readFile(file);
    return flash.size() >= image.size() && std::equal(image.begin(), image.end(), flash.begin());
}

std::vector<std::string> on(const std::string& simulate, std::vector<std::string> command) {
    const std::string device = simulate.substr(0, simulate.find_first_of("@:,"));
    command.insert(command.end(),
                   {"--device", device, "--simulate", simulate, "--sim-state", "st"});
    return command;
}

// A folder with two firmware images for the kind.
class ClaimFolder {
  public:
    explicit ClaimFolder(const std::string& key) {
        writeFile(folder_ / (key + "-a.hex"), hexText({{0, imageA()}}));
        writeFile(folder_ / (key + "-b.hex"), hexText({{0, imageB()}}));
    }
    const fs::path& path() const { return folder_.path(); }
    fs::path operator/(const std::string& name) const { return folder_ / name; }

  private:
    TempFolder folder_;
};

struct Pair {
    const char* what;
    const char* simulate;
    std::vector<std::string> first;
    // A line the first prints once it holds the claim, at least a second before it lets go:
    // a save's claim is taken right after "Device selected", before the 1000 ms in which the
    // simulated Brio leaves the bootloader query unanswered.
    const char* firstMidway;
    std::vector<std::string> second;
    // The folder after both: the first's work done, nothing of the second's.
    void (*check)(const ClaimFolder& folder);
    bool savedBefore = true;
    friend void PrintTo(const Pair& pair, std::ostream* os) { *os << pair.what; }
};

class CliClaimPair : public ::testing::TestWithParam<Pair> {};

TEST_P(CliClaimPair, TheSecondIsRefusedAtOnceAndTheFirstEndsAsAlone) {
    const Pair& pair = GetParam();
    ClaimFolder folder(std::string(pair.simulate).substr(0, 4));
    // The presets as built, for the checks and the load.
    if (pair.savedBefore) {
        ASSERT_EQ(runCli(on(pair.simulate, {"save", "before.orvanta"}), folder.path()).exitCode, 0);
    }

    CliProcess first(on(pair.simulate, pair.first), folder.path());
    ASSERT_TRUE(first.waitForLine(pair.firstMidway));
    std::vector<std::string> second = on(pair.simulate, pair.second);
    second.push_back("--json");
    const CliResult refused = runCli(second, folder.path());
    const CliResult done = first.finish();

    EXPECT_EQ(done.exitCode, 0) << done.out << done.err;
    ASSERT_EQ(refused.exitCode, 1) << refused.out << refused.err;
    const nlohmann::json report = nlohmann::json::parse(refused.out);
    EXPECT_EQ(report["fault"], "in_use");
    EXPECT_GT(report["owner_pid"].get<long>(), 0);
    EXPECT_THAT(report["final_status"].get<std::string>(),
                ::testing::EndsWith(" is in use by another program."));
    EXPECT_FALSE(report["written"].get<bool>());
    EXPECT_THAT(refused.err,
                HasSubstr("(process " + std::to_string(report["owner_pid"].get<long>()) + ")"));
    pair.check(folder);
}

void firstSaveRight(const ClaimFolder& folder) {
    EXPECT_TRUE(readFile(folder / "a.orvanta") == readFile(folder / "before.orvanta"));
    EXPECT_FALSE(fs::exists(folder / "b.orvanta"));
}

void brioFlashIsA(const ClaimFolder& folder) {
    EXPECT_TRUE(flashBegins(folder / "st" / "brio.flash", imageA()));
}

INSTANTIATE_TEST_SUITE_P(Pairs, CliClaimPair,
                         ::testing::Values(Pair{"SaveAndSave",
                                                "brio",
                                                {"save", "a.orvanta"},
                                                "Device selected",
                                                {"save", "b.orvanta"},
                                                firstSaveRight},
                                           Pair{"SaveAndLoad",
                                                "brio",
                                                {"save", "a.orvanta"},
                                                "Device selected",
                                                {"load", "before.orvanta"},
                                                firstSaveRight},
                                           Pair{"HalfKayUpdates",
                                                "brio",
                                                {"update", "brio-a.hex"},
                                                "Press reset button.",
                                                {"update", "brio-b.hex"},
                                                brioFlashIsA},
                                           Pair{"KbootUpdates",
                                                "loom",
                                                {"update", "loom-a.hex"},
                                                "Press reset button.",
                                                {"update", "loom-b.hex"},
                                                [](const ClaimFolder& folder) {
                                                    EXPECT_TRUE(flashBegins(
                                                        folder / "st" / "loom.flash", imageA()));
                                                },
                                                false},
                                           Pair{"UpdateAndSave",
                                                "brio",
                                                {"update", "brio-a.hex"},
                                                "Press reset button.",
                                                {"save", "b.orvanta"},
                                                [](const ClaimFolder& folder) {
                                                    brioFlashIsA(folder);
                                                    EXPECT_FALSE(fs::exists(folder / "b.orvanta"));
                                                }}),
                         [](const ::testing::TestParamInfo<Pair>& param) {
                             return param.param.what;
                         });

// A claim dies with its process: after a kill -9 midway the next run needs nothing cleaned up.
TEST(CliClaim, AKilledHolderLeavesNothingInTheWay) {
    ClaimFolder folder("brio");
    CliProcess killed(on("brio", {"update", "brio-a.hex"}), folder.path());
    ASSERT_TRUE(killed.waitForLine("Press reset button."));
    killed.sendSignal(SIGKILL);
    EXPECT_EQ(killed.finish().exitCode, -1);

    const CliResult next = runCli(on("brio", {"update", "brio-b.hex", "-q"}), folder.path());
    EXPECT_EQ(next.exitCode, 0) << next.out << next.err;
    EXPECT_TRUE(flashBegins(folder / "st" / "brio.flash", imageB()));
}

// Another instrument of the same kind is never blocked: a bench updates several at once.
TEST(CliClaim, TwoInstrumentsOfOneKindUpdateAtOnce) {
    ClaimFolder folder("brio");
    const std::string bench = "brio@A1,brio@A2";
    CliProcess first(on(bench, {"update", "brio-a.hex", "--serial", "A1"}), folder.path());
    ASSERT_TRUE(first.waitForLine("Press reset button."));
    CliProcess second(on(bench, {"update", "brio-b.hex", "--serial", "A2"}), folder.path());
    ASSERT_TRUE(second.waitForLine("Press reset button."));
    for (CliProcess* run : {&first, &second}) {
        const CliResult result = run->finish();
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    }
    EXPECT_TRUE(flashBegins(folder / "st" / "brio@A1.flash", imageA()));
    EXPECT_TRUE(flashBegins(folder / "st" / "brio@A2.flash", imageB()));
}

// --wait also waits for the other program to let the instrument go, then works on what it left.
TEST(CliClaim, WaitTakesTheClaimOnceTheHolderEnds) {
    ClaimFolder folder("brio");
    CliProcess first(on("brio", {"update", "brio-a.hex"}), folder.path());
    ASSERT_TRUE(first.waitForLine("Press reset button."));
    const CliResult waited =
        runCli(on("brio", {"update", "brio-b.hex", "--wait", "60", "-q"}), folder.path());
    const CliResult done = first.finish();

    EXPECT_EQ(done.exitCode, 0) << done.out << done.err;
    EXPECT_EQ(waited.exitCode, 0) << waited.out << waited.err;
    EXPECT_EQ(waited.out, "Updated successfully\n");
    EXPECT_TRUE(flashBegins(folder / "st" / "brio.flash", imageB()));
}

}  // namespace
}  // namespace orvanta::testing
