// The Windows form of catching interrupts: a console control handler takes Ctrl+C and
// Ctrl+Break (what SIGINT is on Linux) while catching. Closing the console window, logging off
// and shutting down end the process whatever a handler does, so they are left to Windows.
#include <windows.h>

#include "cli/Interrupts.h"

namespace orvanta::cli {
namespace {

InterruptFlag gInterrupted{false};

BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        gInterrupted.store(true);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

struct InterruptCatcher::Saved {};

InterruptCatcher::InterruptCatcher() {
    gInterrupted.store(false);
}

InterruptCatcher::~InterruptCatcher() {
    if (saved_) {
        ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    }
}

void InterruptCatcher::catchFromNow() {
    if (saved_) {
        return;
    }
    saved_ = std::make_unique<Saved>();
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

const InterruptFlag& InterruptCatcher::flag() {
    return gInterrupted;
}

}  // namespace orvanta::cli
