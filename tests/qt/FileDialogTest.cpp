// The four file dialogs on Qt: the filter text the user reads, the files listed, the save
// dialog's extension and replacing, and the window's dialogs filling the caller's buffer.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/FileDialogs.h"
#include "app/qt/FileDialogSetup.h"
#include "app/qt/QtMainWindow.h"
#include "devices/KnownKinds.h"

using namespace orvanta;

// Tests the dialogs on two levels. Three tests set up a QFileDialog of their own from the rules of
// a kind, open it without blocking and work its widgets; the other two call the window's choose
// methods, which return only when the dialog is closed, so the answer has to be queued beforehand.
// The helpers find widgets by the object names inside Qt's own dialog, so they would find nothing
// in a native one. The declaration here lets a kind travel through the data tables as a column.
Q_DECLARE_METATYPE(orvanta::FileDialogKind)

namespace {

// Besides one file for each pattern there are near misses: "forb" ends in orb without a dot and
// "e.hexx" merely begins like .hex. Neither may be listed as firmware, although the filter text
// reads "*orb".
const QStringList kFiles = {"a.hex", "b.orb", "c.txt", "d.orvanta", "forb", "e.hexx"};

// Reads the rows below the view's root, which is the folder on show. Disabled rows are left out
// because Qt's file model can grey out files that a filter rejects instead of hiding them. The
// names are sorted so that the result does not depend on the view's order.
QStringList listedFiles(QFileDialog& dialog) {
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
        const QModelIndex index = view->model()->index(row, 0, root);
        if (index.flags().testFlag(Qt::ItemIsEnabled)) {
            names << index.data().toString();
        }
    }
    names.sort();
    return names;
}

void typeName(QFileDialog& dialog, const QString& name) {
    dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
}

// The "Open" or "Save" button: QFileDialog's own accept() checks the typed name.
void confirm(QFileDialog& dialog) {
    // QFileDialog protects its accept(), so the call goes through QDialog, where it is public;
    // being virtual, it still ends up in the file dialog.
    static_cast<QDialog&>(dialog).accept();
}

// Closes every message box that comes up, counting them: a question would block the test.
struct MessageBoxWatch {
    MessageBoxWatch() {
        // A message box runs an event loop of its own, and the timer keeps firing in it. Rejecting
        // the box there lets the blocked accept() go on.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // The dialog gives no access to the boxes it raises, so they are looked for among the
            // application's top-level windows.
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    ++seen;
                    box->reject();
                }
            }
        });
        timer.start(10);
    }
    // Owned by the watch, so the timer stops with it and its lambda cannot run on a destroyed
    // object.
    QTimer timer;
    int seen = 0;
};

}  // namespace

class FileDialogTest : public QObject {
    Q_OBJECT

  private slots:
    // The folder is shared by all tests and rows, so the files are created anew, and emptied if
    // they exist, before each one.
    void init() {
        QVERIFY(folder.isValid());
        for (const QString& name : kFiles) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }

    void showsTheDescriptionAndListsThePatterns_data() {
        QTest::addColumn<FileDialogKind>("kind");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("firmware") << FileDialogKind::Firmware << "Firmware File (*.hex;*orb)"
                                  << QStringList{"a.hex", "b.orb"};
        QTest::newRow("presets to load") << FileDialogKind::PresetToLoad
                                         << "Presets File (*.orvanta)" << QStringList{"d.orvanta"};
        // The wording is compared as it stands, and it differs: "Presets File" for loading,
        // "Preset File" for saving.
        QTest::newRow("presets to save") << FileDialogKind::PresetToSave
                                         << "Preset File (*.orvanta)" << QStringList{"d.orvanta"};
        QTest::newRow("wavetables") << FileDialogKind::Wavetable << "Wavetables File (*.orvanta)"
                                    << QStringList{"d.orvanta"};
    }
    void showsTheDescriptionAndListsThePatterns() {
        QFETCH(FileDialogKind, kind);
        QFETCH(QString, shown);
        QFETCH(QStringList, listed);
        QFileDialog dialog;
        setUpFileDialog(dialog, fileDialogRules(kind), QString());
        dialog.setDirectory(folder.path());
        // open() returns at once, unlike exec(), so the test can go on to work the dialog itself.
        dialog.open();
        auto* filters = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(filters != nullptr);
        // With a single entry the user cannot switch to another filter.
        QCOMPARE(filters->count(), 1);
        QCOMPARE(filters->currentText(), shown);
        // Qt's file model reads the folder in the background, so the list may still be empty at
        // first; the comparison is repeated until it holds or times out.
        QTRY_COMPARE(listedFiles(dialog), listed);
        dialog.reject();
    }

    void saveAddsTheExtensionAndReplacesWithoutAsking_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("bare name") << "bank"
                                   << "bank.orvanta";
        QTest::newRow("existing file") << "d.orvanta"
                                       << "d.orvanta";
        // The extension is added before the name is looked up: "d" means the existing "d.orvanta",
        // and that must not raise a question either.
        QTest::newRow("existing file, bare name") << "d"
                                                  << "d.orvanta";
        // The extension is added only to a name that has none.
        QTest::newRow("other extension kept") << "bank.bin"
                                              << "bank.bin";
    }
    void saveAddsTheExtensionAndReplacesWithoutAsking() {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        // Must exist before confirm(): a question about replacing would block inside that call,
        // and only this timer could end it.
        MessageBoxWatch questions;
        QFileDialog dialog;
        setUpFileDialog(dialog, fileDialogRules(FileDialogKind::PresetToSave), QString());
        dialog.setDirectory(folder.path());
        dialog.open();
        typeName(dialog, typed);
        confirm(dialog);
        QCOMPARE(questions.seen, 0);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.selectedFiles(), QStringList{folder.filePath(chosen)});
    }

    void openTakesOnlyAnExistingFile() {
        // Qt reports the missing file in a message box, which has to be closed for confirm() to
        // return.
        MessageBoxWatch warnings;
        QFileDialog dialog;
        setUpFileDialog(dialog, fileDialogRules(FileDialogKind::Firmware), QString());
        dialog.setDirectory(folder.path());
        dialog.open();
        typeName(dialog, QStringLiteral("missing.hex"));
        confirm(dialog);
        // A refused name leaves the dialog open for another try, which is how the refusal shows
        // here.
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.result() != QDialog::Accepted);
        dialog.reject();
    }

    void windowDialogsStartFromTheBufferAndFillIt() {
        KnownKinds kinds;
        QtMainWindow window(kinds.catalogue, MainWindow::kVersionText);
        const auto answer = [&window](std::function<void(QFileDialog&)> act) {
            // The dialog does not exist yet when the answer is queued, so it is looked up only
            // when the timer fires. The action is copied because this call has ended by then.
            QTimer::singleShot(0, &window, [&window, act] {
                if (auto* dialog = window.findChild<QFileDialog*>()) {
                    act(*dialog);
                }
            });
        };

        PathBuffer firmware;
        firmware.assign(folder.filePath("a.hex").toStdString());
        QString offered;
        answer([&offered](QFileDialog& dialog) {
            // Read before another file is picked, to see what the dialog took over from the
            // buffer.
            offered = dialog.selectedFiles().value(0);
            // Picked in the list: the offered file is selected there, so a typed name
            // takes over only while the name box has the focus.
            dialog.selectFile(QStringLiteral("b.orb"));
            confirm(dialog);
        });
        QVERIFY(window.chooseFirmwareFile(firmware));
        QCOMPARE(offered, folder.filePath("a.hex"));
        QCOMPARE(QString::fromStdString(std::string(firmware.view())), folder.filePath("b.orb"));

        answer([](QFileDialog& dialog) { dialog.reject(); });
        QVERIFY(!window.chooseFirmwareFile(firmware));
        // Cancelling leaves the buffer alone, so it still holds the file chosen by the dialog
        // before.
        QCOMPARE(QString::fromStdString(std::string(firmware.view())), folder.filePath("b.orb"));

        PathBuffer presets;
        presets.assign(folder.filePath("presets.orvanta").toStdString());
        answer([](QFileDialog& dialog) {
            // A typed name replaces the one offered, and the buffer gets the full path with the
            // extension: "bank" comes back as "bank.orvanta" in the folder of the former path.
            typeName(dialog, QStringLiteral("bank"));
            confirm(dialog);
        });
        QVERIFY(window.choosePresetFileToSave(presets));
        QCOMPARE(QString::fromStdString(std::string(presets.view())),
                 folder.filePath("bank.orvanta"));
    }

    // A bare name or an empty buffer starts in the folder of its kind of dialog (the demo's
    // samples for opening, the user's documents for saving); a full path stays as it is.
    void windowDialogsStartInTheirFolders_data() {
        QTest::addColumn<FileDialogKind>("kind");
        QTest::addColumn<QString>("buffer");       // "{other}/" stands for a third folder
        QTest::addColumn<QString>("startFolder");  // "open", "save" or "other"
        QTest::addColumn<QString>("offeredName");
        QTest::newRow("save, default name") << FileDialogKind::PresetToSave << "brioPresets.orvanta"
                                            << "save"
                                            << "brioPresets.orvanta";
        QTest::newRow("firmware, empty") << FileDialogKind::Firmware << ""
                                         << "open"
                                         << "";
        QTest::newRow("presets to load, bare name") << FileDialogKind::PresetToLoad << "d.orvanta"
                                                    << "open"
                                                    << "d.orvanta";
        QTest::newRow("wavetables, full path") << FileDialogKind::Wavetable << "{other}/w.orvanta"
                                               << "other"
                                               << "w.orvanta";
        QTest::newRow("save, full path") << FileDialogKind::PresetToSave << "{other}/s.orvanta"
                                         << "other"
                                         << "s.orvanta";
    }
    void windowDialogsStartInTheirFolders() {
        QFETCH(FileDialogKind, kind);
        QFETCH(QString, buffer);
        QFETCH(QString, startFolder);
        QFETCH(QString, offeredName);
        QTemporaryDir save;
        QTemporaryDir other;
        // Turns the labels of the table into real paths. The table cannot hold these, since two of
        // the folders are created only in this test.
        const QMap<QString, QString> folders = {
            {"open", folder.path()}, {"save", save.path()}, {"other", other.path()}};
        KnownKinds kinds;
        QtMainWindow window(kinds.catalogue, MainWindow::kVersionText);
        // The first folder is for opening and the second for saving; both have to be set before a
        // dialog is asked for.
        window.setDialogFolders({folder.path().toStdString(), save.path().toStdString()});
        QString shownFolder;
        QString offered;
        QTimer::singleShot(0, &window, [&] {
            if (auto* dialog = window.findChild<QFileDialog*>()) {
                shownFolder = dialog->directory().absolutePath();
                offered = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
                // Only the save dialog can be confirmed in all its rows. Among the others the
                // firmware row offers no name and "w.orvanta" does not exist, so an open dialog
                // would not accept them.
                if (kind == FileDialogKind::PresetToSave) {
                    confirm(*dialog);
                } else {
                    dialog->reject();
                }
            }
        });
        PathBuffer path;
        // "{other}/w.orvanta" becomes a full path in the third folder; a buffer without the mark
        // passes unchanged.
        path.assign(QString(buffer).replace("{other}", other.path()).toStdString());
        const bool saved = kind == FileDialogKind::PresetToSave;
        const bool chosen = saved                              ? window.choosePresetFileToSave(path)
                            : kind == FileDialogKind::Firmware ? window.chooseFirmwareFile(path)
                            : kind == FileDialogKind::PresetToLoad
                                ? window.choosePresetFileToLoad(path)
                                : window.chooseWavetableFile(path);
        // Both sides are absolute paths from QDir, so they are spelled alike.
        QCOMPARE(shownFolder, QDir(folders[startFolder]).absolutePath());
        QCOMPARE(offered, offeredName);
        QCOMPARE(chosen, saved);
        if (saved) {
            // A bare name comes back as a full path: "brioPresets.orvanta" ends up in the save
            // folder, while "{other}/s.orvanta" keeps the folder it came with.
            QCOMPARE(QString::fromStdString(std::string(path.view())),
                     QDir(folders[startFolder]).filePath(offeredName));
        }
    }

  private:
    QTemporaryDir folder;
};

QTEST_MAIN(FileDialogTest)
#include "FileDialogTest.moc"
