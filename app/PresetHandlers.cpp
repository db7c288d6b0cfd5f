// "Save Presets" / "Save Bank A", "Save Bank B", "Load Presets" / "Load Bank A", "Load Bank B"
// and "Load Wavetables".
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

std::string failureText(const char* prefix, int result) {
    return std::string(prefix) + std::to_string(result) + ")";
}

// Shows the end of a transfer: the failure text with its code, or the success text.
void finishTransfer(MainWindow& window, int result, const char* failurePrefix,
                    const char* success) {
    window.setStatus(result != 0 ? failureText(failurePrefix, result) : success);
    window.hideProgress();
}

}  // namespace

void RequestDispatcher::savePresets() {
    if (services_.flashDriver.detectBootloader()) {
        window_.setStatus("Restart device");
        return;
    }
    window_.setStatus("Select presets file to save");
    PresetTransfer& transfer = services_.presetTransfer;
    const bool presets = catalogue_.hasFeature(DeviceKind::FeaturePresets);
    const bool banks = catalogue_.hasFeature(DeviceKind::FeatureBanks);
    if (presets) {
        transfer.filePath.assign(PresetFiles::kPresetsDefaultName);
    } else if (banks) {
        transfer.filePath.assign(PresetFiles::kBankADefaultName);
    }
    if (!window_.choosePresetFileToSave(transfer.filePath)) {
        window_.setStatus("");
        return;
    }
    window_.resetProgress();
    window_.setStatus("Transfer in progress...");
    int result = kNoPresetKind;
    if (presets) {
        result = transfer.saveToFile(0, 0, 256);
    } else if (banks) {
        result = transfer.saveToFile(0, 0, 64);
    }
    finishTransfer(window_, result, "Presets transfer failed (", "File saved successfully");
}

void RequestDispatcher::saveBankB() {
    if (services_.flashDriver.detectBootloader()) {
        window_.setStatus("Restart device");
        return;
    }
    if (!catalogue_.hasFeature(DeviceKind::FeatureBanks)) {
        return;
    }
    window_.setStatus("Select presets file to save");
    PresetTransfer& transfer = services_.presetTransfer;
    transfer.filePath.assign(PresetFiles::kBankBDefaultName);
    if (!window_.choosePresetFileToSave(transfer.filePath)) {
        window_.setStatus("");
        return;
    }
    window_.resetProgress();
    window_.setStatus("Transfer in progress...");
    const int result = transfer.saveToFile(1, 0, 64);
    finishTransfer(window_, result, "Presets transfer failed (", "File saved successfully");
}

void RequestDispatcher::loadPresets() {
    if (services_.flashDriver.detectBootloader()) {
        window_.setStatus("Restart device");
        return;
    }
    window_.setStatus("Select presets file to load");
    PresetTransfer& transfer = services_.presetTransfer;
    if (!window_.choosePresetFileToLoad(transfer.filePath)) {
        window_.setStatus("");
        return;
    }
    if (!PresetFiles::isPresetFile(catalogue_, transfer.filePath.c_str())) {
        window_.setStatus("Wrong presets file");
        return;
    }
    window_.resetProgress();
    window_.setStatus("Transfer in progress...");
    int result = kNoPresetKind;
    if (catalogue_.hasFeature(DeviceKind::FeaturePresets)) {
        result = transfer.loadFromFile(-1);
    } else if (catalogue_.hasFeature(DeviceKind::FeatureBanks)) {
        result = transfer.loadFromFile(0);
    }
    finishTransfer(window_, result, "Presets transfer failed (", "File loaded successfully");
}

void RequestDispatcher::loadBankB() {
    if (services_.flashDriver.detectBootloader()) {
        window_.setStatus("Restart device");
        return;
    }
    if (!catalogue_.hasFeature(DeviceKind::FeatureBanks)) {
        return;
    }
    window_.setStatus("Select presets file to load");
    PresetTransfer& transfer = services_.presetTransfer;
    if (!window_.choosePresetFileToLoad(transfer.filePath)) {
        window_.setStatus("");
        return;
    }
    if (!PresetFiles::isPresetFile(catalogue_, transfer.filePath.c_str())) {
        window_.setStatus("Wrong presets file");
        return;
    }
    window_.resetProgress();
    window_.setStatus("Transfer in progress...");
    const int result = transfer.loadFromFile(1);
    finishTransfer(window_, result, "Presets transfer failed (", "Presets loaded successfully");
}

void RequestDispatcher::loadWavetables() {
    if (services_.flashDriver.detectBootloader()) {
        window_.setStatus("Restart device");
        return;
    }
    if (!catalogue_.hasFeature(DeviceKind::FeatureBanks)) {
        return;
    }
    window_.setStatus("Select wavetable file to load");
    PresetTransfer& transfer = services_.presetTransfer;
    if (!window_.chooseWavetableFile(transfer.filePath)) {
        window_.setStatus("");
        return;
    }
    if (!PresetFiles::isWavetableFile(catalogue_, transfer.filePath.c_str())) {
        window_.setStatus("Wrong wavetables file");
        return;
    }
    window_.resetProgress();
    window_.setStatus("Transfer in progress...");
    const int result = transfer.loadFromFile(-1);
    finishTransfer(window_, result, "Wavetables transfer failed (",
                   "Wavetables loaded successfully");
}

}  // namespace orvanta
