#pragma once
// The device commands: which handler each runs, whether the selected kind offers it (its
// button would be shown), what its file dialog needs and which status text means success.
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
    const char* successText;
    // The status text from which an interruption (SIGINT, SIGTERM, SIGHUP, SIGQUIT) ends the
    // command cleanly instead of at once (its transfer checks for it); null for never.
    const char* catchesInterruptsFrom;
};

// The operation of a device command; null for list and inspect.
const Operation* operationOf(Command command);

// The command names the kind offers, for a refusal message ("update, save, load"); empty when
// it offers none.
std::string offeredCommands(const DeviceKind& kind);

}  // namespace orvanta::cli
