// The Qt window: its controls at start-up, its shape and place, the progress bar's rules,
// clicks turned into requests, and operations called from the worker thread.
#include <QAbstractButton>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

#include "app/ClientHeight.h"
#include "app/RequestDispatcher.h"
#include "app/ToolServices.h"
#include "app/WindowLayout.h"
#include "app/qt/QtMainWindow.h"
#include "devices/KnownKinds.h"
#include "resources/Pictures.h"
#include "sim/RecordingDevice.h"
#include "sim/VirtualHidBus.h"
#include "tests/qt/WindowedTool.h"
#include "tests/support/CountingPause.h"

using namespace orvanta;
using orvanta::testing::WindowedTool;

namespace {

// Drives the Qt main window through its own calls and simulated clicks, then finds the widgets by
// object name and reads them back. Each test works on a new WindowedTool, which holds the window,
// the catalogue of kinds and the dispatcher. A click only leaves a request; the test carries it
// out itself by calling the dispatcher's servePass and looks at the window afterwards. The tests
// with a second thread keep the event loop of the test thread running meanwhile, because the
// worker's calls wait for that thread.
constexpr int kReset = -1;
constexpr int kBusy = -2;
constexpr int kHide = -3;

}  // namespace

class QtMainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this before each test function and before each data row, so one row's progress
    // or status cannot reach the next.
    void init() { tool = std::make_unique<WindowedTool>(); }
    void cleanup() { tool.reset(); }

    void controlsAtStartUp_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("text");
        // Columns start 106 pixels apart, a control of 104 and a gap of 2: 10, 116, 222.
        QTest::newRow("slot 0") << "201" << QRect(10, 2, 104, 79) << true << "Find Devices";
        QTest::newRow("slot 1") << "202" << QRect(10, 86, 104, 51) << false << "Update";
        QTest::newRow("slot 2") << "203" << QRect(116, 86, 104, 24) << false << "";
        QTest::newRow("slot 3") << "204" << QRect(222, 86, 104, 24) << false << "";
        QTest::newRow("slot 4") << "205" << QRect(116, 113, 104, 24) << false << "";
        QTest::newRow("slot 5") << "206" << QRect(222, 113, 104, 24) << false << "";
        // Slot 6 lies midway between the two right-hand columns: (116 + 222) / 2 = 169.
        QTest::newRow("slot 6") << "207" << QRect(169, 141, 104, 24) << false << "";
        QTest::newRow("back up first")
            << "231" << QRect(10, 141, 104, 24) << false << "Back up first";
        QTest::newRow("progress bar") << "221" << QRect(222, 32, 104, 20) << false << "";
        QTest::newRow("cancel") << "232" << QRect(222, 56, 104, 24) << false << "Cancel";
        for (int i = 0; i < 8; ++i) {
            // Device buttons are numbered from 301 in steps of 4 by catalogue index: index 3 gives
            // 301 + 12 = 313, index 7 gives 329.
            const QString id = QString::number(301 + 4 * i);
            QTest::newRow(qPrintable("device " + id)) << id << QRect(0, 0, 104, 79) << false << "";
        }
    }
    void controlsAtStartUp() {
        QFETCH(QString, identifier);
        QFETCH(QRect, place);
        QFETCH(bool, visible);
        QFETCH(QString, text);
        auto* control = tool->window.findChild<QWidget*>(identifier);
        QVERIFY(control != nullptr);
        QCOMPARE(control->parentWidget(), &tool->window);
        QCOMPARE(control->geometry(), place);
        // isVisibleTo tells whether the control would show if the window did, so the row holds
        // without the window being on screen.
        QCOMPARE(control->isVisibleTo(&tool->window), visible);
        // The progress bar is no button, so the empty text in its row is not compared.
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            QCOMPARE(button->text(), text);
        }
    }

    // Creation order is seen in the window's ChildAdded events; stacking order is the order
    // of its children, with the status bar raised to the top.
    void controlsInCreationOrder() {
        // Records parent and child as bare pointers. ChildAdded is sent while the child is still
        // being built, before it has its object name, so the names are read only once the window's
        // constructor has returned.
        struct ChildWatch : QObject {
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::ChildAdded) {
                    added.push_back({watched, static_cast<QChildEvent*>(event)->child()});
                }
                // False lets the event go on to its receiver; the watch must not change how the
                // window is built.
                return false;
            }
            std::vector<std::pair<QObject*, QObject*>> added;
        } watch;
        // The filter sits on the application because the window does not exist yet. It therefore
        // sees the children of other objects too, which the comparison with &window below sorts
        // out.
        qApp->installEventFilter(&watch);
        QtMainWindow window(tool->kinds.catalogue, MainWindow::kVersionText);
        qApp->removeEventFilter(&watch);
        // Keeps the controls named by a number and drops children with other names or none; toInt
        // sets the flag to false for those, the empty name included.
        const auto numbered = [](const QObject* child) {
            bool number = false;
            child->objectName().toInt(&number);
            return number;
        };
        QStringList created;
        for (const auto& [parent, child] : watch.added) {
            if (parent == &window && numbered(child)) {
                created << child->objectName();
            }
        }
        QStringList stacked;
        for (QObject* child : window.children()) {
            if (numbered(child)) {
                stacked << child->objectName();
            }
        }
        const QStringList buttons = {"201", "202", "203", "204", "205", "206", "207", "231", "221",
                                     "232", "301", "305", "309", "313", "317", "321", "325", "329"};
        // The status bar is created first and stacked last; the other controls keep the same order
        // in both lists.
        QCOMPARE(created, QStringList{"211"} + buttons);
        QCOMPARE(stacked, buttons + QStringList{"211"});
    }

    // With every kind attached the window grows for the third row of pictures: each lies
    // wholly in the client area above the status bar and takes its own click, the top-left
    // corner stays, and with the one selected picture left the window shrinks back.
    void windowGrowsForTheThirdRowOfDeviceButtons() {
        // Attaching comes before the search, which can only show what is on the bus when it runs.
        for (uint32_t i = 0; i < tool->kinds.catalogue.size(); ++i) {
            tool->attach(tool->kinds.catalogue.kindAt(i));
        }
        QtMainWindow& window = tool->window;
        window.create(tool->dispatcher);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Taken once the window is on screen, so that the later comparisons measure the search and
        // the selection and not the first showing.
        const QPoint corner = window.pos();
        tool->dispatcher.findDevices();
        auto* bar = tool->control<QStatusBar>("211");
        QCOMPARE(window.size(), QSize(kClientWidthPx, clientHeightFor(8, bar->height())));
        QVERIFY(window.height() > kClientHeightPx);
        // The upper size limit has to move with the height, or the window could not reach its new
        // size or could be stretched beyond it.
        QCOMPARE(window.maximumSize(), window.size());
        QCOMPARE(bar->geometry(),
                 QRect(0, window.height() - bar->height(), kClientWidthPx, bar->height()));
        for (uint32_t i = 0; i < tool->kinds.catalogue.size(); ++i) {
            auto* picture = tool->control(qPrintable(QString::number(301 + 4 * i)));
            QVERIFY(picture->isVisible());
            const QRect place = picture->geometry();
            // QRect::bottom() is the last row inside the rectangle, so "less than bar->y()" means
            // the picture ends above the bar without sharing a row with it.
            QVERIFY2(window.rect().contains(place) && place.bottom() < bar->y(),
                     qPrintable(picture->objectName()));
            // childAt gives the topmost child at a point, so a control lying over the picture's
            // centre would be returned in its place.
            QCOMPARE(window.childAt(place.center()), picture);
        }
        QCOMPARE(window.pos(), corner);

        QTest::mouseClick(tool->control("329"), Qt::LeftButton);
        // The click has only asked for the selection; the window shrinks during this pass, on the
        // test's own thread.
        QVERIFY(tool->dispatcher.servePass());
        QCOMPARE(window.size(), QSize(kClientWidthPx, kClientHeightPx));
        // The bar has to follow the lower edge back up. The - 1 is there because bottom() is the
        // last row, not the one after it.
        QCOMPARE(bar->geometry().bottom(), kClientHeightPx - 1);
        QCOMPARE(window.pos(), corner);
        QVERIFY(tool->control("329")->isVisible());
    }

    void arialOnOperationButtonsOnly() {
        for (int id = 201; id <= 207; ++id) {
            const QFont font = tool->window.findChild<QWidget*>(QString::number(id))->font();
            // Checks the resolved font family name on the buttons 201 to 207; the picture buttons
            // and the status bar are compared with the application's font further down.
            QCOMPARE(font.family(), QStringLiteral("Arial"));
            QCOMPARE(font.weight(), QFont::Normal);
            // A character cell of 14 pixels; the em that gives it depends on the face.
            QVERIFY(QFontMetrics(font).height() <= 14);
            QVERIFY(QFontMetrics(font).height() >= 12);
        }
        const QFont plain = QApplication::font();
        QCOMPARE(tool->control("317")->font(), plain);
        QCOMPARE(tool->control("211")->font(), plain);
        // The longest text fits its button.
        auto* wavetables = tool->control<QPushButton>("207");
        // The button is 104 pixels wide, so the text must take less than 96 and leaves at least 8
        // for the button's border.
        QVERIFY(QFontMetrics(wavetables->font()).horizontalAdvance("Load Wavetables") <
                wavetables->width() - 8);
    }

    void deviceButtonsCarryTheirKindsPicture() {
        // The pictures drawn for the screen's ratio, never enlarged (at QT_SCALE_FACTOR=2: 2).
        const qreal ratio = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                : 1.0;
        // Collects the pictures already met, so that each kind is compared with all those before
        // it.
        QList<QImage> seen;
        for (uint32_t i = 0; i < tool->kinds.catalogue.size(); ++i) {
            auto* button = tool->window.findChild<QPushButton*>(QString::number(301 + 4 * i));
            QCOMPARE(button->iconSize(), QSize(100, 75));
            QVERIFY(button->text().isEmpty());
            const QImage expected(picturePath(tool->kinds.catalogue.pictureIdOf(i)));
            QCOMPARE(expected.size(), QSize(100, 75));
            // Ratio 1.0 is asked for outright, so the basic picture is checked whatever ratio the
            // screen has. Both images go to RGB32 first, since QImage treats images of different
            // formats as unequal.
            const QImage shown = button->icon().pixmap(QSize(100, 75), 1.0).toImage();
            QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
                     expected.convertToFormat(QImage::Format_RGB32));
            QVERIFY2(!seen.contains(expected), "two kinds share a picture");
            seen << expected;
            QCOMPARE(button->devicePixelRatioF(), ratio);
            // Now the pixmap the button would really use on this screen. It must carry the
            // screen's ratio, or Qt would lay it out at the wrong size.
            const QPixmap fine = button->icon().pixmap(button->iconSize(), ratio);
            QCOMPARE(fine.devicePixelRatio(), ratio);
            const int scale = static_cast<int>(ratio);
            // At a ratio of 2 the pixmap has 200 by 150 pixels and still covers 100 by 75 on the
            // button.
            QCOMPARE(fine.size(), QSize(100, 75) * scale);
            // Comparing with the picture file made for that scale shows that the icon was not
            // stretched from the small one.
            const QImage drawn(picturePath(tool->kinds.catalogue.pictureIdOf(i), scale));
            QCOMPARE(fine.toImage().convertToFormat(QImage::Format_RGB32),
                     drawn.convertToFormat(QImage::Format_RGB32));
        }
        const QList<QSize> sizes = programIcon().availableSizes();
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        }
    }

    void statusBarHasTextAndVersionParts() {
        auto* bar = tool->control<QStatusBar>("211");
        QCOMPARE(bar->x(), 0);
        QCOMPARE(bar->width(), kClientWidthPx);
        QCOMPARE(bar->geometry().bottom(), kClientHeightPx - 1);
        auto* text = tool->control<QLabel>(QtMainWindow::kStatusTextName);
        auto* version = tool->control<QLabel>(QtMainWindow::kVersionTextName);
        QCOMPARE(text->parentWidget(), bar);
        QCOMPARE(text->geometry().left(), 0);
        // The text part and the 40-pixel version part fill the bar without a gap: the second
        // begins where the first ends.
        QCOMPARE(text->width(), kClientWidthPx - 40);
        QCOMPARE(version->geometry().left(), kClientWidthPx - 40);
        QCOMPARE(version->width(), 40);
        QCOMPARE(text->text(), QString());
        QCOMPARE(version->text(), QStringLiteral("v1.2"));

        tool->window.setStatus("Searching for devices...");
        QCOMPARE(text->text(), QStringLiteral("Searching for devices..."));
        // An empty status clears the text part only; the version beside it must stay.
        tool->window.setStatus("");
        QCOMPARE(text->text(), QString());
        QCOMPARE(version->text(), QStringLiteral("v1.2"));
    }

    void windowShapeAndPlace() {
        QtMainWindow& window = tool->window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Orvanta Tool"));
        QCOMPARE(window.objectName(), QStringLiteral("OrvantaToolMainWindow"));
        // CustomizeWindowHint switches off the default title bar hints, so each wanted part has to
        // be set by name; the maximise button is absent because the window has a fixed size.
        const Qt::WindowFlags flags = window.windowFlags();
        for (Qt::WindowType wanted :
             {Qt::WindowStaysOnTopHint, Qt::CustomizeWindowHint, Qt::WindowTitleHint,
              Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint, Qt::WindowCloseButtonHint}) {
            QVERIFY(flags.testFlag(wanted));
        }
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(window.minimumSize(), QSize(kClientWidthPx, kClientHeightPx));
        QCOMPARE(window.maximumSize(), QSize(kClientWidthPx, kClientHeightPx));

        window.create(tool->dispatcher);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.isMinimized() && !window.isMaximized());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const WindowPlace place = centredWindowPlace(screen.width(), screen.height());
        // The formula knows only the screen's width and height. The screen's own corner is added
        // because a primary screen need not start at 0, 0 in a layout of several screens.
        QCOMPARE(window.pos(), screen.topLeft() + QPoint(place.x, place.y));
        QCOMPARE(window.size(), QSize(kClientWidthPx, kClientHeightPx));
    }

    void placementFormula_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QPoint>("corner");
        // The corners are half of what an extent of 350 by 235 leaves free: (1920 - 350) / 2 = 785
        // and (1080 - 235) / 2 = 422, with the half pixel dropped.
        QTest::newRow("full HD") << QSize(1920, 1080) << QPoint(785, 422);
        QTest::newRow("odd remainder") << QSize(1366, 768) << QPoint(508, 266);
        // A negative remainder is cut towards zero: (200 - 235) / 2 = -17, where rounding down
        // would give -18.
        QTest::newRow("smaller than the window") << QSize(300, 200) << QPoint(-25, -17);
    }
    void placementFormula() {
        QFETCH(QSize, screen);
        QFETCH(QPoint, corner);
        const WindowPlace place = centredWindowPlace(screen.width(), screen.height());
        QCOMPARE(QPoint(place.x, place.y), corner);
    }

    void progressBar_data() {
        QTest::addColumn<QList<int>>("steps");  // values to advance to, or kReset/kBusy/kHide
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::newRow("hidden at start") << QList<int>{} << false << 100 << 0;
        QTest::newRow("reset shows 0") << QList<int>{kReset} << true << 100 << 0;
        // A lower value after a higher one is ignored: 40, then 25, leaves 40.
        QTest::newRow("never moves back") << QList<int>{kReset, 40, 25} << true << 100 << 40;
        // Only a reset takes the bar back. Without the second one, 10 would be ignored after 37.
        QTest::newRow("reset restarts from 0")
            << QList<int>{kReset, 37, kHide, kReset, 10} << true << 100 << 10;
        QTest::newRow("100 fills the bar") << QList<int>{kReset, 100} << true << 100 << 100;
        QTest::newRow("beyond 100 stays full") << QList<int>{kReset, 150} << true << 100 << 100;
        // A range of 0 to 0 is how Qt shows a bar that runs without a percentage. The -1 is a
        // filler, since the value is compared only where the maximum is above 0.
        QTest::newRow("busy runs") << QList<int>{kBusy} << true << 0 << -1;
        QTest::newRow("counting after busy") << QList<int>{kBusy, kReset, 20} << true << 100 << 20;
        QTest::newRow("hiding keeps the position")
            << QList<int>{kReset, 55, kHide} << false << 100 << 55;
    }
    void progressBar() {
        QFETCH(QList<int>, steps);
        QFETCH(bool, visible);
        QFETCH(int, maximum);
        QFETCH(int, value);
        // The three markers are negative, so they cannot be mistaken for a percentage to advance
        // to.
        for (int step : steps) {
            if (step == kReset) {
                tool->window.resetProgress();
            } else if (step == kBusy) {
                tool->window.showBusyProgress();
            } else if (step == kHide) {
                tool->window.hideProgress();
            } else {
                // Values enter through the catalogue and not the window, so the rows also check
                // that the catalogue passes progress on to the window.
                tool->kinds.catalogue.reportProgress(step);
            }
        }
        auto* bar = tool->control<QProgressBar>("221");
        QCOMPARE(bar->isVisibleTo(&tool->window), visible);
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), maximum);
        if (maximum > 0) {
            QCOMPARE(bar->value(), value);
        }
    }

    void clicksBecomeRequests() {
        tool->attach(tool->kinds.nimbus);
        tool->window.create(tool->dispatcher);
        QVERIFY(QTest::qWaitForWindowExposed(&tool->window));
        // With nothing clicked there is no request, and servePass says so by returning false. This
        // gives the true results below their meaning.
        QVERIFY(!tool->dispatcher.servePass());

        QTest::mouseClick(tool->control("201"), Qt::LeftButton);
        QVERIFY(tool->dispatcher.servePass());
        QCOMPARE(tool->statusText(), QStringLiteral("Devices found, select one"));
        QWidget* nimbus = tool->control("313");
        QVERIFY(nimbus->isVisible());
        // The only picture found takes the first place beside the "Find Devices" button: 10 + 104
        // + 2 = 116.
        QCOMPARE(nimbus->pos(), QPoint(116, 2));

        QTest::mouseClick(nimbus, Qt::LeftButton);
        QVERIFY(tool->dispatcher.servePass());
        QCOMPARE(tool->statusText(), QStringLiteral("Device selected"));
        QCOMPARE(tool->control<QPushButton>("207")->text(), QStringLiteral("Load Wavetables"));
        QVERIFY(tool->control("207")->isVisible());
    }

    // The worker's calls are carried out on the window thread, each before the call returns.
    void operationsFromAnotherThreadLandOnTheWindowThread() {
        QtMainWindow& window = tool->window;
        auto* nimbus = tool->control("313");
        auto* bar = tool->control<QProgressBar>("221");
        // The worker stores its findings in flags and the test thread checks them after the join,
        // because a failing QVERIFY only returns from the function it stands in, here the lambda.
        std::atomic<bool> done{false};
        std::atomic<bool> statusBeforeReturn{false};
        std::atomic<bool> buttonBeforeReturn{false};
        std::atomic<bool> progressBeforeReturn{false};
        std::thread worker([&] {
            window.setStatus("Searching for devices...");
            // A count of 1 straight after the call shows that the window thread had already set
            // the text; a call merely queued could still leave it at 0.
            statusBeforeReturn = tool->statusCount.load() == 1;
            // Read only after the call returned: the window thread wrote them before that.
            window.placeDeviceButton(kNimbus, true, 222, 2);
            buttonBeforeReturn = nimbus->isVisibleTo(&window) && nimbus->pos() == QPoint(222, 2);
            // The reset comes first so that the bar counts from 0 and 30 is an advance.
            window.resetProgress();
            window.advanceProgress(30);
            progressBeforeReturn = bar->value() == 30;
            window.showBankButtons();
            done = true;
        });
        // Waits while handling events, which the worker's calls need to be carried out. Joining
        // the worker first would leave each thread waiting for the other.
        QTRY_VERIFY(done.load());
        worker.join();
        QCOMPARE(tool->statusThread.load(), QThread::currentThread());
        QVERIFY(statusBeforeReturn);
        QVERIFY(buttonBeforeReturn);
        QVERIFY(progressBeforeReturn);
        QCOMPARE(tool->statusText(), QStringLiteral("Searching for devices..."));
        QCOMPARE(tool->control<QPushButton>("206")->text(), QStringLiteral("Load Bank B"));
        QVERIFY(tool->control("206")->isVisibleTo(&window));
    }

    void fileDialogFromAnotherThreadRunsOnTheWindowThread() {
        // Holds a path beforehand, so that the end of the test can tell whether a refused dialog
        // leaves it alone.
        PathBuffer path;
        path.assign("/nowhere/nimbus-1.0.hex");
        std::atomic<bool> done{false};
        bool chosen = true;
        // The dialog runs its own event loop: it is answered from a timer inside that loop.
        QThread* dialogThread = nullptr;
        bool modal = false;
        bool workerWaited = false;
        QTimer answer;
        // Ticks before the dialog is there find nothing and do nothing; a later tick answers it.
        connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = tool->window.findChild<QFileDialog*>();
            if (dialog != nullptr && dialog->isVisible()) {
                dialogThread = dialog->thread();
                modal = dialog->isModal();
                // Noted while the dialog is still open: the worker must not have got past
                // chooseFirmwareFile yet.
                workerWaited = !done.load();
                dialog->reject();
            }
        });
        answer.start(5);
        std::thread worker([&] {
            chosen = tool->window.chooseFirmwareFile(path);
            done = true;
        });
        QTRY_VERIFY(done.load());
        worker.join();
        // Read only after the join. The pointer would still be null if no dialog had ever been
        // shown.
        QCOMPARE(dialogThread, QThread::currentThread());
        QVERIFY(modal);
        QVERIFY(workerWaited);
        QVERIFY(!chosen);
        QCOMPARE(std::string(path.view()), std::string("/nowhere/nimbus-1.0.hex"));
    }

  private:
    std::unique_ptr<WindowedTool> tool;
};

QTEST_MAIN(QtMainWindowTest)
#include "QtMainWindowTest.moc"
