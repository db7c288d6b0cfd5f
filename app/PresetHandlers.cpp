// "Save Presets" / "Save Bank A", "Save Bank B", "Load Presets" / "Load Bank A", "Load Bank B"
// and "Load Wavetables": one shape, told apart by a row of the table below.
#include <filesystem>
#include <string>
#include <system_error>

#include "app/MainWindow.h"
#include "app/OutcomeTable.h"
#include "app/RequestDispatcher.h"
#include "app/SavedFileCheck.h"
#include "app/SelectedClaim.h"
#include "app/ToolServices.h"
#include "devices/DeviceCatalogue.h"
#include "devices/DeviceLink.h"
#include "files/Utf8Paths.h"
#include "presets/PresetFiles.h"

namespace orvanta {

namespace {

// What the selected kind holds.
struct Holds {
    bool presets;
    bool banks;
};

struct PresetHandler {
    HandlerTask task;
    bool needsBanks;  // a kind without banks ignores the request
    const char* prompt;
    bool (MainWindow::*dialog)(PathBuffer&);
    // A save's suggested name; null for a load, which offers the last path.
    const char* (*defaultName)(Holds holds);
    // A load's check of the chosen file; null for a save.
    bool (*fileFits)(const DeviceCatalogue& catalogue, const char* path);
    int (*transfer)(PresetTransfer& transfer, Holds holds);
    TransferKind kind;
    // A save writes a sidecar beside its file; a preset load reads one first.
    bool keepsOrigin;
};

constexpr PresetHandler kSavePresets{HandlerTask::SavePresets,
                                     false,
                                     "Select presets file to save",
                                     &MainWindow::choosePresetFileToSave,
                                     [](Holds holds) -> const char* {
                                         return holds.presets ? PresetFiles::kPresetsDefaultName
                                                : holds.banks ? PresetFiles::kBankADefaultName
                                                              : nullptr;
                                     },
                                     nullptr,
                                     [](PresetTransfer& transfer, Holds holds) {
                                         if (holds.presets) {
                                             return transfer.saveToFile(0, 0, 256);
                                         }
                                         return holds.banks ? transfer.saveToFile(0, 0, 64)
                                                            : kNoPresetKind;
                                     },
                                     TransferKind::ReadsInstrument,
                                     true};

constexpr PresetHandler kSaveBankB{
    HandlerTask::SaveBankB,
    true,
    "Select presets file to save",
    &MainWindow::choosePresetFileToSave,
    [](Holds) -> const char* { return PresetFiles::kBankBDefaultName; },
    nullptr,
    [](PresetTransfer& transfer, Holds) { return transfer.saveToFile(1, 0, 64); },
    TransferKind::ReadsInstrument,
    true};

constexpr PresetHandler kLoadPresets{HandlerTask::LoadPresets,
                                     false,
                                     "Select presets file to load",
                                     &MainWindow::choosePresetFileToLoad,
                                     nullptr,
                                     PresetFiles::isPresetFile,
                                     [](PresetTransfer& transfer, Holds holds) {
                                         if (holds.presets) {
                                             return transfer.loadFromFile(-1);
                                         }
                                         return holds.banks ? transfer.loadFromFile(0)
                                                            : kNoPresetKind;
                                     },
                                     TransferKind::ChangesInstrument,
                                     true};

constexpr PresetHandler kLoadBankB{
    HandlerTask::LoadBankB,
    true,
    "Select presets file to load",
    &MainWindow::choosePresetFileToLoad,
    nullptr,
    PresetFiles::isPresetFile,
    [](PresetTransfer& transfer, Holds) { return transfer.loadFromFile(1); },
    TransferKind::ChangesInstrument,
    true};

constexpr PresetHandler kLoadWavetables{
    HandlerTask::LoadWavetables,
    true,
    "Select wavetable file to load",
    &MainWindow::chooseWavetableFile,
    nullptr,
    PresetFiles::isWavetableFile,
    [](PresetTransfer& transfer, Holds) { return transfer.loadFromFile(-1); },
    TransferKind::ChangesInstrument,
    false};

// The instrument the transfer opens: it runs its firmware at the kind's own ids.
std::optional<HidDeviceInfo> transferredInstrument(const DeviceKind& kind, DeviceLink& link) {
    return link.identify(kind.ownIds().vendorId, kind.ownIds().productId);
}

// Before anything is sent: false when the file's sidecar names another kind.
bool acceptOrigin(const PresetHandler& handler, const DeviceKind& kind, MainWindow& window,
                  ToolServices& services) {
    const std::optional<HidDeviceInfo> device = transferredInstrument(kind, services.link);
    const LoadCheck check = checkFileToLoad(services.presetTransfer.filePath.c_str(), kind,
                                            device ? device->serialNumber : std::string());
    for (const HandlerNote& note : check.notes) {
        window.note(note);
    }
    if (check.otherKind) {
        HandlerOutcome refused(handler.task, Fault::OtherKindsFile);
        refused.instrument = *check.otherKind;
        window.endWith(refused);
        return false;
    }
    return true;
}

// After a complete save: the sidecar beside the file; one that cannot be written leaves the
// save a success and is noted.
void keepOrigin(const DeviceKind& kind, MainWindow& window, ToolServices& services) {
    const std::string file = services.presetTransfer.filePath.c_str();
    const std::optional<HidDeviceInfo> device = transferredInstrument(kind, services.link);
    const std::optional<SavedFileOrigin> origin =
        originOfSavedFile(file, kind, device.value_or(HidDeviceInfo{}));
    const std::optional<std::string> problem =
        origin ? writeSidecar(file, *origin)
               : std::optional<std::string>(file + " could not be read back");
    if (!problem) {
        return;
    }
    // An earlier sidecar is left as the writer leaves every file it may not replace, but it
    // now describes the file this save replaced.
    std::error_code failed;
    const bool stale = std::filesystem::is_regular_file(pathFromUtf8(sidecarPath(file)), failed);
    window.note({NoteKind::SidecarNotWritten,
                 "the file is saved, but not the sidecar beside it: " + *problem +
                     (stale ? "; the one there describes the file this save replaced" : "")});
}

void runPresetHandler(const PresetHandler& handler, const DeviceCatalogue& catalogue,
                      MainWindow& window, ToolServices& services) {
    const ClaimScope held(services.claims);
    if (const auto refused =
            claimSelectedInstrument(handler.task, {}, catalogue, services.link, services.claims)) {
        window.endWith(*refused);
        return;
    }
    // Presets can only move while the instrument runs its firmware, not its bootloader.
    if (services.flashDriver.detectBootloader()) {
        window.endWith({handler.task, Fault::InBootloader});
        return;
    }
    const Holds holds{catalogue.hasFeature(DeviceKind::FeaturePresets),
                      catalogue.hasFeature(DeviceKind::FeatureBanks)};
    if (handler.needsBanks && !holds.banks) {
        window.report({handler.task, Fault::NotOffered});
        return;
    }
    PresetTransfer& transfer = services.presetTransfer;
    window.setStatus(handler.prompt);
    if (handler.defaultName != nullptr) {
        if (const char* name = handler.defaultName(holds)) {
            transfer.filePath.assign(name);
        }
    }
    if (!(window.*handler.dialog)(transfer.filePath)) {
        window.endWith({handler.task, Fault::Cancelled});
        return;
    }
    const DeviceKind& kind = catalogue.selectedKind();
    const bool loads = handler.fileFits != nullptr;
    if (loads && handler.keepsOrigin && !acceptOrigin(handler, kind, window, services)) {
        return;
    }
    if (loads && !handler.fileFits(catalogue, transfer.filePath.c_str())) {
        window.endWith({handler.task, Fault::FileRefused});
        return;
    }
    window.resetProgress();
    window.transferStarted(handler.kind);
    window.setStatus("Transfer in progress...");
    const int result = handler.transfer(transfer, holds);
    window.transferEnded();
    if (result == 0 && !loads && handler.keepsOrigin) {
        keepOrigin(kind, window, services);
    }
    if (result != 0) {
        window.endWith({handler.task, Fault::Code, result, std::nullopt});
    } else {
        window.endWith({handler.task, Fault::None});
    }
    window.hideProgress();
}

}  // namespace

void RequestDispatcher::savePresets() {
    runPresetHandler(kSavePresets, catalogue_, window_, services_);
}

void RequestDispatcher::saveBankB() {
    runPresetHandler(kSaveBankB, catalogue_, window_, services_);
}

void RequestDispatcher::loadPresets() {
    runPresetHandler(kLoadPresets, catalogue_, window_, services_);
}

void RequestDispatcher::loadBankB() {
    runPresetHandler(kLoadBankB, catalogue_, window_, services_);
}

void RequestDispatcher::loadWavetables() {
    runPresetHandler(kLoadWavetables, catalogue_, window_, services_);
}

}  // namespace orvanta
