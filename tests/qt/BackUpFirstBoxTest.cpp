// "Back up first" in the Qt window: shown with "Update", off at start-up, ticking it hands
// the remembered folder to the dispatcher or asks for one, and the folder outlives the window
// in the tool's settings file (XDG_CONFIG_HOME is the test's own).
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/qt/SettingsFolder.h"
#include "tests/qt/WindowedTool.h"

using namespace orvanta;
using orvanta::testing::WindowedTool;

// Works the check box in a real window and looks at two results of a tick: the box's own state and
// the folder the dispatcher then holds, an empty string meaning no backup. init() gives each test
// a fresh tool without saved settings, and startWithBrioSelected() brings it to the point where
// the box is on show. A test that expects the folder question must queue its answer with
// answerFolderDialog() before press(), because the dialog is opened and closed within that press.
class BackUpFirstBoxTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        // The file goes before the tool is built, so a folder remembered by the test before cannot
        // answer the question in this one.
        QFile::remove(SettingsFolder::settingsFile());
        dialogsShown = 0;
        tool = std::make_unique<WindowedTool>();
    }
    // init() builds the new tool before its assignment would destroy the old one, so without this
    // two windows would exist at once.
    void cleanup() { tool.reset(); }

    void shownWithUpdateAndOffAtStartUp() {
        // With a folder already in the settings, the box that starts off shows that a remembered
        // folder alone does not turn the backup on.
        SettingsFolder().remember(folder.path().toStdString());
        startWithBrioSelected(*tool);
        QCheckBox* box = checkBox(*tool);
        QVERIFY(box->isVisible());
        QVERIFY(!box->isChecked());
        QCOMPARE(box->accessibleName(), QStringLiteral("Back up first"));
        QCOMPARE(tool->dispatcher.backUpBeforeUpdateFolder(), std::string());
        tool->window.hideUpdateButton();
        QVERIFY(!box->isVisible());
        tool->window.showUpdateButton();
        QVERIFY(box->isVisible());
    }

    // Space is the check box's own key; Enter is the window's, as on its buttons.
    void aTickWithAFolderRememberedAsksNothing_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("mouse") << 0;
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void aTickWithAFolderRememberedAsksNothing() {
        QFETCH(int, key);
        SettingsFolder().remember(folder.path().toStdString());
        startWithBrioSelected(*tool);
        press(*tool, key);
        QVERIFY(checkBox(*tool)->isChecked());
        QCOMPARE(dialogsShown, 0);
        QCOMPARE(tool->dispatcher.backUpBeforeUpdateFolder(), folder.path().toStdString());
    }

    void theChosenFolderOutlivesTheWindow() {
        startWithBrioSelected(*tool);
        answerFolderDialog(tool->window, folder.path());
        press(*tool, 0);
        QCOMPARE(dialogsShown, 1);
        QVERIFY(checkBox(*tool)->isChecked());
        QCOMPARE(tool->dispatcher.backUpBeforeUpdateFolder(), folder.path().toStdString());

        // The next run of the window: off again, and ticked with the folder unasked.
        tool = std::make_unique<WindowedTool>();
        startWithBrioSelected(*tool);
        QVERIFY(!checkBox(*tool)->isChecked());
        press(*tool, 0);
        // The count runs on over both windows, so it stays at the 1 of the first run if the second
        // asks nothing.
        QCOMPARE(dialogsShown, 1);
        QVERIFY(checkBox(*tool)->isChecked());
        QCOMPARE(tool->dispatcher.backUpBeforeUpdateFolder(), folder.path().toStdString());
    }

    void aCancelledQuestionAndAnUntickLeaveNoBackup() {
        startWithBrioSelected(*tool);
        answerFolderDialog(tool->window, QString());
        press(*tool, 0);
        QCOMPARE(dialogsShown, 1);
        QVERIFY(!checkBox(*tool)->isChecked());
        QCOMPARE(tool->dispatcher.backUpBeforeUpdateFolder(), std::string());

        // Remembered only after the cancelled question, so that this tick asks nothing and the
        // next press can test the untick.
        SettingsFolder().remember(folder.path().toStdString());
        press(*tool, 0);
        QVERIFY(checkBox(*tool)->isChecked());
        press(*tool, 0);
        QVERIFY(!checkBox(*tool)->isChecked());
        QCOMPARE(tool->dispatcher.backUpBeforeUpdateFolder(), std::string());
        // Unticking also forgets the folder on disk: the one remembered a few steps above is gone
        // for a newly made SettingsFolder.
        QCOMPARE(SettingsFolder().recall(), std::string());
    }

  private:
    // Looked up on each call, since a test may replace the tool and a kept pointer would then
    // dangle.
    static QCheckBox* checkBox(WindowedTool& t) { return t.control<QCheckBox>("231"); }

    static void startWithBrioSelected(WindowedTool& t) {
        t.attach(t.kinds.brio);
        t.window.create(t.dispatcher);
        QVERIFY(QTest::qWaitForWindowExposed(&t.window));
        t.dispatcher.findDevices();
        t.dispatcher.selectDevice(kBrio);
    }

    // key 0: a click.
    void press(WindowedTool& t, int key) {
        QCheckBox* box = checkBox(t);
        if (key == 0) {
            // A check box takes clicks on its indicator and label only, so the point is near the
            // left edge; the middle of a wide box could miss both.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        } else {
            box->setFocus();
            QTest::keyClick(box, Qt::Key(key));
        }
    }

    // The next folder dialog is answered with answer, or cancelled when it is empty.
    void answerFolderDialog(QWidget& window, QString answer) {
        // The timer fires once the dialog's event loop runs. The answer is captured by value
        // because this call has returned by then.
        QTimer::singleShot(0, &window, [this, &window, answer] {
            auto* dialog = window.findChild<QFileDialog*>();
            QVERIFY(dialog != nullptr);
            ++dialogsShown;
            QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
            if (answer.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(answer);
            // accept() is protected in QFileDialog but public in QDialog; the virtual call still
            // reaches the file dialog's version.
            static_cast<QDialog*>(dialog)->accept();
        });
    }

    std::unique_ptr<WindowedTool> tool;
    QTemporaryDir folder;
    int dialogsShown = 0;
};

QTEST_MAIN(BackUpFirstBoxTest)
#include "BackUpFirstBoxTest.moc"
