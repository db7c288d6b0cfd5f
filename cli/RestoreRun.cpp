#include "cli/RestoreRun.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/BackupParts.h"
#include "cli/BackendRun.h"
#include "cli/EscapedText.h"
#include "cli/JsonReport.h"
#include "cli/RunRecorder.h"
#include "cli/RunReports.h"
#include "cli/TransferBytes.h"
#include "devices/DeviceCatalogue.h"
#include "devices/KindNames.h"
#include "devices/KnownKinds.h"
#include "files/FileDigest.h"
#include "files/Utf8Paths.h"

namespace orvanta::cli {
namespace {

namespace fs = std::filesystem;

struct Step {
    Command command;
    std::string file;  // absolute
    std::string name;  // as the manifest names it
};

std::optional<Command> loadCommandOf(BackupRole role) {
    switch (role) {
        case BackupRole::Presets:
        case BackupRole::BankA:
            return Command::Load;
        case BackupRole::BankB:
            return Command::LoadBankB;
        case BackupRole::Flash:
            return Command::Update;
    }
    return std::nullopt;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text.empty() ? "nothing" : text;
}

class Restore {
  public:
    Restore(KnownKinds& kinds, HidBackend& backend, sim::Simulation* simulation,
            const RunParts& parts, InterruptCatcher& interrupts, Outputs& outputs)
        : kinds_(kinds),
          backend_(backend),
          simulation_(simulation),
          parts_(parts),
          interrupts_(interrupts),
          outputs_(outputs),
          invocation_(outputs.invocation) {}

    int run();

  private:
    int refuse(const std::string& problem);
    std::optional<std::string> readManifest(BackupManifest& manifest);
    std::optional<std::string> checkFiles(const BackupManifest& manifest);
    // The instrument it goes onto: as the options name it, else the backup's own.
    std::optional<HidDeviceInfo> target(const DeviceKind& kind, const BackupManifest& manifest,
                                        std::string& problem);
    int runStep(const Step& step, const DeviceKind& kind, const HidDeviceInfo& device,
                nlohmann::json& reports);

    KnownKinds& kinds_;
    HidBackend& backend_;
    sim::Simulation* simulation_;
    const RunParts& parts_;
    InterruptCatcher& interrupts_;
    Outputs& outputs_;
    const Invocation& invocation_;
    fs::path folder_;
};

int Restore::refuse(const std::string& problem) {
    outputs_.refusal = problem;
    outputs_.err << "orvanta-cli: " << problem << '\n';
    return kExitBadArguments;
}

std::optional<std::string> Restore::readManifest(BackupManifest& manifest) {
    const fs::path file = folder_ / kManifestName;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return invocation_.file +
               ": no manifest.json: not a backup, or one that did not finish; nothing restored";
    }
    std::ostringstream text;
    text << in.rdbuf();
    ManifestReading reading = parseManifest(text.str());
    if (!reading.manifest) {
        return invocation_.file + "/manifest.json: " + reading.problem + "; nothing restored";
    }
    manifest = std::move(*reading.manifest);
    return std::nullopt;
}

std::optional<std::string> Restore::checkFiles(const BackupManifest& manifest) {
    for (const BackupManifest::File& file : manifest.files) {
        const std::string path = utf8FromPath(folder_ / pathFromUtf8(file.name));
        const std::optional<std::string> digest = files::fileSha256Hex(path);
        std::error_code failed;
        const auto size = fs::file_size(pathFromUtf8(path), failed);
        if (!digest) {
            return file.name + ": missing or unreadable; nothing restored";
        }
        if (failed || size != file.size || *digest != file.sha256) {
            return file.name +
                   ": changed since the backup (its size or SHA-256 differs from the "
                   "manifest's); nothing restored";
        }
    }
    return std::nullopt;
}

std::optional<HidDeviceInfo> Restore::target(const DeviceKind& kind, const BackupManifest& manifest,
                                             std::string& problem) {
    std::vector<HidDeviceInfo> attached =
        backend_.enumerate(kind.usbVendorId(), kind.usbProductId());
    const bool named =
        !invocation_.serial.empty() || !invocation_.port.empty() || !invocation_.path.empty();
    for (const HidDeviceInfo& device : attached) {
        const bool chosen =
            named ? (!invocation_.serial.empty() && device.serialNumber == invocation_.serial) ||
                        (!invocation_.port.empty() && device.port == invocation_.port) ||
                        (!invocation_.path.empty() && device.path == invocation_.path)
                  : device.serialNumber == manifest.serial;
        if (chosen) {
            return device;
        }
    }
    if (!named && attached.size() == 1) {
        return attached.front();
    }
    problem = named ? "the instrument named is not attached; nothing restored"
                    : "no " + std::string(kind.displayName) + " with the backup's serial " +
                          manifest.serial +
                          " is attached; name the one to restore onto with --serial or --port";
    return std::nullopt;
}

int Restore::runStep(const Step& step, const DeviceKind& kind, const HidDeviceInfo& device,
                     nlohmann::json& reports) {
    Invocation one = invocation_;
    one.device = kind.displayName;
    one.command = step.command;
    one.file = step.file;
    one.serial = device.serialNumber;
    one.port = device.serialNumber.empty() ? device.port : std::string();
    one.path.clear();
    one.restoreFirmware = false;
    one.force = false;
    KnownKinds kinds;
    Plan plan;
    if (const auto problem = makePlan(kinds.catalogue, one, plan)) {
        outputs_.err << "orvanta-cli: " << *problem << '\n';
        return kExitFailure;
    }
    std::ostringstream report;
    TransferBytes bytes(nullptr);
    RunRecorder recorder(&bytes);
    std::ostream& status = outputs_.status;
    Outputs outputs(one, status, report, outputs_.err, outputs_.bar, recorder, nullptr, bytes);
    const int exit = runOnBackend(kinds, backend_, simulation_, plan, parts_, interrupts_, outputs);
    if (one.json) {
        printJson(kinds.catalogue, plan, outputs, exit);
        reports.push_back(nlohmann::json::parse(report.str(), nullptr, false));
    }
    if (exit == kExitFailure && !outputs.explained) {
        explainFinalStatus(kinds.catalogue, plan, one, outputs.outcome,
                           outputs.recorder.writesDuringTransfer(), outputs_.err);
    }
    return exit;
}

int Restore::run() {
    folder_ = pathFromUtf8(utf8FromPath(fs::absolute(pathFromUtf8(invocation_.file))));
    BackupManifest manifest;
    if (auto problem = readManifest(manifest)) {
        return refuse(*problem);
    }
    const KindMatch match = matchKindName(kinds_.catalogue, manifest.kindKey);
    if (!match.unique()) {
        return refuse(invocation_.file + ": a backup of an unknown kind (" + manifest.kindKey +
                      "); nothing restored");
    }
    const DeviceKind* kind = &kinds_.catalogue.kindAt(match.indexes.front());
    if (!invocation_.device.empty()) {
        const KindMatch asked = matchKindName(kinds_.catalogue, invocation_.device);
        if (asked.unique() && &kinds_.catalogue.kindAt(asked.indexes.front()) != kind) {
            return refuse(invocation_.file + ": a backup of a " + std::string(kind->displayName) +
                          ", not of a " +
                          kinds_.catalogue.kindAt(asked.indexes.front()).displayName +
                          "; nothing restored");
        }
    }
    if (auto problem = checkFiles(manifest)) {
        return refuse(*problem);
    }
    std::string problem;
    const std::optional<HidDeviceInfo> device = target(*kind, manifest, problem);
    if (!device) {
        outputs_.err << "orvanta-cli: " << problem << '\n';
        return kExitFailure;
    }
    if (device->serialNumber != manifest.serial && !invocation_.force) {
        return refuse("the backup is of " + std::string(kind->displayName) + " " +
                      escapedForText(manifest.serial) + ", the instrument is " +
                      (device->serialNumber.empty() ? "one without a serial"
                                                    : escapedForText(device->serialNumber)) +
                      "; add --force to restore it onto this one; nothing restored");
    }
    std::vector<Step> steps;
    std::vector<std::string> leftAlone;
    for (const BackupManifest::File& file : manifest.files) {
        const std::optional<BackupRole> role = backupRoleNamed(file.role);
        const std::optional<Command> command = role ? loadCommandOf(*role) : std::nullopt;
        if (!command || (*role == BackupRole::Flash && !invocation_.restoreFirmware)) {
            leftAlone.push_back(file.name +
                                (command ? " (without --firmware)" : " (unknown role)"));
            continue;
        }
        steps.push_back({*command, utf8FromPath(folder_ / pathFromUtf8(file.name)), file.name});
    }
    // Presets move only while the firmware runs: the flash goes back last.
    std::stable_partition(steps.begin(), steps.end(),
                          [](const Step& step) { return step.command != Command::Update; });
    std::vector<std::string> restored;
    nlohmann::json reports = nlohmann::json::array();
    int exit = kExitSuccess;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (exit != kExitSuccess || interrupts_.caught()) {
            leftAlone.push_back(steps[i].name + " (not reached)");
            continue;
        }
        exit = runStep(steps[i], *kind, *device, reports) == kExitSuccess ? kExitSuccess
                                                                          : kExitFailure;
        if (exit == kExitSuccess) {
            restored.push_back(steps[i].name);
        } else {
            leftAlone.push_back(steps[i].name + " (failed)");
        }
    }
    if (invocation_.json) {
        outputs_.out << jsonText({{"command", "restore"},
                                  {"folder", utf8FromPath(folder_)},
                                  {"restored", restored},
                                  {"left_alone", leftAlone},
                                  {"steps", reports},
                                  {"exit_status", exit}})
                     << '\n';
    } else {
        outputs_.out << "Restored: " << joined(restored) << "\nLeft alone: " << joined(leftAlone)
                     << '\n';
    }
    return exit;
}

}  // namespace

int runRestore(KnownKinds& kinds, HidBackend& backend, sim::Simulation* simulation, const Plan&,
               const RunParts& parts, InterruptCatcher& interrupts, Outputs& outputs) {
    Restore restore(kinds, backend, simulation, parts, interrupts, outputs);
    return restore.run();
}

}  // namespace orvanta::cli
