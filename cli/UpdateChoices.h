#pragma once
// update's --verify, --no-reset and --wait: checked against the kind, then handed to the core.
#include <optional>
#include <string>

#include "cli/CommandLine.h"

namespace orvanta {
struct DeviceKind;
struct UpdateOptions;
}  // namespace orvanta

namespace orvanta::cli {

// What is wrong with the choices for this kind, as one line: --verify and --no-reset need a
// kind that updates through KBOOT alone (HalfKay cannot read flash back, and restarts the
// instrument by itself).
std::optional<std::string> checkUpdateChoices(const DeviceKind& kind, const Invocation& invocation);

// The options of the core for this invocation; the defaults where nothing was chosen.
void applyUpdateChoices(const Invocation& invocation, UpdateOptions& options);

}  // namespace orvanta::cli
