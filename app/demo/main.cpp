// orvanta-tool-demo: the window of orvanta-tool on a virtual bus with a simulated Brio and
// Nimbus attached, so that every operation can be tried without an instrument.
#include <filesystem>
#include <string>

#include "app/demo/SamplesFolder.h"
#include "app/qt/ToolWindowApp.h"
#include "devices/KnownKinds.h"
#include "sim/Simulation.h"
#include "sim/SimulationList.h"

namespace {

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

int main(int argc, char** argv) {
    using namespace orvanta;
    // runToolWindow ends the process without destroying anything; the worker may use these
    // to the end, so they are never destroyed either.
    static KnownKinds kinds;
    const sim::SimulationList list = *sim::parseSimulationList(kinds.catalogue, "brio,nimbus").list;
    auto* simulation = new sim::Simulation(kinds.catalogue, list, sim::BusTiming::RealTime);
    startInSamplesFolder();
    runToolWindow(argc, argv, simulation->backend(),
                  [simulation](const std::string& text) { simulation->observeStatus(text); });
}
