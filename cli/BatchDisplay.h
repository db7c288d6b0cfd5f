#pragma once
// What a run on many instruments shows while it runs: on a terminal one line per instrument,
// redrawn in place (kind, instrument, what it does, percent); elsewhere one status line per
// event, led by the instrument. Either way the instruments still waiting for their reset
// button are named together. Any thread.
#include <cstddef>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orvanta::cli {

class BatchDisplay {
  public:
    // lines: the status lines (standard output), or null for none (--quiet, --json);
    // terminal: the terminal to redraw on, or null; prompts: where the reset request goes
    // when there are no status lines.
    BatchDisplay(std::ostream* lines, std::ostream* terminal, std::ostream& prompts,
                 std::string kindName);
    BatchDisplay(const BatchDisplay&) = delete;
    BatchDisplay& operator=(const BatchDisplay&) = delete;

    // A new instrument's row; label: its serial, or "port 1-2".
    std::size_t add(const std::string& label);
    void status(std::size_t row, const std::string& text);
    void progress(std::size_t row, std::optional<int> percent);
    // Its work asks for the reset button; any later status means it no longer waits.
    void prompted(std::size_t row);
    // A line that is not a status (an explanation, "Next"): above the redrawn rows, or as it
    // is; row: the instrument it is about, if any.
    void note(std::optional<std::size_t> row, const std::string& text);
    // The redrawn rows stay as they are drawn last; what follows goes below them.
    void finish();

  private:
    struct Row {
        std::string label;
        std::string status;
        std::optional<int> percent;
        bool waiting = false;
    };
    void promptChanged();
    std::string rowLine(const Row& row) const;
    void redraw();
    void erase();

    std::ostream* lines_;
    std::ostream* terminal_;
    std::ostream& prompts_;
    const std::string kindName_;
    std::mutex mutex_;
    std::vector<Row> rows_;
    std::string prompt_;          // the reset request shown last; empty for none
    std::size_t drawnLines_ = 0;  // on the terminal
    bool finished_ = false;
};

// One instrument's line of the table at the end.
struct SummaryRow {
    std::string instrument;  // "Quill Q3"
    std::string result;      // "ok", "failed", ...
    double seconds = 0;
    std::string status;  // its final status text, or why it has none
};

// The table at the end, a header line first, columns aligned, then how many ended how.
std::string summaryTable(const std::vector<SummaryRow>& rows);

// "Press the reset button of Quill Q3, Q7.": the instruments still waiting for it.
std::string resetRequestFor(const std::string& kindName, const std::vector<std::string>& labels);

}  // namespace orvanta::cli
