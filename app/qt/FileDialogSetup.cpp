#include "app/qt/FileDialogSetup.h"

#include <QComboBox>
#include <QFileDialog>
#include <QSettings>

namespace orvanta {

namespace {

// Qt's own dialog, not the desktop's: only there can the shown filter text differ from
// the patterns, through its file type box.
constexpr const char* kFilterBoxName = "fileTypeCombo";

// Below a device file no folder can be made, not even by root.
constexpr const char* kNoSettingsFolder = "/dev/null";

}  // namespace

QString qtNameFilter(const FileDialogRules& rules) {
    QString patterns = QString::fromLatin1(rules.patterns);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    return QLatin1Char('(') + patterns + QLatin1Char(')');
}

void keepDialogsFromKeepingState() {
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
            QSettings::setPath(format, scope, QString::fromLatin1(kNoSettingsFolder));
        }
    }
}

void setUpFileDialog(QFileDialog& dialog, const FileDialogRules& rules,
                     const QString& initialPath) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (rules.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (rules.defaultExtension != nullptr) {
        dialog.setDefaultSuffix(QString::fromLatin1(rules.defaultExtension));
    }
    // The dialog filters by the filter it was given, not by the box's text, so the text
    // can be the description even where that would parse into other patterns.
    dialog.setNameFilter(qtNameFilter(rules));
    if (auto* box = dialog.findChild<QComboBox*>(QString::fromLatin1(kFilterBoxName))) {
        box->setItemText(0, QString::fromLatin1(rules.filterDescription));
    }
    if (!initialPath.isEmpty()) {
        dialog.selectFile(initialPath);
    }
    if (!rules.title.empty()) {
        dialog.setWindowTitle(QString::fromStdString(rules.title));
    }
}

}  // namespace orvanta
