#pragma once
// The Windows forms of the signals that end the window's transfer early: the session ending
// (logging off, shutting down), which the window takes as WM_ENDSESSION, and Ctrl+C, Ctrl+Break
// or the closing of a console the window was started from. Each sets the flag that the saves
// and the firmware writers check between their steps and closes the window, which waits for
// the transfer to end.
#include <windows.h>

#include <atomic>

#include "devices/InterruptFlag.h"

namespace orvanta {

// What the interruptions set, for ToolServices::watchInterrupts.
const InterruptFlag& windowInterruptFlag();
// Any thread.
void interruptWindowTransfer();
// From now on a console's events interrupt the transfer and close window.
void catchConsoleEvents(HWND window);
// Window thread, while the session ends: waits until done is set, carrying out the calls the
// worker sends to this thread meanwhile; the system ends the process after a while anyway.
void takeSentMessagesUntil(const std::atomic<bool>& done);

}  // namespace orvanta
