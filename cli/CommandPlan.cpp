#include "cli/CommandPlan.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/BenchCommands.h"
#include "cli/UpdateChoices.h"
#include "devices/DeviceCatalogue.h"
#include "devices/KindNames.h"
#include "files/Utf8Paths.h"

namespace orvanta::cli {
namespace {

namespace fs = std::filesystem;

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

}  // namespace

std::optional<std::string> makePlan(const DeviceCatalogue& catalogue, const Invocation& invocation,
                                    Plan& plan) {
    plan.operation = operationOf(invocation.command);
    if (!invocation.serial.empty() && !invocation.path.empty()) {
        // Each names one device; both could name two.
        return std::string("--serial and --path each name a device; give one of them");
    }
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
        if (invocation.command == Command::Update) {
            if (auto problem = checkUpdateChoices(kind, invocation)) {
                return problem;
            }
        }
        if (auto problem = checkBenchChoices(kind, invocation)) {
            return problem;
        }
    }
    if (!invocation.trace.empty() && invocation.trace != "-") {
        if (auto problem =
                checkFile(false, invocation.trace, fs::absolute(pathFromUtf8(invocation.trace)))) {
            return "--trace " + *problem;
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
    for (const std::string& text : invocation.simFaults) {
        if (!plan.simulation) {
            return "--sim-fault needs --simulate";
        }
        sim::ReadBackFaultParse parsed = sim::parseReadBackFault(catalogue, text);
        if (!parsed.named) {
            return "--sim-fault: " + parsed.error;
        }
        const auto& listed = plan.simulation->instruments;
        if (std::none_of(listed.begin(), listed.end(), [&](const sim::SimulatedEntry& entry) {
                return entry.kindIndex == parsed.named->kindIndex;
            })) {
            return "--sim-fault " + text + ": no " +
                   catalogue.kindAt(parsed.named->kindIndex).displayName + " is simulated";
        }
        plan.readBackFaults.push_back(*parsed.named);
    }
    const bool takesFile =
        invocation.command != Command::Reset && invocation.command != Command::Erase;
    if (plan.operation != nullptr && takesFile) {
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

}  // namespace orvanta::cli
