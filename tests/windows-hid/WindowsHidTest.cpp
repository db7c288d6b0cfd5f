// The unchanged orvanta-cli.exe on hidapi's Windows backend, under Wine: its copy beside the
// test-side hid.dll and cfgmgr32.dll finds the simulated instruments this test hosts over
// named pipes, and talks to them as it would to USB HID devices.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devices/KnownKinds.h"
#include "files/Utf8Paths.h"
#include "sim/Simulation.h"
#include "sim/samples/SampleFiles.h"
#include "tests/cli/RunCli.h"
#include "tests/support/UniqueFolder.h"
#include "tests/windows-hid/PipeHost.h"
#include "tests/windows-hid/ResetPromptLine.h"

namespace orvanta::testing {
namespace {

constexpr int kResetDelayMs = 50;

// Runs the copy of orvanta-cli.exe that sits beside the test's DLLs; each line of its output
// goes to onLine as it comes (the person at the bench reads it).
CliResult runShimmedCli(const std::vector<std::string>& arguments,
                        const std::filesystem::path& folder,
                        const std::function<void(const std::string&)>& onLine) {
    return runProgramWatching(ORVANTA_SHIMMED_CLI, arguments, folder, onLine);
}

// The first line of text that holds part, without its line end; empty when none does.
std::string lineWith(const std::string& text, const std::string& part) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(part) != std::string::npos) {
            return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
        }
    }
    return {};
}

std::string lastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r')) {
        trimmed.pop_back();
    }
    const auto newline = trimmed.rfind('\n');
    return newline == std::string::npos ? trimmed : trimmed.substr(newline + 1);
}

// Simulated instruments served over the pipes, with a person at the bench who presses reset
// when the program asks for it.
class WindowsHid : public ::testing::Test {
  protected:
    // ports: where the host serves an instrument instead of its simulated port.
    void start(const char* simulationList, std::map<std::string, std::string> ports = {}) {
        simulation_ = std::make_unique<sim::Simulation>(
            kinds_.catalogue, *sim::parseSimulationList(kinds_.catalogue, simulationList).list,
            sim::BusTiming::RealTime, kResetDelayMs);
        const std::wstring tag = L"t" + std::to_wstring(::GetCurrentProcessId());
        host_ = std::make_unique<PipeHost>(simulation_->bus(), simulation_->backend(), tag,
                                           std::move(ports));
        ::SetEnvironmentVariableW(L"ORVANTA_HID_PIPES", tag.c_str());
    }

    CliResult cli(const std::vector<std::string>& arguments) {
        return cli(arguments, [this] { simulation_->resetRequested(); });
    }

    // With pressReset for the person's answer to the prompt.
    CliResult cli(const std::vector<std::string>& arguments,
                  const std::function<void()>& pressReset) {
        return runShimmedCli(arguments, folder_, [&](const std::string& line) {
            if (isResetPromptLine(line)) {
                pressReset();
            }
        });
    }

    // A firmware file for the kind, named with its key, and its bytes.
    std::vector<uint8_t> writeFirmware(const std::string& name, std::size_t size) {
        const auto bytes = sim::sampleFirmware(name, size, 7);
        std::ofstream(folder_ / name, std::ios::binary) << sim::intelHexText(bytes);
        return bytes;
    }

    static void expectFlashHolds(const std::vector<uint8_t>& flash,
                                 const std::vector<uint8_t>& bytes) {
        ASSERT_GE(flash.size(), bytes.size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), flash.begin()));
        EXPECT_TRUE(std::all_of(flash.begin() + bytes.size(), flash.end(),
                                [](uint8_t b) { return b == 0xFF; }));
    }

    // The host goes before the simulation whose bus it serves.
    void TearDown() override {
        host_.reset();
        simulation_.reset();
    }

    ~WindowsHid() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    KnownKinds kinds_;
    std::unique_ptr<sim::Simulation> simulation_;
    std::unique_ptr<PipeHost> host_;
    const std::filesystem::path folder_ = makeUniqueFolder("orvanta-windows-hid-");
};

TEST_F(WindowsHid, ListsTheAttachedInstruments) {
    start("brio@A1,loom:kboot,nimbus:halfkay");
    const CliResult run = cli({"list"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Brio (brio): running, serial A1, path \\\\.\\pipe\\orvanta-hid-"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Loom (loom): KBOOT bootloader,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("HalfKay bootloader (Brio or Nimbus): serial"), std::string::npos)
        << run.out;
}

// A save writes what the instrument holds, and loading that file brings it back.
TEST_F(WindowsHid, SavesPresetsAndLoadsThemBack) {
    start("brio");
    sim::SimulatedInstrument& brio = *simulation_->instruments().front();
    const sim::PresetMemory before = brio.presets();
    const CliResult saved = cli({"save", "backup", "--device", "brio"});
    ASSERT_EQ(lastLine(saved.out), "File saved successfully") << saved.out << saved.err;

    brio.presets().store(0, 0, sim::PresetMemory::factoryRecord(brio.kind(), 0, 1));
    ASSERT_FALSE(brio.presets() == before);
    const CliResult loaded = cli({"load", "backup.orvanta", "--device", "brio"});
    EXPECT_EQ(loaded.exitCode, 0) << loaded.out << loaded.err;
    EXPECT_TRUE(brio.presets() == before);
}

// Reset pressed after the prompt: the running device goes, the bootloader comes, and the
// file ends up in the flash. The HalfKay bootloader takes its first block only after 1500 ms
// (its erase), while hidapi's Windows hid_write gives up after 1000 ms with the write still
// pending: that block reaches it once, not twice (256 blocks and the reboot frame).
TEST_F(WindowsHid, UpdatesThroughHalfKayAndKboot) {
    struct Case {
        const char* device;
        const char* file;
        std::vector<std::string> options;
        int halfKayReports;
    };
    for (const Case& c :
         {Case{"brio", "brio-1.3.hex", {}, 257}, Case{"loom", "loom-2.0.hex", {"--verify"}, 0}}) {
        SCOPED_TRACE(c.device);
        start(c.device);
        const auto bytes = writeFirmware(c.file, 20000);
        std::vector<std::string> arguments{"update", c.file, "--device", c.device};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const CliResult run = cli(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(lastLine(run.out), "Updated successfully") << run.out << run.err;
        EXPECT_EQ(host_->reportsTaken(1089), c.halfKayReports);
        expectFlashHolds(simulation_->instruments().front()->flash(), bytes);
        TearDown();
    }
}

// The port each instrument's USB device node tells, as Linux names it, its bus number the
// host controller's: port 1 of the second controller is not port 1 of the first.
TEST_F(WindowsHid, ListShowsEachInstrumentsPortAndPortNamesOne) {
    start("brio@A1,brio@B2,nimbus:halfkay", {{"1-2", "2-1"}});
    const CliResult run = cli({"list"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const auto& [device, port] : {std::pair{"serial A1,", ", port 1-1"},
                                       {"serial B2,", ", port 2-1"},
                                       {"HalfKay bootloader (Brio or Nimbus)", ", port 1-3"}}) {
        EXPECT_TRUE(lineWith(run.out, device).ends_with(port)) << port << "\n" << run.out;
    }

    const CliResult named = cli({"list", "--device", "brio", "--port", "2-1"});
    EXPECT_EQ(named.exitCode, 0) << named.err;
    EXPECT_NE(named.out.find("serial B2,"), std::string::npos) << named.out;
    EXPECT_EQ(named.out.find("serial A1,"), std::string::npos) << named.out;
    EXPECT_EQ(cli({"list", "--device", "brio", "--port", "1-4"}).exitCode, 1);
}

// The Nimbus beside the Brio is reset instead of it: its HalfKay bootloader, on the Nimbus's
// port, is never taken for the Brio's, and nothing is written; also when that is the port of
// the same number on another host controller. The Brio's own reset then updates it, the
// Nimbus still waiting.
TEST_F(WindowsHid, AHalfKayBootloaderCountsOnlyOnTheInstrumentsPort) {
    const struct {
        const char* name;
        std::map<std::string, std::string> ports;  // the Brio's is 1-1, the Nimbus's 1-2
    } cases[] = {
        {"the next port", {}},
        {"the same port of another controller", {{"1-1", "1-2"}, {"1-2", "2-2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start("brio,nimbus", c.ports);
        sim::SimulatedInstrument& brio = *simulation_->instruments()[0];
        sim::SimulatedInstrument& nimbus = *simulation_->instruments()[1];
        const auto bytes = writeFirmware("brio-1.3.hex", 20000);
        const std::vector<uint8_t> erased(nimbus.flash().size(), 0xFF);

        const CliResult wrong = cli({"update", "brio-1.3.hex", "--device", "brio", "--wait", "4"},
                                    [&] { nimbus.pressReset(); });
        EXPECT_EQ(wrong.exitCode, 1) << wrong.err;
        EXPECT_EQ(lastLine(wrong.out), "Update failed (timeout exceeded)")
            << wrong.out << wrong.err;
        EXPECT_EQ(nimbus.mode(), sim::InstrumentMode::HalfKay);
        EXPECT_EQ(host_->reportsTaken(1089), 0);
        EXPECT_TRUE(nimbus.flash() == erased);

        const CliResult right =
            cli({"update", "brio-1.3.hex", "--device", "brio"}, [&] { brio.pressReset(); });
        EXPECT_EQ(lastLine(right.out), "Updated successfully") << right.out << right.err;
        expectFlashHolds(brio.flash(), bytes);
        EXPECT_TRUE(nimbus.flash() == erased);
        EXPECT_EQ(nimbus.mode(), sim::InstrumentMode::HalfKay);
        TearDown();
    }
}

// Two programs on one instrument: while the update holds its claim (asking for the reset),
// a save of the same Brio is refused at once, naming the program that holds it; the update
// then ends as if alone.
TEST_F(WindowsHid, ASecondProgramOnTheInstrumentIsRefusedWhileTheUpdateHoldsIt) {
    start("brio@A1");
    const auto bytes = writeFirmware("brio-1.3.hex", 20000);
    CliResult refused;
    const CliResult update = cli({"update", "brio-1.3.hex", "--device", "brio"}, [&] {
        refused = cli({"save", "backup", "--device", "brio", "-q"}, [] {});
        simulation_->resetRequested();
    });
    EXPECT_EQ(lastLine(update.out), "Updated successfully") << update.out << update.err;
    expectFlashHolds(simulation_->instruments().front()->flash(), bytes);
    EXPECT_EQ(refused.exitCode, 1) << refused.out << refused.err;
    EXPECT_EQ(lastLine(refused.out), "Brio A1 is in use by another program.") << refused.err;
    EXPECT_NE(refused.err.find("(process "), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "backup.orvanta"));
}

}  // namespace
}  // namespace orvanta::testing
