#include "app/win32/SessionInterrupts.h"

#include <atomic>

namespace orvanta {
namespace {

// Closing the console, logging off and shutting down end the process once the handler
// returns; until then the window thread ends the transfer and the process itself.
constexpr DWORD kConsoleEndWaitMs = 10000;
// Windows gives a program a few seconds after WM_ENDSESSION before it ends it.
constexpr DWORD kSessionEndWaitMs = 10000;
constexpr DWORD kSessionEndPollMs = 20;

// A console handler runs on a thread of its own and reaches only what lives in static
// storage.
InterruptFlag gInterrupted{false};
std::atomic<HWND> gWindow{nullptr};

BOOL WINAPI onConsoleEvent(DWORD event) {
    interruptWindowTransfer();
    PostMessageW(gWindow.load(), WM_CLOSE, 0, 0);
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        Sleep(kConsoleEndWaitMs);
    }
    return TRUE;
}

}  // namespace

const InterruptFlag& windowInterruptFlag() {
    return gInterrupted;
}

void interruptWindowTransfer() {
    gInterrupted.store(true);
}

void catchConsoleEvents(HWND window) {
    gWindow.store(window);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void takeSentMessagesUntil(const std::atomic<bool>& done) {
    for (DWORD waitedMs = 0; !done.load() && waitedMs < kSessionEndWaitMs;
         waitedMs += kSessionEndPollMs) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kSessionEndPollMs, QS_SENDMESSAGE);
        MSG sent;
        PeekMessageW(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

}  // namespace orvanta
