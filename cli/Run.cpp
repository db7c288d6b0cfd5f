#include "cli/Run.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/BenchOperations.h"
#include "app/FileDialogs.h"
#include "app/MainWindow.h"
#include "app/RequestDispatcher.h"
#include "app/ToolServices.h"
#include "cli/AccessNotes.h"
#include "cli/BenchCommands.h"
#include "cli/BenchExplanations.h"
#include "cli/CommandPlan.h"
#include "cli/ConsoleWindow.h"
#include "cli/DeviceListing.h"
#include "cli/DeviceSelection.h"
#include "cli/FailureExplanations.h"
#include "cli/FileDigest.h"
#include "cli/HexFileReport.h"
#include "cli/HidTrace.h"
#include "cli/Interrupts.h"
#include "cli/JsonReport.h"
#include "cli/Operations.h"
#include "cli/PlugInWait.h"
#include "cli/ProgressBytes.h"
#include "cli/RunRecorder.h"
#include "cli/TraceFile.h"
#include "cli/TransferBytes.h"
#include "cli/UpdateChoices.h"
#include "cli/UpdateFindings.h"
#include "devices/HidapiBackend.h"
#include "devices/KnownKinds.h"
#include "devices/Pause.h"
#include "files/Utf8Paths.h"
#include "presets/PresetFiles.h"
#include "presets/PresetTransfer.h"
#include "sim/ReadBackFaults.h"
#include "sim/Simulation.h"
#include "sim/SimulationList.h"
#include "sim/SimulationState.h"

namespace orvanta::cli {
namespace {

namespace fs = std::filesystem;

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBadArguments = 2;

// Where one run's texts go, and what it records for its final report.
struct Outputs {
    const Invocation& invocation;
    std::ostream& status;  // the status lines: out, or nowhere for --quiet and --json
    std::ostream& out;
    std::ostream& err;
    std::ostream* bar;  // the text bar, or null
    RunRecorder& recorder;
    HidTrace* trace;       // null without --trace
    TransferBytes& bytes;  // what the transfer moved, for the bar
    std::vector<ListedDevice> listed;
    std::optional<HidDeviceInfo> device;  // the one the command works with, when known
    std::string refusal;                  // for exit status 2: what was wrong
    bool explained = false;               // the failure has had its line on standard error
    const RunSeams* seams = nullptr;
    // What the command's handler came to; nothing when the run ended before it.
    std::optional<HandlerOutcome> outcome;
};

// The status text of a command whose named kind or device is not attached.
constexpr const char* kDeviceNotFound = "Device not found";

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
    Pause& pause() { return pause_; }
    ToolServices& services() { return *services_; }

  private:
    SleepingPause pause_;
    ConsoleWindow window_;
    std::unique_ptr<ToolServices> services_;
    RequestDispatcher dispatcher_;
};

// --wait: "Waiting for Brio..." once, then up to SECONDS for it to be plugged in; what is
// found then, or not, the run shows as without the option.
void waitForNamedInstrument(const DeviceCatalogue& catalogue, DeviceLink& link, const Plan& plan,
                            const Invocation& invocation, Outputs& outputs) {
    const bool named = plan.operation != nullptr || !invocation.device.empty();
    const std::optional<uint32_t> kind =
        named ? std::optional<uint32_t>(plan.kindIndex) : std::nullopt;
    const std::string name = named ? catalogue.kindAt(plan.kindIndex).displayName : "an instrument";
    SleepingPause pause;
    waitForInstrument(link, catalogue, kind, invocation.serial, invocation.path,
                      *invocation.waitSeconds * 1000, pause,
                      [&] { outputs.status << "Waiting for " << name << "..." << std::endl; });
}

// Of the devices at the known ids, the one with this path.
std::optional<HidDeviceInfo> deviceAtPath(HidBackend& backend, const DeviceCatalogue& catalogue,
                                          const std::string& path) {
    std::vector<HidDeviceInfo> devices =
        backend.enumerate(DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId);
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        const DeviceKind& kind = catalogue.kindAt(i);
        const std::vector<HidDeviceInfo> own =
            backend.enumerate(kind.usbVendorId(), kind.usbProductId());
        devices.insert(devices.end(), own.begin(), own.end());
    }
    for (const HidDeviceInfo& device : devices) {
        if (device.path == path) {
            return device;
        }
    }
    return std::nullopt;
}

// The header line: which tool, when, what was asked, and the firmware file it was given.
TraceHeader traceHeader(const Invocation& invocation, const Plan& plan) {
    TraceHeader header;
    const std::string_view version = MainWindow::kVersionText;
    header.tool = "orvanta-cli " + std::string(version.substr(version.find_first_of("0123456789")));
    header.startedUtc = utcNow();
    header.commandLine = invocation.commandLine;
    if (invocation.command == Command::Update || invocation.command == Command::Verify) {
        std::error_code failed;
        const auto size = fs::file_size(pathFromUtf8(plan.dialogAnswer), failed);
        if (const auto digest = fileSha256(plan.dialogAnswer); digest && !failed) {
            header.file =
                TraceHeader::File{plan.dialogAnswer, static_cast<long long>(size), *digest};
        }
    }
    return header;
}

int runOnBackend(KnownKinds& kinds, HidBackend& backend, sim::Simulation* simulation,
                 const Plan& plan, InterruptCatcher& interrupts, Outputs& outputs) {
    DeviceCatalogue& catalogue = kinds.catalogue;
    const Invocation& invocation = outputs.invocation;
    std::ostream& out = outputs.out;
    std::ostream& err = outputs.err;
    Session session(kinds, backend, outputs.status, outputs.bar);
    ConsoleWindow& window = session.window();
    RequestDispatcher& dispatcher = session.dispatcher();
    if (simulation != nullptr) {
        // The reset button of the instrument the update opened last, which is the chosen one
        // of several of a kind.
        window.onStatusSet(
            [simulation](const std::string& text) { simulation->observeStatus(text); });
    }
    if (outputs.seams != nullptr && outputs.seams->wording) {
        window.rewordWith(outputs.seams->wording);
    }
    const bool catches = plan.operation != nullptr && plan.operation->catchesInterrupts;
    window.onTransfer([catches, &interrupts, &outputs](std::optional<TransferKind> started) {
        if (started) {
            outputs.recorder.transferStarted(*started);
            if (catches) {
                interrupts.catchFromNow();
            }
        }
    });
    window.onOutcome([&outputs](const HandlerOutcome& outcome) { outputs.outcome = outcome; });
    window.onStatus([&outputs](const std::string& text) { outputs.recorder.status(text); });
    // Without status lines the user must still be told to act.
    if (invocation.quiet || invocation.json) {
        window.onStatus([&err](const std::string& text) {
            if (MainWindow::asksUserToAct(text)) {
                err << text << '\n' << std::flush;
            }
        });
    }
    if (outputs.trace != nullptr) {
        window.onStatus([&outputs](const std::string& text) { outputs.trace->status(text); });
        outputs.trace->identifyWith([&backend, &catalogue, &session](uint16_t vendorId,
                                                                     uint16_t productId,
                                                                     const std::string& path) {
            return path.empty() ? session.services().link.identify(vendorId, productId)
                                : deviceAtPath(backend, catalogue, path);
        });
    }
    session.services().link.setObserver(&outputs.recorder);
    applyUpdateChoices(invocation, session.services().flashDriver.options);
    // --quiet: the one status line, at the end.
    auto printFinalStatus = [&] {
        if (invocation.quiet && !invocation.json && !window.lastStatus().empty()) {
            out << window.lastStatus() << '\n';
        }
    };

    if (invocation.waitSeconds) {
        waitForNamedInstrument(catalogue, session.services().link, plan, invocation, outputs);
    }
    if (plan.operation != nullptr) {
        const DeviceSelection selection =
            selectDevice(session.services().link, catalogue.kindAt(plan.kindIndex),
                         invocation.serial, invocation.path);
        if (selection.refusal != 0) {
            if (selection.refusal == kExitBadArguments) {
                outputs.refusal = selection.problem.front();
            } else {
                window.setStatus(kDeviceNotFound);
                printFinalStatus();
            }
            for (const std::string& line : selection.problem) {
                err << "orvanta-cli: " << line << '\n';
            }
            return selection.refusal;
        }
        outputs.device = selection.device;
        if (selection.choice) {
            session.services().link.choose(&*selection.choice);
            // Its bootloader is known by the same serial, also among other HalfKay ones.
            session.services().flashDriver.options.halfKaySerial = selection.device->serialNumber;
        }
    }

    if (plan.operation == nullptr) {
        // A listing holds nothing that an interruption could leave half done; it ends with
        // what it found so far.
        interrupts.catchFromNow();
    }
    dispatcher.findDevices();
    if (plan.operation == nullptr) {
        printFinalStatus();
        const std::optional<uint32_t> onlyKind =
            invocation.device.empty() ? std::nullopt : std::optional<uint32_t>(plan.kindIndex);
        const ListingBus bus{backend, &outputs.recorder, session.pause()};
        outputs.listed = listAttachedDevices(
            catalogue, session.services(), bus, invocation.serial, invocation.path,
            [&](const ListedDevice& device) {
                if (!invocation.json) {
                    out << deviceLine(device) << std::endl;
                }
            },
            onlyKind);
        if (simulation == nullptr) {
            printAccessNotes(catalogue, err);
        }
        if (interrupts.caught()) {
            err << "orvanta-cli: list interrupted; the devices above may not be all\n";
            return kExitFailure;
        }
        if (dispatcher.selectionState() != 1) {
            outputs.outcome = HandlerOutcome(HandlerTask::FindDevices, Fault::NoDevices);
            return kExitFailure;
        }
        if (outputs.listed.empty()) {
            // Found, but not what the options named.
            err << "orvanta-cli: no device found"
                << (onlyKind ? std::string(" of kind ") + catalogue.kindAt(*onlyKind).displayName
                             : std::string())
                << (invocation.serial.empty() ? "" : " with serial " + invocation.serial)
                << (invocation.path.empty() ? "" : " at path " + invocation.path) << '\n';
            return kExitFailure;
        }
        return kExitSuccess;
    }

    const DeviceKind& wanted = catalogue.kindAt(plan.kindIndex);
    dispatcher.selectDevice(plan.kindIndex);
    if (dispatcher.selectionState() != 2) {
        // "Devices found, select one" would speak of other kinds.
        if (dispatcher.selectionState() == 1) {
            window.setStatus(kDeviceNotFound);
        } else {
            outputs.outcome = HandlerOutcome(HandlerTask::FindDevices, Fault::NoDevices);
        }
        printFinalStatus();
        const std::string found = attachedKinds(catalogue);
        err << "orvanta-cli: no " << wanted.displayName << " found"
            << (found.empty() ? "" : " (found: " + found + ")") << '\n';
        if (simulation == nullptr) {
            printAccessNotes(catalogue, err);
        }
        return kExitFailure;
    }

    // A bad file must not leave the instrument waiting in its bootloader.
    const bool update = plan.operation->command == Command::Update;
    const auto reportFindings = [&] {
        reportUpdateFindings(catalogue, session.services().flashDriver,
                             session.services().hexReader, plan.dialogAnswer, err);
    };
    if (update && dispatcher.refuseFirmwareFile(plan.dialogAnswer.c_str())) {
        printFinalStatus();
        reportFindings();
        return kExitFailure;
    }
    if (outputs.bar != nullptr) {
        window.setBarLayout(
            terminalColumns(2),
            operationBytes(invocation.command, catalogue, plan.dialogAnswer, invocation.range));
        const bool receives =
            invocation.command == Command::Save || invocation.command == Command::SaveBankB ||
            invocation.command == Command::Read || invocation.command == Command::Verify;
        outputs.bytes.onReadBack([&window] { window.redrawBar(); });
        window.countBytesWith(&outputs.bytes, receives ? ConsoleWindow::BarCount::Received
                                                       : ConsoleWindow::BarCount::Sent);
    }
    window.answerDialogsWith(plan.dialogAnswer);
    if (plan.operation->handler == nullptr) {
        BenchOperations bench(catalogue, window, session.services(), session.pause());
        BenchRequest request = benchRequest(invocation, plan.dialogAnswer);
        request.serial = session.services().flashDriver.options.halfKaySerial;
        const BenchOutcome outcome = bench.run(request);
        printFinalStatus();
        return outcome == BenchOutcome::Done ? kExitSuccess : kExitFailure;
    }
    (dispatcher.*plan.operation->handler)();
    printFinalStatus();
    const files::ReplacingFile& saveFile = session.services().presetTransfer.saveFile();
    if (!plan.operation->readsFile && saveFile.renameRefused()) {
        err << "orvanta-cli: The file was written whole, but the folder does not let it replace "
               "the chosen name (an append-only folder); nothing was replaced. Save into "
               "another folder.\n";
        outputs.explained = true;
    }
    if (!saveFile.leftover().empty()) {
        err << "orvanta-cli: the temporary file " << saveFile.leftover()
            << " could not be removed; delete it by hand\n";
    }
    const bool succeeded = outputs.outcome && outputs.outcome->succeeded();
    if (!plan.operation->readsFile && succeeded && !saveFile.folderForced()) {
        err << "orvanta-cli: warning: the file is saved, but its folder could not be forced to "
               "the disk; a power cut in the next moments could still lose it\n";
    }
    if (update) {
        reportFindings();
    }
    if (const FileDialogRules* refused = window.refusedDialog()) {
        err << "orvanta-cli: " << plan.dialogAnswer << ": the path is longer than the "
            << refused->longestPath << " characters the file dialog takes\n";
    }
    return succeeded ? kExitSuccess : kExitFailure;
}

int runSimulated(KnownKinds& kinds, const Plan& plan, InterruptCatcher& interrupts,
                 Outputs& outputs) {
    const Invocation& invocation = outputs.invocation;
    std::ostream& err = outputs.err;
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
            outputs.refusal = "--sim-state: " + problem;
            err << "orvanta-cli: " << outputs.refusal << '\n';
            return kExitBadArguments;
        }
    }
    sim::Simulation simulation(kinds.catalogue, *plan.simulation);
    for (const sim::NamedReadBackFault& fault : plan.readBackFaults) {
        for (const auto& instrument : simulation.instruments()) {
            if (&instrument->kind() == &kinds.catalogue.kindAt(fault.kindIndex)) {
                instrument->setReadBackFault(fault.fault);
            }
        }
    }
    if (!stateFolder.empty()) {
        for (const auto& instrument : simulation.instruments()) {
            if (!sim::loadInstrumentState(stateFolder, *instrument, problem)) {
                outputs.refusal = "--sim-state: " + problem;
                err << "orvanta-cli: " << outputs.refusal << '\n';
                return kExitBadArguments;
            }
        }
    }
    const int status =
        runOnBackend(kinds, simulation.backend(), &simulation, plan, interrupts, outputs);
    if (!stateFolder.empty() && status != kExitBadArguments) {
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

// After a failure: what it means, with the kind and the chosen file filled in.
void explainFinalStatus(const DeviceCatalogue& catalogue, const Plan& plan,
                        const Invocation& invocation, const std::optional<HandlerOutcome>& outcome,
                        const std::string& finalStatus, long messagesSent, std::ostream& err) {
    FailureContext context;
    if (plan.operation != nullptr) {
        const DeviceKind& kind = catalogue.kindAt(plan.kindIndex);
        context.kind = kind.displayName;
        context.key = kind.key;
        context.file = plan.dialogAnswer;
        context.fileSize = PresetFiles::fileLength(plan.dialogAnswer.c_str());
        context.expectedSize = invocation.command == Command::LoadWavetables
                                   ? PresetFiles::kWavetableFileSize
                                   : PresetFiles::presetFileSizeFor(catalogue);
    }
    const bool saves =
        invocation.command == Command::Save || invocation.command == Command::SaveBankB;
    const Direction direction = plan.operation == nullptr ? Direction::Any
                                : saves                   ? Direction::Save
                                                          : Direction::Load;
    if (!outcome) {
        return;
    }
    const std::optional<int> code =
        outcome->fault == Fault::Code ? outcome->code : std::optional<int>();
    if (direction == Direction::Load && code == PresetTransfer::kLoadInterrupted) {
        err << "orvanta-cli: The load stopped at Ctrl+C or a kill after " << messagesSent
            << " messages had been sent; the instrument was told to leave the PC connection and "
               "may hold part of the file. Load the file again.\n";
        return;
    }
    if (direction == Direction::Load && code == 1 && messagesSent > 0) {
        // The file stopped reading part way: the table's "nothing was sent" is not true.
        err << "orvanta-cli: The file could not be read to its end after " << messagesSent
            << " messages had been sent; the instrument may hold part of the file. Check that "
               "the file is still there and whole, then load it again.\n";
        return;
    }
    // The bench commands have their own table first: their texts mean other things than an
    // update's ("Verify failed at ..." writes nothing).
    if (plan.operation != nullptr && benchCommandOf(plan.operation->command)) {
        if (const auto explanation = explainBenchFailure(finalStatus, context.kind)) {
            err << "orvanta-cli: " << *explanation << '\n';
            return;
        }
    }
    if (const auto explanation = explainFailure(*outcome, direction, context)) {
        err << "orvanta-cli: " << *explanation << '\n';
    }
}

void printJson(const DeviceCatalogue& catalogue, const Plan& plan, const Outputs& outputs,
               int status) {
    if (plan.operation == nullptr) {
        outputs.out << jsonText(listJson(outputs.listed)) << '\n';
        return;
    }
    OperationReport report;
    report.command = plan.operation->name;
    report.kind = catalogue.kindAt(plan.kindIndex).displayName;
    if (outputs.device) {
        report.serial = outputs.device->serialNumber;
        report.path = outputs.device->path;
    }
    report.statuses = outputs.recorder.statuses();
    report.finalStatus = outputs.recorder.finalStatus();
    if (outputs.outcome) {
        report.code = outputs.outcome->code;
    }
    report.written = plan.operation->command != Command::Save &&
                     plan.operation->command != Command::SaveBankB &&
                     outputs.recorder.wroteDuringTransfer();
    report.exitStatus = status;
    outputs.out << jsonText(operationJson(report)) << '\n';
}

// The files a trace may not be: what the command reads, the file a save replaces (as its
// dialog completes the name).
std::vector<fs::path> commandFiles(const Plan& plan) {
    std::vector<fs::path> files;
    if (plan.operation == nullptr) {
        return files;
    }
    files.push_back(pathFromUtf8(plan.dialogAnswer));
    if (!plan.operation->readsFile) {
        if (const auto completed = acceptChosenPath(fileDialogRules(FileDialogKind::PresetToSave),
                                                    plan.dialogAnswer)) {
            files.push_back(pathFromUtf8(*completed));
        }
    }
    return files;
}

// inspect -q: only the last line of what it prints.
int inspectQuietly(const Invocation& invocation, DeviceCatalogue& catalogue,
                   std::optional<uint32_t> kind, std::ostream& out, std::ostream& err) {
    std::ostringstream lines;
    const int status =
        inspectFirmwareFile(invocation.file, invocation.binOut, catalogue, kind, lines, err, false);
    std::string text = lines.str();
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    if (!text.empty()) {
        out << text.substr(text.find_last_of('\n') + 1) << '\n';
    }
    return status;
}

}  // namespace

int runInvocation(const Invocation& invocation, std::ostream& out, std::ostream& err,
                  std::ostream* progress, const RunSeams& seams) {
    auto kinds = std::make_unique<KnownKinds>();
    const auto refuse = [&](const std::string& problem) {
        if (invocation.json) {
            out << refusalJson(problem) << '\n';
        }
        err << "orvanta-cli: " << problem << '\n';
        return kExitBadArguments;
    };
    Plan plan;
    if (const auto problem = makePlan(kinds->catalogue, invocation, plan)) {
        return refuse(*problem);
    }
    if (invocation.command == Command::Inspect) {
        const std::optional<uint32_t> kind =
            invocation.device.empty() ? std::nullopt : std::optional<uint32_t>(plan.kindIndex);
        if (invocation.quiet && !invocation.json) {
            return inspectQuietly(invocation, kinds->catalogue, kind, out, err);
        }
        return inspectFirmwareFile(invocation.file, invocation.binOut, kinds->catalogue, kind, out,
                                   err, invocation.json);
    }

    TraceFile traceFile;
    std::optional<HidTrace> trace;
    if (invocation.trace == "-") {
        trace.emplace(err, steadyClockMs);
    } else if (!invocation.trace.empty()) {
        const fs::path stateFolder =
            plan.simulation ? pathFromUtf8(invocation.simState) : fs::path();
        if (const auto problem =
                traceFile.open(invocation.trace, commandFiles(plan), stateFolder)) {
            return refuse("--trace " + *problem);
        }
        trace.emplace(traceFile.stream(), steadyClockMs);
    }
    if (trace) {
        trace->header(traceHeader(invocation, plan));
    }
    TransferBytes bytes(trace ? &*trace : nullptr);
    RunRecorder recorder(&bytes);
    std::ostream nowhere(nullptr);
    const bool textStatus = !invocation.quiet && !invocation.json;
    Outputs outputs{invocation,
                    textStatus ? out : nowhere,
                    out,
                    err,
                    textStatus ? progress : nullptr,
                    recorder,
                    trace ? &*trace : nullptr,
                    bytes,
                    {},
                    std::nullopt,
                    {},
                    false,
                    &seams,
                    std::nullopt};

    InterruptCatcher interrupts;
    int status = kExitFailure;
    if (plan.simulation) {
        status = runSimulated(*kinds, plan, interrupts, outputs);
    } else {
        HidapiBackend backend;
        status = runOnBackend(*kinds, backend, nullptr, plan, interrupts, outputs);
    }
    if (status == kExitBadArguments) {
        if (invocation.json) {
            out << refusalJson(outputs.refusal) << '\n';
        }
        return status;
    }
    if (invocation.json) {
        printJson(kinds->catalogue, plan, outputs, status);
    }
    if (status == kExitFailure && !outputs.explained) {
        explainFinalStatus(kinds->catalogue, plan, invocation, outputs.outcome,
                           recorder.finalStatus(), recorder.writesDuringTransfer(), err);
    }
    // After the operation's own result, which stands: the trace is a help, not the work.
    if (!traceFile.close()) {
        err << "orvanta-cli: --trace " << invocation.trace
            << ": could not be written whole; the trace is incomplete\n";
        status = kExitFailure;
    }
    return status;
}

}  // namespace orvanta::cli
