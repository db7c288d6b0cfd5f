// orvanta-tool-demo.exe: the window of orvanta-tool.exe on a virtual bus with simulated
// instruments attached (a Brio and a Nimbus, or those of --simulate LIST), so that every
// operation can be tried without an instrument.
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/demo/DemoArguments.h"
#include "app/demo/SamplesFolder.h"
#include "app/win32/Win32ToolApp.h"
#include "devices/KnownKinds.h"
#include "files/Utf8Paths.h"
#include "sim/Simulation.h"
#include "sim/SimulationList.h"

namespace {

constexpr const wchar_t* kTitle = L"Orvanta Tool demo";
constexpr int kUsageExitCode = 2;

std::vector<std::string> programArguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(orvanta::utf8FromPath(std::filesystem::path(wide[i])));
    }
    LocalFree(wide);
    return arguments;
}

// The list the arguments name (the Linux demo's rule); nothing, with problem said, when they
// are not understood. No toolkit takes further arguments here.
std::optional<std::string> simulationListArgument(std::vector<std::string> arguments,
                                                  std::string& problem) {
    std::vector<char*> argv = {const_cast<char*>("orvanta-tool-demo")};
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    const orvanta::demo::DemoArguments taken =
        orvanta::demo::takeDemoArguments(static_cast<int>(argv.size()), argv.data());
    if (!taken.error.empty() || taken.forQt.size() > 2) {
        problem =
            "Usage: orvanta-tool-demo [--simulate KIND[@SERIAL][:STATE],...]\n" +
            (taken.error.empty() ? "Not understood: " + std::string(taken.forQt[1]) : taken.error);
        return std::nullopt;
    }
    return taken.simulation;
}

// The program has no console: what it cannot start with is told in a message box.
[[noreturn]] void refuse(const std::string& problem) {
    MessageBoxW(nullptr, orvanta::pathFromUtf8(problem).wstring().c_str(), kTitle,
                MB_OK | MB_ICONERROR);
    std::_Exit(kUsageExitCode);
}

// The file dialogs open in the working folder: the folder of the sample files, where saved
// presets may go as well. Without it, they open where the demo was started.
void startInSamplesFolder() {
    const auto here = orvanta::demo::programFolder();
    if (!here) {
        return;
    }
    if (const auto samples = orvanta::demo::findSamplesFolder(
            *here, {ORVANTA_BUILT_SAMPLES, ORVANTA_INSTALLED_SAMPLES})) {
        std::error_code failed;
        std::filesystem::current_path(*samples, failed);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using namespace orvanta;
    std::string problem;
    const std::optional<std::string> simulationList =
        simulationListArgument(programArguments(), problem);
    if (!simulationList) {
        refuse(problem);
    }
    // runWin32ToolWindow ends the process without destroying anything; the worker may use
    // these to the end, so they are never destroyed either.
    static KnownKinds kinds;
    const sim::SimulationListParse parsed =
        sim::parseSimulationList(kinds.catalogue, *simulationList);
    if (!parsed.list) {
        refuse("--simulate " + *simulationList + ": " + parsed.error);
    }
    auto* simulation = new sim::Simulation(kinds.catalogue, *parsed.list, sim::BusTiming::RealTime);
    startInSamplesFolder();
    runWin32ToolWindow(instance, simulation->backend(),
                       [simulation] { simulation->resetRequested(); });
}
