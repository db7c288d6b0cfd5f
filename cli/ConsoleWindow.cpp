#include "cli/ConsoleWindow.h"

#include <algorithm>

#include "cli/EscapedText.h"

namespace orvanta::cli {
namespace {

constexpr int kShortestBar = 10;
constexpr int kLongestBar = 60;
// Below this a terminal gets the percentage alone.
constexpr int kNarrowestBarLine = 20;

// Room for the bar between its brackets once the text after it has its place.
int barWidth(int columns, std::size_t after) {
    return std::clamp(columns - 2 - static_cast<int>(after), std::min(kShortestBar, columns),
                      kLongestBar);
}

}  // namespace

std::string progressBarLine(ProgressMode mode, int position, int columns, long totalBytes) {
    return progressBarLine(mode, position, columns, BarDetail{-1, totalBytes, ""});
}

std::string progressBarLine(ProgressMode mode, int position, int columns, const BarDetail& detail) {
    const std::string prefix = detail.phase.empty() ? "" : detail.phase + " ";
    if (mode == ProgressMode::Busy) {
        const std::string after = " waiting";
        if (columns < kNarrowestBarLine) {
            return "waiting";
        }
        return "[" + std::string(barWidth(columns, after.size()), '~') + "]" + after;
    }
    const int percent = std::clamp(position, 0, 100);
    const std::string number = std::to_string(percent);
    const std::string percentText = " " + std::string(3 - number.size(), ' ') + number + "%";
    if (columns < kNarrowestBarLine) {
        return prefix + number + "%";
    }
    std::string after = percentText;
    if (detail.totalBytes > 0) {
        const long done =
            detail.doneBytes >= 0
                ? detail.doneBytes
                : static_cast<long>(static_cast<long long>(detail.totalBytes) * percent / 100);
        after += "  " + std::to_string(done) + "/" + std::to_string(detail.totalBytes) + " bytes";
        if (columns - 2 - static_cast<int>(prefix.size() + after.size()) < kShortestBar) {
            after = percentText;
        }
    }
    const int width = barWidth(columns, prefix.size() + after.size());
    const int filled = percent * width / 100;
    return prefix + "[" + std::string(filled, '#') + std::string(width - filled, ' ') + "]" + after;
}

ConsoleWindow::ConsoleWindow(const DeviceCatalogue& catalogue, std::ostream& out,
                             std::ostream* progress)
    : MainWindow(catalogue, kVersionText), out_(out), progress_(progress) {}

void ConsoleWindow::applyStatus(const std::string& text) {
    lastStatus_ = text;
    // First, so that whoever reads the text finds its effects in place.
    for (const auto& observer : observers_) {
        observer(text);
    }
    if (!text.empty()) {
        eraseBar();
        out_ << escapedForText(text) << '\n' << std::flush;
        drawBar();
    }
}

void ConsoleWindow::applyProgress(ProgressMode mode, int position) {
    if (counter_ != nullptr && mode == ProgressMode::Counting && barMode_ != mode) {
        counter_->restart();
    }
    barMode_ = mode;
    barPosition_ = position;
    if (mode == ProgressMode::Hidden) {
        eraseBar();
    } else {
        drawBar();
    }
}

void ConsoleWindow::drawBar() {
    if (progress_ == nullptr || barMode_ == ProgressMode::Hidden) {
        return;
    }
    BarDetail detail{-1, barTotalBytes_, ""};
    int position = barPosition_;
    if (counter_ != nullptr) {
        const bool readingBack = barCount_ == BarCount::Sent && counter_->readBack() > 0;
        detail.doneBytes = readingBack                   ? counter_->readBack()
                           : barCount_ == BarCount::Sent ? counter_->sent()
                                                         : counter_->received();
        if (readingBack && barTotalBytes_ > 0) {
            // The write stands at 100 meanwhile; the read-back counts again from 0.
            detail.phase = "read back";
            position = static_cast<int>(static_cast<long long>(counter_->readBack()) * 100 /
                                        barTotalBytes_);
        }
    }
    std::string line = progressBarLine(barMode_, position, barColumns_, detail);
    barShowsReadBack_ = barMode_ == ProgressMode::Counting && !detail.phase.empty();
    // Spaces, not an erase sequence, wipe what a longer line left: any terminal takes them.
    const std::size_t length = line.size();
    if (length < barLength_) {
        line += std::string(barLength_ - length, ' ');
    }
    *progress_ << '\r' << line << std::flush;
    barLength_ = length;
    barDrawn_ = true;
}

void ConsoleWindow::redrawBar() {
    if (progress_ == nullptr || !barDrawn_ || counter_ == nullptr || barTotalBytes_ <= 0) {
        return;
    }
    // Only at a new percentage: a read-back brings a report every 32 bytes.
    const long long readBack = counter_->readBack();
    if (readBack * 100 / barTotalBytes_ != (readBack - 1) * 100 / barTotalBytes_ ||
        !barShowsReadBack_) {
        drawBar();
    }
}

void ConsoleWindow::eraseBar() {
    if (progress_ != nullptr && barDrawn_) {
        *progress_ << '\r' << std::string(barLength_, ' ') << '\r' << std::flush;
        barDrawn_ = false;
        barLength_ = 0;
    }
}

void ConsoleWindow::applyOutcome(const HandlerOutcome& outcome) {
    lastOutcome_ = outcome;
    if (outcomeObserver_) {
        outcomeObserver_(outcome);
    }
}

void ConsoleWindow::applyUserPrompt(const std::string& text) {
    for (const auto& observer : promptObservers_) {
        observer(text);
    }
}

void ConsoleWindow::applyNote(const HandlerNote& note) {
    eraseBar();
    if (noteObserver_) {
        noteObserver_(note);
    }
    drawBar();
}

void ConsoleWindow::applyTransferStarted(TransferKind kind) {
    if (transferObserver_) {
        transferObserver_(kind);
    }
}

void ConsoleWindow::applyTransferEnded() {
    if (transferObserver_) {
        transferObserver_(std::nullopt);
    }
}

std::optional<std::string> ConsoleWindow::runFileDialog(const FileDialogRules& rules,
                                                        std::string_view) {
    if (!answer_) {
        return std::nullopt;
    }
    if (!acceptChosenPath(rules, *answer_)) {
        refused_ = &rules;
    }
    return answer_;
}

}  // namespace orvanta::cli
