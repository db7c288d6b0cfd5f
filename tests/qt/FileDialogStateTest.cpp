// The window's file dialogs keep no state between runs: with a private XDG_CONFIG_HOME that
// holds the settings file of Qt's dialog, they neither take its folder, view and shortcuts
// nor write the file or any other.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/FileDialogs.h"
#include "app/qt/QtMainWindow.h"
#include "devices/KnownKinds.h"

using namespace orvanta;

namespace {

// Puts a settings file of Qt's file dialog into a private configuration folder, opens the window's
// dialogs and checks that neither side influences the other. main() sets the folder up,
// initTestCase() writes the file, the test opens three dialogs and changes each as a user might,
// and cleanupTestCase() compares the file with what was written. This function makes the content
// for both the writing and the comparison, so it must return the same bytes for the same folder.
QByteArray seededSettings(const QString& folder) {
    const QByteArray url = QUrl::fromLocalFile(folder).toString().toUtf8();
    return "[FileDialog]\nhistory=" + url + "\nlastVisited=" + url +
           "\nqtVersion=" QT_VERSION_STR "\nshortcuts=" + url +
           "\nsidebarWidth=77\nviewMode=List\n";
}

// Hidden files and subfolders are included, so that nothing written under the folder goes
// unnoticed. The names are relative because the temporary folder's own path differs from run to
// run.
QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(folder).relativeFilePath(it.next());
    }
    return files;
}

}  // namespace

class FileDialogStateTest : public QObject {
    Q_OBJECT

  public:
    explicit FileDialogStateTest(QString configFolder) : config_(std::move(configFolder)) {}

  private slots:
    void initTestCase() {
        QVERIFY(seeded_.isValid() && files_.isValid());
        QFile settings(config_ + "/QtProject.conf");
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(seededSettings(seeded_.path()));
        settings.close();
        QFile firmware(files_.filePath("brio.hex"));
        // Opening for writing creates the file, and an empty one is enough: the open dialog asks
        // only that it exists.
        QVERIFY(firmware.open(QIODevice::WriteOnly));
    }

    void dialogsNeitherReadNorWriteQtsSettings() {
        KnownKinds kinds;
        QtMainWindow window(kinds.catalogue, MainWindow::kVersionText);
        const QUrl seededUrl = QUrl::fromLocalFile(seeded_.path());
        QFileDialog::ViewMode view = QFileDialog::Detail;
        QList<QUrl> shortcuts;
        QStringList history;
        QString folder;
        int shown = 0;
        const auto answer = [&](bool confirm) {
            // confirm is copied because the parameter is gone when the timer fires; the other
            // locals outlive the dialog and are filled by reference.
            QTimer::singleShot(0, &window, [&, confirm] {
                auto* dialog = window.findChild<QFileDialog*>();
                QVERIFY(dialog != nullptr);
                ++shown;
                // The state is read first, as it came up, before the changes below overwrite it.
                view = dialog->viewMode();
                shortcuts = dialog->sidebarUrls();
                history = dialog->history();
                folder = dialog->directory().absolutePath();
                // What Qt would remember: another view, a visited folder, a longer history.
                dialog->setViewMode(QFileDialog::List);
                dialog->setDirectory(files_.path());
                if (confirm) {
                    dialog->selectFile(files_.filePath("brio.hex"));
                    static_cast<QDialog*>(dialog)->accept();
                } else {
                    dialog->reject();
                }
            });
        };
        PathBuffer path;
        // Both ways of closing are tried, since either could save state. The second round also
        // shows that the List view set in the first does not come back.
        for (const bool confirm : {true, false}) {
            answer(confirm);
            QCOMPARE(window.chooseFirmwareFile(path), confirm);
            QCOMPARE(view, QFileDialog::Detail);
            QVERIFY(!shortcuts.contains(seededUrl));
            QVERIFY(!history.contains(seeded_.path()));
            QVERIFY(folder != seeded_.path());
        }
        PathBuffer presets;
        presets.assign(files_.filePath("brioPresets.orvanta").toStdString());
        answer(false);
        QVERIFY(!window.choosePresetFileToSave(presets));
        // Two firmware dialogs and one for saving make 3. The count proves that each was really
        // answered, as the values read would otherwise be left over from the one before.
        QCOMPARE(shown, 3);
        QCOMPARE(view, QFileDialog::Detail);
    }

    void cleanupTestCase() {
        // The exact list fails on any additional file, not just on a changed one.
        QCOMPARE(filesBelow(config_), QStringList{"QtProject.conf"});
        QFile settings(config_ + "/QtProject.conf");
        QVERIFY(settings.open(QIODevice::ReadOnly));
        // Compared byte by byte, so a rewrite with the same settings in another order would fail
        // as well.
        QCOMPARE(settings.readAll(), seededSettings(seeded_.path()));
    }

  private:
    const QString config_;
    // Only the seeded settings name this folder, so a dialog that starts in it or lists it must
    // have read them.
    QTemporaryDir seeded_;
    QTemporaryDir files_;
};

// The private settings folder must be in place before Qt first asks where its settings are.
int main(int argc, char** argv) {
    // Declared before the application and therefore removed after it, so the folder still exists
    // while Qt shuts down.
    QTemporaryDir config;
    if (!config.isValid()) {
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    FileDialogStateTest test(config.path());
    return QTest::qExec(&test, argc, argv);
}

#include "FileDialogStateTest.moc"
