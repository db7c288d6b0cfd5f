#include "cli/ConsoleWindow.h"

#include <algorithm>

namespace orvanta::cli {
namespace {

constexpr int kBarWidth = 40;

}  // namespace

std::string progressBarLine(ProgressMode mode, int position) {
    if (mode == ProgressMode::Busy) {
        return "[" + std::string(kBarWidth, '~') + "] waiting";
    }
    const int percent = std::clamp(position, 0, 100);
    const int filled = percent * kBarWidth / 100;
    std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, ' ') + "] ";
    const std::string number = std::to_string(percent);
    line += std::string(3 - number.size(), ' ') + number + "%";
    return line;
}

ConsoleWindow::ConsoleWindow(const DeviceCatalogue& catalogue, std::ostream& out,
                             std::ostream* progress)
    : MainWindow(catalogue, kVersionText), out_(out), progress_(progress) {}

void ConsoleWindow::applyStatus(const std::string& text) {
    lastStatus_ = text;
    // First, so that whoever reads the text finds its effects in place.
    if (observer_) {
        observer_(text);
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
    *progress_ << '\r' << progressBarLine(barMode_, barPosition_) << std::flush;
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
