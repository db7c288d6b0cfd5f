#include "app/qt/ToolWindowApp.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/ToolCore.h"
#include "app/qt/InterruptSignals.h"
#include "app/qt/QtMainWindow.h"
#include "app/qt/WindowAccessibility.h"
#include "devices/KnownKinds.h"
#include "devices/Pause.h"

namespace orvanta {

void runToolWindow(int argc, char** argv, HidBackend& backend, std::function<void()> onUserPrompt,
                   DialogFolders folders) {
    // Qt needs its application object before any widget exists.
    auto* app = new QApplication(argc, argv);
    // On X11, Qt takes the class part of WM_CLASS from the application name.
    QCoreApplication::setApplicationName(QString::fromLatin1(QtMainWindow::kClassName));
    // Docks match the window to its menu entry by this name (the Wayland app id as well).
    QGuiApplication::setDesktopFileName(QStringLiteral(ORVANTA_APP_ID));
    installWindowAccessibility();

    // The process-wide objects, in the order they depend on one another. None is ever
    // destroyed: the worker may still use them when the window closes.
    auto* kinds = new KnownKinds;
    WindowObservers observers;
    observers.userPrompt = std::move(onUserPrompt);
    auto* window =
        new QtMainWindow(kinds->catalogue, MainWindow::kVersionText, std::move(observers));
    auto* pause = new SleepingPause;
    auto* core = new ToolCore(kinds->catalogue, *window, backend, *pause);

    window->setDialogFolders(std::move(folders));
    window->create(core->dispatcher);
    // A signal ends the transfer at its next safe point and closes the window as a close does
    // (held until the transfer has ended); no handler is running then to keep the loop.
    new InterruptSignals([window] {
        if (window->close()) {
            QCoreApplication::exit(0);
        }
    });
    core->services.watchInterrupts(InterruptSignals::flag());
    core->dispatcher.start();
    const int exitCode = app->exec();
    // A close waits for a transfer to end, so a handler still running now only waits (for a
    // bootloader, for the window thread); the process ends under it, leaving no half-saved
    // file.
    core->services.presetTransfer.abandonSave();
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

}  // namespace orvanta
