#include "cli/Run.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "cli/BackendRun.h"
#include "cli/BatchPlan.h"
#include "cli/BatchRun.h"
#include "cli/BenchCommands.h"
#include "cli/CommandPlan.h"
#include "cli/HexFileReport.h"
#include "cli/HidTrace.h"
#include "cli/Interrupts.h"
#include "cli/JsonReport.h"
#include "cli/RestoreRun.h"
#include "cli/RunOutputs.h"
#include "cli/RunRecorder.h"
#include "cli/RunReports.h"
#include "cli/SimulationStateFiles.h"
#include "cli/TraceFile.h"
#include "cli/TransferBytes.h"
#include "devices/HidapiBackend.h"
#include "devices/KnownKinds.h"
#include "files/Utf8Paths.h"
#include "sim/ClaimedState.h"
#include "sim/ReadBackFaults.h"
#include "sim/Simulation.h"

namespace orvanta::cli {
namespace {

namespace fs = std::filesystem;

// The simulated instruments as the plan builds them, with their read-back faults.
void applyReadBackFaults(const DeviceCatalogue& catalogue, const Plan& plan,
                         sim::Simulation& simulation) {
    for (const sim::NamedReadBackFault& fault : plan.readBackFaults) {
        for (const auto& instrument : simulation.instruments()) {
            if (&instrument->kind() == &catalogue.kindAt(fault.kindIndex)) {
                instrument->setReadBackFault(fault.fault);
            }
        }
    }
}

// One instrument, or many.
int runOn(KnownKinds& kinds, HidBackend& backend, sim::Simulation* simulation, const Plan& plan,
          const RunParts& parts, InterruptCatcher& interrupts, Outputs& outputs) {
    if (outputs.invocation.command == Command::Restore) {
        return runRestore(kinds, backend, simulation, plan, parts, interrupts, outputs);
    }
    if (asksForMany(outputs.invocation)) {
        return runOnMany(kinds, backend, simulation, plan, parts, interrupts, outputs);
    }
    return runOnBackend(kinds, backend, simulation, plan, parts, interrupts, outputs);
}

int runSimulated(KnownKinds& kinds, const Plan& plan, const RunParts& parts,
                 InterruptCatcher& interrupts, Outputs& outputs) {
    const fs::path stateFolder = pathFromUtf8(outputs.invocation.simState);
    std::string problem;
    const auto refuse = [&] {
        outputs.refusal = "--sim-state: " + problem;
        outputs.err << "orvanta-cli: " << outputs.refusal << '\n';
        return kExitBadArguments;
    };
    sim::Simulation simulation(kinds.catalogue, *plan.simulation, parts.simulatedTime,
                               plan.simPace);
    applyReadBackFaults(kinds.catalogue, plan, simulation);
    if (!stateFolder.empty()) {
        // Held only while every instrument is read: from then on the claims keep runs on one
        // instrument apart, and each instrument's files are read again under its claim.
        const std::optional<files::FileLock> lock =
            lockSimulationState(stateFolder, outputs.err, problem);
        if (!lock || !loadSimulationState(stateFolder, simulation, problem)) {
            return refuse();
        }
    }
    // The claims on instruments kept in a state folder live there, where every run on that
    // folder sees them; without one the instruments are this run's alone and nothing is
    // claimed.
    sim::ClaimedState claimedState(simulation, stateFolder);
    if (!stateFolder.empty()) {
        simulation.keepClaims({utf8FromPath(stateFolder), &claimedState});
    }
    if (parts.seeSimulation) {
        parts.seeSimulation(simulation);
    }
    const int status =
        runOn(kinds, simulation.backend(), &simulation, plan, parts, interrupts, outputs);
    if (!stateFolder.empty() && status != kExitBadArguments) {
        // Half a state file would be worse than a late end.
        interrupts.catchFromNow();
        claimedState.writeNewInstruments();
    }
    if (!claimedState.problem().empty() && status != kExitBadArguments) {
        outputs.err << "orvanta-cli: --sim-state: " << claimedState.problem() << '\n';
        return kExitFailure;
    }
    return status;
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

int runInspect(const Invocation& invocation, DeviceCatalogue& catalogue, const Plan& plan,
               std::ostream& out, std::ostream& err) {
    const std::optional<uint32_t> kind =
        invocation.device.empty() ? std::nullopt : std::optional<uint32_t>(plan.kindIndex);
    if (invocation.quiet && !invocation.json) {
        return inspectQuietly(invocation, catalogue, kind, out, err);
    }
    return inspectFirmwareFile(invocation.file, invocation.binOut, catalogue, kind, out, err,
                               invocation.json);
}

// The end of a run: the JSON report, and a failure's explanation on standard error.
int reportRun(const DeviceCatalogue& catalogue, const Plan& plan, const Outputs& outputs,
              int status) {
    const Invocation& invocation = outputs.invocation;
    if (status == kExitBadArguments) {
        if (invocation.json) {
            outputs.out << refusalJson(outputs.refusal) << '\n';
        }
        return status;
    }
    if (asksForMany(invocation) || invocation.command == Command::Restore) {
        // Each instrument, or each part put back, has had its report and its explanation.
        if (status == kExitBadArguments && invocation.json &&
            invocation.command == Command::Restore) {
            outputs.out << refusalJson(outputs.refusal) << '\n';
        }
        return status;
    }
    if (invocation.json) {
        printJson(catalogue, plan, outputs, status);
    }
    if (status == kExitFailure && !outputs.explained) {
        explainFinalStatus(catalogue, plan, invocation, outputs.outcome,
                           outputs.recorder.writesDuringTransfer(), outputs.err);
    }
    return status;
}

}  // namespace

int runInvocation(const Invocation& invocation, std::ostream& out, std::ostream& err,
                  std::ostream* progress, const RunParts& parts) {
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
    if (asksForMany(invocation)) {
        if (plan.operation == nullptr) {
            return refuse("--all, --watch and lists of instruments go with a device command");
        }
        if (const auto problem = checkManyChoices(invocation)) {
            return refuse(*problem);
        }
    }
    if (invocation.command == Command::Inspect) {
        return runInspect(invocation, kinds->catalogue, plan, out, err);
    }

    TraceFile traceFile;
    std::optional<HidTrace> trace;
    // On many, each instrument's trace is its own file.
    if (const auto problem = asksForMany(invocation)
                                 ? std::nullopt
                                 : openTrace(invocation, plan, traceFile, trace, err)) {
        return refuse("--trace " + *problem);
    }
    TransferBytes bytes(trace ? &*trace : nullptr);
    RunRecorder recorder(&bytes);
    std::ostream nowhere(nullptr);
    const bool textStatus = !invocation.quiet && !invocation.json;
    // read -: every text goes to standard error, so that the flash stays clean; no bar.
    const bool dataOut = readsToStandardOutput(invocation);
    std::ostream& texts = dataOut ? err : out;
    Outputs outputs(invocation, textStatus ? texts : nowhere, texts, err,
                    textStatus && !dataOut ? progress : nullptr, recorder,
                    trace ? &*trace : nullptr, bytes);
    if (dataOut) {
        outputs.data = &out;
    }

    InterruptCatcher interrupts;
    int status = kExitFailure;
    if (plan.simulation) {
        status = runSimulated(*kinds, plan, parts, interrupts, outputs);
    } else {
        HidapiBackend backend;
        status = runOn(*kinds, backend, nullptr, plan, parts, interrupts, outputs);
    }
    status = reportRun(kinds->catalogue, plan, outputs, status);
    // After the operation's own result, which stands: the trace is a help, not the work.
    if (status != kExitBadArguments && !traceFile.close()) {
        err << "orvanta-cli: --trace " << invocation.trace
            << ": could not be written whole; the trace is incomplete\n";
        status = kExitFailure;
    }
    return status;
}

}  // namespace orvanta::cli
