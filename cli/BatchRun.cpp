#include "cli/BatchRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/BenchJobs.h"
#include "app/LedgerFile.h"
#include "app/LedgerReading.h"
#include "app/LedgerRow.h"
#include "app/MainWindow.h"
#include "app/OutcomeTable.h"
#include "cli/BackendRun.h"
#include "cli/BatchDisplay.h"
#include "cli/BatchPlan.h"
#include "cli/ConsoleWindow.h"
#include "cli/JsonReport.h"
#include "cli/LineSink.h"
#include "cli/Operations.h"
#include "cli/RunRecorder.h"
#include "cli/RunReports.h"
#include "cli/TraceFile.h"
#include "cli/TransferBytes.h"
#include "devices/BootloaderEntry.h"
#include "devices/DeviceCatalogue.h"
#include "devices/KnownKinds.h"
#include "devices/Pause.h"
#include "files/FileDigest.h"
#include "files/Utf8Paths.h"
#include "firmware/UpdateOptions.h"
#include "sim/Simulation.h"

namespace orvanta::cli {
namespace {

// How an instrument's part of the run ended, as the table and the ledger say it.
enum class Ending { Succeeded, Failed, Unplugged, Interrupted, Skipped, NotStarted };

const char* endingName(Ending ending) {
    switch (ending) {
        case Ending::Succeeded:
            return "ok";
        case Ending::Failed:
            return "failed";
        case Ending::Unplugged:
            return "unplugged";
        case Ending::Interrupted:
            return "interrupted";
        case Ending::Skipped:
            return "skipped";
        case Ending::NotStarted:
            return "not started";
    }
    return "failed";
}

bool counts(Ending ending) {
    return ending == Ending::Succeeded || ending == Ending::Skipped;
}

struct Instrument {
    HidDeviceInfo device;  // as found, or only the name asked for when not found
    std::string label;     // its serial, or "port 1-2", or its path
    std::size_t row = 0;
    Ending ending = Ending::NotStarted;
    std::string result;  // the final status text, or what stands in for one
    std::optional<HandlerOutcome> outcome;
    double seconds = 0;
    nlohmann::json report;
    std::optional<std::string> bootloaderVersion;
    std::string file;  // the file it read or wrote, as named for it
    // An update's or verify's firmware file as its image was read.
    std::optional<Outputs::FileRead> firmwareRead;
};

std::string labelOf(const HidDeviceInfo& device, bool serialIsUnique) {
    if (!device.serialNumber.empty() && serialIsUnique) {
        return device.serialNumber;
    }
    if (!device.port.empty()) {
        return "port " + device.port;
    }
    return device.path;
}

// The console of one instrument's work: its statuses, percentages and reset requests go to
// the run's display as well.
class InstrumentConsole final : public ConsoleWindow {
  public:
    InstrumentConsole(const DeviceCatalogue& catalogue, std::ostream& out, BatchDisplay& display,
                      std::size_t row)
        : ConsoleWindow(catalogue, out, nullptr), display_(display), row_(row) {}

  protected:
    void applyStatus(const std::string& text) override {
        ConsoleWindow::applyStatus(text);
        display_.status(row_, text);
    }
    void applyProgress(ProgressMode mode, int position) override {
        ConsoleWindow::applyProgress(mode, position);
        display_.progress(
            row_, mode == ProgressMode::Counting ? std::optional<int>(position) : std::nullopt);
    }
    void applyUserPrompt(const std::string& text) override {
        ConsoleWindow::applyUserPrompt(text);
        display_.prompted(row_);
    }

  private:
    BatchDisplay& display_;
    const std::size_t row_;
};

class ManyRun {
  public:
    ManyRun(KnownKinds& kinds, HidBackend& backend, sim::Simulation* simulation, const Plan& plan,
            const RunParts& parts, InterruptCatcher& interrupts, Outputs& outputs)
        : kind_(kinds.catalogue.kindAt(plan.kindIndex)),
          backend_(backend),
          simulation_(simulation),
          plan_(plan),
          parts_(parts),
          interrupts_(interrupts),
          outputs_(outputs),
          invocation_(outputs.invocation),
          display_(quietLines() ? nullptr : &outputs.out, quietLines() ? nullptr : outputs.bar,
                   outputs.err, kind_.displayName) {}

    int run();

  private:
    bool quietLines() const { return outputs_.invocation.quiet || outputs_.invocation.json; }
    // The devices at the kind's own ids (running, or in a KBOOT bootloader) and, for names
    // asked for, at the HalfKay ids.
    std::vector<HidDeviceInfo> attached(bool withHalfKay);
    std::vector<HidDeviceInfo> chosenAtStart();
    bool stillAttached(const HidDeviceInfo& device);
    Instrument& add(const HidDeviceInfo& device, bool serialIsUnique);
    void work(Instrument& instrument, bool serialIsUnique);
    void ended(Instrument& instrument);
    // Whether the ledger has a success row of this command with this file for the instrument.
    bool doneBefore(const HidDeviceInfo& device) const;
    std::optional<int> openLedger();
    void runListed();
    void watch();
    int finish();

    const DeviceKind& kind_;
    HidBackend& backend_;
    sim::Simulation* simulation_;
    const Plan& plan_;
    const RunParts& parts_;
    InterruptCatcher& interrupts_;
    Outputs& outputs_;
    const Invocation& invocation_;
    BatchDisplay display_;

    std::mutex mutex_;
    // Each instrument's record stays where it is while others are added.
    std::vector<std::unique_ptr<Instrument>> instruments_;
    std::atomic<bool> failed_{false};

    // --ledger, and the file every instrument reads (update, load, verify): its SHA-256 and
    // size, taken once.
    std::optional<LedgerFile> ledger_;
    std::string sharedDigest_;
    std::optional<uint64_t> sharedSize_;
    std::atomic<bool> ledgerFailed_{false};
};

std::vector<HidDeviceInfo> ManyRun::attached(bool withHalfKay) {
    std::vector<HidDeviceInfo> devices =
        backend_.enumerate(kind_.usbVendorId(), kind_.usbProductId());
    if (withHalfKay && kind_.hasBootloader(BootloaderFamily::HalfKay)) {
        for (HidDeviceInfo& device :
             backend_.enumerate(kHalfKayIds.vendorId, kHalfKayIds.productId)) {
            devices.push_back(std::move(device));
        }
    }
    return devices;
}

std::vector<HidDeviceInfo> ManyRun::chosenAtStart() {
    if (invocation_.all) {
        return attached(false);
    }
    // Each name as asked for: found, with what the bus tells of it, or only the name, so that
    // its own run says it is missing.
    const bool bySerial = !invocation_.serial.empty();
    const std::vector<HidDeviceInfo> now = attached(true);
    std::vector<HidDeviceInfo> chosen;
    for (const std::string& name : listedNames(bySerial ? invocation_.serial : invocation_.port)) {
        HidDeviceInfo device;
        (bySerial ? device.serialNumber : device.port) = name;
        for (const HidDeviceInfo& candidate : now) {
            if ((bySerial ? candidate.serialNumber : candidate.port) == name) {
                device = candidate;
                break;
            }
        }
        const bool twice = std::any_of(chosen.begin(), chosen.end(), [&](const HidDeviceInfo& d) {
            return (bySerial ? d.serialNumber : d.port) == name;
        });
        if (!twice) {
            chosen.push_back(device);
        }
    }
    return chosen;
}

bool ManyRun::stillAttached(const HidDeviceInfo& device) {
    for (const HidDeviceInfo& now : attached(true)) {
        if (!device.serialNumber.empty() ? now.serialNumber == device.serialNumber
                                         : now.port == device.port) {
            return true;
        }
    }
    return false;
}

Instrument& ManyRun::add(const HidDeviceInfo& device, bool serialIsUnique) {
    auto instrument = std::make_unique<Instrument>();
    instrument->device = device;
    instrument->label = labelOf(device, serialIsUnique);
    instrument->row = display_.add(instrument->label);
    std::lock_guard guard(mutex_);
    instruments_.push_back(std::move(instrument));
    return *instruments_.back();
}

void ManyRun::work(Instrument& instrument, bool serialIsUnique) {
    const auto started = std::chrono::steady_clock::now();
    const Invocation one = invocationFor(invocation_, instrument.device, kind_.key, serialIsUnique);
    KnownKinds kinds;
    LineSink errLines([&](const std::string& line) { display_.note(instrument.row, line); });
    std::ostream nowhere(nullptr);
    std::ostringstream report;
    Plan plan;
    int status = kExitBadArguments;
    std::optional<HandlerOutcome> outcome;
    std::string finalStatus;
    if (const auto problem = makePlan(kinds.catalogue, one, plan)) {
        errLines << "orvanta-cli: " << *problem << '\n';
        finalStatus = *problem;
        if (one.json) {
            report << refusalJson(*problem);
        }
    } else {
        TraceFile traceFile;
        std::optional<HidTrace> trace;
        if (const auto refused = openTrace(one, plan, traceFile, trace, errLines)) {
            errLines << "orvanta-cli: --trace " << *refused << '\n';
            finalStatus = "--trace " + *refused;
        } else {
            TransferBytes bytes(trace ? &*trace : nullptr);
            RunRecorder recorder(&bytes);
            Outputs outputs(one, nowhere, report, errLines, nullptr, recorder,
                            trace ? &*trace : nullptr, bytes);
            const std::size_t row = instrument.row;
            const RunParts parts{parts_.pause, parts_.simulatedTime,
                                 [&](const DeviceCatalogue& catalogue, std::ostream& out,
                                     std::ostream*) -> std::unique_ptr<ConsoleWindow> {
                                     return std::make_unique<InstrumentConsole>(catalogue, out,
                                                                                display_, row);
                                 }};
            status = runOnBackend(kinds, backend_, simulation_, plan, parts, interrupts_, outputs);
            if (status != kExitBadArguments && one.json) {
                printJson(kinds.catalogue, plan, outputs, status);
            }
            if (status == kExitFailure && !outputs.explained) {
                explainFinalStatus(kinds.catalogue, plan, one, outputs.outcome,
                                   outputs.recorder.writesDuringTransfer(), errLines);
            }
            if (!traceFile.close()) {
                errLines << "orvanta-cli: --trace " << one.trace
                         << ": could not be written whole; the trace is incomplete\n";
            }
            outcome = outputs.outcome;
            finalStatus = outputs.recorder.finalStatus();
            instrument.bootloaderVersion = outputs.bootloaderVersion;
            instrument.firmwareRead = outputs.firmwareRead;
        }
    }
    instrument.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    instrument.outcome = outcome;
    instrument.result = finalStatus;
    if (plan.operation != nullptr && !commandFiles(plan).empty()) {
        instrument.file = utf8FromPath(commandFiles(plan).back());
    }
    if (status == kExitSuccess) {
        instrument.ending = Ending::Succeeded;
    } else if (outcome && outcome->fault == Fault::Interrupted) {
        instrument.ending = Ending::Interrupted;
    } else if (status != kExitBadArguments && !instrument.device.path.empty() &&
               !stillAttached(instrument.device)) {
        instrument.ending = Ending::Unplugged;
    } else {
        instrument.ending = Ending::Failed;
    }
    if (one.json) {
        const std::string text = report.str();
        instrument.report = nlohmann::json::parse(text, nullptr, false);
        if (instrument.report.is_discarded()) {
            instrument.report = nlohmann::json::object();
        }
    }
    ended(instrument);
}

void ManyRun::ended(Instrument& instrument) {
    if (!counts(instrument.ending)) {
        failed_ = true;
    }
    if (!ledger_ || instrument.ending == Ending::NotStarted) {
        return;
    }
    LedgerRow row;
    row.utcTime = utcTimeText(std::chrono::system_clock::now());
    row.toolVersion = std::string(MainWindow::kVersionText).substr(1);
    row.command = operationOf(invocation_.command)->name;
    row.kind = kind_.displayName;
    row.serial = instrument.device.serialNumber;
    row.port = instrument.device.port;
    row.bootloaderVersion = instrument.bootloaderVersion.value_or("");
    row.fileName = instrument.file;
    if (instrument.firmwareRead) {
        // The bytes written, which a file replaced during the run may not share with the
        // digest taken at the start.
        row.fileSize = instrument.firmwareRead->size;
        row.fileSha256 = instrument.firmwareRead->sha256;
    } else if (plan_.operation->readsFile) {
        row.fileSize = sharedSize_;
        row.fileSha256 = sharedDigest_;
    } else if (instrument.ending == Ending::Succeeded && !instrument.file.empty()) {
        std::error_code failed;
        const auto size = std::filesystem::file_size(pathFromUtf8(instrument.file), failed);
        row.fileSize = failed ? std::nullopt : std::optional<uint64_t>(size);
        row.fileSha256 = files::fileSha256Hex(instrument.file).value_or("");
    }
    row.result = endingName(instrument.ending);
    const char* fault = instrument.outcome ? faultName(*instrument.outcome) : nullptr;
    row.fault = fault != nullptr ? fault : (counts(instrument.ending) ? "" : kOtherFault);
    row.elapsed = std::chrono::milliseconds(static_cast<long long>(instrument.seconds * 1000));
    if (!ledger_->append(row)) {
        ledgerFailed_ = true;
        display_.note(instrument.row, "orvanta-cli: --ledger " + invocation_.ledger +
                                          ": its row could not be written");
    }
}

bool ManyRun::doneBefore(const HidDeviceInfo& device) const {
    return ledger_ && !sharedDigest_.empty() &&
           alreadyDone(ledger_->rows(), operationOf(invocation_.command)->name, device.serialNumber,
                       sharedDigest_);
}

std::optional<int> ManyRun::openLedger() {
    if (plan_.operation->readsFile) {
        sharedDigest_ = files::fileSha256Hex(plan_.dialogAnswer).value_or("");
        std::error_code failed;
        const auto size = std::filesystem::file_size(pathFromUtf8(plan_.dialogAnswer), failed);
        sharedSize_ = failed ? std::nullopt : std::optional<uint64_t>(size);
    }
    if (invocation_.ledger.empty()) {
        return std::nullopt;
    }
    ledger_.emplace();
    if (const auto problem = ledger_->open(invocation_.ledger)) {
        if (invocation_.json) {
            outputs_.out << refusalJson("--ledger " + *problem) << '\n';
        }
        outputs_.err << "orvanta-cli: --ledger " << *problem << '\n';
        return kExitBadArguments;
    }
    return std::nullopt;
}

void ManyRun::runListed() {
    const std::vector<HidDeviceInfo> chosen = chosenAtStart();
    if (chosen.empty()) {
        display_.note(std::nullopt, "orvanta-cli: no " + std::string(kind_.displayName) + " found");
        failed_ = true;
        return;
    }
    std::vector<std::pair<Instrument*, bool>> order;
    for (const HidDeviceInfo& device : chosen) {
        const bool unique =
            std::count_if(chosen.begin(), chosen.end(), [&](const HidDeviceInfo& d) {
                return d.serialNumber == device.serialNumber;
            }) == 1;
        order.emplace_back(&add(device, unique), unique);
    }
    BenchJobs jobs(invocation_.jobs.value_or(0));
    for (auto& [instrument, unique] : order) {
        if (invocation_.skipDone && doneBefore(instrument->device)) {
            instrument->ending = Ending::Skipped;
            instrument->result = "done before with this file (ledger)";
            display_.note(instrument->row, "done before with this file (ledger); left alone");
            ended(*instrument);
            continue;
        }
        jobs.waitForRoom();
        if ((invocation_.stopOnFailure && failed_) || interrupts_.caught()) {
            instrument->result = "not started";
            continue;
        }
        jobs.start([this, instrument, unique] { work(*instrument, unique); });
    }
    jobs.waitAll();
}

void ManyRun::watch() {
    const int limit = invocation_.count.value_or(0);
    int startedJobs = 0;
    // This run's instruments by serial, else port. One that failed, or that the ledger has
    // done already, is looked at again only once it has been unplugged and plugged in again.
    enum class Seen { UnderWay, Done, UntilUnplugged };
    std::map<std::string, Seen> seen;
    std::mutex seenMutex;
    BenchJobs jobs(invocation_.jobs.value_or(0));
    display_.note(std::nullopt, "Waiting for " + std::string(kind_.displayName) + "...");
    while (!interrupts_.caught() && (limit == 0 || startedJobs < limit) &&
           !(invocation_.stopOnFailure && failed_)) {
        const std::vector<HidDeviceInfo> now = attached(false);
        std::set<std::string> present;
        for (const HidDeviceInfo& device : now) {
            present.insert(!device.serialNumber.empty() ? device.serialNumber
                                                        : "port " + device.port);
        }
        {
            std::lock_guard guard(seenMutex);
            std::erase_if(seen, [&](const auto& entry) {
                return entry.second == Seen::UntilUnplugged && present.count(entry.first) == 0;
            });
        }
        for (const HidDeviceInfo& device : now) {
            const std::string name =
                !device.serialNumber.empty() ? device.serialNumber : "port " + device.port;
            {
                std::lock_guard guard(seenMutex);
                if (seen.count(name) != 0 || (limit != 0 && startedJobs >= limit)) {
                    continue;
                }
                seen[name] = Seen::UnderWay;
            }
            if (doneBefore(device)) {
                // Named once while it stays plugged in.
                display_.note(std::nullopt, std::string(kind_.displayName) + " " + name +
                                                ": done before with this file (ledger); left "
                                                "alone");
                std::lock_guard guard(seenMutex);
                seen[name] = Seen::UntilUnplugged;
                continue;
            }
            Instrument& instrument = add(device, true);
            ++startedJobs;
            jobs.waitForRoom();
            jobs.start([this, &instrument, &seen, &seenMutex, name] {
                work(instrument, true);
                {
                    std::lock_guard guard(seenMutex);
                    seen[name] = counts(instrument.ending) ? Seen::Done : Seen::UntilUnplugged;
                }
                display_.note(std::nullopt, "Next");
            });
        }
        if (limit != 0 && startedJobs >= limit) {
            break;
        }
        parts_.pause.pauseMs(UpdateOptions::kBootloaderCheckPauseMs);
    }
    jobs.waitAll();
}

int ManyRun::finish() {
    display_.finish();
    // A watch that saw nothing has failed nothing; a run on a list that found none has.
    bool all = invocation_.watch || !instruments_.empty();
    for (const auto& instrument : instruments_) {
        all = all && counts(instrument->ending);
    }
    if (invocation_.json) {
        nlohmann::json array = nlohmann::json::array();
        for (const auto& instrument : instruments_) {
            nlohmann::json entry =
                instrument->report.is_object() ? instrument->report : nlohmann::json::object();
            entry["instrument"] = instrument->label;
            entry["port"] = instrument->device.port.empty()
                                ? nlohmann::json(nullptr)
                                : nlohmann::json(instrument->device.port);
            entry["result"] = endingName(instrument->ending);
            entry["seconds"] = instrument->seconds;
            if (!entry.contains("fault")) {
                entry["fault"] = counts(instrument->ending) ? nlohmann::json(nullptr)
                                                            : nlohmann::json(kOtherFault);
            }
            array.push_back(std::move(entry));
        }
        outputs_.out << jsonText(array) << '\n';
    } else {
        std::vector<SummaryRow> rows;
        for (const auto& instrument : instruments_) {
            rows.push_back({std::string(kind_.displayName) + " " + instrument->label,
                            endingName(instrument->ending), instrument->seconds,
                            instrument->result});
        }
        outputs_.out << (quietLines() ? "" : "\n") << summaryTable(rows);
    }
    return all && !ledgerFailed_ ? kExitSuccess : kExitFailure;
}

int ManyRun::run() {
    if (const std::optional<int> refused = openLedger()) {
        return *refused;
    }
    // Every instrument's work ends cleanly on an interruption, from the start.
    interrupts_.catchFromNow();
    if (invocation_.watch) {
        watch();
    } else {
        runListed();
    }
    return finish();
}

}  // namespace

int runOnMany(KnownKinds& kinds, HidBackend& backend, sim::Simulation* simulation, const Plan& plan,
              const RunParts& parts, InterruptCatcher& interrupts, Outputs& outputs) {
    ManyRun run(kinds, backend, simulation, plan, parts, interrupts, outputs);
    return run.run();
}

}  // namespace orvanta::cli
