#pragma once
// A front end for tests: keeps what the window would show and answers file dialogs from a
// script. Safe to read from the test thread while the worker calls it.
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/MainWindow.h"

namespace orvanta::testing {

struct DeviceButtonState {
    bool visible = false;
    int x = 0;
    int y = 0;
};

struct DialogCall {
    FileDialogKind kind;
    std::string initialPath;
    std::string title{};
};

// What the window was told around the handlers and the wait, in order.
enum class WindowEvent { OperationStarted, OperationEnded, CancelOffered, CancelWithdrawn };

class RecordingWindow final : public MainWindow {
  public:
    explicit RecordingWindow(const DeviceCatalogue& catalogue);

    // Script for the next dialogs, in order: a path to confirm, or nullopt to cancel. An
    // unscripted dialog is cancelled.
    void answerDialog(std::optional<std::string> path);
    // Called on the worker with every status text before it is recorded (tests can block).
    void onStatus(std::function<void(const std::string&)> hook);
    // Called on the worker with every position of the counting bar before it is recorded.
    void onProgress(std::function<void(int)> hook);

    std::vector<std::string> statuses() const;
    std::string status() const;
    ProgressMode progressMode() const;
    int progressPosition() const;
    // Every position the bar showed, in order.
    std::vector<int> progressHistory() const;
    bool buttonVisible(int slot) const;
    std::string buttonText(int slot) const;
    // The slots whose buttons are visible, ascending.
    std::vector<int> visibleButtons() const;
    DeviceButtonState deviceButton(uint32_t kindIndex) const;
    // Kind indexes of visible device buttons, in catalogue order.
    std::vector<uint32_t> visibleDeviceButtons() const;
    std::vector<DialogCall> dialogs() const;
    // The explanation shown with the status text; empty when it has none.
    std::string explanation() const;
    // How often a held close fell due.
    int heldCloses() const;
    // The device cells the window was last told are in use.
    int deviceCellsInUse() const;
    // How often a shown device button lay beneath the status bar of a window sized for the
    // cells in use then (a status bar of kStatusBarHeightPx).
    int picturesShownBeneathTheStatusBar() const;
    static constexpr int kStatusBarHeightPx = 22;
    std::vector<WindowEvent> events() const;
    std::optional<HandlerOutcome> lastOutcome() const;
    // Called on the worker with every event before it is recorded.
    void onEvent(std::function<void(WindowEvent)> hook);

  protected:
    void applyStatus(const std::string& text) override;
    void applyProgress(ProgressMode mode, int position) override;
    void applyButtonText(int slot, const std::string& text) override;
    void applyButtonVisible(int slot, bool visible) override;
    void applyDeviceButton(uint32_t kindIndex, bool visible, int x, int y) override;
    std::optional<std::string> runFileDialog(const FileDialogRules& rules,
                                             std::string_view initialPath) override;
    void applyStatusExplanation(const std::string& text) override;
    void applyHeldClose() override;
    void applyDeviceCellsInUse(int cellCount) override;
    void applyOperationRunning(bool running) override;
    void applyCancelOffered(bool offered) override;
    void applyOutcome(const HandlerOutcome& outcome) override;

  private:
    // Counts each shown device button beneath the status bar; the mutex held.
    void countPicturesBeneathTheStatusBar();

    mutable std::mutex mutex_;
    std::function<void(const std::string&)> statusHook_;
    std::function<void(int)> progressHook_;
    std::vector<std::string> statuses_;
    ProgressMode mode_ = ProgressMode::Hidden;
    int position_ = 0;
    std::vector<int> progressHistory_;
    bool buttonVisible_[kSlotCount] = {true, false, false, false, false, false, false, false};
    std::string buttonText_[kSlotCount] = {"Find Devices", "Update"};
    std::map<uint32_t, DeviceButtonState> deviceButtons_;
    std::deque<std::optional<std::string>> dialogAnswers_;
    std::vector<DialogCall> dialogs_;
    std::string explanation_;
    int heldCloses_ = 0;
    int deviceCellsInUse_ = 0;
    int picturesBeneathTheStatusBar_ = 0;
    std::function<void(WindowEvent)> eventHook_;
    std::vector<WindowEvent> events_;
    std::optional<HandlerOutcome> lastOutcome_;

    void record(WindowEvent event);
};

}  // namespace orvanta::testing
