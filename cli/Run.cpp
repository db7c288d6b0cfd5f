#include "cli/Run.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/RequestDispatcher.h"
#include "app/ToolServices.h"
#include "cli/AccessNotes.h"
#include "cli/ConsoleWindow.h"
#include "cli/HexFileReport.h"
#include "cli/Interrupts.h"
#include "cli/Operations.h"
#include "devices/HidapiBackend.h"
#include "devices/KindNames.h"
#include "devices/KnownKinds.h"
#include "devices/Pause.h"
#include "files/Utf8Paths.h"
#include "sim/Simulation.h"
#include "sim/SimulationList.h"
#include "sim/SimulationState.h"

namespace orvanta::cli {
namespace {

namespace fs = std::filesystem;

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBadArguments = 2;

constexpr const char* kUpdateInterrupted = "Update interrupted";

// What a run needs once the invocation has been checked.
struct Plan {
    const Operation* operation = nullptr;  // null for list
    uint32_t kindIndex = 0;
    std::string dialogAnswer;  // absolute path
    std::optional<sim::SimulationList> simulation;
};

// A file to read must exist; a file to write needs an existing folder. Checks path, the file
// named as typed.
std::optional<std::string> checkFile(bool readsFile, const std::string& file,
                                     const fs::path& path) {
    std::error_code failed;
    const fs::file_status status = fs::status(path, failed);
    if (readsFile) {
        if (!fs::exists(status)) {
            return file + ": no such file";
        }
        if (!fs::is_regular_file(status)) {
            return file + ": not a regular file";
        }
        return std::nullopt;
    }
    if (fs::is_directory(status)) {
        return file + ": is a folder; give a file name to save into";
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        return file + ": not a regular file";
    }
    // The folder as the system resolves it: "link/.." is the parent of the link's target.
    const fs::path folder = path.parent_path();
    if (!fs::is_directory(folder, failed)) {
        return file + ": the folder " + utf8FromPath(folder) + " does not exist";
    }
    return std::nullopt;
}

// Everything that can be wrong with the command line itself, found before any file or
// device is touched.
std::optional<std::string> makePlan(const DeviceCatalogue& catalogue, const Invocation& invocation,
                                    Plan& plan) {
    plan.operation = operationOf(invocation.command);
    if (!invocation.device.empty()) {
        const KindMatch match = matchKindName(catalogue, invocation.device);
        if (!match.unique()) {
            return "--device: " + kindNameProblem(catalogue, invocation.device, match);
        }
        plan.kindIndex = match.indexes.front();
    } else if (plan.operation != nullptr) {
        return std::string(plan.operation->name) + " needs --device NAME";
    }
    if (plan.operation != nullptr) {
        const DeviceKind& kind = catalogue.kindAt(plan.kindIndex);
        if (!plan.operation->offeredBy(kind)) {
            const std::string offered = offeredCommands(kind);
            return std::string(kind.displayName) + " does not offer " + plan.operation->name +
                   (offered.empty() ? "; it offers no operation" : "; it offers " + offered);
        }
    }
    if (invocation.simulate) {
        sim::SimulationListParse parsed = sim::parseSimulationList(catalogue, *invocation.simulate);
        if (!parsed.list) {
            return "--simulate: " + parsed.error;
        }
        plan.simulation = std::move(parsed.list);
    } else if (!invocation.simState.empty()) {
        return "--sim-state needs --simulate";
    }
    if (plan.operation != nullptr) {
        // Absolute but not made lexically normal, which would take "link/.." for the folder
        // of the link instead of the parent of its target; checked and used alike.
        const fs::path path = fs::absolute(pathFromUtf8(invocation.file));
        if (auto problem = checkFile(plan.operation->readsFile, invocation.file, path)) {
            return problem;
        }
        plan.dialogAnswer = utf8FromPath(path);
    }
    if (invocation.command == Command::Inspect) {
        if (auto problem = checkFile(true, invocation.file, pathFromUtf8(invocation.file))) {
            return problem;
        }
        if (!invocation.binOut.empty()) {
            if (auto problem = checkFile(false, invocation.binOut,
                                         fs::absolute(pathFromUtf8(invocation.binOut)))) {
                return "--bin " + *problem;
            }
            std::error_code failed;
            if (fs::equivalent(pathFromUtf8(invocation.file), pathFromUtf8(invocation.binOut),
                               failed)) {
                return "--bin " + invocation.binOut + ": is the input file " + invocation.file +
                       " itself";
            }
        }
    }
    return std::nullopt;
}

std::string attachedKinds(const DeviceCatalogue& catalogue) {
    std::string names;
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        if (catalogue.isAttached(i) != 0) {
            names += names.empty() ? "" : ", ";
            names += catalogue.kindAt(i).displayName;
        }
    }
    return names;
}

void printAccessNotes(const DeviceCatalogue& catalogue, std::ostream& err) {
    for (const std::string& note : deviceAccessNotes(catalogue)) {
        err << "orvanta-cli: " << note << '\n';
    }
}

// The tool's objects for one run; the backend outlives everything that uses it.
class Session {
  public:
    Session(KnownKinds& kinds, HidBackend& backend, std::ostream& out, std::ostream* progress)
        : window_(kinds.catalogue, out, progress),
          services_(std::make_unique<ToolServices>(kinds.catalogue, backend, pause_)),
          dispatcher_(kinds.catalogue, window_, *services_, pause_) {
        kinds.catalogue.setProgressSink(&window_);
        services_->watchInterrupts(InterruptCatcher::flag());
    }

    ConsoleWindow& window() { return window_; }
    RequestDispatcher& dispatcher() { return dispatcher_; }

  private:
    SleepingPause pause_;
    ConsoleWindow window_;
    std::unique_ptr<ToolServices> services_;
    RequestDispatcher dispatcher_;
};

int runOnBackend(KnownKinds& kinds, HidBackend& backend, sim::Simulation* simulation,
                 const Plan& plan, InterruptCatcher& interrupts, std::ostream& out,
                 std::ostream& err, std::ostream* progress) {
    DeviceCatalogue& catalogue = kinds.catalogue;
    Session session(kinds, backend, out, progress);
    ConsoleWindow& window = session.window();
    RequestDispatcher& dispatcher = session.dispatcher();
    const char* catchFrom =
        plan.operation != nullptr ? plan.operation->catchesInterruptsFrom : nullptr;
    window.onStatus([&catalogue, simulation, catchFrom, &interrupts](const std::string& text) {
        if (simulation != nullptr) {
            simulation->observeStatus(text, catalogue.selectedIndex());
        }
        if (catchFrom != nullptr && text == catchFrom) {
            interrupts.catchFromNow();
        }
    });

    dispatcher.findDevices();
    if (plan.operation == nullptr) {
        for (uint32_t i = 0; i < catalogue.size(); ++i) {
            if (catalogue.isAttached(i) != 0) {
                out << catalogue.kindAt(i).displayName << " (" << catalogue.kindAt(i).key << ")\n";
            }
        }
        if (simulation == nullptr) {
            printAccessNotes(catalogue, err);
        }
        return dispatcher.selectionState() == 1 ? kExitSuccess : kExitFailure;
    }

    const DeviceKind& wanted = catalogue.kindAt(plan.kindIndex);
    dispatcher.selectDevice(plan.kindIndex);
    if (dispatcher.selectionState() != 2) {
        const std::string found = attachedKinds(catalogue);
        err << "orvanta-cli: no " << wanted.displayName << " found"
            << (found.empty() ? "" : " (found: " + found + ")") << '\n';
        if (simulation == nullptr) {
            printAccessNotes(catalogue, err);
        }
        return kExitFailure;
    }

    // A bad file must not leave the instrument waiting in its bootloader.
    if (plan.operation->command == Command::Update &&
        dispatcher.refuseFirmwareFile(plan.dialogAnswer.c_str())) {
        return kExitFailure;
    }
    window.answerDialogsWith(plan.dialogAnswer);
    (dispatcher.*plan.operation->handler)();
    if (const FileDialogRules* refused = window.refusedDialog()) {
        err << "orvanta-cli: " << plan.dialogAnswer << ": the path is longer than the "
            << refused->longestPath << " characters the file dialog takes\n";
    }
    if (window.lastStatus() == kUpdateInterrupted) {
        err << "orvanta-cli: the instrument is left in its bootloader; the update can simply be "
               "run again\n";
    }
    return window.lastStatus() == plan.operation->successText ? kExitSuccess : kExitFailure;
}

int runSimulated(KnownKinds& kinds, const Invocation& invocation, const Plan& plan,
                 InterruptCatcher& interrupts, std::ostream& out, std::ostream& err,
                 std::ostream* progress) {
    const fs::path stateFolder = pathFromUtf8(invocation.simState);
    std::string problem;
    // Held to the end of the run: runs on one folder take turns.
    const auto waiting = [&] {
        err << "orvanta-cli: --sim-state: waiting for another run to finish with "
            << utf8FromPath(stateFolder) << '\n';
    };
    const std::optional<files::FileLock> lock =
        stateFolder.empty() ? std::nullopt : sim::lockStateFolder(stateFolder, waiting, problem);
    if (!stateFolder.empty()) {
        if (!lock) {
            err << "orvanta-cli: --sim-state: " << problem << '\n';
            return kExitBadArguments;
        }
    }
    sim::Simulation simulation(kinds.catalogue, *plan.simulation);
    if (!stateFolder.empty()) {
        for (const auto& instrument : simulation.instruments()) {
            if (!sim::loadInstrumentState(stateFolder, *instrument, problem)) {
                err << "orvanta-cli: --sim-state: " << problem << '\n';
                return kExitBadArguments;
            }
        }
    }
    const int status =
        runOnBackend(kinds, simulation.bus(), &simulation, plan, interrupts, out, err, progress);
    if (!stateFolder.empty()) {
        // Half a state file would be worse than a late end.
        interrupts.catchFromNow();
        for (const auto& instrument : simulation.instruments()) {
            if (!sim::saveInstrumentState(stateFolder, *instrument, problem)) {
                err << "orvanta-cli: --sim-state: " << problem << '\n';
                return kExitFailure;
            }
        }
    }
    return status;
}

}  // namespace

int runInvocation(const Invocation& invocation, std::ostream& out, std::ostream& err,
                  std::ostream* progress) {
    auto kinds = std::make_unique<KnownKinds>();
    Plan plan;
    if (const auto problem = makePlan(kinds->catalogue, invocation, plan)) {
        err << "orvanta-cli: " << *problem << '\n';
        return kExitBadArguments;
    }
    if (invocation.command == Command::Inspect) {
        const std::optional<uint32_t> kind =
            invocation.device.empty() ? std::nullopt : std::optional<uint32_t>(plan.kindIndex);
        return inspectFirmwareFile(invocation.file, invocation.binOut, kinds->catalogue, kind, out,
                                   err);
    }
    InterruptCatcher interrupts;
    if (plan.simulation) {
        return runSimulated(*kinds, invocation, plan, interrupts, out, err, progress);
    }
    HidapiBackend backend;
    return runOnBackend(*kinds, backend, nullptr, plan, interrupts, out, err, progress);
}

}  // namespace orvanta::cli
