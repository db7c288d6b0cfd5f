// "Update" through the Qt window: the kind remembered after the tool's own reset, the
// firmware dialog's caption, the buttons disabled while it runs, Cancel and Esc during the
// wait, and the bar's percentage.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QFileDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "sim/SimulatedInstrument.h"
#include "tests/qt/WindowedTool.h"

namespace orvanta {
namespace {

using sim::InstrumentMode;
using testing::WindowedTool;

// The controls an operation cannot use while another runs.
const char* const kOperationControls[] = {"201", "202", "231", "301"};

}  // namespace

// Runs "Update" against a simulated Brio on the tool's virtual bus. An update runs to its end
// inside one servePass on the test thread, so whatever should happen meanwhile, such as a reset, a
// dialog's answer or a Cancel, is set up beforehand as a pause callback or a timer.
class UpdateFlowWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        tool = std::make_unique<WindowedTool>();
        // The instrument is built on the tool's bus, so the tool has to exist first.
        brio = std::make_unique<sim::SimulatedInstrument>(tool->bus, tool->kinds.brio);
        tool->window.create(tool->dispatcher);
        tool->window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&tool->window));
    }
    void cleanup() {
        // Reverse order of init: the instrument goes while the bus it was built on still exists.
        brio.reset();
        tool.reset();
    }

    void aBrioResetByTheToolIsFoundAsABrioAlone() {
        brio->switchTo(InstrumentMode::Running);
        click("201");
        click("301");
        // Stands in for the user's press during the wait, and takes the instrument from Running to
        // HalfKay in the middle of the update.
        resetAtFirstPause();
        QTemporaryDir files;
        const QString nimbusFile = files.filePath(QStringLiteral("nimbus-1.3.hex"));
        QFile file(nimbusFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(":00000001FF\n");
        // Closing writes the buffered line out before the update opens the file.
        file.close();
        answerDialog([&](QFileDialog& dialog) { accept(dialog, nimbusFile); });
        click("202");
        // The refused file ends the update with the instrument still in HalfKay, the state the
        // second search below needs.
        QCOMPARE(tool->statusText(), QStringLiteral("Invalid firmware file (1)"));
        QCOMPARE(brio->mode(), InstrumentMode::HalfKay);

        click("201");
        QVERIFY(tool->control("301")->isVisible());
        // In HalfKay without an earlier reset by the tool, both 301 and 313 are offered, as the
        // next test shows; here the remembered kind leaves 301 alone.
        QVERIFY(!tool->control("313")->isVisible());
    }

    void aWaitingBootloaderGetsTheDialogThatNamesTheKind() {
        brio->switchTo(InstrumentMode::HalfKay);
        click("201");
        QVERIFY(tool->control("301")->isVisible());
        QVERIFY(tool->control("313")->isVisible());
        // Choosing the Nimbus picture for the simulated Brio shows that the caption follows the
        // selection.
        click("313");
        QString title;
        answerDialog([&](QFileDialog& dialog) {
            title = dialog.windowTitle();
            dialog.reject();
        });
        click("202");
        QCOMPARE(title, QStringLiteral("Choose the Nimbus firmware"));
    }

    void theWaitDisablesTheButtonsAndCancelOrEscEndsIt_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Esc") << true;
    }
    void theWaitDisablesTheButtonsAndCancelOrEscEndsIt() {
        QFETCH(bool, byEscape);
        brio->switchTo(InstrumentMode::Running);
        click("201");
        click("301");
        QStringList enabledDuringWait;
        bool cancelShown = false;
        // The pause callback is the one place to look at the window during the wait, as the click
        // on "202" returns only when the update is over.
        tool->pause.onPause([&](int n) {
            if (n != 1) {
                return;
            }
            for (const char* name : kOperationControls) {
                if (tool->control(name)->isEnabled()) {
                    enabledDuringWait << name;
                }
            }
            cancelShown = tool->control("232")->isVisible();
            if (byEscape) {
                QTest::keyClick(&tool->window, Qt::Key_Escape);
            } else {
                // Pressed directly and not through click(), whose servePass would start inside the
                // one already running.
                QTest::mouseClick(tool->control("232"), Qt::LeftButton);
            }
        });
        click("202");
        // Collecting names makes a failure print which controls stayed enabled.
        QCOMPARE(enabledDuringWait, QStringList{});
        QVERIFY(cancelShown);
        // One pause in all: the wait ended at the press and did not run on to its limit.
        QCOMPARE(tool->pause.count(), 1);
        QCOMPARE(
            tool->statusText(),
            QStringLiteral("Update cancelled; the instrument may still wait in its bootloader"));
        QVERIFY(!tool->control("232")->isVisible());
        for (const char* name : kOperationControls) {
            QVERIFY2(tool->control(name)->isEnabled(), name);
        }
    }

    void theBarShowsItsPercentageAsTextAndAccessibleValue() {
        auto* bar = tool->control<QProgressBar>("221");
        tool->window.resetProgress();
        tool->window.advanceProgress(37);
        QCOMPARE(bar->text(), QStringLiteral("37 %"));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(accessible != nullptr && accessible->valueInterface() != nullptr);
        QCOMPARE(accessible->valueInterface()->currentValue().toInt(), 37);
        // A busy bar has no percentage, so its text must go and not stay at 37 %.
        tool->window.showBusyProgress();
        QCOMPARE(bar->text(), QString());
    }

  private:
    // A click, then the handler it requested.
    void click(const char* name) {
        QTest::mouseClick(tool->control(name), Qt::LeftButton);
        QVERIFY(tool->dispatcher.servePass());
    }
    void resetAtFirstPause() {
        tool->pause.onPause([this](int n) {
            if (n == 1) {
                brio->pressReset();
            }
        });
    }
    // The next file dialog, once shown, is answered by answer.
    void answerDialog(std::function<void(QFileDialog&)> answer) {
        // Has to be started before the click that opens the dialog, because that click does not
        // return until the dialog is closed.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer, answer] {
            auto* dialog = tool->window.findChild<QFileDialog*>();
            if (dialog != nullptr && dialog->isVisible()) {
                // Stopped before answering, so that no second tick can answer the same dialog
                // again; deleteLater, because the timer is still delivering its own signal.
                timer->stop();
                timer->deleteLater();
                answer(*dialog);
            }
        });
        timer->start(5);
    }
    static void accept(QFileDialog& dialog, const QString& path) {
        dialog.selectFile(path);
        // QFileDialog makes accept() protected while QDialog has it public. The call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog&>(dialog).accept();
    }

    std::unique_ptr<WindowedTool> tool;
    // Declared after tool, so it is also destroyed before it if cleanup has not run.
    std::unique_ptr<sim::SimulatedInstrument> brio;
};

}  // namespace orvanta

QTEST_MAIN(orvanta::UpdateFlowWindowTest)
#include "UpdateFlowWindowTest.moc"
