// "Save Presets" / "Save Bank A", "Save Bank B", "Load Presets" / "Load Bank A", "Load Bank B"
// and "Load Wavetables": one shape, told apart by a row of the table below.
#include <string>

#include "app/MainWindow.h"
#include "app/RequestDispatcher.h"
#include "app/ToolServices.h"
#include "devices/DeviceCatalogue.h"
#include "presets/PresetFiles.h"

namespace orvanta {

namespace {

// Result kept when the selected kind has no presets at all.
constexpr int kNoPresetKind = 99;

constexpr const char* kPresetsFailed = "Presets transfer failed (";
constexpr const char* kWavetablesFailed = "Wavetables transfer failed (";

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
    // A load's check of the chosen file, and the text when it fails; null for a save.
    bool (*fileFits)(const DeviceCatalogue& catalogue, const char* path);
    const char* wrongFileText;
    int (*transfer)(PresetTransfer& transfer, Holds holds);
    TransferKind kind;
    const char* failurePrefix;
    const char* successText;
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
                                     nullptr,
                                     [](PresetTransfer& transfer, Holds holds) {
                                         if (holds.presets) {
                                             return transfer.saveToFile(0, 0, 256);
                                         }
                                         return holds.banks ? transfer.saveToFile(0, 0, 64)
                                                            : kNoPresetKind;
                                     },
                                     TransferKind::ReadsInstrument,
                                     kPresetsFailed,
                                     "File saved successfully"};

constexpr PresetHandler kSaveBankB{
    HandlerTask::SaveBankB,
    true,
    "Select presets file to save",
    &MainWindow::choosePresetFileToSave,
    [](Holds) -> const char* { return PresetFiles::kBankBDefaultName; },
    nullptr,
    nullptr,
    [](PresetTransfer& transfer, Holds) { return transfer.saveToFile(1, 0, 64); },
    TransferKind::ReadsInstrument,
    kPresetsFailed,
    "File saved successfully"};

constexpr PresetHandler kLoadPresets{HandlerTask::LoadPresets,
                                     false,
                                     "Select presets file to load",
                                     &MainWindow::choosePresetFileToLoad,
                                     nullptr,
                                     PresetFiles::isPresetFile,
                                     "Wrong presets file",
                                     [](PresetTransfer& transfer, Holds holds) {
                                         if (holds.presets) {
                                             return transfer.loadFromFile(-1);
                                         }
                                         return holds.banks ? transfer.loadFromFile(0)
                                                            : kNoPresetKind;
                                     },
                                     TransferKind::ChangesInstrument,
                                     kPresetsFailed,
                                     "File loaded successfully"};

constexpr PresetHandler kLoadBankB{
    HandlerTask::LoadBankB,
    true,
    "Select presets file to load",
    &MainWindow::choosePresetFileToLoad,
    nullptr,
    PresetFiles::isPresetFile,
    "Wrong presets file",
    [](PresetTransfer& transfer, Holds) { return transfer.loadFromFile(1); },
    TransferKind::ChangesInstrument,
    kPresetsFailed,
    "Presets loaded successfully"};

constexpr PresetHandler kLoadWavetables{
    HandlerTask::LoadWavetables,
    true,
    "Select wavetable file to load",
    &MainWindow::chooseWavetableFile,
    nullptr,
    PresetFiles::isWavetableFile,
    "Wrong wavetables file",
    [](PresetTransfer& transfer, Holds) { return transfer.loadFromFile(-1); },
    TransferKind::ChangesInstrument,
    kWavetablesFailed,
    "Wavetables loaded successfully"};

void runPresetHandler(const PresetHandler& handler, const DeviceCatalogue& catalogue,
                      MainWindow& window, ToolServices& services) {
    // Presets can only move while the instrument runs its firmware, not its bootloader.
    if (services.flashDriver.detectBootloader()) {
        window.endWith("Restart device", {handler.task, Fault::InBootloader});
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
        window.endWith("", {handler.task, Fault::Cancelled});
        return;
    }
    if (handler.fileFits != nullptr && !handler.fileFits(catalogue, transfer.filePath.c_str())) {
        window.endWith(handler.wrongFileText, {handler.task, Fault::FileRefused});
        return;
    }
    window.resetProgress();
    window.transferStarted(handler.kind);
    window.setStatus("Transfer in progress...");
    const int result = handler.transfer(transfer, holds);
    window.transferEnded();
    if (result != 0) {
        window.endWith(std::string(handler.failurePrefix) + std::to_string(result) + ")",
                       {handler.task, Fault::Code, result, std::nullopt});
    } else {
        window.endWith(handler.successText, {handler.task, Fault::None});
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
