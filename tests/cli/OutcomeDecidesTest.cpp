// The command line decides from the handlers' outcomes, not from their status texts: with
// every text reworded on its way to the console, a run ends with the same exit status, JSON
// code and written, and catches interruptions from the same moment.
#include <signal.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ConsoleWindow.h"
#include "tests/cli/InProcessRun.h"
#include "tests/cli/RunCli.h"

namespace orvanta::cli {
namespace {

using orvanta::testing::TempFolder;
using orvanta::testing::writeFile;

bool interruptsCaught() {
    struct sigaction current {};
    sigaction(SIGINT, nullptr, &current);
    return current.sa_handler != SIG_DFL;
}

// The console, with every status text passed through wording before it is shown and kept.
class RewordingConsole final : public ConsoleWindow {
  public:
    RewordingConsole(const DeviceCatalogue& catalogue, std::ostream& out, std::ostream* bar,
                     std::function<std::string(const std::string&)> wording)
        : ConsoleWindow(catalogue, out, bar), wording_(std::move(wording)) {}

  protected:
    void applyStatus(const std::string& text) override {
        ConsoleWindow::applyStatus(wording_(text));
    }

  private:
    std::function<std::string(const std::string&)> wording_;
};

struct Ending {
    int exitStatus = -1;
    nlohmann::json report;
    std::string caughtFrom;  // the text as set when interruptions began to be caught
};

// interruptAt: a text at which Ctrl+C arrives (once caught, so the test lives on).
Ending run(std::vector<std::string> arguments, bool reworded, const std::string& interruptAt = "") {
    arguments.push_back("--json");
    Ending ending;
    const auto wording = [&](const std::string& text) {
        if (ending.caughtFrom.empty() && interruptsCaught()) {
            ending.caughtFrom = text;
        }
        if (text == interruptAt && interruptsCaught()) {
            raise(SIGINT);
        }
        return reworded && !text.empty() ? "[" + std::string(text.rbegin(), text.rend()) + "]"
                                         : text;
    };
    const ConsoleMaker rewording = [&](const DeviceCatalogue& catalogue, std::ostream& out,
                                       std::ostream* bar) {
        return std::make_unique<RewordingConsole>(catalogue, out, bar, wording);
    };
    std::ostringstream out;
    std::ostringstream err;
    testing::CountingPause pause;
    ending.exitStatus = testing::runInThisProcess(arguments, out, err, pause, rewording);
    ending.report = nlohmann::json::parse(out.str(), nullptr, false);
    return ending;
}

TEST(OutcomeDecides, RewordedTextsChangeNothingTheRunDecides) {
    TempFolder folder;
    const std::string firmware = (folder / "loom-fw.hex").string();
    writeFile(firmware, ":0400000001020304F2\n:00000001FF\n");
    const std::string notHex = (folder / "loom-text.hex").string();
    writeFile(notHex, "not a firmware file\n");
    const std::string saved = (folder / "saved.orvanta").string();
    const std::string tooShort = (folder / "short.orvanta").string();
    writeFile(tooShort, "short");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* interruptAt;
        int exitStatus;
        nlohmann::json code;
        bool written;
        const char* caughtFrom;
    } cases[] = {
        {"update",
         {"update", firmware, "--device", "loom", "--simulate", "loom:kboot"},
         "",
         0,
         nullptr,
         true,
         "Updating in progress..."},
        {"refused file",
         {"update", notHex, "--device", "loom", "--simulate", "loom:kboot"},
         "",
         1,
         2,
         false,
         ""},
        {"failed read-back",
         {"update", firmware, "--device", "loom", "--simulate", "loom:kboot", "--verify",
          "--sim-fault", "loom:read-wrong@0x2"},
         "",
         1,
         66,
         true,
         "Updating in progress..."},
        {"erase",
         {"erase", "--device", "loom", "--simulate", "loom:kboot"},
         "",
         0,
         nullptr,
         true,
         ""},
        {"read",
         {"read", (folder / "flash.bin").string(), "--bin", "--range", "0:64", "--device", "loom",
          "--simulate", "loom:kboot"},
         "",
         0,
         nullptr,
         false,
         "Reading in progress..."},
        {"save",
         {"save", saved, "--device", "brio", "--simulate", "brio"},
         "",
         0,
         nullptr,
         false,
         "Transfer in progress..."},
        {"load",
         {"load", saved, "--device", "brio", "--simulate", "brio"},
         "",
         0,
         nullptr,
         true,
         "Transfer in progress..."},
        {"wrong file",
         {"load", tooShort, "--device", "brio", "--simulate", "brio"},
         "",
         1,
         nullptr,
         false,
         ""},
        {"interrupted save",
         {"save", (folder / "cut.orvanta").string(), "--device", "brio", "--simulate", "brio"},
         "Transfer in progress...",
         1,
         6,
         false,
         "Transfer in progress..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Ending plain = run(c.arguments, false, c.interruptAt);
        const Ending reworded = run(c.arguments, true, c.interruptAt);
        ASSERT_TRUE(plain.report.is_object());
        ASSERT_TRUE(reworded.report.is_object());
        EXPECT_EQ(plain.exitStatus, c.exitStatus);
        EXPECT_EQ(plain.report["code"], c.code);
        EXPECT_EQ(plain.report["written"], c.written);
        EXPECT_EQ(plain.caughtFrom, c.caughtFrom);
        EXPECT_EQ(reworded.exitStatus, plain.exitStatus);
        EXPECT_EQ(reworded.report["code"], plain.report["code"]);
        EXPECT_EQ(reworded.report["written"], plain.report["written"]);
        EXPECT_EQ(reworded.report["exit_status"], plain.report["exit_status"]);
        EXPECT_EQ(reworded.caughtFrom, plain.caughtFrom);
        // The rewording reached what the run shows.
        EXPECT_NE(reworded.report["final_status"], plain.report["final_status"]);
    }
}

}  // namespace
}  // namespace orvanta::cli
