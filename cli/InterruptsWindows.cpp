// The Windows form of catching interrupts: a console control handler takes Ctrl+C and
// Ctrl+Break (what SIGINT is on Linux). Before catching they end the process at once, as on
// Linux, but always with the failure status 1: Windows' default handler would leave that to
// the system, and under Wine it ends the process with 0, as if the command had succeeded.
// Closing the console window, logging off and shutting down end the process whatever a handler
// does, so they are left to Windows.
#include <windows.h>

#include <atomic>

#include "cli/Interrupts.h"

namespace orvanta::cli {
namespace {

constexpr UINT kInterruptedStatus = 1;

InterruptFlag gInterrupted{false};
std::atomic<bool> gCatching{false};

BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    if (!gCatching.load()) {
        ::ExitProcess(kInterruptedStatus);
    }
    gInterrupted.store(true);
    return TRUE;
}

}  // namespace

struct InterruptCatcher::Saved {};

InterruptCatcher::InterruptCatcher() {
    gInterrupted.store(false);
    gCatching.store(false);
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

InterruptCatcher::~InterruptCatcher() {
    gCatching.store(false);
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}

void InterruptCatcher::catchFromNow() {
    if (saved_) {
        return;
    }
    saved_ = std::make_unique<Saved>();
    gCatching.store(true);
}

const InterruptFlag& InterruptCatcher::flag() {
    return gInterrupted;
}

}  // namespace orvanta::cli
