// --json of each way a command can fail on simulated instruments names its fault beside the
// code it keeps; a success names none. Run in process, as a script would see the object.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/InProcessRun.h"
#include "tests/cli/RunCli.h"

namespace orvanta::cli {
namespace {

using orvanta::testing::TempFolder;
using orvanta::testing::writeFile;

// On the simulated clock, so the time-out cases count their waits instead of taking them.
nlohmann::json runJson(std::vector<std::string> arguments, int& exitStatus) {
    arguments.push_back("--json");
    std::ostringstream out;
    std::ostringstream err;
    orvanta::testing::CountingPause pause;
    exitStatus = orvanta::testing::runInThisProcess(arguments, out, err, pause);
    return nlohmann::json::parse(out.str(), nullptr, false);
}

TEST(OutcomeJson, EachFailureNamesItsFault) {
    TempFolder folder;
    const std::string firmware = (folder / "loom-fw.hex").string();
    writeFile(firmware, ":0400000001020304F2\n:00000001FF\n");
    const std::string notHex = (folder / "loom-text.hex").string();
    writeFile(notHex, "not a firmware file\n");
    const std::string tooShort = (folder / "short.orvanta").string();
    writeFile(tooShort, "short");
    const std::string saved = (folder / "saved.orvanta").string();
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* finalStatus;
        nlohmann::json fault;
        nlohmann::json code;
    } cases[] = {
        {"success",
         {"update", firmware, "--device", "loom", "--simulate", "loom:kboot"},
         "Updated successfully",
         nullptr,
         nullptr},
        {"no devices",
         {"update", firmware, "--device", "loom", "--simulate", "loom:off"},
         "No devices found",
         "no_devices",
         nullptr},
        {"kind not found",
         {"update", firmware, "--device", "loom", "--simulate", "brio"},
         "Device not found",
         "device_not_found",
         nullptr},
        {"serial not found",
         {"save", saved, "--device", "brio", "--serial", "ZZ", "--simulate", "brio"},
         "Device not found",
         "device_not_found",
         nullptr},
        {"in its bootloader",
         {"save", saved, "--device", "brio", "--simulate", "brio:halfkay"},
         "Restart device",
         "in_bootloader",
         nullptr},
        {"not Intel HEX",
         {"update", notHex, "--device", "loom", "--simulate", "loom:kboot"},
         "Invalid firmware file (2)",
         "file_refused",
         2},
        {"wrong size",
         {"load", tooShort, "--device", "brio", "--simulate", "brio"},
         "Wrong presets file",
         "file_refused",
         nullptr},
        {"no bootloader in time",
         {"update", firmware, "--device", "loom", "--simulate", "loom", "--wait", "0"},
         "Update failed (timeout exceeded)",
         "timeout",
         nullptr},
        {"several bootloaders",
         {"reset", "--device", "brio", "--simulate", "brio:halfkay,nimbus:halfkay"},
         "Reset failed (several bootloaders attached)",
         "several_bootloaders",
         nullptr},
        {"read refused",
         {"verify", firmware, "--device", "loom", "--simulate", "loom:kboot", "--sim-fault",
          "loom:read-refused"},
         "Verify failed at 0x00000 (64)",
         "read_failed",
         64},
        {"flash differs",
         {"update", firmware, "--device", "loom", "--simulate", "loom:kboot", "--verify",
          "--sim-fault", "loom:read-wrong@0x2"},
         "Verify failed at 0x00002 (66)",
         "mismatch",
         66},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int exitStatus = -1;
        const nlohmann::json report = runJson(c.arguments, exitStatus);
        ASSERT_TRUE(report.is_object()) << report;
        EXPECT_EQ(report["final_status"], c.finalStatus);
        EXPECT_EQ(report["fault"], c.fault);
        EXPECT_EQ(report["code"], c.code);
        EXPECT_EQ(exitStatus, c.fault.is_null() ? 0 : 1);
        EXPECT_EQ(report["exit_status"], exitStatus);
    }
}

#ifndef _WIN32
// A path the firmware dialog would not take ends the update as a cancelled dialog would,
// before the reset prompt.
TEST(OutcomeJson, APathTheDialogRefusesIsCancelled) {
    TempFolder folder;
    const auto deep = folder / std::string(200, 'a');
    std::filesystem::create_directories(deep);
    const std::string firmware = (deep / ("loom-" + std::string(100, 'b') + ".hex")).string();
    writeFile(firmware, ":0400000001020304F2\n:00000001FF\n");
    int exitStatus = -1;
    const nlohmann::json report =
        runJson({"update", firmware, "--device", "loom", "--simulate", "loom:kboot"}, exitStatus);
    ASSERT_TRUE(report.is_object()) << report;
    EXPECT_EQ(report["fault"], "cancelled");
    EXPECT_EQ(report["final_status"], "Device selected");
    EXPECT_EQ(exitStatus, 1);
}
#endif

}  // namespace
}  // namespace orvanta::cli
