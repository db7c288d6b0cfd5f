// backup, restore and update --backup on simulated instruments kept in a --sim-state folder,
// in this process on the simulated clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/BackupParts.h"
#include "app/SavedFileOrigin.h"
#include "cli/CommandLine.h"
#include "cli/Run.h"
#include "devices/KnownKinds.h"
#include "sim/Simulation.h"
#include "tests/cli/InProcessRun.h"
#include "tests/cli/RunCli.h"
#include "tests/firmware/FirmwareFiles.h"

namespace orvanta::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct Ending {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

Ending run(const std::vector<std::string>& arguments, CountingPause& pause,
           const std::function<void(sim::Simulation&)>& see = {}) {
    std::ostringstream out;
    std::ostringstream err;
    Ending ending;
    ending.exitStatus = runSeeingSimulation(arguments, out, err, pause, see);
    ending.out = out.str();
    ending.err = err.str();
    return ending;
}

std::string text(const fs::path& file) {
    const std::vector<uint8_t> bytes = readFile(file);
    return {bytes.begin(), bytes.end()};
}

class Backups : public ::testing::Test {
  protected:
    Backups() {
        fs::create_directory(state_);
        fs::create_directory(backups_);
    }
    std::vector<std::string> on(const std::string& simulate,
                                std::vector<std::string> command) const {
        command.insert(command.end(), {"--simulate", simulate, "--sim-state", state_.string()});
        return command;
    }
    fs::path onlyBackup() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(backups_)) {
            found.push_back(entry.path());
        }
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? fs::path() : found.front();
    }

    TempFolder folder_;
    const fs::path state_ = folder_ / "st";
    const fs::path backups_ = folder_ / "backups";
    CountingPause pause_;
};

// The banks as they were at the backup come back byte for byte after they were changed: bank B
// holds bank A's presets at the backup, its own again after it.
TEST_F(Backups, ARestorePutsBackTheBanksOfTheBackupTime) {
    const std::string nimbus = "nimbus@N1";
    const std::string bankA = (folder_ / "a.orvanta").string();
    const std::string bankB = (folder_ / "b.orvanta").string();
    ASSERT_EQ(run(on(nimbus, {"save", bankA, "--device", "nimbus"}), pause_).exitStatus, 0);
    ASSERT_EQ(run(on(nimbus, {"save-bank-b", bankB, "--device", "nimbus"}), pause_).exitStatus, 0);
    ASSERT_EQ(run(on(nimbus, {"load-bank-b", bankA, "--device", "nimbus"}), pause_).exitStatus, 0);
    const std::string atBackup = text(state_ / "nimbus@N1.presets");
    const Ending backup =
        run(on(nimbus, {"backup", backups_.string(), "--device", "nimbus"}), pause_);
    ASSERT_EQ(backup.exitStatus, 0) << backup.err;
    const fs::path made = onlyBackup();
    EXPECT_EQ(made.filename().string().rfind("nimbus-N1-", 0), 0u) << made;
    const ManifestReading manifest = parseManifest(text(made / kManifestName));
    ASSERT_TRUE(manifest.manifest) << manifest.problem;
    EXPECT_EQ(manifest.manifest->serial, "N1");
    ASSERT_EQ(manifest.manifest->files.size(), 2u);
    EXPECT_EQ(manifest.manifest->files[1].role, "bank-b");
    const SidecarReading sidecar = readSidecar((made / "bank-b.orvanta").string());
    ASSERT_TRUE(sidecar.origin) << sidecar.problem;
    EXPECT_EQ(sidecar.origin->serial, "N1");
    EXPECT_EQ(sidecar.origin->sha256, manifest.manifest->files[1].sha256);

    ASSERT_EQ(run(on(nimbus, {"load-bank-b", bankB, "--device", "nimbus"}), pause_).exitStatus, 0);
    ASSERT_FALSE(text(state_ / "nimbus@N1.presets") == atBackup) << "the change did not take";
    const Ending restore = run(on(nimbus, {"restore", made.string()}), pause_);
    EXPECT_EQ(restore.exitStatus, 0) << restore.err;
    EXPECT_THAT(restore.out,
                HasSubstr("Restored: bank-a.orvanta, bank-b.orvanta\nLeft alone: nothing\n"));
    EXPECT_TRUE(text(state_ / "nimbus@N1.presets") == atBackup) << "not the backup's banks";
}

TEST_F(Backups, ARestoreIsRefusedWhereTheManifestOrAFileDisagrees) {
    ASSERT_EQ(run(on("nimbus@N1", {"backup", backups_.string(), "--device", "nimbus"}), pause_)
                  .exitStatus,
              0);
    const fs::path made = onlyBackup();
    const std::string before = text(state_ / "nimbus@N1.presets");
    const struct {
        const char* what;
        const char* simulate;
        std::vector<std::string> options;
        void (*spoil)(const fs::path& backup);
        const char* problem;
    } cases[] = {
        {"another serial", "nimbus@N2", {}, nullptr, "add --force to restore it onto this one"},
        {"another kind",
         "nimbus@N1,brio@A1",
         {"--device", "brio"},
         nullptr,
         "a backup of a Nimbus, not of a Brio"},
        {"a changed file",
         "nimbus@N1",
         {},
         [](const fs::path& backup) {
             std::vector<uint8_t> bytes = readFile(backup / "bank-b.orvanta");
             bytes[100] ^= 1;
             writeFile(backup / "bank-b.orvanta", std::string(bytes.begin(), bytes.end()));
         },
         "bank-b.orvanta: changed since the backup"},
        {"no manifest",
         "nimbus@N1",
         {},
         [](const fs::path& backup) { fs::remove(backup / kManifestName); },
         "no manifest.json: not a backup, or one that did not finish"},
    };
    for (const auto& c : cases) {
        const fs::path copy = folder_ / "copy";
        fs::remove_all(copy);
        fs::copy(made, copy);
        if (c.spoil != nullptr) {
            c.spoil(copy);
        }
        std::vector<std::string> arguments = on(c.simulate, {"restore", copy.string()});
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const Ending ending = run(arguments, pause_);
        EXPECT_EQ(ending.exitStatus, 2) << c.what;
        EXPECT_THAT(ending.err, HasSubstr(c.problem)) << c.what;
        EXPECT_THAT(ending.out, Not(HasSubstr("Transfer in progress"))) << c.what;
        EXPECT_TRUE(text(state_ / "nimbus@N1.presets") == before) << c.what;
    }
}

// The Loom leaves while its backup waits for its bootloader: the folder says it did not finish.
TEST_F(Backups, ABackupCutShortLeavesNoManifest) {
    sim::Simulation* simulation = nullptr;
    pause_.onPause([&](int number) {
        if (number == 1) {
            simulation->instruments().front()->switchTo(sim::InstrumentMode::Off);
        }
    });
    const Ending ending = run(on("loom@L1", {"backup", backups_.string(), "--device", "loom"}),
                              pause_, [&](sim::Simulation& s) { simulation = &s; });
    EXPECT_EQ(ending.exitStatus, 1);
    EXPECT_THAT(ending.err, HasSubstr("(incomplete: no manifest)"));
    EXPECT_FALSE(fs::exists(onlyBackup() / kManifestName));
}

// A Brio waiting in its bootloader cannot give its presets: the update writes nothing.
TEST_F(Backups, AnUpdateWhoseBackupFailsWritesNothing) {
    const fs::path firmware = folder_ / "brio-fw.hex";
    writeFile(firmware, hexText({{0, patternBytes(4096)}}));
    ASSERT_EQ(run(on("brio@A1:kboot", {"erase", "--device", "brio"}), pause_).exitStatus, 2);
    const Ending ending = run(on("brio@A1:halfkay", {"update", firmware.string(), "--device",
                                                     "brio", "--backup", backups_.string()}),
                              pause_);
    EXPECT_EQ(ending.exitStatus, 1);
    EXPECT_THAT(ending.out, HasSubstr("Update failed (backup failed)"));
    EXPECT_THAT(ending.out, Not(HasSubstr("Updating in progress")));
    const std::vector<uint8_t> flash = readFile(state_ / "brio@A1.flash");
    EXPECT_TRUE(std::all_of(flash.begin(), flash.end(), [](uint8_t b) { return b == 0xFF; }));
}

TEST(BackupFolderNames, NameTheKindTheSerialAndTheTime) {
    KnownKinds kinds;
    const auto time = std::chrono::sys_days{std::chrono::year{2026} / 12 / 31} +
                      std::chrono::hours{23} + std::chrono::minutes{59} + std::chrono::seconds{58};
    EXPECT_EQ(backupFolderName(kinds.loom, "LOOM0001", time), "loom-LOOM0001-20261231T235958Z");
    EXPECT_EQ(backupFolderName(kinds.brio, "../A1", time), "brio-___A1-20261231T235958Z");
    EXPECT_EQ(backupFolderName(kinds.brio, "", time), "brio-unknown-20261231T235958Z");
}

}  // namespace
}  // namespace orvanta::testing
