#pragma once
// What each failure text means and what to do next, in plain words: the command line prints it
// after the failure text, the windows show it with the status. docs/cli.md prints the table.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/HandlerOutcome.h"

namespace orvanta {

class DeviceCatalogue;

// The same text means different things for saves and loads.
enum class Direction { Any, Save, Load };

// Whose codes an entry explains.
enum class Subject { Any, Firmware, Presets, Wavetables };

// Who reads an explanation: the command line's may name its options and commands, the window's
// never does, since nothing can be typed there.
enum class Reader { CommandLine, Window };

struct FailureExplanation {
    // A task whose status text the table shows beside the explanation; the text itself is the
    // outcome table's.
    HandlerTask shownAs;
    Direction direction;
    // The outcome it explains: the fault and its code (-1 for one without a code).
    Subject subject;
    Fault fault;
    int code;
    // May hold {kind}, {key}, {file}, {size}, {expected}, {address}, {owner} and {instrument}
    // (the outcome's).
    const char* explanation;
    // The same for the window, where explanation speaks of the command line; null: the same.
    const char* windowExplanation = nullptr;
};

std::span<const FailureExplanation> failureExplanations();

// What the placeholders stand for in one run.
struct FailureContext {
    std::string kind;    // display name
    std::string key;     // the kind's key
    long fileSize = -1;  // the chosen file's length
    long expectedSize = 0;
    std::string file{};  // the chosen file's path
};

// The explanation of a handler's outcome with its placeholders filled in; nothing when it is
// not a failure the table knows. The window's reads {file} as it is, the command line's as a
// shell takes it back.
std::optional<std::string> explainFailure(const HandlerOutcome& outcome, Direction direction,
                                          const FailureContext& context,
                                          Reader reader = Reader::CommandLine);

// The status text of an entry as the table shows it: "Verify failed at ADDRESS (N)" stands
// for every address, "Update failed (1NN)" for the codes of a HalfKay kind whose KBOOT attempt
// failed with NN.
std::string failureStatusText(const FailureExplanation& entry);

// Where "Update" found a HalfKay bootloader whose kind nobody saw (it waited before the tool
// started): that it may be any HalfKay kind's, for the selected kind, worded for the window.
// The explanation of a file refused there ends with it.
std::string unknownBootloaderKindExplanation(const DeviceCatalogue& catalogue);
// The HalfKay kinds other than the selected one, as that explanation names them ("a Brio").
std::string otherHalfKayKinds(const DeviceCatalogue& catalogue);

// The table as docs/cli.md shows it: Markdown, one row per entry.
std::string failureExplanationsMarkdown();

}  // namespace orvanta
