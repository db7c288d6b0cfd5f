#include "cli/AccessNotes.h"

namespace orvanta::cli {

// HID devices need no permission or driver on Windows: nothing to add to the explanation
// of "No devices found" that every platform prints.
std::vector<std::string> deviceAccessNotes(const DeviceCatalogue&, HidBackend&) {
    return {};
}

}  // namespace orvanta::cli
