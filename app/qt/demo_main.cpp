// orvanta-tool-demo [--simulate LIST]: the window of orvanta-tool on a virtual bus with
// simulated instruments attached (a Brio and a Nimbus unless LIST, the list orvanta-cli's
// --simulate takes, says others), so that every operation can be tried without one.
#include <QDir>
#include <QStandardPaths>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/demo/DemoArguments.h"
#include "app/demo/SamplesFolder.h"
#include "app/qt/ToolWindowApp.h"
#include "devices/KnownKinds.h"
#include "sim/Simulation.h"
#include "sim/SimulationList.h"

namespace {

constexpr int kExitBadArguments = 2;

// The open dialogs start in the folder of the sample files; the save dialog in the user's
// documents, since the installed samples folder is the package's own.
orvanta::DialogFolders demoFolders() {
    orvanta::DialogFolders folders;
    if (const auto here = orvanta::demo::programFolder()) {
        if (const auto samples = orvanta::demo::findSamplesFolder(
                *here, {ORVANTA_BUILT_SAMPLES, ORVANTA_INSTALLED_SAMPLES})) {
            folders.open = samples->string();
        }
    }
    const std::filesystem::path documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    folders.save = orvanta::demo::saveFolder(documents, QDir::homePath().toStdString()).string();
    return folders;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace orvanta;
    // runToolWindow ends the process without destroying anything; the worker may use these
    // to the end, so they are never destroyed either.
    static KnownKinds kinds;
    static demo::DemoArguments arguments = demo::takeDemoArguments(argc, argv);
    const sim::SimulationListParse parse =
        arguments.error.empty() ? sim::parseSimulationList(kinds.catalogue, arguments.simulation)
                                : sim::SimulationListParse{std::nullopt, arguments.error};
    if (!parse.list) {
        std::fprintf(stderr, "orvanta-tool-demo: %s\nusage: orvanta-tool-demo [--simulate %s]\n",
                     parse.error.c_str(), "KIND[@SERIAL][:STATE],...");
        return kExitBadArguments;
    }
    auto* simulation = new sim::Simulation(kinds.catalogue, *parse.list, sim::BusTiming::RealTime);
    runToolWindow(
        static_cast<int>(arguments.forQt.size()) - 1, arguments.forQt.data(), simulation->backend(),
        [simulation] { simulation->resetRequested(); }, demoFolders());
}
