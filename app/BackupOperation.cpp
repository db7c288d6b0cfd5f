/*
 * Saves what the selected instrument can give into a new folder: it lists the parts, claims the
 * instrument, makes the folder, then fetches one part after another, presets through the transfer
 * and flash through a bench read. Each finished file is measured and entered in a manifest kept in
 * memory, which goes to disk only once all parts are in. A step that fails the backup returns at
 * once and leaves what is already saved in place. After a flash read, a bench reset comes last.
 */
#include "app/BackupOperation.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "app/BackupParts.h"
#include "app/BenchOperations.h"
#include "app/KindOffers.h"
#include "app/LedgerRow.h"
#include "app/MainWindow.h"
#include "app/SavedFileCheck.h"
#include "app/SavedFileOrigin.h"
#include "app/SelectedClaim.h"
#include "app/ToolServices.h"
#include "devices/DeviceCatalogue.h"
#include "files/FileDigest.h"
#include "files/ReplacingFile.h"
#include "files/Utf8Paths.h"
#include "firmware/KbootVersionQuery.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

// A new folder below parent: the name, or the name with "-2", "-3", ... where it is taken.
std::optional<fs::path> makeOwnFolder(const fs::path& parent, const std::string& name) {
    // The creation is itself the test for a taken name: create_directory returns false without an
    // error where the folder exists, and only then is the next number tried. With "name" and
    // "name-2" taken, the third round makes "name-3". An error, such as a missing parent, ends the
    // search at once, and so does the hundredth taken name.
    for (int n = 1; n <= 100; ++n) {
        const fs::path folder =
            parent / pathFromUtf8(n == 1 ? name : name + "-" + std::to_string(n));
        std::error_code failed;
        if (fs::create_directory(folder, failed)) {
            return folder;
        }
        if (failed) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool writeWhole(const fs::path& file, const std::string& text) {
    files::ReplacingFile out;
    return out.create(utf8FromPath(file)) &&
           out.append({reinterpret_cast<const uint8_t*>(text.data()), text.size()}) && out.commit();
}

struct PresetPart {
    HandlerTask task;
    int32_t bank;
    int32_t count;
};

// Gives the bank and the number of presets that saveToFile is to fetch, and the task the window is
// given if that fails. BankB takes the default branch; Flash must not come here, since run reads
// it through BenchOperations.
PresetPart presetPartOf(BackupRole role) {
    switch (role) {
        case BackupRole::Presets:
            return {HandlerTask::SavePresets, 0, 256};
        case BackupRole::BankA:
            return {HandlerTask::SavePresets, 0, 64};
        default:
            return {HandlerTask::SaveBankB, 1, 64};
    }
}

}  // namespace

BackupOperation::BackupOperation(const DeviceCatalogue& catalogue, MainWindow& window,
                                 ToolServices& services, Pause& pause)
    : catalogue_(catalogue), window_(window), services_(services), pause_(pause) {}

BackupResult BackupOperation::run(const BackupRequest& request) {
    const DeviceKind& kind = catalogue_.selectedKind();
    BackupResult result;
    const std::vector<BackupPart> parts = backupParts(kind);
    // A kind with nothing to save is refused before the claim, and no folder is made.
    if (parts.empty()) {
        window_.endWith({HandlerTask::Backup, Fault::NotOffered});
        return result;
    }
    // One claim for every part, so that nothing comes between them.
    const ClaimScope held(services_.claims);
    if (const auto refused = claimSelectedInstrument(
            HandlerTask::Backup, request.serial, catalogue_, services_.link, services_.claims)) {
        window_.endWith(*refused);
        return result;
    }
    const std::optional<HidDeviceInfo> device =
        services_.link.identify(kind.usbVendorId(), kind.usbProductId());
    // The serial the instrument reports goes before the one asked for. If both are empty, the
    // folder name says "unknown" and the manifest keeps an empty serial.
    const std::string serial =
        device && !device->serialNumber.empty() ? device->serialNumber : request.serial;
    const auto folder = makeOwnFolder(pathFromUtf8(request.parentFolder),
                                      backupFolderName(kind, serial, request.time));
    if (!folder) {
        window_.endWith({HandlerTask::Backup, Fault::Code, kFolderNotMade});
        return result;
    }
    // Set before any part is read, so the caller learns the folder even of a backup that fails
    // later.
    result.folder = utf8FromPath(*folder);

    BackupManifest manifest;
    // Drops the first character of the version text, which must not be empty, or substr throws.
    manifest.toolVersion = std::string(MainWindow::kVersionText).substr(1);
    manifest.time = utcTimeText(request.time);
    manifest.kindName = kind.displayName;
    manifest.kindKey = kind.key;
    manifest.serial = serial;
    manifest.port = device ? device->port : std::string();
    bool flashRead = false;
    for (const BackupPart& part : parts) {
        const fs::path file = *folder / pathFromUtf8(part.fileName);
        if (part.role == BackupRole::Flash) {
            BenchOperations bench(catalogue_, window_, services_, pause_);
            BenchRequest read;
            read.command = HandlerTask::Read;
            read.file = utf8FromPath(file);
            read.serial = request.serial;
            read.bootloaderWaitMs = request.bootloaderWaitMs;
            // The bench run has already told the window why it failed, so nothing is added here.
            if (bench.run(read) != BenchOutcome::Done) {
                return result;
            }
            flashRead = true;
        } else {
            // Presets move only while the instrument runs its firmware.
            if (services_.flashDriver.detectBootloader()) {
                window_.endWith({presetPartOf(part.role).task, Fault::InBootloader});
                return result;
            }
            const PresetPart preset = presetPartOf(part.role);
            PresetTransfer& transfer = services_.presetTransfer;
            transfer.filePath.assign(utf8FromPath(file));
            window_.resetProgress();
            window_.transferStarted(TransferKind::ReadsInstrument);
            window_.setStatus("Transfer in progress...");
            const int code = transfer.saveToFile(preset.bank, 0, preset.count);
            window_.transferEnded();
            window_.hideProgress();
            if (code != 0) {
                window_.endWith({preset.task, Fault::Code, code});
                return result;
            }
            // As every saved presets file: where it came from, beside it. The manifest holds
            // the backup's own check, so a sidecar not written is only said.
            const std::optional<SavedFileOrigin> origin =
                originOfSavedFile(utf8FromPath(file), kind, device.value_or(HidDeviceInfo{}));
            if (const auto problem = origin ? writeSidecar(utf8FromPath(file), *origin)
                                            : std::optional<std::string>("unreadable")) {
                window_.note({NoteKind::SidecarNotWritten,
                              "the backup's " + part.fileName + " has no sidecar: " + *problem});
            }
        }
        // Size and digest are taken from the finished file on disk, so the manifest describes what
        // the folder holds. A sidecar gets no entry.
        std::error_code failed;
        const auto size = fs::file_size(file, failed);
        const std::optional<std::string> digest = files::fileSha256Hex(utf8FromPath(file));
        if (failed || !digest) {
            window_.endWith({HandlerTask::Backup, Fault::Code, kManifestNotWritten});
            return result;
        }
        manifest.files.push_back({backupRoleName(part.role), part.fileName, size, *digest});
    }
    // Has to come before the reset below, while the instrument is still in its bootloader. Without
    // a flash read the field stays empty and the manifest gets null.
    if (const auto version = services_.kboot.bootloaderVersion(); version && flashRead) {
        manifest.bootloaderVersion = kbootVersionText(*version);
    }
    if (!writeWhole(*folder / kManifestName, manifestText(manifest))) {
        window_.endWith({HandlerTask::Backup, Fault::Code, kManifestNotWritten});
        return result;
    }
    // Set before the reset: if that fails, the files are still complete, so the caller sees saved
    // as true while the window is told of the failed reset.
    result.saved = true;
    if (flashRead) {
        // The read left the instrument in its bootloader: start its firmware again.
        BenchOperations bench(catalogue_, window_, services_, pause_);
        BenchRequest reset;
        reset.command = HandlerTask::Reset;
        reset.serial = request.serial;
        reset.bootloaderWaitMs = request.bootloaderWaitMs;
        if (bench.run(reset) != BenchOutcome::Done) {
            return result;
        }
    }
    window_.endWith({HandlerTask::Backup, Fault::None});
    return result;
}

}  // namespace orvanta
