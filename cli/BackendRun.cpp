#include "cli/BackendRun.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/BackupOperation.h"
#include "app/BenchOperations.h"
#include "app/MainWindow.h"
#include "app/OutcomeTable.h"
#include "app/RequestDispatcher.h"
#include "app/ToolCore.h"
#include "app/ToolServices.h"
#include "cli/AccessNotes.h"
#include "cli/BenchCommands.h"
#include "cli/ConsoleWindow.h"
#include "cli/DeviceListing.h"
#include "cli/DeviceSelection.h"
#include "cli/DialogPaths.h"
#include "cli/EscapedText.h"
#include "cli/HexFileReport.h"
#include "cli/Identification.h"
#include "cli/Operations.h"
#include "cli/ProgressBytes.h"
#include "cli/TerminalColumns.h"
#include "cli/UpdateChoices.h"
#include "cli/UpdateFindings.h"
#include "devices/DevicePick.h"
#include "devices/KnownKinds.h"
#include "devices/Pause.h"
#include "devices/PlugInWait.h"
#include "firmware/KbootVersionQuery.h"
#include "sim/Simulation.h"

namespace orvanta::cli {
namespace {

// The same words for every file the tool writes (save, read).
void warnFolderNotForced(std::ostream& err) {
    err << "orvanta-cli: warning: the file is saved, but its folder could not be forced to the "
           "disk; a power cut in the next moments could still lose it\n";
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

void printAccessNotes(const DeviceCatalogue& catalogue, HidBackend& backend, std::ostream& err) {
    for (const std::string& note : deviceAccessNotes(catalogue, backend)) {
        err << "orvanta-cli: " << note << '\n';
    }
}

// The tool's objects for one run; the backend outlives everything that uses it.
class Session {
  public:
    Session(KnownKinds& kinds, HidBackend& backend, const RunParts& parts, std::ostream& out,
            std::ostream* progress)
        : pause_(parts.pause),
          window_(parts.makeConsole(kinds.catalogue, out, progress)),
          core_(std::make_unique<ToolCore>(kinds.catalogue, *window_, backend, pause_)) {
        core_->services.watchInterrupts(InterruptCatcher::flag());
    }

    ConsoleWindow& window() { return *window_; }
    RequestDispatcher& dispatcher() { return core_->dispatcher; }
    Pause& pause() { return pause_; }
    ToolServices& services() { return core_->services; }

  private:
    Pause& pause_;
    std::unique_ptr<ConsoleWindow> window_;
    std::unique_ptr<ToolCore> core_;
};

// --wait: "Waiting for Brio..." once, then up to SECONDS for it to be plugged in; what is
// found then, or not, the run shows as without the option.
void waitForNamedInstrument(const DeviceCatalogue& catalogue, DeviceLink& link, const Plan& plan,
                            const Invocation& invocation, Pause& pause, Outputs& outputs) {
    const bool named = plan.operation != nullptr || !invocation.device.empty();
    const std::optional<uint32_t> kind =
        named ? std::optional<uint32_t>(plan.kindIndex) : std::nullopt;
    const std::string name = named ? catalogue.kindAt(plan.kindIndex).displayName : "an instrument";
    waitForInstrument(link, catalogue, kind, invocation.serial, invocation.path,
                      *invocation.waitSeconds * 1000, pause,
                      [&] { outputs.status << "Waiting for " << name << "..." << std::endl; });
}

// The steps of one run; each returns the exit status when the run ends there.
class BackendRun {
  public:
    BackendRun(KnownKinds& kinds, HidBackend& backend, sim::Simulation* simulation,
               const Plan& plan, const RunParts& parts, InterruptCatcher& interrupts,
               Outputs& outputs)
        : catalogue_(kinds.catalogue),
          backend_(backend),
          simulation_(simulation),
          plan_(plan),
          invocation_(outputs.invocation),
          interrupts_(interrupts),
          outputs_(outputs),
          session_(kinds, backend, parts, outputs.status, outputs.bar) {}

    int run();

  private:
    void watchWindow();
    void watchStatusTexts();
    std::optional<int> chooseDevice();
    int listDevices();
    std::optional<int> selectKind();
    int runCommand();
    // The firmware file as read for the image, for the trace and the ledger.
    void noteFirmwareRead();
    int runOperation();
    // The exit status of the outcome reported last.
    int endedWith() const;
    void prepareBar();
    void reportAfterHandler(bool succeeded);
    // identify: the flash compared with the releases, as a line or for --json.
    void reportIdentification(std::span<const uint8_t> flash);
    // --quiet: the one status line, at the end.
    void printFinalStatus();

    DeviceCatalogue& catalogue_;
    HidBackend& backend_;
    sim::Simulation* simulation_;
    const Plan& plan_;
    const Invocation& invocation_;
    InterruptCatcher& interrupts_;
    Outputs& outputs_;
    Session session_;
};

void BackendRun::printFinalStatus() {
    const std::string& last = session_.window().lastStatus();
    if (invocation_.quiet && !invocation_.json && !last.empty()) {
        outputs_.out << last << '\n';
    }
}

void BackendRun::watchWindow() {
    ConsoleWindow& window = session_.window();
    if (simulation_ != nullptr) {
        // The reset button of the instrument worked with when it is known before the run
        // (several may wait at once in one process), else of the one the update opened last.
        window.onUserPrompt([this](const std::string&) {
            if (outputs_.device) {
                simulation_->resetRequested(*outputs_.device);
            } else {
                simulation_->resetRequested();
            }
        });
    }
    const bool catches = plan_.operation != nullptr && plan_.operation->catchesInterrupts;
    window.onTransfer([this, catches](std::optional<TransferKind> started) {
        if (started) {
            outputs_.recorder.transferStarted(*started);
            if (catches) {
                interrupts_.catchFromNow();
            }
        }
    });
    window.onOutcome([this](const HandlerOutcome& outcome) { outputs_.outcome = outcome; });
    window.onNote([this](const HandlerNote& note) {
        outputs_.notes.push_back(note);
        outputs_.err << "orvanta-cli: "
                     << (note.kind == NoteKind::SidecarNotWritten ? "warning: " : "note: ")
                     << note.text << '\n'
                     << std::flush;
    });
    watchStatusTexts();
    session_.services().link.setObserver(&outputs_.recorder);
    applyUpdateChoices(invocation_, session_.services().flashDriver.options);
    session_.dispatcher().backUpBeforeUpdate(plan_.backupFolder);
    if (invocation_.waitSeconds) {
        // --wait also waits for another program to let the instrument go.
        session_.services().claims.waitMs = *invocation_.waitSeconds * 1000;
    }
}

void BackendRun::watchStatusTexts() {
    ConsoleWindow& window = session_.window();
    window.onStatus([this](const std::string& text) { outputs_.recorder.status(text); });
    // Without status lines the user must still be told to act.
    if (invocation_.quiet || invocation_.json) {
        window.onUserPrompt([&window, &err = outputs_.err](const std::string&) {
            err << window.lastStatus() << '\n' << std::flush;
        });
    }
    if (outputs_.trace != nullptr) {
        window.onStatus([this](const std::string& text) { outputs_.trace->status(text); });
        outputs_.trace->identifyWith(
            [this](uint16_t vendorId, uint16_t productId, const std::string& path) {
                return path.empty() ? session_.services().link.identify(vendorId, productId)
                                    : knownDeviceAtPath(backend_, catalogue_, path);
            });
    }
}

std::optional<int> BackendRun::chooseDevice() {
    ToolServices& services = session_.services();
    const DeviceSelection selection =
        selectDevice(services.link, catalogue_.kindAt(plan_.kindIndex), invocation_.serial,
                     invocation_.path, invocation_.port);
    if (selection.refusal != 0) {
        if (selection.refusal == kExitBadArguments) {
            outputs_.refusal = selection.problem.front();
        } else {
            session_.window().endWith({HandlerTask::SelectDevice, Fault::DeviceNotFound});
            printFinalStatus();
        }
        for (const std::string& line : selection.problem) {
            outputs_.err << "orvanta-cli: " << line << '\n';
        }
        return selection.refusal;
    }
    outputs_.device = selection.device;
    if (selection.choice) {
        services.link.choose(&*selection.choice);
        // Its bootloader is known by the same serial, also among other HalfKay ones.
        services.flashDriver.options.halfKaySerial = selection.device->serialNumber;
    }
    return std::nullopt;
}

int BackendRun::listDevices() {
    std::ostream& err = outputs_.err;
    printFinalStatus();
    const std::optional<uint32_t> onlyKind =
        invocation_.device.empty() ? std::nullopt : std::optional<uint32_t>(plan_.kindIndex);
    const ListingBus bus{backend_, &outputs_.recorder, session_.pause()};
    outputs_.listed = listAttachedDevices(
        catalogue_, session_.services(), bus, invocation_.serial, invocation_.path,
        [this](const ListedDevice& device) {
            if (!invocation_.json) {
                outputs_.out << deviceLine(device) << std::endl;
            }
        },
        onlyKind, invocation_.port);
    if (simulation_ == nullptr) {
        printAccessNotes(catalogue_, backend_, err);
    }
    if (interrupts_.caught()) {
        err << "orvanta-cli: list interrupted; the devices above may not be all\n";
        return kExitFailure;
    }
    if (session_.dispatcher().selectionState() != 1) {
        return endedWith();
    }
    if (outputs_.listed.empty()) {
        // Found, but not what the options named.
        err << "orvanta-cli: no device found"
            << (onlyKind ? std::string(" of kind ") + catalogue_.kindAt(*onlyKind).displayName
                         : std::string())
            << (invocation_.serial.empty() ? ""
                                           : " with serial " + escapedForText(invocation_.serial))
            << (invocation_.path.empty() ? "" : " at path " + escapedForText(invocation_.path))
            << '\n';
        return kExitFailure;
    }
    return kExitSuccess;
}

std::optional<int> BackendRun::selectKind() {
    RequestDispatcher& dispatcher = session_.dispatcher();
    dispatcher.selectNamedKind(plan_.kindIndex);
    if (dispatcher.selectionState() == 2) {
        return std::nullopt;
    }
    // Discovery ended on "No devices found", or the selection on "Device not found".
    printFinalStatus();
    const std::string found = attachedKinds(catalogue_);
    outputs_.err << "orvanta-cli: no " << catalogue_.kindAt(plan_.kindIndex).displayName << " found"
                 << (found.empty() ? "" : " (found: " + found + ")") << '\n';
    if (simulation_ == nullptr) {
        printAccessNotes(catalogue_, backend_, outputs_.err);
    }
    return endedWith();
}

int BackendRun::endedWith() const {
    return outputs_.outcome ? exitStatusOf(*outputs_.outcome) : kExitFailure;
}

void BackendRun::prepareBar() {
    ConsoleWindow& window = session_.window();
    const Command command = invocation_.command;
    // An update's file has passed its check by now: the image that check loaded is counted.
    const FirmwareImage* checked =
        command == Command::Update ? &session_.services().image : nullptr;
    window.setBarLayout(terminalColumns(2), operationBytes(command, catalogue_, plan_.dialogAnswer,
                                                           invocation_.range, checked));
    const bool receives = command == Command::Save || command == Command::SaveBankB ||
                          command == Command::Read || command == Command::Verify ||
                          command == Command::Identify;
    outputs_.bytes.onReadBack([&window] { window.redrawBar(); });
    window.countBytesWith(&outputs_.bytes, receives ? ConsoleWindow::BarCount::Received
                                                    : ConsoleWindow::BarCount::Sent);
}

int BackendRun::runCommand() {
    const int status = runOperation();
    noteFirmwareRead();
    if (const auto version = session_.services().kboot.bootloaderVersion()) {
        outputs_.bootloaderVersion = kbootVersionText(*version);
    }
    return status;
}

void BackendRun::noteFirmwareRead() {
    const Command command = plan_.operation->command;
    if (command != Command::Update && command != Command::Verify) {
        return;
    }
    const auto read = session_.services().hexReader.lastRead();
    if (!read) {
        return;
    }
    outputs_.firmwareRead = Outputs::FileRead{read->size, read->sha256};
    if (outputs_.trace != nullptr) {
        outputs_.trace->fileRead(plan_.dialogAnswer, read->size, read->sha256);
    }
}

int BackendRun::runOperation() {
    ConsoleWindow& window = session_.window();
    ToolServices& services = session_.services();
    // From here the command's own outcome decides, not the selection's.
    outputs_.outcome.reset();
    // A bad file must not leave the instrument waiting in its bootloader, nor a path the
    // firmware dialog would not take.
    const bool update = plan_.operation->command == Command::Update;
    if (update) {
        if (const auto refusal =
                dialogRefusal(fileDialogRules(FileDialogKind::Firmware), plan_.dialogAnswer)) {
            // As the dialog would end it, before the reset prompt.
            window.report({HandlerTask::Update, Fault::Cancelled});
            printFinalStatus();
            outputs_.err << "orvanta-cli: " << *refusal << '\n';
            return endedWith();
        }
    }
    if (update && session_.dispatcher().refuseFirmwareFile(plan_.dialogAnswer.c_str())) {
        printFinalStatus();
        reportUpdateFindings(catalogue_, services.flashDriver, services.hexReader,
                             plan_.dialogAnswer, outputs_.err);
        return endedWith();
    }
    if (outputs_.bar != nullptr) {
        prepareBar();
    }
    window.answerDialogsWith(plan_.dialogAnswer);
    if (plan_.operation->command == Command::Backup) {
        BackupOperation backup(catalogue_, window, services, session_.pause());
        BackupRequest request;
        request.parentFolder = plan_.dialogAnswer;
        request.serial = services.flashDriver.options.halfKaySerial;
        request.bootloaderWaitMs = services.flashDriver.options.bootloaderWaitMs;
        const BackupResult result = backup.run(request);
        printFinalStatus();
        if (!result.folder.empty()) {
            outputs_.err << "orvanta-cli: backup folder " << result.folder
                         << (result.saved ? "" : " (incomplete: no manifest)") << '\n';
        }
        return endedWith();
    }
    if (plan_.operation->handler == nullptr) {
        BenchOperations bench(catalogue_, window, services, session_.pause());
        BenchRequest request = benchRequest(invocation_, plan_.dialogAnswer);
        request.serial = services.flashDriver.options.halfKaySerial;
        request.into = outputs_.data;
        std::vector<uint8_t> flash;
        if (invocation_.command == Command::Identify) {
            request.flashInto = &flash;
        }
        const BenchOutcome outcome = bench.run(request);
        printFinalStatus();
        if (outcome == BenchOutcome::Done && !bench.fileFolderForced()) {
            warnFolderNotForced(outputs_.err);
        }
        if (!flash.empty()) {
            reportIdentification(flash);
        }
        return endedWith();
    }
    (session_.dispatcher().*plan_.operation->handler)();
    printFinalStatus();
    const bool succeeded = endedWith() == kExitSuccess;
    reportAfterHandler(succeeded);
    if (update) {
        reportUpdateFindings(catalogue_, services.flashDriver, services.hexReader,
                             plan_.dialogAnswer, outputs_.err);
    }
    if (const FileDialogRules* refused = window.refusedDialog()) {
        outputs_.err << "orvanta-cli: "
                     << dialogRefusal(*refused, plan_.dialogAnswer).value_or(plan_.dialogAnswer)
                     << '\n';
    }
    return endedWith();
}

void BackendRun::reportIdentification(std::span<const uint8_t> flash) {
    const DeviceKind& kind = catalogue_.kindAt(plan_.kindIndex);
    const Identification found = identifyFlash(flash, invocation_.releases, kind,
                                               session_.services().hexReader, outputs_.err);
    if (invocation_.json) {
        outputs_.identification = identificationJson(found);
        return;
    }
    std::string instrument = kind.displayName;
    if (outputs_.device && !outputs_.device->serialNumber.empty()) {
        instrument += " " + escapedForText(outputs_.device->serialNumber);
    }
    outputs_.out << identificationLine(instrument, found) << '\n';
}

// What the saved file's folder did that the status text does not say.
void BackendRun::reportAfterHandler(bool succeeded) {
    std::ostream& err = outputs_.err;
    const files::ReplacingFile& saveFile = session_.services().presetTransfer.saveFile();
    if (!plan_.operation->readsFile && saveFile.renameRefused()) {
        err << "orvanta-cli: The file was written whole, but the folder does not let it replace "
               "the chosen name (an append-only folder); nothing was replaced. Save into "
               "another folder.\n";
        outputs_.explained = true;
    }
    if (!saveFile.leftover().empty()) {
        err << "orvanta-cli: the temporary file " << saveFile.leftover()
            << " could not be removed; delete it by hand\n";
    }
    if (!plan_.operation->readsFile && succeeded && !saveFile.folderForced()) {
        warnFolderNotForced(err);
    }
}

int BackendRun::run() {
    watchWindow();
    if (invocation_.waitSeconds) {
        waitForNamedInstrument(catalogue_, session_.services().link, plan_, invocation_,
                               session_.pause(), outputs_);
    }
    if (plan_.operation != nullptr) {
        if (const std::optional<int> refused = chooseDevice()) {
            return *refused;
        }
    } else {
        // A listing holds nothing that an interruption could leave half done; it ends with
        // what it found so far.
        interrupts_.catchFromNow();
    }
    session_.dispatcher().findDevices();
    if (plan_.operation == nullptr) {
        return listDevices();
    }
    if (const std::optional<int> missing = selectKind()) {
        return *missing;
    }
    return runCommand();
}

}  // namespace

int runOnBackend(KnownKinds& kinds, HidBackend& backend, sim::Simulation* simulation,
                 const Plan& plan, const RunParts& parts, InterruptCatcher& interrupts,
                 Outputs& outputs) {
    BackendRun run(kinds, backend, simulation, plan, parts, interrupts, outputs);
    return run.run();
}

}  // namespace orvanta::cli
