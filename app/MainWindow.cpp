/*
 * Turns what a handler wants shown into calls of the front end's apply primitives, and keeps the
 * state those calls depend on: step count and bar mode, device cells in use, the file last chosen
 * and the close guard. Status texts pass through showStatus, which hands over the explanation
 * first. Progress starts at resetProgress, rises through advanceProgress and ends at hideProgress.
 * A chosen path is kept so that endWith can pass it to the explanation of the outcome.
 */
#include "app/MainWindow.h"

#include <algorithm>

#include "app/OutcomeTable.h"
#include "app/StatusExplanation.h"
#include "devices/DeviceCatalogue.h"

namespace orvanta {

MainWindow::MainWindow(const DeviceCatalogue& catalogue, std::string versionText)
    : catalogue_(catalogue), versionText_(std::move(versionText)) {}

void MainWindow::setStatus(std::string text) {
    showStatus(text, {});
}

void MainWindow::askUserToAct(std::string text) {
    showStatus(text, resetPromptExplanation(catalogue_.selectedKind()));
    applyUserPrompt(text);
}

// The explanation goes first because it belongs to the text that follows. setStatus passes an
// empty one, so that an explanation given for an earlier text is not taken for this one's.
void MainWindow::showStatus(const std::string& text, const std::string& explanation) {
    applyStatusExplanation(explanation);
    applyStatus(text);
}

void MainWindow::endWith(const HandlerOutcome& outcome) {
    if (const std::optional<std::string> text = statusText(outcome, catalogue_.selectedKind())) {
        showStatus(*text, statusExplanation(outcome, catalogue_, chosenFile_));
    }
    applyOutcome(outcome);
}

void MainWindow::showBusyProgress() {
    progressMode_ = ProgressMode::Busy;
    applyProgress(progressMode_, stepCount_);
}

void MainWindow::resetProgress() {
    stepCount_ = 0;
    progressMode_ = ProgressMode::Counting;
    applyProgress(progressMode_, stepCount_);
}

void MainWindow::advanceProgress(int32_t value) {
    // With the count at 40, a 30 is dropped, so the bar does not run backwards. A value of 130 is
    // kept as the count but shown as 100, and a following 120 is dropped too.
    if (value <= stepCount_) {
        return;
    }
    // The bar's range ends at 100; further steps have nowhere to go.
    stepCount_ = value;
    applyProgress(progressMode_, std::min<int32_t>(stepCount_, 100));
}

void MainWindow::readBackStarted() {
    if (showsReadBackPhase()) {
        setStatus("Verifying...");
        // Without this, a count left at 100 by the write would make advanceProgress drop each
        // read-back value up to 100.
        resetProgress();
    }
}

void MainWindow::advanceReadBack(int32_t value) {
    if (showsReadBackPhase()) {
        advanceProgress(value);
    }
}

void MainWindow::hideProgress() {
    progressMode_ = ProgressMode::Hidden;
    applyProgress(progressMode_, std::min<int32_t>(stepCount_, 100));
}

void MainWindow::showUpdateButton() {
    applyButtonVisible(1, true);
}

void MainWindow::hideUpdateButton() {
    applyButtonVisible(1, false);
}

void MainWindow::hideOperationButtons() {
    for (int slot = 2; slot < kSlotCount - 1; ++slot) {
        applyButtonVisible(slot, false);
    }
}

void MainWindow::showPresetButtons() {
    applyButtonText(2, "Save Presets");
    applyButtonText(4, "Load Presets");
    applyButtonVisible(2, true);
    applyButtonVisible(4, true);
}

void MainWindow::showBankButtons() {
    static const char* const texts[] = {"Save Bank A", "Save Bank B", "Load Bank A", "Load Bank B",
                                        "Load Wavetables"};
    // The captions are set before the first button shows, so none appears with the text of another
    // layout.
    for (int slot = 2; slot <= 6; ++slot) {
        applyButtonText(slot, texts[slot - 2]);
    }
    for (int slot = 2; slot <= 6; ++slot) {
        applyButtonVisible(slot, true);
    }
}

void MainWindow::placeDeviceButton(uint32_t kindIndex, bool visible, int x, int y) {
    if (kindIndex < catalogue_.size()) {
        applyDeviceButton(kindIndex, visible, x, y);
    }
}

void MainWindow::hideDeviceButtons() {
    for (uint32_t i = 0; i < catalogue_.size(); ++i) {
        placeDeviceButton(i, false, 0, 0);
    }
    useDeviceCells(0);
}

void MainWindow::layoutDeviceButtons() {
    int attachedCount = 0;
    for (uint32_t i = 0; i < catalogue_.size(); ++i) {
        attachedCount += catalogue_.isAttached(i) != 0 ? 1 : 0;
    }
    // Grown before the pictures show and shrunk after they hide, so that none is ever shown
    // beneath the status bar.
    if (attachedCount > deviceCellsInUse_) {
        useDeviceCells(attachedCount);
    }
    std::size_t cell = 0;
    for (uint32_t i = 0; i < catalogue_.size(); ++i) {
        const bool attached = catalogue_.isAttached(i) != 0;
        // With kinds 0, 2 and 5 attached, they take cells 0, 1 and 2. Once eleven kinds are placed
        // the cell number is 11, and the limit of 10 keeps the index inside the array for the
        // kinds that follow.
        const DeviceButtonCell& place = DeviceButtonCells[std::min<std::size_t>(cell, 10)];
        placeDeviceButton(i, attached, place.x, place.y);
        if (attached) {
            ++cell;
        }
    }
    useDeviceCells(attachedCount);
}

void MainWindow::showSelectedDeviceOnly() {
    hideDeviceButtons();
    placeDeviceButton(catalogue_.selectedIndex(), true, DeviceButtonCells[0].x,
                      DeviceButtonCells[0].y);
    useDeviceCells(1);
}

void MainWindow::useDeviceCells(int cellCount) {
    if (cellCount != deviceCellsInUse_) {
        deviceCellsInUse_ = cellCount;
        applyDeviceCellsInUse(cellCount);
    }
}

bool MainWindow::chooseFile(FileDialogKind kind, PathBuffer& path, std::string title) {
    // A front end may keep the rules it was shown past the call: they stay until the next.
    const FileDialogRules* shown = &fileDialogRules(kind);
    // A title goes into a copy, so the rules shared by other calls keep their own. The copy is a
    // member because a local would be gone when this call returns.
    if (!title.empty()) {
        titledRules_ = *shown;
        titledRules_->title = std::move(title);
        shown = &*titledRules_;
    }
    const FileDialogRules& rules = *shown;
    const std::optional<std::string> chosen = runFileDialog(rules, path.view());
    if (!chosen) {
        return false;
    }
    const std::optional<std::string> accepted = acceptChosenPath(rules, *chosen);
    // chosenFile_ changes only after the buffer took the path, so a cancelled or refused choice
    // leaves the earlier name for explanations.
    if (!accepted || !path.assign(*accepted)) {
        return false;
    }
    chosenFile_ = *accepted;
    return true;
}

bool MainWindow::chooseFirmwareFile(PathBuffer& path, std::string title) {
    return chooseFile(FileDialogKind::Firmware, path, std::move(title));
}

bool MainWindow::choosePresetFileToLoad(PathBuffer& path) {
    return chooseFile(FileDialogKind::PresetToLoad, path);
}

bool MainWindow::choosePresetFileToSave(PathBuffer& path) {
    return chooseFile(FileDialogKind::PresetToSave, path);
}

bool MainWindow::chooseWavetableFile(PathBuffer& path) {
    return chooseFile(FileDialogKind::Wavetable, path);
}

bool MainWindow::mayCloseNow() {
    if (closeGuard_.requestClose() == CloseGuard::CloseAnswer::CloseNow) {
        return true;
    }
    setStatus(closeHeldStatusText());
    return false;
}

void MainWindow::handlerEnded() {
    // transferEnded does not tell the guard, so a close asked for during a transfer stays held
    // until here, when the handler's later steps are over too.
    if (closeGuard_.handlerEnded()) {
        applyHeldClose();
    }
}

}  // namespace orvanta
