// tool_window_exit idle|busy|signalled: runs the whole tool window and closes it, either before
// any request or while "Find Devices" is stuck in a device that never answers; signalled sends
// the process SIGTERM there instead. No transfer runs, so the process must end at once with 0
// each time (a hang is caught by the test's time-out).
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <future>

#include "app/qt/QtMainWindow.h"
#include "app/qt/ToolWindowApp.h"
#include "devices/HidBackend.h"

namespace {

// Every open waits for ever, as a device that hangs the HID library would.
class StuckBackend final : public orvanta::HidBackend {
  public:
    std::vector<orvanta::HidDeviceInfo> enumerate(uint16_t, uint16_t) override {
        hang();
        return {};
    }
    orvanta::HidOpenAttempt tryOpenPath(const std::string&) override {
        hang();
        return {};
    }

  private:
    static void hang() {
        std::promise<void> never;
        never.get_future().wait();
    }
};

bool closeWhileBusy = false;
bool signalWhileBusy = false;

QWidget* mainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(orvanta::QtMainWindow::kClassName)) {
            return widget;
        }
    }
    return nullptr;
}

// Closes the window once the search shows, while the worker hangs in it.
void closeWhenSearching(QWidget* window) {
    auto* poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [window] {
        const auto* status =
            window->findChild<QLabel*>(QLatin1String(orvanta::QtMainWindow::kStatusTextName));
        if (status->text() == QLatin1String("Searching for devices...")) {
            if (signalWhileBusy) {
                ::kill(::getpid(), SIGTERM);
            } else {
                window->close();
            }
        }
    });
    poll->start(10);
}

void start() {
    QTimer::singleShot(0, [] {
        QWidget* window = mainWindow();
        if (window == nullptr) {
            QCoreApplication::exit(3);
        } else if (closeWhileBusy) {
            closeWhenSearching(window);
            window->findChild<QPushButton*>(QStringLiteral("201"))->click();
        } else {
            window->close();
        }
    });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(start)

int main(int argc, char** argv) {
    const bool idle = argc == 2 && std::strcmp(argv[1], "idle") == 0;
    signalWhileBusy = argc == 2 && std::strcmp(argv[1], "signalled") == 0;
    closeWhileBusy = signalWhileBusy || (argc == 2 && std::strcmp(argv[1], "busy") == 0);
    if (!idle && !closeWhileBusy) {
        return 2;
    }
    static StuckBackend backend;
    orvanta::runToolWindow(argc, argv, backend);
}
