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

constexpr const char* kPresetsFailed = "Presets transfer failed (";
constexpr const char* kWavetablesFailed = "Wavetables transfer failed (";

// Presets can only move while the instrument runs its firmware, not its bootloader.
bool refusedInBootloader(FlashDriver& driver, MainWindow& window) {
    if (!driver.detectBootloader()) {
        return false;
    }
    window.setStatus("Restart device");
    return true;
}

// Asks for a file with the given dialog; a cancel empties the status line.
template <typename Dialog>
bool askForFile(MainWindow& window, const char* prompt, Dialog dialog, PathBuffer& path) {
    window.setStatus(prompt);
    if ((window.*dialog)(path)) {
        return true;
    }
    window.setStatus("");
    return false;
}

// Runs a transfer with the bar counting and ends on its failure text with the code, or on
// its success text.
template <typename Transfer>
void runTransfer(MainWindow& window, Transfer transfer, const char* failurePrefix,
                 const char* success) {
    window.resetProgress();
    window.setStatus("Transfer in progress...");
    const int result = transfer();
    window.setStatus(result != 0 ? std::string(failurePrefix) + std::to_string(result) + ")"
                                 : std::string(success));
    window.hideProgress();
}

}  // namespace

void RequestDispatcher::savePresets() {
    if (refusedInBootloader(services_.flashDriver, window_)) {
        return;
    }
    PresetTransfer& transfer = services_.presetTransfer;
    const bool presets = catalogue_.hasFeature(DeviceKind::FeaturePresets);
    const bool banks = catalogue_.hasFeature(DeviceKind::FeatureBanks);
    window_.setStatus("Select presets file to save");
    if (presets) {
        transfer.filePath.assign(PresetFiles::kPresetsDefaultName);
    } else if (banks) {
        transfer.filePath.assign(PresetFiles::kBankADefaultName);
    }
    if (!window_.choosePresetFileToSave(transfer.filePath)) {
        window_.setStatus("");
        return;
    }
    runTransfer(
        window_,
        [&] {
            if (presets) {
                return transfer.saveToFile(0, 0, 256);
            }
            return banks ? transfer.saveToFile(0, 0, 64) : kNoPresetKind;
        },
        kPresetsFailed, "File saved successfully");
}

void RequestDispatcher::saveBankB() {
    if (refusedInBootloader(services_.flashDriver, window_) ||
        !catalogue_.hasFeature(DeviceKind::FeatureBanks)) {
        return;
    }
    PresetTransfer& transfer = services_.presetTransfer;
    window_.setStatus("Select presets file to save");
    transfer.filePath.assign(PresetFiles::kBankBDefaultName);
    if (!window_.choosePresetFileToSave(transfer.filePath)) {
        window_.setStatus("");
        return;
    }
    runTransfer(
        window_, [&] { return transfer.saveToFile(1, 0, 64); }, kPresetsFailed,
        "File saved successfully");
}

void RequestDispatcher::loadPresets() {
    if (refusedInBootloader(services_.flashDriver, window_)) {
        return;
    }
    PresetTransfer& transfer = services_.presetTransfer;
    if (!askForFile(window_, "Select presets file to load", &MainWindow::choosePresetFileToLoad,
                    transfer.filePath)) {
        return;
    }
    if (!PresetFiles::isPresetFile(catalogue_, transfer.filePath.c_str())) {
        window_.setStatus("Wrong presets file");
        return;
    }
    const bool presets = catalogue_.hasFeature(DeviceKind::FeaturePresets);
    const bool banks = catalogue_.hasFeature(DeviceKind::FeatureBanks);
    runTransfer(
        window_,
        [&] {
            if (presets) {
                return transfer.loadFromFile(-1);
            }
            return banks ? transfer.loadFromFile(0) : kNoPresetKind;
        },
        kPresetsFailed, "File loaded successfully");
}

void RequestDispatcher::loadBankB() {
    if (refusedInBootloader(services_.flashDriver, window_) ||
        !catalogue_.hasFeature(DeviceKind::FeatureBanks)) {
        return;
    }
    PresetTransfer& transfer = services_.presetTransfer;
    if (!askForFile(window_, "Select presets file to load", &MainWindow::choosePresetFileToLoad,
                    transfer.filePath)) {
        return;
    }
    if (!PresetFiles::isPresetFile(catalogue_, transfer.filePath.c_str())) {
        window_.setStatus("Wrong presets file");
        return;
    }
    runTransfer(
        window_, [&] { return transfer.loadFromFile(1); }, kPresetsFailed,
        "Presets loaded successfully");
}

void RequestDispatcher::loadWavetables() {
    if (refusedInBootloader(services_.flashDriver, window_) ||
        !catalogue_.hasFeature(DeviceKind::FeatureBanks)) {
        return;
    }
    PresetTransfer& transfer = services_.presetTransfer;
    if (!askForFile(window_, "Select wavetable file to load", &MainWindow::chooseWavetableFile,
                    transfer.filePath)) {
        return;
    }
    if (!PresetFiles::isWavetableFile(catalogue_, transfer.filePath.c_str())) {
        window_.setStatus("Wrong wavetables file");
        return;
    }
    runTransfer(
        window_, [&] { return transfer.loadFromFile(-1); }, kWavetablesFailed,
        "Wavetables loaded successfully");
}

}  // namespace orvanta
