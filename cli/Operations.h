#pragma once
// The device commands: which handler each runs, whether the selected kind offers it (its
// button would be shown), and what its file dialog needs.
#include <string>

#include "app/RequestDispatcher.h"
#include "cli/CommandLine.h"

namespace orvanta {
struct DeviceKind;
}

namespace orvanta::cli {

struct Operation {
    Command command;
    const char* name;                      // as typed on the command line
    void (RequestDispatcher::*handler)();  // null for the bench commands
    bool (*offeredBy)(const DeviceKind& kind);
    bool readsFile;  // an open dialog: the file must exist
    // From the start of its transfer an interruption (SIGINT, SIGTERM, SIGHUP, SIGQUIT) ends
    // the command cleanly instead of at once (the transfer checks for it).
    bool catchesInterrupts;
};

// The operation of a device command; null for list and inspect.
const Operation* operationOf(Command command);

// The command names the kind offers, for a refusal message ("update, save, load"); empty when
// it offers none.
std::string offeredCommands(const DeviceKind& kind);

}  // namespace orvanta::cli
