// orvanta-tool-demo.exe: the window of orvanta-tool.exe on a virtual bus with simulated
// instruments attached (a Brio and a Nimbus, or those of --simulate SPEC), so that every
// operation can be tried without an instrument.
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/demo/SamplesFolder.h"
#include "app/win32/Win32ToolApp.h"
#include "devices/KnownKinds.h"
#include "files/Utf8Paths.h"
#include "sim/Simulation.h"
#include "sim/SimulationList.h"

namespace {

constexpr const char* kDefaultSimulation = "brio,nimbus";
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

// The list the arguments name; nothing, with problem said, when they are not understood.
std::optional<std::string> simulationSpec(const std::vector<std::string>& arguments,
                                          std::string& problem) {
    const std::string option = "--simulate";
    std::string spec = kDefaultSimulation;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == option && i + 1 < arguments.size()) {
            spec = arguments[++i];
        } else if (argument.rfind(option + "=", 0) == 0) {
            spec = argument.substr(option.size() + 1);
        } else {
            problem =
                "Usage: orvanta-tool-demo [--simulate KIND[@SERIAL][:STATE],...]\n"
                "Not understood: " +
                argument;
            return std::nullopt;
        }
    }
    return spec;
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
    const std::optional<std::string> spec = simulationSpec(programArguments(), problem);
    if (!spec) {
        refuse(problem);
    }
    // runWin32ToolWindow ends the process without destroying anything; the worker may use
    // these to the end, so they are never destroyed either.
    static KnownKinds kinds;
    const sim::SimulationListParse parsed = sim::parseSimulationList(kinds.catalogue, *spec);
    if (!parsed.list) {
        refuse("--simulate " + *spec + ": " + parsed.error);
    }
    auto* simulation = new sim::Simulation(kinds.catalogue, *parsed.list, sim::BusTiming::RealTime);
    startInSamplesFolder();
    runWin32ToolWindow(instance, simulation->backend(),
                       [simulation](const std::string& text) { simulation->observeStatus(text); });
}
