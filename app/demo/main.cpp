// orvanta-tool-demo: the window of orvanta-tool on a virtual bus with a simulated Brio and
// Nimbus attached, so that every operation can be tried without an instrument.
#include <filesystem>
#include <string>

#include "app/qt/ToolWindowApp.h"
#include "devices/KnownKinds.h"
#include "sim/Simulation.h"
#include "sim/SimulationList.h"

namespace {

// The file dialogs open in the working folder: in the build tree that is the folder of the
// sample files, where saved presets may go as well.
void startInSamplesFolder() {
    std::error_code failed;
    if (std::filesystem::is_directory(ORVANTA_SAMPLES_DIR, failed)) {
        std::filesystem::current_path(ORVANTA_SAMPLES_DIR, failed);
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
