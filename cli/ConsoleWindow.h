#pragma once
// The console in the window's place: status texts on standard output, one per line; the
// progress bar as a text bar on a terminal; file dialogs answered with a path given up front.
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "cli/TransferBytes.h"

namespace orvanta::cli {

inline constexpr int kDefaultBarColumns = 47;

class ConsoleWindow : public MainWindow {
  public:
    // progress: where the text bar is drawn (a terminal), or null for no bar.
    ConsoleWindow(const DeviceCatalogue& catalogue, std::ostream& out, std::ostream* progress);

    // Every file dialog from now on is confirmed with this path.
    void answerDialogsWith(std::string path) { answer_ = std::move(path); }
    // Called with every status text just before it is printed, on the thread that set it;
    // each observer added is called, in the order added.
    void onStatus(std::function<void(const std::string&)> observer) {
        observers_.push_back(std::move(observer));
    }
    // Called with the text of each request to act at the instrument, as the handler set it,
    // once it has been shown.
    void onUserPrompt(std::function<void(const std::string&)> observer) {
        promptObservers_.push_back(std::move(observer));
    }
    // What each handler came to, and where its transfers begin and end.
    void onOutcome(std::function<void(const HandlerOutcome&)> observer) {
        outcomeObserver_ = std::move(observer);
    }
    // Called with each note a handler adds (the bar erased first).
    void onNote(std::function<void(const HandlerNote&)> observer) {
        noteObserver_ = std::move(observer);
    }
    void onTransfer(std::function<void(std::optional<TransferKind> started)> observer) {
        transferObserver_ = std::move(observer);
    }
    // The outcome reported last, if any.
    const std::optional<HandlerOutcome>& lastOutcome() const { return lastOutcome_; }
    // The text bar fills columns characters and, with totalBytes above 0, counts the bytes
    // done of totalBytes after the percentage.
    void setBarLayout(int columns, long totalBytes) {
        barColumns_ = columns;
        barTotalBytes_ = totalBytes;
    }
    // Which bytes the bar counts: those sent (an update, a load; a read-back after them is
    // shown as a phase of its own) or those received (a save, a read). Counted from each start
    // of the counting bar.
    enum class BarCount { Sent, Received };
    void countBytesWith(TransferBytes* counter, BarCount count) {
        counter_ = counter;
        barCount_ = count;
    }

    // Draws the bar again if what it shows has changed (a read-back's bytes).
    void redrawBar();

    const std::string& lastStatus() const { return lastStatus_; }
    // The rules of the last dialog whose answer it does not take (too long a path).
    const FileDialogRules* refusedDialog() const { return refused_; }

  protected:
    void applyStatus(const std::string& text) override;
    void applyProgress(ProgressMode mode, int position) override;
    void applyButtonText(int, const std::string&) override {}
    void applyButtonVisible(int, bool) override {}
    void applyDeviceButton(uint32_t, bool, int, int) override {}
    std::optional<std::string> runFileDialog(const FileDialogRules& rules,
                                             std::string_view initialPath) override;
    void applyOutcome(const HandlerOutcome& outcome) override;
    void applyUserPrompt(const std::string& text) override;
    void applyNote(const HandlerNote& note) override;
    bool showsReadBackPhase() const override { return false; }
    void applyTransferStarted(TransferKind kind) override;
    void applyTransferEnded() override;

  private:
    void drawBar();
    void eraseBar();

    std::ostream& out_;
    std::ostream* progress_;
    std::optional<std::string> answer_;
    std::vector<std::function<void(const std::string&)>> observers_;
    std::vector<std::function<void(const std::string&)>> promptObservers_;
    std::function<void(const HandlerOutcome&)> outcomeObserver_;
    std::function<void(std::optional<TransferKind>)> transferObserver_;
    std::function<void(const HandlerNote&)> noteObserver_;
    std::optional<HandlerOutcome> lastOutcome_;
    std::string lastStatus_;
    const FileDialogRules* refused_ = nullptr;
    ProgressMode barMode_ = ProgressMode::Hidden;
    int barPosition_ = 0;
    bool barDrawn_ = false;
    std::size_t barLength_ = 0;
    bool barShowsReadBack_ = false;  // the line drawn last leads with the read-back phase
    TransferBytes* counter_ = nullptr;
    BarCount barCount_ = BarCount::Sent;
    int barColumns_ = kDefaultBarColumns;
    long barTotalBytes_ = 0;
};

// One line of the text bar, without line end, columns characters wide at most (the bar itself
// between 10 and 60): "[#####               ]  25%", with totalBytes above 0 followed by
// "  40960/163840 bytes"; or a waiting bar for the busy form.
std::string progressBarLine(ProgressMode mode, int position, int columns = kDefaultBarColumns,
                            long totalBytes = 0);

// What the bar says beside the percentage.
struct BarDetail {
    long doneBytes = -1;  // the bytes moved; -1: worked out from the percentage
    long totalBytes = 0;  // 0: no byte counts
    std::string phase;    // shown before the bar ("read back"); empty for none
};
// The same with the real byte count and a phase, fitted to columns: without the byte counts
// where they leave less than 10 characters of bar, and below 20 columns only the percentage.
std::string progressBarLine(ProgressMode mode, int position, int columns, const BarDetail& detail);

}  // namespace orvanta::cli
