#include "app/qt/SettingsFolder.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace orvanta {

QString SettingsFolder::settingsFile() {
    // Named as a file, since the dialogs point Qt's own settings to where nothing is kept.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Orvanta/Orvanta Tool.conf"));
}

std::string SettingsFolder::recall() const {
    const QSettings settings(settingsFile(), QSettings::IniFormat);
    return settings.value(QString::fromLatin1(kKey)).toString().toStdString();
}

void SettingsFolder::remember(const std::string& folder) {
    QSettings settings(settingsFile(), QSettings::IniFormat);
    if (folder.empty()) {
        settings.remove(QString::fromLatin1(kKey));
    } else {
        settings.setValue(QString::fromLatin1(kKey), QString::fromStdString(folder));
    }
    settings.sync();
}

}  // namespace orvanta
