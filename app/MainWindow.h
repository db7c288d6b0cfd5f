#pragma once
// The user-interface operations through which every handler shows anything. The rules that
// do not depend on a toolkit live here; a front end supplies the primitives below, each
// carried out on its window thread while the calling worker waits.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/CloseGuard.h"
#include "app/FileDialogs.h"
#include "app/HandlerOutcome.h"
#include "devices/PathBuffer.h"
#include "devices/ProgressSink.h"

namespace orvanta {

class DeviceCatalogue;

enum class ProgressMode { Hidden, Busy, Counting };

class MainWindow : public ProgressSink {
  public:
    static constexpr const char* kVersionText = "v1.2";
    static constexpr int kSlotCount = 8;

    MainWindow(const DeviceCatalogue& catalogue, std::string versionText);
    virtual ~MainWindow() = default;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    const std::string& versionText() const { return versionText_; }
    const DeviceCatalogue& catalogue() const { return catalogue_; }

    // Status text of the status bar's first part; an empty text clears it.
    void setStatus(std::string text);
    // A status text that asks the user to act at the instrument ("Press reset button."): a
    // front end that shows no status line must still show it. Its explanation tells how; the
    // one request there is is the reset button's.
    void askUserToAct(std::string text);

    // A handler's last word: what it came to, shown as the outcome table's status text for it
    // (a row without one leaves the status line as it is).
    void endWith(const HandlerOutcome& outcome);
    // Something the user should know beside the outcome; a window without a place for it
    // shows nothing.
    void note(const HandlerNote& note) { applyNote(note); }
    // What a handler came to, leaving the status line as it is.
    void report(const HandlerOutcome& outcome) { applyOutcome(outcome); }
    // Around the part of a handler that moves data to or from the instrument.
    void transferStarted(TransferKind kind) {
        closeGuard_.transferStarted();
        applyTransferStarted(kind);
    }
    void transferEnded() { applyTransferEnded(); }

    void showBusyProgress();
    // Determinate bar at 0 (range 0 to 100), shown; the step count restarts at 0.
    void resetProgress();
    // Moves the bar forward to value; a value not above the step count changes nothing.
    void advanceProgress(int32_t value) override;
    // A window shows the read-back as a phase of its own: "Verifying..." and the bar from 0.
    void readBackStarted() override;
    void advanceReadBack(int32_t value) override;
    // Hides the bar; count and position stay until the next resetProgress.
    void hideProgress();
    int32_t progressStepCount() const { return stepCount_; }

    void showUpdateButton();
    void hideUpdateButton();
    // Hides the buttons of slots 2 to 7; "Update" is not affected.
    void hideOperationButtons();
    void showPresetButtons();
    void showBankButtons();

    void placeDeviceButton(uint32_t kindIndex, bool visible, int x, int y);
    void hideDeviceButtons();
    // Attached kinds fill the device-button cells in catalogue order; the rest are hidden.
    void layoutDeviceButtons();
    void showSelectedDeviceOnly();

    // Around every handler the dispatcher runs: the buttons that cannot act meanwhile are
    // shown disabled.
    void operationRunning(bool running) { applyOperationRunning(running); }
    // While "Update" waits for the bootloader: the window offers Cancel (and Esc).
    void offerCancel(bool offered) { applyCancelOffered(offered); }

    // Each: offers the buffer's text, and on confirmation writes the chosen path into it and
    // returns true. On cancel, or a path longer than the dialog takes, the buffer is unchanged
    // and the result false. Blocks the caller until the user answers.
    // title: the dialog's caption; empty leaves the front end's own.
    bool chooseFirmwareFile(PathBuffer& path, std::string title = {});
    bool choosePresetFileToLoad(PathBuffer& path);
    bool choosePresetFileToSave(PathBuffer& path);
    bool chooseWavetableFile(PathBuffer& path);

    // Window thread: the user or a signal asks to close the window. False while a transfer
    // runs: the close is held, the status line says so, and applyHeldClose is called once the
    // handler has ended.
    bool mayCloseNow();
    // Worker: the handler it ran has ended.
    void handlerEnded();

  protected:
    // --- Primitives of a front end; called from the worker thread ---
    virtual void applyStatus(const std::string& text) = 0;
    virtual void applyProgress(ProgressMode mode, int position) = 0;
    virtual void applyButtonText(int slot, const std::string& text) = 0;
    virtual void applyButtonVisible(int slot, bool visible) = 0;
    virtual void applyDeviceButton(uint32_t kindIndex, bool visible, int x, int y) = 0;
    // Shows the dialog; the chosen path, or nothing when cancelled or not shown.
    virtual std::optional<std::string> runFileDialog(const FileDialogRules& rules,
                                                     std::string_view initialPath) = 0;
    // A window shows the status text alone; a front end that reports more takes these.
    virtual void applyOutcome(const HandlerOutcome&) {}
    virtual void applyUserPrompt(const std::string&) {}
    virtual void applyNote(const HandlerNote&) {}
    virtual void applyTransferStarted(TransferKind) {}
    virtual void applyTransferEnded() {}
    // What the next status text means and what to do, before applyStatus shows it; empty for
    // a status without an explanation. A window without a place for it shows nothing.
    virtual void applyStatusExplanation(const std::string&) {}
    // Worker thread: a held close is due; the window closes itself on its own thread.
    virtual void applyHeldClose() {}
    // The device-button cells now in use (the first cellCount of DeviceButtonCells): a window
    // sizes its client area to them (app/ClientHeight.h).
    virtual void applyDeviceCellsInUse(int) {}
    // A front end whose bar counts the read-back its own way (the command line's) says false.
    virtual bool showsReadBackPhase() const { return true; }
    virtual void applyOperationRunning(bool) {}
    virtual void applyCancelOffered(bool) {}

  private:
    bool chooseFile(FileDialogKind kind, PathBuffer& path, std::string title = {});
    void showStatus(const std::string& text, const std::string& explanation);
    void useDeviceCells(int cellCount);

    const DeviceCatalogue& catalogue_;
    const std::string versionText_;
    int32_t stepCount_ = 0;
    ProgressMode progressMode_ = ProgressMode::Hidden;
    // The path last chosen in a file dialog, which explanations name.
    std::string chosenFile_;
    CloseGuard closeGuard_;
    int deviceCellsInUse_ = 0;
    std::optional<FileDialogRules> titledRules_;
};

// The places of the device buttons, row by row, beside "Find Devices".
struct DeviceButtonCell {
    int x;
    int y;
};
inline constexpr DeviceButtonCell DeviceButtonCells[11] = {
    {116, 2},   {222, 2},   {10, 86},  {116, 86},  {222, 86},  {10, 170},
    {116, 170}, {222, 170}, {10, 254}, {116, 254}, {222, 254},
};

}  // namespace orvanta
