#include "cli/RunReports.h"

#include <filesystem>
#include <system_error>

#include "app/FailureExplanations.h"
#include "app/FileDialogs.h"
#include "app/MainWindow.h"
#include "app/OutcomeTable.h"
#include "cli/BenchCommands.h"
#include "cli/BenchExplanations.h"
#include "cli/Operations.h"
#include "devices/DeviceCatalogue.h"
#include "files/FileDigest.h"
#include "files/Utf8Paths.h"
#include "presets/PresetFiles.h"
#include "presets/PresetTransfer.h"

namespace orvanta::cli {

namespace fs = std::filesystem;

TraceHeader traceHeader(const Invocation& invocation, const Plan& plan) {
    TraceHeader header;
    const std::string_view version = MainWindow::kVersionText;
    header.tool = "orvanta-cli " + std::string(version.substr(version.find_first_of("0123456789")));
    header.startedUtc = utcNow();
    header.commandLine = invocation.commandLine;
    if (invocation.command == Command::Update || invocation.command == Command::Verify) {
        header.file = plan.dialogAnswer;
    }
    return header;
}

void explainFinalStatus(const DeviceCatalogue& catalogue, const Plan& plan,
                        const Invocation& invocation, const std::optional<HandlerOutcome>& outcome,
                        long messagesSent, std::ostream& err) {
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
        if (const auto explanation = explainBenchFailure(*outcome, context.kind)) {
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
        if (const char* fault = faultName(*outputs.outcome)) {
            report.fault = fault;
        }
        report.ownerPid = outputs.outcome->ownerPid;
    }
    report.notes = outputs.notes;
    if (status != kExitSuccess && !report.fault) {
        // The operation succeeded, but not the run (its state files or output).
        report.fault = kOtherFault;
    }
    report.written = plan.operation->command != Command::Save &&
                     plan.operation->command != Command::SaveBankB &&
                     outputs.recorder.wroteDuringTransfer();
    report.identification = outputs.identification;
    report.exitStatus = status;
    outputs.out << jsonText(operationJson(report)) << '\n';
}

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

// --trace: on err for "-", else into its file, headed; the problem when the file is refused.
std::optional<std::string> openTrace(const Invocation& invocation, const Plan& plan,
                                     TraceFile& traceFile, std::optional<HidTrace>& trace,
                                     std::ostream& err) {
    if (invocation.trace == "-") {
        trace.emplace(err, steadyClockMs);
    } else if (!invocation.trace.empty()) {
        const fs::path stateFolder =
            plan.simulation ? pathFromUtf8(invocation.simState) : fs::path();
        if (auto problem = traceFile.open(invocation.trace, commandFiles(plan), stateFolder)) {
            return problem;
        }
        trace.emplace(traceFile.stream(), steadyClockMs);
    }
    if (trace) {
        trace->header(traceHeader(invocation, plan));
    }
    return std::nullopt;
}

}  // namespace orvanta::cli
