#pragma once
// The device commands: which handler each runs, whether the selected kind offers it (its
// button would be shown), and what its file dialog needs.
#include <string>

#include "app/HandlerOutcome.h"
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
    HandlerTask task;                      // what the core is asked whether the kind offers
    bool readsFile;                        // an open dialog: the file must exist
    // From the start of its transfer an interruption (SIGINT, SIGTERM, SIGHUP, SIGQUIT) ends
    // the command cleanly instead of at once (the transfer checks for it).
    bool catchesInterrupts;
};

// The operation of a device command; null for list and inspect.
const Operation* operationOf(Command command);

// Whether the kind has what the operation needs at all (a bootloader, presets, banks): the
// command is offered, though its bootloader may still refuse it (checkBenchChoices).
bool offeredBy(const Operation& operation, const DeviceKind& kind);

// The command names the kind offers, for a refusal message ("update, save, load"); empty when
// it offers none.
std::string offeredCommands(const DeviceKind& kind);

}  // namespace orvanta::cli
