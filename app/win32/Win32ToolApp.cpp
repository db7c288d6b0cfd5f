#include "app/win32/Win32ToolApp.h"

#include <cstdio>
#include <cstdlib>

#include "app/ToolCore.h"
#include "app/win32/SessionInterrupts.h"
#include "app/win32/Win32MainWindow.h"
#include "app/win32/WindowDpi.h"
#include "devices/KnownKinds.h"
#include "devices/Pause.h"

namespace orvanta {

namespace {

constexpr int kNoWindowExitCode = 1;

}  // namespace

void runWin32ToolWindow(HINSTANCE instance, HidBackend& backend,
                        std::function<void()> onUserPrompt) {
    // Where the manifest's awareness is not taken, before any window is made.
    becomePerMonitorDpiAware();
    // The process-wide objects, in the order they depend on one another. None is ever
    // destroyed: the worker may still use them when the window closes.
    auto* kinds = new KnownKinds;
    auto* window =
        new Win32MainWindow(kinds->catalogue, MainWindow::kVersionText, std::move(onUserPrompt));
    auto* pause = new SleepingPause;
    auto* core = new ToolCore(kinds->catalogue, *window, backend, *pause);

    // Nothing tells the user when start-up fails. A window that lacks a control still runs
    // and closes as usual; without a window no quit message would ever come.
    window->create(instance, core->dispatcher);
    if (!window->exists()) {
        std::_Exit(kNoWindowExitCode);
    }
    // The session's end and a console's Ctrl+C end the transfer at its next safe point and
    // close the window as a close does (held until the transfer has ended).
    core->services.watchInterrupts(windowInterruptFlag());
    catchConsoleEvents(window->handle());
    core->dispatcher.start();
    MSG message{};
    int exitCode = 0;
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            exitCode = static_cast<int>(message.wParam);
            break;
        }
        if (got == -1) {
            break;
        }
        if (!window->takeKeyboardMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // A close waits for a transfer to end, so a handler still running now only waits (for a
    // bootloader, for the window thread); the process ends under it, leaving no half-saved
    // file.
    core->services.presetTransfer.abandonSave();
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

}  // namespace orvanta
