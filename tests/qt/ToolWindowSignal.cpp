// tool_window_signal: SIGTERM reaches the whole tool window in the middle of "Save Presets"
// over an earlier file. Run without arguments, it starts itself as the window ("window
// FOLDER"), which sends the signal to its own process at one write of the save, and then
// checks what the window left: exit status 0, the earlier file as it was and no temporary
// file beside it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/qt/QtMainWindow.h"
#include "app/qt/ToolWindowApp.h"
#include "devices/KnownKinds.h"
#include "sim/SimulatedInstrument.h"
#include "sim/VirtualHidBus.h"
#include "tests/qt/WriteGate.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPassed = 0;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;
constexpr int kNoWindow = 3;
// Well into the save's dumps.
constexpr int kSignalAtWrite = 200;
const char* const kEarlierName = "presets.orvanta";
const std::string kEarlierBytes = "earlier presets";

std::string savePath;

QWidget* mainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(orvanta::QtMainWindow::kClassName)) {
            return widget;
        }
    }
    return nullptr;
}

void click(QWidget* window, const char* name) {
    window->findChild<QPushButton*>(QLatin1String(name))->click();
}

// Each press once the status line shows that the one before has ended; the save dialog is
// answered with the earlier file.
void driveSave(QWidget* window) {
    auto* step = new QTimer(window);
    // Once each: a second press would only be lost in the first one's run.
    auto pressedAt = std::make_shared<QString>();
    QObject::connect(step, &QTimer::timeout, window, [window, pressedAt] {
        if (auto* dialog = window->findChild<QFileDialog*>();
            dialog != nullptr && dialog->isVisible()) {
            dialog->selectFile(QString::fromStdString(savePath));
            static_cast<QDialog*>(dialog)->accept();
            return;
        }
        const QString status =
            window->findChild<QLabel*>(QLatin1String(orvanta::QtMainWindow::kStatusTextName))
                ->text();
        if (status == *pressedAt) {
            return;
        }
        if (status == QLatin1String("Devices found, select one")) {
            *pressedAt = status;
            click(window, "301");
        } else if (status == QLatin1String("Device selected")) {
            *pressedAt = status;
            click(window, "203");
        }
    });
    step->start(10);
}

// Finds the Brio, selects it and saves its presets over the earlier file.
void start() {
    if (savePath.empty()) {
        return;
    }
    QTimer::singleShot(0, [] {
        QWidget* window = mainWindow();
        if (window == nullptr) {
            QCoreApplication::exit(kNoWindow);
            return;
        }
        driveSave(window);
        click(window, "201");
    });
}

[[noreturn]] void runWindow(const std::string& folder, int argc, char** argv) {
    savePath = (fs::path(folder) / kEarlierName).string();
    static orvanta::KnownKinds kinds;
    static orvanta::sim::VirtualHidBus bus;
    static orvanta::sim::SimulatedInstrument brio(bus, kinds.brio);
    brio.switchTo(orvanta::sim::InstrumentMode::Running);
    static orvanta::testing::WriteGate gate(bus, kSignalAtWrite, false,
                                            [] { ::kill(::getpid(), SIGTERM); });
    orvanta::runToolWindow(argc, argv, gate);
}

std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int fail(const std::string& why) {
    std::fprintf(stderr, "tool_window_signal: %s\n", why.c_str());
    return kFailed;
}

int runAndCheck(const char* self) {
    char pattern[] = "/tmp/orvanta-signal-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        return fail("no folder");
    }
    const fs::path folder = pattern;
    std::ofstream(folder / kEarlierName, std::ios::binary) << kEarlierBytes;

    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(self, self, "window", folder.c_str(), static_cast<char*>(nullptr));
        ::_exit(kBadArguments);
    }
    int status = 0;
    ::waitpid(child, &status, 0);

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    const std::string earlier = contentsOf(folder / kEarlierName);
    fs::remove_all(folder);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return fail("the window did not exit with 0 (wait status " + std::to_string(status) + ")");
    }
    if (names != std::vector<std::string>{kEarlierName}) {
        return fail("the folder holds " + std::to_string(names.size()) + " files");
    }
    if (earlier != kEarlierBytes) {
        return fail("the earlier file changed");
    }
    return kPassed;
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(start)

int main(int argc, char** argv) {
    if (argc == 1) {
        return runAndCheck(argv[0]);
    }
    if (argc == 3 && std::strcmp(argv[1], "window") == 0) {
        runWindow(argv[2], argc - 2, argv + 2);
    }
    return kBadArguments;
}
