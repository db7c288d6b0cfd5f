#pragma once
// The whole tool behind the Win32 window, for every program that shows it: orvanta-tool.exe
// on real USB, and orvanta-tool-demo.exe on simulated instruments.
#include <windows.h>

#include <functional>
#include <string>

namespace orvanta {

class HidBackend;

// Builds the process-wide objects on backend (the catalogue with its kinds, the window, the
// services, the dispatcher), creates the window, starts the worker and runs the message loop
// until the window is closed; a close during a transfer waits for it to end, and the session's
// end (WM_ENDSESSION) or a console's Ctrl+C ends the transfer early and closes the window.
// Then it ends the process at once with the quit message's code (0), whether or not a handler
// is still waiting (with 1 when no window could be made), and destroys nothing: backend and
// everything built here stay valid for the worker to the end. onUserPrompt, when given, is called
// on the window thread each time the tool asks the user to act at the instrument. Call once, from
// the program's first thread.
[[noreturn]] void runWin32ToolWindow(HINSTANCE instance, HidBackend& backend,
                                     std::function<void()> onUserPrompt = {});

}  // namespace orvanta
