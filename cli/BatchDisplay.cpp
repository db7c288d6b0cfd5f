#include "cli/BatchDisplay.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "cli/EscapedText.h"

namespace orvanta::cli {
namespace {

constexpr const char* kClearLine = "\r\x1b[2K";

}  // namespace

std::string summaryTable(const std::vector<SummaryRow>& rows) {
    std::size_t nameWidth = std::string("Instrument").size();
    std::size_t resultWidth = std::string("Result").size();
    for (const SummaryRow& row : rows) {
        nameWidth = std::max(nameWidth, row.instrument.size());
        resultWidth = std::max(resultWidth, row.result.size());
    }
    const auto padded = [](std::string text, std::size_t width) {
        text.resize(std::max(width, text.size()), ' ');
        return text;
    };
    std::string table = padded("Instrument", nameWidth) + "  " + padded("Result", resultWidth) +
                        "  Seconds  Status\n";
    std::map<std::string, int> endings;
    for (const SummaryRow& row : rows) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%7.1f", row.seconds);
        table += padded(row.instrument, nameWidth) + "  " + padded(row.result, resultWidth) + "  " +
                 seconds + "  " + row.status + "\n";
        ++endings[row.result];
    }
    std::string counts;
    for (const auto& [result, count] : endings) {
        counts += (counts.empty() ? "" : ", ") + std::to_string(count) + " " + result;
    }
    return table + std::to_string(rows.size()) +
           (rows.size() == 1 ? " instrument" : " instruments") +
           (counts.empty() ? "" : ": " + counts) + "\n";
}

std::string resetRequestFor(const std::string& kindName, const std::vector<std::string>& labels) {
    std::string text = "Press the reset button of " + kindName + " ";
    for (std::size_t i = 0; i < labels.size(); ++i) {
        text += (i == 0 ? "" : ", ") + labels[i];
    }
    return text + ".";
}

BatchDisplay::BatchDisplay(std::ostream* lines, std::ostream* terminal, std::ostream& prompts,
                           std::string kindName)
    : lines_(lines), terminal_(terminal), prompts_(prompts), kindName_(std::move(kindName)) {}

std::size_t BatchDisplay::add(const std::string& label) {
    std::lock_guard guard(mutex_);
    rows_.push_back({escapedForText(label), {}, std::nullopt, false});
    redraw();
    return rows_.size() - 1;
}

void BatchDisplay::status(std::size_t row, const std::string& text) {
    std::lock_guard guard(mutex_);
    Row& shown = rows_.at(row);
    shown.status = text;
    shown.percent.reset();
    const bool wasWaiting = shown.waiting;
    shown.waiting = false;
    if (terminal_ == nullptr && lines_ != nullptr && !text.empty()) {
        *lines_ << shown.label << ": " << text << std::endl;
    }
    if (wasWaiting) {
        promptChanged();
    }
    redraw();
}

void BatchDisplay::progress(std::size_t row, std::optional<int> percent) {
    std::lock_guard guard(mutex_);
    Row& shown = rows_.at(row);
    if (shown.percent == percent) {
        return;
    }
    shown.percent = percent;
    redraw();
}

void BatchDisplay::prompted(std::size_t row) {
    std::lock_guard guard(mutex_);
    rows_.at(row).waiting = true;
    promptChanged();
    redraw();
}

void BatchDisplay::note(std::optional<std::size_t> row, const std::string& text) {
    std::lock_guard guard(mutex_);
    const std::string line = row ? rows_.at(*row).label + ": " + text : text;
    if (terminal_ != nullptr) {
        erase();
        *terminal_ << line << '\n';
        redraw();
    } else if (lines_ != nullptr) {
        *lines_ << line << std::endl;
    } else {
        prompts_ << line << std::endl;
    }
}

void BatchDisplay::finish() {
    std::lock_guard guard(mutex_);
    finished_ = true;
}

void BatchDisplay::promptChanged() {
    std::vector<std::string> waiting;
    for (const Row& row : rows_) {
        if (row.waiting) {
            waiting.push_back(row.label);
        }
    }
    prompt_ = waiting.empty() ? std::string() : resetRequestFor(kindName_, waiting);
    if (prompt_.empty() || terminal_ != nullptr) {
        return;
    }
    std::ostream& to = lines_ != nullptr ? *lines_ : prompts_;
    to << prompt_ << std::endl;
}

std::string BatchDisplay::rowLine(const Row& row) const {
    std::string line = kindName_ + " " + row.label;
    line.resize(std::max<std::size_t>(line.size() + 2, 24), ' ');
    line += row.status;
    if (row.percent) {
        line += "  " + std::to_string(*row.percent) + "%";
    }
    return line;
}

void BatchDisplay::erase() {
    if (drawnLines_ == 0) {
        return;
    }
    // Up to the first drawn line, clearing each on the way.
    for (std::size_t i = 0; i < drawnLines_; ++i) {
        *terminal_ << kClearLine << "\x1b[1A";
    }
    *terminal_ << kClearLine;
    drawnLines_ = 0;
}

void BatchDisplay::redraw() {
    if (terminal_ == nullptr || finished_) {
        return;
    }
    erase();
    for (const Row& row : rows_) {
        *terminal_ << rowLine(row) << '\n';
    }
    drawnLines_ = rows_.size();
    if (!prompt_.empty()) {
        *terminal_ << prompt_ << '\n';
        ++drawnLines_;
    }
    *terminal_ << std::flush;
}

}  // namespace orvanta::cli
