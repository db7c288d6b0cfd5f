#pragma once
// What the failure texts of reset, erase, read and verify mean and what to do next: one line
// on standard error after the text, as for the other commands. docs/cli.md prints the table.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/HandlerOutcome.h"

namespace orvanta::cli {

struct BenchExplanation {
    // The outcome it explains, whose status text the table shows beside it: the command, the
    // fault and its code (-1 for none).
    HandlerTask task;
    Fault fault;
    int code;
    // May hold {kind} and {address}.
    const char* explanation;
};

std::span<const BenchExplanation> benchExplanations();

// The explanation of a bench command's outcome, or nothing for one the table does not hold.
std::optional<std::string> explainBenchFailure(const HandlerOutcome& outcome,
                                               const std::string& kind);

// The status text of an entry as the table shows it; "ADDRESS" stands for every address
// ("Read failed at ADDRESS (65)").
std::string benchStatusText(const BenchExplanation& entry);

// The table as docs/cli.md shows it: Markdown, one row per entry.
std::string benchExplanationsMarkdown();

}  // namespace orvanta::cli
