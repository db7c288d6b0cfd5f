// identify on a simulated Loom in its bootloader (on the counted clock no reset button is
// pressed in time), its flash kept in --sim-state: the release an update left,
// where a cut one stopped, a flash no release matches, and the refusals. Run in process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "files/FileDigest.h"
#include "firmware/IntelHexWriter.h"
#include "tests/cli/InProcessRun.h"
#include "tests/cli/RunCli.h"

namespace orvanta::cli {
namespace {

using orvanta::testing::readFile;
using orvanta::testing::TempFolder;
using orvanta::testing::writeFile;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr uint32_t kBlock = 4096;
constexpr uint32_t kLoomFlash = 0x100000;

std::vector<uint8_t> release(std::size_t length, uint8_t seed) {
    std::vector<uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<uint8_t>((i * 13 + seed * 7 + i / 256) % 250);
    }
    return bytes;
}

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

class Identify : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(releases_);
        for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::vector<uint8_t>>>{
                 {"loom-1.0.hex", older_}, {"loom-1.1.hex", current_}, {"loom-2.0.hex", newer_}}) {
            writeFile(releases_ / name, intelHexText(0, bytes));
        }
        // Not the kind's, and not Intel HEX: neither is compared.
        writeFile(releases_ / "brio-1.0.hex", intelHexText(0, newer_));
        writeFile(releases_ / "loom-notes.txt", "loom release notes\n");
    }

    CliRun run(std::vector<std::string> arguments) {
        for (const char* shared :
             {"--device", "loom", "--simulate", "loom@LOOM7:kboot", "--sim-state", ""}) {
            arguments.emplace_back(shared);
        }
        arguments.back() = state_.string();
        std::ostringstream out;
        std::ostringstream err;
        orvanta::testing::CountingPause pause;
        const int status = orvanta::testing::runInThisProcess(arguments, out, err, pause);
        return {status, out.str(), err.str()};
    }

    // The flash as an update cut after count bytes would leave it.
    void seedFlash(const std::vector<uint8_t>& bytes, std::size_t count) {
        std::vector<uint8_t> flash(kLoomFlash, 0xFF);
        std::copy(bytes.begin(), bytes.begin() + static_cast<long>(count), flash.begin());
        std::filesystem::create_directories(state_);
        std::ofstream(state_ / "loom@LOOM7.flash", std::ios::binary)
            .write(reinterpret_cast<const char*>(flash.data()),
                   static_cast<std::streamsize>(flash.size()));
    }

    TempFolder folder_;
    std::filesystem::path releases_ = folder_ / "releases";
    std::filesystem::path state_ = folder_ / "state";
    std::vector<uint8_t> older_ = release(3 * kBlock + 17, 1);
    std::vector<uint8_t> current_ = release(8 * kBlock, 2);
    std::vector<uint8_t> newer_ = release(9 * kBlock + 300, 3);
};

TEST_F(Identify, TellsTheReleaseAnUpdateLeftAndWhereACutOneStopped) {
    ASSERT_EQ(run({"update", (releases_ / "loom-1.1.hex").string()}).status, 0);
    const CliRun updated = run({"identify", "--releases", releases_.string()});
    EXPECT_EQ(updated.status, 0) << updated.err;
    EXPECT_THAT(updated.out, HasSubstr("\nLoom LOOM7: loom-1.1.hex\n"));

    // Cut inside the sixth block's frames: five whole blocks of 2.0 are there.
    seedFlash(newer_, 5 * kBlock + 64);
    const std::vector<uint8_t> before = readFile(state_ / "loom@LOOM7.flash");
    const CliRun cut = run({"identify", "--releases", releases_.string()});
    EXPECT_EQ(cut.status, 0) << cut.err;
    EXPECT_THAT(cut.out, HasSubstr("\nLoom LOOM7: matches loom-2.0.hex up to 0x5000, erased "
                                   "after: an interrupted update\n"));
    EXPECT_EQ(readFile(state_ / "loom@LOOM7.flash"), before) << "identify only reads";

    const CliRun json = run({"identify", "--releases", releases_.string(), "--json"});
    const nlohmann::json document = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << json.out;
    EXPECT_EQ(document["exit_status"], 0);
    EXPECT_EQ(document["fault"], nullptr);
    const nlohmann::json& found = document["identification"];
    EXPECT_EQ(found["last_programmed"], 5 * kBlock + 63);
    const std::vector<uint8_t> programmed(newer_.begin(), newer_.begin() + 5 * kBlock + 64);
    EXPECT_EQ(found["flash_sha256"], files::bytesSha256Hex(programmed));
    ASSERT_EQ(found["releases"].size(), 3u) << found.dump();
    const struct {
        const char* file;
        const char* verdict;
        uint32_t upTo;
    } rows[] = {{"loom-1.0.hex", "none", 0},
                {"loom-1.1.hex", "none", 0},
                {"loom-2.0.hex", "prefix", 5 * kBlock}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(found["releases"][i]["file"], rows[i].file);
        EXPECT_EQ(found["releases"][i]["verdict"], rows[i].verdict) << rows[i].file;
        EXPECT_EQ(found["releases"][i]["matching_up_to"], rows[i].upTo) << rows[i].file;
    }
    EXPECT_EQ(found["releases"][2]["sha256"], files::bytesSha256Hex(newer_));
    EXPECT_EQ(found["match"]["file"], "loom-2.0.hex");
}

TEST_F(Identify, NamesAFlashNoReleaseMatchesByItsDigest) {
    std::vector<uint8_t> changed = current_;
    changed[3 * kBlock + 1] ^= 0x40;
    seedFlash(changed, changed.size());
    const std::string digest = files::bytesSha256Hex(changed);

    const CliRun compared = run({"identify", "--releases", releases_.string()});
    EXPECT_EQ(compared.status, 0) << compared.err;
    EXPECT_THAT(compared.out, HasSubstr("\nLoom LOOM7: no release matches (SHA-256 " + digest +
                                        ", last programmed address 0x7FFF)\n"));

    const CliRun alone = run({"identify"});
    EXPECT_EQ(alone.status, 0) << alone.err;
    EXPECT_THAT(alone.out, HasSubstr("\nLoom LOOM7: flash SHA-256 " + digest +
                                     ", last programmed address 0x7FFF\n"));
}

TEST_F(Identify, RefusesBeforeTouchingTheInstrumentOrFailsOnARefusedRead) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        const char* err;
    } cases[] = {
        {"no such folder",
         {"identify", "--releases", (folder_ / "missing").string()},
         2,
         "missing: no such folder"},
        {"a file, not a folder",
         {"identify", "--releases", (releases_ / "loom-1.0.hex").string()},
         2,
         "loom-1.0.hex: not a folder"},
        {"read refused", {"identify", "--sim-fault", "loom:read-refused"}, 1, "refused"},
    };
    for (const auto& c : cases) {
        const CliRun refused = run(c.arguments);
        EXPECT_EQ(refused.status, c.status) << c.name;
        EXPECT_THAT(refused.err, HasSubstr(c.err)) << c.name;
        EXPECT_THAT(refused.out, Not(HasSubstr("LOOM7:"))) << c.name;
    }
    std::ostringstream out;
    std::ostringstream err;
    orvanta::testing::CountingPause pause;
    EXPECT_EQ(orvanta::testing::runInThisProcess(
                  {"identify", "--device", "brio", "--simulate", "brio"}, out, err, pause),
              2);
    EXPECT_THAT(err.str(), HasSubstr("HalfKay bootloader cannot read its flash"));
}

}  // namespace
}  // namespace orvanta::cli
