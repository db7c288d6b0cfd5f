// The window for keyboard users and for the eye: keys press the focused button, the focus
// follows a selection to the kind's buttons, Tab goes the way the screen reads, the focus
// frame is wide enough to see, the status bar hides what lies beneath it, and every
// picture's label stands out from its picture.
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "app/qt/KeyboardButton.h"
#include "app/qt/WindowAccessibility.h"
#include "resources/Pictures.h"
#include "tests/qt/WindowedTool.h"

using namespace orvanta;
using orvanta::testing::WindowedTool;

namespace {

// WCAG 2 relative luminance and contrast ratio.
double luminance(QRgb colour) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}

double contrast(QRgb a, QRgb b) {
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(40, 40, 44));
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    palette.setColor(QPalette::Button, QColor(60, 60, 66));
    palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    return palette;
}

}  // namespace

class WindowAccessTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { tool = std::make_unique<WindowedTool>(); }
    void cleanup() { tool.reset(); }

    void keysPressTheFocusedButton_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter);
    }
    void keysPressTheFocusedButton() {
        QFETCH(int, key);
        tool->attach(tool->kinds.brio);
        showActive();
        QWidget* find = tool->control("201");
        QCOMPARE(QApplication::focusWidget(), find);
        QTest::keyClick(find, Qt::Key(key));
        QVERIFY(tool->dispatcher.servePass());
        QCOMPARE(tool->statusText(), QStringLiteral("Devices found, select one"));
    }

    // The whole road to an update by keyboard alone.
    void selectWithSpaceAndUpdateWithEnter() {
        tool->attach(tool->kinds.brio);
        tool->attach(tool->kinds.nimbus);
        showActive();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(tool->dispatcher.servePass());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), tool->control("301"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(tool->dispatcher.servePass());
        QCOMPARE(tool->statusText(), QStringLiteral("Device selected"));
        // Not "Find Devices", where the next Space would start a new search.
        QCOMPARE(QApplication::focusWidget(), tool->control("202"));
        QCOMPARE(tool->promptCount.load(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(tool->dispatcher.servePass());
        QVERIFY(std::count(tool->statuses.begin(), tool->statuses.end(), "Press reset button.") ==
                1);
        // The update's reset prompt, and none of the texts around it, asks for the button.
        QCOMPARE(tool->promptCount.load(), 1);
    }

    void tabOrderFollowsTheScreen_data() {
        QTest::addColumn<QList<int>>("attached");
        QTest::addColumn<int>("selected");  // -1: none
        QTest::addColumn<QStringList>("order");
        const QList<int> all = {0, 1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("eight kinds found")
            << all << -1
            << QStringList{"201", "301", "305", "309", "313", "317", "321", "325", "329"};
        QTest::newRow("three found, in grid order")
            << QList<int>{int(kLoom), int(kBrio), int(kNimbus)} << -1
            << QStringList{"201", "301", "313", "325"};
        QTest::newRow("Nimbus selected")
            << QList<int>{int(kBrio), int(kNimbus)} << int(kNimbus)
            << QStringList{"201", "313", "202", "231", "203", "204", "205", "206", "207"};
        QTest::newRow("Brio selected") << QList<int>{int(kBrio), int(kNimbus)} << int(kBrio)
                                       << QStringList{"201", "301", "202", "231", "203", "205"};
    }
    void tabOrderFollowsTheScreen() {
        QFETCH(QList<int>, attached);
        QFETCH(int, selected);
        QFETCH(QStringList, order);
        for (int kind : attached) {
            tool->attach(tool->kinds.catalogue.kindAt(static_cast<uint32_t>(kind)));
        }
        showActive();
        tool->dispatcher.findDevices();
        if (selected >= 0) {
            tool->dispatcher.selectDevice(static_cast<uint32_t>(selected));
        }
        tool->control("201")->setFocus();
        QStringList visited;
        for (int step = 0; step < 20; ++step) {
            visited << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == tool->control("201")) {
                break;
            }
        }
        QCOMPARE(visited, order);
    }

    void focusFrameIsAtLeastTwoPixelsWide_data() {
        QTest::addColumn<QString>("identifier");
        QTest::newRow("picture") << "301";
        QTest::newRow("operation button") << "201";
    }
    void focusFrameIsAtLeastTwoPixelsWide() {
        QFETCH(QString, identifier);
        tool->attach(tool->kinds.brio);
        showActive();
        tool->dispatcher.findDevices();
        auto* button = tool->window.findChild<QPushButton*>(identifier);
        QWidget* other = identifier == "201" ? tool->control("301") : tool->control("201");
        other->setFocus();
        const QImage plain = button->grab().toImage();
        button->setFocus();
        QVERIFY(button->hasFocus());
        const QImage focused = button->grab().toImage();
        QVERIFY(plain != focused);
        const QRgb frame = button->palette().color(QPalette::Highlight).rgb();
        const int w = focused.width();
        const int h = focused.height();
        for (int depth = 0; depth < KeyboardButton::kFocusFrameWidthPx; ++depth) {
            for (int x = 0; x < w; ++x) {
                QCOMPARE(focused.pixel(x, depth), frame);
                QCOMPARE(focused.pixel(x, h - 1 - depth), frame);
            }
            for (int y = 0; y < h; ++y) {
                QCOMPARE(focused.pixel(depth, y), frame);
                QCOMPARE(focused.pixel(w - 1 - depth, y), frame);
            }
        }
    }

    // The window grows for the third row of pictures and the status bar moves down under it:
    // what the bar shows must not change when they appear, in a light and in a dark palette.
    void statusBarIsOpaqueOverEightKinds_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light palette") << false;
        QTest::newRow("dark palette") << true;
    }
    void statusBarIsOpaqueOverEightKinds() {
        QFETCH(bool, dark);
        if (dark) {
            tool->window.setPalette(darkPalette());
        }
        for (uint32_t i = 0; i < tool->kinds.catalogue.size(); ++i) {
            tool->attach(tool->kinds.catalogue.kindAt(i));
        }
        showActive();
        auto* bar = tool->control<QStatusBar>("211");
        tool->window.setStatus("Devices found, select one");
        const QImage before = tool->window.grab(bar->geometry()).toImage();
        tool->dispatcher.findDevices();
        QCOMPARE(tool->statusText(), QStringLiteral("Devices found, select one"));
        QWidget* eighth = tool->control("329");
        QVERIFY(eighth->isVisible());
        const QRect area = bar->geometry();
        QVERIFY(eighth->geometry().bottom() < area.top());
        const QImage after = tool->window.grab(area).toImage();
        QCOMPARE(after, before);
        // Beside the text, the bar is the window's own colour.
        const QRgb background = tool->window.palette().color(QPalette::Window).rgb();
        QCOMPARE(after.pixel(area.width() - 45, area.height() / 2), background);
    }

    void pictureLabelsStandOutFromTheirPictures_data() {
        QTest::addColumn<int>("kind");
        const KnownKinds kinds;
        for (uint32_t i = 0; i < kinds.catalogue.size(); ++i) {
            QTest::newRow(kinds.catalogue.kindAt(i).displayName) << int(i);
        }
    }
    // The label is the band at the foot of the picture: its two commonest colours are the
    // letters and what lies behind them.
    void pictureLabelsStandOutFromTheirPictures() {
        QFETCH(int, kind);
        const QImage picture(picturePath(tool->kinds.catalogue.pictureIdOf(uint32_t(kind))));
        QCOMPARE(picture.size(), QSize(100, 75));
        std::map<QRgb, int> counts;
        for (int y = 57; y < 75; ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                ++counts[picture.pixel(x, y)];
            }
        }
        std::vector<std::pair<int, QRgb>> byCount;
        for (const auto& [colour, count] : counts) {
            byCount.push_back({count, colour});
        }
        std::sort(byCount.rbegin(), byCount.rend());
        QVERIFY(byCount.size() >= 2);
        const double ratio = contrast(byCount[0].second, byCount[1].second);
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio, 'f', 2)));
    }

    // The explanation of each status is the status text's tooltip and accessible description;
    // a status set during a run clears it.
    void statusCarriesItsExplanation_data() {
        QTest::addColumn<bool>("refused");  // a Nimbus attached that this user may not open
        QTest::addColumn<QString>("saying");
        QTest::newRow("nothing attached") << false << "No known instrument answered";
        QTest::newRow("a Nimbus refused")
            << true << "Found, but not opened: Nimbus at virtual:0 (this user may not open it)";
    }
    void statusCarriesItsExplanation() {
        QFETCH(bool, refused);
        QFETCH(QString, saying);
        if (refused) {
            auto nimbus = std::make_shared<sim::RecordingDevice>(
                tool->kinds.nimbus.usbVendorId(), tool->kinds.nimbus.usbProductId(), 65);
            nimbus->setOpenable(false);
            tool->bus.attach(nimbus);
        }
        showActive();
        tool->dispatcher.findDevices();
        QCOMPARE(tool->statusText(), QStringLiteral("No devices found"));
        auto* label = tool->control<QLabel>(QtMainWindow::kStatusTextName);
        QVERIFY2(label->toolTip().startsWith(saying), qPrintable(label->toolTip()));
        QCOMPARE(label->accessibleDescription(), label->toolTip());
        QAccessibleInterface* status = QAccessible::queryAccessibleInterface(label);
        QCOMPARE(status->text(QAccessible::Description), label->toolTip());
        tool->window.setStatus("Searching for devices...");
        QCOMPARE(label->toolTip(), QString());
        QCOMPARE(status->text(QAccessible::Description), QString());
    }

    // A reader misses what is announced while a file dialog closes: a status shown before the
    // window is active again is announced, with its explanation, once it is.
    void statusAfterADialogIsAnnouncedOnceTheWindowIsActive() {
        showActive();
        auto* label =
            dynamic_cast<StatusTextLabel*>(tool->control<QLabel>(QtMainWindow::kStatusTextName));
        QVERIFY(label != nullptr);
        std::vector<std::pair<QString, QString>> heard;
        label->followAnnouncements([&heard](const QString& text, const QString& explanation) {
            heard.push_back({text, explanation});
        });
        QWidget dialog;  // stands for the file dialog that had the focus
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        label->holdAnnouncementsUntilActive();
        tool->kinds.catalogue.select(kBrio);
        tool->window.endWith({HandlerTask::Update, Fault::FileRefused, 2});
        QCOMPARE(tool->statusText(), QStringLiteral("Invalid firmware file (2)"));
        QVERIFY(heard.empty());
        dialog.hide();
        tool->window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&tool->window));
        QTRY_COMPARE(heard.size(), std::size_t{1});
        QCOMPARE(heard[0].first, QStringLiteral("Invalid firmware file (2)"));
        QVERIFY2(heard[0].second.startsWith("The file does not begin like Intel HEX text"),
                 qPrintable(heard[0].second));
        // Announced once; the next status goes out at once.
        tool->window.setStatus("Select firmware file");
        QCOMPARE(heard.size(), std::size_t{2});
        QCOMPARE(heard[1], std::make_pair(QStringLiteral("Select firmware file"), QString()));
    }

  private:
    void showActive() {
        tool->window.create(tool->dispatcher);
        tool->window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&tool->window));
    }

    std::unique_ptr<WindowedTool> tool;
};

QTEST_MAIN(WindowAccessTest)
#include "WindowAccessTest.moc"
