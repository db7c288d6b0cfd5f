#include "cli/CommandPlan.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/FileDialogs.h"
#include "cli/BenchCommands.h"
#include "cli/PathNames.h"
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
    if (namesDevice(path)) {
        return file + ": names a device, not a file";
    }
    const PathKind kind = pathKind(path);
    if (readsFile) {
        if (kind == PathKind::Missing) {
            return file + ": no such file";
        }
        if (kind != PathKind::File) {
            return file + ": not a regular file";
        }
        if (heldOpenElsewhere(path, true)) {
            return file +
                   ": another program holds it open and lets no one read it; close that "
                   "program and try again";
        }
        return std::nullopt;
    }
    if (kind == PathKind::Folder) {
        return file + ": is a folder; give a file name to save into";
    }
    if (kind == PathKind::Other) {
        return file + ": not a regular file";
    }
    // The folder as the system resolves it: "link/.." is the parent of the link's target.
    const fs::path folder = folderOf(path);
    if (pathKind(folder) != PathKind::Folder) {
        return file + ": the folder " + utf8FromPath(folder) + " does not exist";
    }
    return std::nullopt;
}

// A folder to make a backup in: it must exist.
std::optional<std::string> checkFolder(const std::string& folder) {
    const PathKind kind = pathKind(absolutePath(folder));
    if (kind == PathKind::Missing) {
        return folder + ": no such folder";
    }
    if (kind != PathKind::Folder) {
        return folder + ": not a folder";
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
        if (!offeredBy(*plan.operation, kind)) {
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
        if (auto problem = checkFile(false, invocation.trace, absolutePath(invocation.trace))) {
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
    if (!invocation.simPace.empty()) {
        if (!plan.simulation) {
            return "--sim-pace needs --simulate";
        }
        const std::optional<sim::BusPace> pace = sim::busPaceNamed(invocation.simPace);
        if (!pace) {
            return "--sim-pace " + invocation.simPace + ": not a pace (" +
                   std::string(sim::kBusPaceNames) + ")";
        }
        plan.simPace = *pace;
    }
    if (!invocation.releases.empty()) {
        const PathKind releases = pathKind(absolutePath(invocation.releases));
        if (releases != PathKind::Folder) {
            return "--releases " + invocation.releases +
                   (releases == PathKind::Missing ? ": no such folder" : ": not a folder");
        }
    }
    const bool takesFile = invocation.command != Command::Reset &&
                           invocation.command != Command::Erase &&
                           invocation.command != Command::Identify;
    if (invocation.command == Command::Backup) {
        if (auto problem = checkFolder(invocation.file)) {
            return problem;
        }
        plan.dialogAnswer = utf8FromPath(absolutePath(invocation.file));
    } else if (readsToStandardOutput(invocation)) {
        if (invocation.json) {
            return "read -: standard output carries the flash, so it cannot carry --json too";
        }
    } else if (plan.operation != nullptr && takesFile) {
        // Checked and used alike.
        const fs::path path = absolutePath(invocation.file);
        if (auto problem = checkFile(plan.operation->readsFile, invocation.file, path)) {
            return problem;
        }
        // The state folder's files are the simulation's own (its lock among them).
        std::error_code failed;
        if (!plan.operation->readsFile && !invocation.simState.empty() &&
            fs::weakly_canonical(path.parent_path(), failed) ==
                fs::weakly_canonical(absolutePath(invocation.simState), failed)) {
            return invocation.file +
                   ": is in the --sim-state folder, whose files the simulation keeps; choose "
                   "another folder";
        }
        // A save replaces the file the save dialog names, its extension added.
        const auto saved = plan.operation->readsFile
                               ? std::nullopt
                               : acceptChosenPath(fileDialogRules(FileDialogKind::PresetToSave),
                                                  utf8FromPath(path));
        if (saved && pathKind(pathFromUtf8(*saved)) == PathKind::File &&
            heldOpenElsewhere(pathFromUtf8(*saved), false)) {
            return *saved +
                   ": another program has it open, so it cannot be replaced; close that "
                   "program and save again";
        }
        plan.dialogAnswer = utf8FromPath(path);
    }
    if (!invocation.backupFirst.empty()) {
        if (auto problem = checkFolder(invocation.backupFirst)) {
            return "--backup " + *problem;
        }
        plan.backupFolder = utf8FromPath(absolutePath(invocation.backupFirst));
    }
    if (invocation.command == Command::Inspect) {
        if (auto problem = checkFile(true, invocation.file, pathFromUtf8(invocation.file))) {
            return problem;
        }
        if (!invocation.binOut.empty()) {
            if (auto problem =
                    checkFile(false, invocation.binOut, absolutePath(invocation.binOut))) {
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
