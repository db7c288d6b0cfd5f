// A save leaves FILE.json beside its file, naming where the file came from; a load reads it
// before anything is sent: another kind's file is refused, the rest only noted. In process,
// on simulated instruments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/SavedFileOrigin.h"
#include "files/FileDigest.h"
#include "presets/PresetFiles.h"
#include "tests/cli/InProcessRun.h"
#include "tests/cli/RunCli.h"

namespace orvanta::cli {
namespace {

namespace fs = std::filesystem;
using orvanta::testing::TempFolder;
using orvanta::testing::writeFile;

struct JsonRun {
    int exitStatus = -1;
    nlohmann::json report;
    std::string err;
};

JsonRun runJson(std::vector<std::string> arguments) {
    arguments.push_back("--json");
    std::ostringstream out;
    std::ostringstream err;
    orvanta::testing::CountingPause pause;
    JsonRun run;
    run.exitStatus = orvanta::testing::runInThisProcess(arguments, out, err, pause);
    run.report = nlohmann::json::parse(out.str(), nullptr, false);
    run.err = err.str();
    return run;
}

std::vector<std::string> noteNames(const nlohmann::json& report) {
    std::vector<std::string> names;
    for (const auto& note : report.value("notes", nlohmann::json::array())) {
        names.push_back(note["name"]);
    }
    return names;
}

TEST(Sidecar, ASaveWritesWhereItsFileCameFrom) {
    TempFolder folder;
    const struct {
        const char* command;
        const char* device;
        const char* simulate;
        const char* kindName;
        const char* serial;
        long size;
    } cases[] = {
        {"save", "brio", "brio@A1", "Brio", "A1", 704640},
        {"save-bank-b", "nimbus", "nimbus@N1", "Nimbus", "N1", 1220736},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string saved = (folder / (std::string(c.device) + ".orvanta")).string();
        const JsonRun run =
            runJson({c.command, saved, "--device", c.device, "--simulate", c.simulate});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_FALSE(run.report.contains("notes")) << run.report;
        const SidecarReading reading = readSidecar(saved);
        ASSERT_TRUE(reading.origin) << reading.problem;
        const SavedFileOrigin& origin = *reading.origin;
        EXPECT_EQ(origin.kindName, c.kindName);
        EXPECT_EQ(origin.kindKey, c.device);
        EXPECT_EQ(origin.serial, c.serial);
        EXPECT_EQ(origin.port, "1-1");
        EXPECT_EQ(origin.toolVersion, "1.2");
        EXPECT_EQ(origin.sha256, files::fileSha256Hex(saved).value());
        EXPECT_EQ(origin.size, static_cast<uint64_t>(c.size));
        EXPECT_EQ(PresetFiles::fileLength(saved.c_str()), c.size);
        EXPECT_EQ(origin.utcTime.size(), std::string("2026-12-31T23:59:58.123Z").size());
    }
}

// A sidecar that cannot be written (a folder in its way) leaves the save a success, said.
TEST(Sidecar, ASidecarThatCannotBeWrittenIsSaidButTheSaveStands) {
    TempFolder folder;
    const std::string saved = (folder / "brio.orvanta").string();
    fs::create_directory(sidecarPath(saved));
    const JsonRun run = runJson({"save", saved, "--device", "brio", "--simulate", "brio"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.report["final_status"], "File saved successfully");
    EXPECT_EQ(noteNames(run.report), std::vector<std::string>{"sidecar_not_written"});
    EXPECT_NE(run.err.find("orvanta-cli: warning: the file is saved, but not the sidecar"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(PresetFiles::fileLength(saved.c_str()), 704640);
    EXPECT_TRUE(fs::is_directory(sidecarPath(saved))) << "what stood in its way stays";
}

TEST(Sidecar, ALoadRefusesAnotherKindsFileAndNotesTheRest) {
    TempFolder folder;
    const std::string brio = (folder / "brio.orvanta").string();
    const std::string nimbus = (folder / "nimbus.orvanta").string();
    ASSERT_EQ(runJson({"save", brio, "--device", "brio", "--simulate", "brio@A1"}).exitStatus, 0);
    ASSERT_EQ(runJson({"save", nimbus, "--device", "nimbus", "--simulate", "nimbus@N1"}).exitStatus,
              0);
    // Copies of the Brio file beside other sidecars, or none.
    const auto copyOfBrio = [&](const std::string& name, bool withSidecar) {
        const std::string copy = (folder / name).string();
        fs::copy_file(brio, copy);
        if (withSidecar) {
            fs::copy_file(sidecarPath(brio), sidecarPath(copy));
        }
        return copy;
    };
    const std::string bare = copyOfBrio("bare.orvanta", false);
    const std::string changed = copyOfBrio("changed.orvanta", true);
    {
        // A data byte of the first preset's answer: the file still loads.
        std::fstream file(changed, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(3 * 64 + 20);
        file.put('\x5a');
    }
    const std::string garbled = copyOfBrio("garbled.orvanta", false);
    writeFile(sidecarPath(garbled), "{\"format\": 1, \"kind\": ");

    const struct {
        const char* name;
        std::string file;
        const char* simulate;
        const char* finalStatus;
        std::vector<std::string> notes;
    } cases[] = {
        {"no sidecar", bare, "brio@A1", "File loaded successfully", {}},
        {"same kind and serial", brio, "brio@A1", "File loaded successfully", {}},
        {"another serial", brio, "brio@B2", "File loaded successfully", {"other_serial"}},
        {"another kind", nimbus, "brio@A1", "Wrong presets file (saved from Nimbus N1)", {}},
        {"changed since saved", changed, "brio@A1", "File loaded successfully", {"file_changed"}},
        {"garbled sidecar", garbled, "brio@A1", "File loaded successfully", {"sidecar_unreadable"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonRun run = runJson({"load", c.file, "--device", "brio", "--simulate", c.simulate});
        ASSERT_TRUE(run.report.is_object()) << run.err;
        EXPECT_EQ(run.report["final_status"], c.finalStatus);
        EXPECT_EQ(noteNames(run.report), c.notes);
        const bool refused = std::string(c.name) == "another kind";
        EXPECT_EQ(run.exitStatus, refused ? 1 : 0) << run.err;
        EXPECT_EQ(run.report["fault"], refused ? nlohmann::json("file_refused") : nullptr);
        // Refused before the transfer: not one report went out.
        EXPECT_EQ(run.report["written"], !refused);
        const auto& statuses = run.report["statuses"];
        EXPECT_EQ(std::find(statuses.begin(), statuses.end(), "Transfer in progress...") ==
                      statuses.end(),
                  refused);
        for (const auto& note : run.report.value("notes", nlohmann::json::array())) {
            EXPECT_NE(run.err.find("orvanta-cli: note: " + note["text"].get<std::string>()),
                      std::string::npos)
                << run.err;
        }
        if (refused) {
            EXPECT_NE(run.err.find("The file was saved from Nimbus N1"), std::string::npos)
                << run.err;
        }
    }
}

}  // namespace
}  // namespace orvanta::cli
