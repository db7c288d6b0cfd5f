/*
 * Turns the calls a MainWindow makes on its front end into plain members that tests read back, and
 * answers file dialogs from a queue filled beforehand. One mutex guards that state, and the
 * getters return copies made under it, so a test can keep a result while the worker goes on
 * writing. Statuses, counting progress and events also pass through an optional hook: it is copied
 * under the lock, run without it, and the value is recorded under a second lock once the hook
 * returns.
 */
#include "tests/support/RecordingWindow.h"

#include "app/ClientHeight.h"

namespace orvanta::testing {

RecordingWindow::RecordingWindow(const DeviceCatalogue& catalogue)
    : MainWindow(catalogue, kVersionText) {}

void RecordingWindow::answerDialog(std::optional<std::string> path) {
    std::lock_guard lock(mutex_);
    dialogAnswers_.push_back(std::move(path));
}

// Replaces the earlier hook. A call of applyStatus() that has already copied the old one still
// runs it.
void RecordingWindow::onStatus(std::function<void(const std::string&)> hook) {
    std::lock_guard lock(mutex_);
    statusHook_ = std::move(hook);
}

std::vector<std::string> RecordingWindow::statuses() const {
    std::lock_guard lock(mutex_);
    return statuses_;
}

// An empty string stands both for no status yet and for a last status that was itself empty;
// statuses() tells them apart.
std::string RecordingWindow::status() const {
    std::lock_guard lock(mutex_);
    return statuses_.empty() ? std::string() : statuses_.back();
}

ProgressMode RecordingWindow::progressMode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

int RecordingWindow::progressPosition() const {
    std::lock_guard lock(mutex_);
    return position_;
}

std::vector<int> RecordingWindow::progressHistory() const {
    std::lock_guard lock(mutex_);
    return progressHistory_;
}

bool RecordingWindow::buttonVisible(int slot) const {
    std::lock_guard lock(mutex_);
    return slot >= 0 && slot < kSlotCount && buttonVisible_[slot];
}

std::string RecordingWindow::buttonText(int slot) const {
    std::lock_guard lock(mutex_);
    return slot >= 0 && slot < kSlotCount ? buttonText_[slot] : std::string();
}

std::vector<int> RecordingWindow::visibleButtons() const {
    std::lock_guard lock(mutex_);
    std::vector<int> slots;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (buttonVisible_[slot]) {
            slots.push_back(slot);
        }
    }
    return slots;
}

// A kind never applied reads as hidden at 0, 0, and asking for it adds no entry to the map.
DeviceButtonState RecordingWindow::deviceButton(uint32_t kindIndex) const {
    std::lock_guard lock(mutex_);
    auto it = deviceButtons_.find(kindIndex);
    return it == deviceButtons_.end() ? DeviceButtonState{} : it->second;
}

// The map is ordered by kind index, so the result ascends whatever the order in which the buttons
// were shown.
std::vector<uint32_t> RecordingWindow::visibleDeviceButtons() const {
    std::lock_guard lock(mutex_);
    std::vector<uint32_t> kinds;
    for (const auto& [index, state] : deviceButtons_) {
        if (state.visible) {
            kinds.push_back(index);
        }
    }
    return kinds;
}

std::vector<DialogCall> RecordingWindow::dialogs() const {
    std::lock_guard lock(mutex_);
    return dialogs_;
}

void RecordingWindow::applyStatusExplanation(const std::string& text) {
    std::lock_guard lock(mutex_);
    explanation_ = text;
}

std::string RecordingWindow::explanation() const {
    std::lock_guard lock(mutex_);
    return explanation_;
}

int RecordingWindow::heldCloses() const {
    std::lock_guard lock(mutex_);
    return heldCloses_;
}

void RecordingWindow::applyHeldClose() {
    std::lock_guard lock(mutex_);
    ++heldCloses_;
}

void RecordingWindow::applyStatus(const std::string& text) {
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(mutex_);
        hook = statusHook_;
    }
    // Runs with the mutex free, because std::mutex is not recursive: a hook that reads statuses()
    // would otherwise lock up. While the hook blocks, the getters still show the state before this
    // text.
    if (hook) {
        hook(text);
    }
    std::lock_guard lock(mutex_);
    statuses_.push_back(text);
}

void RecordingWindow::onProgress(std::function<void(int)> hook) {
    std::lock_guard lock(mutex_);
    progressHook_ = std::move(hook);
}

void RecordingWindow::applyProgress(ProgressMode mode, int position) {
    std::function<void(int)> hook;
    {
        std::lock_guard lock(mutex_);
        hook = progressHook_;
    }
    // Other modes skip the hook, yet their position is still recorded below.
    if (hook && mode == ProgressMode::Counting) {
        hook(position);
    }
    std::lock_guard lock(mutex_);
    mode_ = mode;
    // Repeats are dropped, so positions 0, 0, 5, 5, 0 leave the history 0, 5, 0. The check for an
    // empty history lets a first 0 in, since position_ already starts at 0.
    if (position != position_ || progressHistory_.empty()) {
        progressHistory_.push_back(position);
    }
    position_ = position;
}

void RecordingWindow::applyButtonText(int slot, const std::string& text) {
    std::lock_guard lock(mutex_);
    buttonText_[slot] = text;
}

void RecordingWindow::applyButtonVisible(int slot, bool visible) {
    std::lock_guard lock(mutex_);
    buttonVisible_[slot] = visible;
}

void RecordingWindow::applyDeviceButton(uint32_t kindIndex, bool visible, int x, int y) {
    std::lock_guard lock(mutex_);
    DeviceButtonState& state = deviceButtons_[kindIndex];
    state.visible = visible;
    // A hidden button keeps its last place, and only showing one triggers a new count.
    if (visible) {
        state.x = x;
        state.y = y;
        countPicturesBeneathTheStatusBar();
    }
}

void RecordingWindow::applyDeviceCellsInUse(int cellCount) {
    std::lock_guard lock(mutex_);
    deviceCellsInUse_ = cellCount;
    // The status bar moves with the number of cells, so buttons already shown are measured again.
    countPicturesBeneathTheStatusBar();
}

// Adds to a running total rather than measuring afresh: a button that stays too low is counted
// again at each call. Each check uses the cell count known at that moment, so the order of
// applyDeviceButton() and applyDeviceCellsInUse() affects the total.
void RecordingWindow::countPicturesBeneathTheStatusBar() {
    const int statusBarTop =
        clientHeightFor(deviceCellsInUse_, kStatusBarHeightPx) - kStatusBarHeightPx;
    for (const auto& [kind, state] : deviceButtons_) {
        // A button whose lower edge is exactly at statusBarTop passes; one pixel lower counts.
        if (state.visible && state.y + kDeviceButtonHeightPx > statusBarTop) {
            ++picturesBeneathTheStatusBar_;
        }
    }
}

int RecordingWindow::deviceCellsInUse() const {
    std::lock_guard lock(mutex_);
    return deviceCellsInUse_;
}

int RecordingWindow::picturesShownBeneathTheStatusBar() const {
    std::lock_guard lock(mutex_);
    return picturesBeneathTheStatusBar_;
}

std::optional<std::string> RecordingWindow::runFileDialog(const FileDialogRules& rules,
                                                          std::string_view initialPath) {
    std::lock_guard lock(mutex_);
    // Logged before the answer is looked up, so dialogs() also holds the cancelled and unscripted
    // ones.
    dialogs_.push_back({rules.kind, std::string(initialPath), rules.title});
    if (dialogAnswers_.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> answer = std::move(dialogAnswers_.front());
    dialogAnswers_.pop_front();
    return answer;
}

std::vector<WindowEvent> RecordingWindow::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

void RecordingWindow::onEvent(std::function<void(WindowEvent)> hook) {
    std::lock_guard lock(mutex_);
    eventHook_ = std::move(hook);
}

// Takes the mutex itself, so callers must not hold it. An event is not yet in events() while its
// hook runs.
void RecordingWindow::record(WindowEvent event) {
    std::function<void(WindowEvent)> hook;
    {
        std::lock_guard lock(mutex_);
        hook = eventHook_;
    }
    if (hook) {
        hook(event);
    }
    std::lock_guard lock(mutex_);
    events_.push_back(event);
}

std::optional<HandlerOutcome> RecordingWindow::lastOutcome() const {
    std::lock_guard lock(mutex_);
    return lastOutcome_;
}

void RecordingWindow::applyOutcome(const HandlerOutcome& outcome) {
    std::lock_guard lock(mutex_);
    lastOutcome_ = outcome;
}

void RecordingWindow::applyOperationRunning(bool running) {
    record(running ? WindowEvent::OperationStarted : WindowEvent::OperationEnded);
}

void RecordingWindow::applyCancelOffered(bool offered) {
    record(offered ? WindowEvent::CancelOffered : WindowEvent::CancelWithdrawn);
}

}  // namespace orvanta::testing
