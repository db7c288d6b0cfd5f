#pragma once
// The whole tool behind the Qt window, for every program that shows it: orvanta-tool on
// real USB, and programs that put simulated instruments on a virtual bus.
#include <functional>
#include <string>

#include "app/qt/QtMainWindow.h"

namespace orvanta {

class HidBackend;

// Builds the process-wide objects on backend (the catalogue with its kinds, the window,
// the services, the dispatcher), shows the window, starts the worker and runs the event
// loop until the window is closed; a close during a transfer waits for it to end, and
// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the transfer early and close the window. Then it
// ends the process at once with the loop's exit code (0), whether or not a handler is still
// waiting, and destroys nothing: backend and everything built here stay valid for the worker
// to the end. onUserPrompt, when given, is
// called on the window thread each time the tool asks the user to act at the instrument;
// folders say where the file dialogs start. Call once, from the thread that runs main();
// argc and argv go to QApplication.
[[noreturn]] void runToolWindow(int argc, char** argv, HidBackend& backend,
                                std::function<void()> onUserPrompt = {},
                                DialogFolders folders = {});

}  // namespace orvanta
