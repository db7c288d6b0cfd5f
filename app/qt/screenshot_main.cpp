// orvanta-screenshot OUTDIR: the real window on a virtual bus where a "Brio" and a "Nimbus"
// are attached. Presses "Find Devices", saves OUTDIR/screenshot-found.png, presses the
// "Nimbus" button, saves OUTDIR/screenshot-nimbus.png and closes the window.
// orvanta-screenshot --eight NAME OUTDIR: all eight kinds attached; presses "Find Devices" and
// saves OUTDIR/NAME (at the screen's scale: QT_SCALE_FACTOR=2 gives the window at 200 %).
// Exit code 1 when a step does not come about within kGiveUpMs.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>

#include "app/OutcomeTable.h"
#include "app/qt/QtMainWindow.h"
#include "app/qt/ToolWindowApp.h"
#include "devices/KnownKinds.h"
#include "sim/RecordingDevice.h"
#include "sim/VirtualHidBus.h"

namespace {

using orvanta::QtMainWindow;

constexpr int kPollMs = 50;
constexpr int kGiveUpMs = 10000;
constexpr std::size_t kReportLength = 65;

QString outputDir;
// The file of the screenshot with eight kinds; empty for the two of a Brio and a Nimbus.
QString eightKindsShot;

QWidget* mainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(QtMainWindow::kClassName)) {
            return widget;
        }
    }
    return nullptr;
}

// The window shows the status text of this outcome and these controls.
bool shows(QWidget* window, orvanta::HandlerTask task, std::initializer_list<const char*> visible) {
    const std::string status =
        orvanta::statusTextShown(task, orvanta::Fault::None, std::nullopt, {}).value_or("");
    auto* text = window->findChild<QLabel*>(QLatin1String(QtMainWindow::kStatusTextName));
    if (text == nullptr || text->text() != QString::fromStdString(status)) {
        return false;
    }
    for (const char* name : visible) {
        auto* control = window->findChild<QWidget*>(QLatin1String(name));
        if (control == nullptr || !control->isVisible()) {
            return false;
        }
    }
    return true;
}

void click(QWidget* window, const char* name) {
    if (auto* button = window->findChild<QPushButton*>(QLatin1String(name))) {
        button->click();
    }
}

bool save(QWidget* window, const char* fileName) {
    window->repaint();
    // The screen's pixels show the frame where a window manager draws one.
    const QRect frame = window->frameGeometry();
    QPixmap shot =
        window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (shot.isNull()) {
        shot = window->grab();
    }
    const QString path = QDir(outputDir).filePath(QLatin1String(fileName));
    const bool saved = shot.save(path, "PNG");
    std::printf("%s %s\n", saved ? "saved" : "cannot save", qPrintable(path));
    return saved;
}

// Steps through the two pictures, checking the window every kPollMs.
void startSteps() {
    auto* timer = new QTimer(qApp);
    auto step = std::make_shared<int>(0);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, step, waited] {
        QWidget* window = mainWindow();
        *waited += kPollMs;
        if (*waited > kGiveUpMs || window == nullptr) {
            std::fprintf(stderr, "the window did not reach step %d\n", *step);
            timer->stop();
            QCoreApplication::exit(1);
            return;
        }
        if (*step == 0 && window->isVisible()) {
            click(window, "201");
        } else if (*step == 1 && !eightKindsShot.isEmpty() &&
                   shows(window, orvanta::HandlerTask::FindDevices,
                         {"301", "305", "309", "313", "317", "321", "325", "329"})) {
            timer->stop();
            QCoreApplication::exit(save(window, qPrintable(eightKindsShot)) ? 0 : 1);
            return;
        } else if (!eightKindsShot.isEmpty()) {
            return;
        } else if (*step == 1 && shows(window, orvanta::HandlerTask::FindDevices, {"301", "313"})) {
            if (!save(window, "screenshot-found.png")) {
                QCoreApplication::exit(1);
            }
            click(window, "313");
        } else if (*step == 2 &&
                   shows(window, orvanta::HandlerTask::SelectDevice, {"313", "202", "207"})) {
            timer->stop();
            QCoreApplication::exit(save(window, "screenshot-nimbus.png") ? 0 : 1);
            return;
        } else {
            return;
        }
        ++*step;
        *waited = 0;
    });
    timer->start(kPollMs);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startSteps)

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    outputDir = QString::fromLocal8Bit(argv[argc - 1]);
    if (argc >= 4 && std::string(argv[argc - 3]) == "--eight") {
        eightKindsShot = QString::fromLocal8Bit(argv[argc - 2]);
    }
    const orvanta::KnownKinds kinds;
    static orvanta::sim::VirtualHidBus bus(orvanta::sim::BusTiming::Instant);
    for (uint32_t i = 0; i < kinds.catalogue.size(); ++i) {
        const orvanta::DeviceKind& kind = kinds.catalogue.kindAt(i);
        if (eightKindsShot.isEmpty() && &kind != &kinds.brio && &kind != &kinds.nimbus) {
            continue;
        }
        bus.attach(std::make_shared<orvanta::sim::RecordingDevice>(
            kind.usbVendorId(), kind.usbProductId(), kReportLength));
    }
    orvanta::runToolWindow(argc, argv, bus);
}
