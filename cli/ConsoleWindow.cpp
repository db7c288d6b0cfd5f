#include "cli/ConsoleWindow.h"

#include <algorithm>

namespace orvanta::cli {
namespace {

constexpr int kShortestBar = 10;
constexpr int kLongestBar = 60;

// Room for the bar between its brackets once the text after it has its place.
int barWidth(int columns, std::size_t after) {
    return std::clamp(columns - 2 - static_cast<int>(after), kShortestBar, kLongestBar);
}

}  // namespace

std::string progressBarLine(ProgressMode mode, int position, int columns, long totalBytes) {
    if (mode == ProgressMode::Busy) {
        const std::string after = " waiting";
        return "[" + std::string(barWidth(columns, after.size()), '~') + "]" + after;
    }
    const int percent = std::clamp(position, 0, 100);
    const std::string number = std::to_string(percent);
    std::string after = " " + std::string(3 - number.size(), ' ') + number + "%";
    if (totalBytes > 0) {
        const long done = static_cast<long>(static_cast<long long>(totalBytes) * percent / 100);
        after += "  " + std::to_string(done) + "/" + std::to_string(totalBytes) + " bytes";
    }
    const int width = barWidth(columns, after.size());
    const int filled = percent * width / 100;
    return "[" + std::string(filled, '#') + std::string(width - filled, ' ') + "]" + after;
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
        out_ << text << '\n' << std::flush;
        drawBar();
    }
}

void ConsoleWindow::applyProgress(ProgressMode mode, int position) {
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
    *progress_ << '\r' << progressBarLine(barMode_, barPosition_, barColumns_, barTotalBytes_)
               << std::flush;
    barDrawn_ = true;
}

void ConsoleWindow::eraseBar() {
    if (progress_ != nullptr && barDrawn_) {
        *progress_ << "\r\033[K" << std::flush;
        barDrawn_ = false;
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
