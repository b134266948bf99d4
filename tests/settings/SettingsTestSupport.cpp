/*
 * Empties the test application's native and INI stores and gives the path of either store file;
 * both parts spell out the same organisation and application names, so the path matches the store
 * that was emptied.
 */
#include "SettingsTestSupport.h"

#include <QSettings>
#include <QStandardPaths>

namespace rv::test {

void resetSettingsStores()
{
    qunsetenv("RV_SETTINGS_INIFORMAT");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings store(
            format, QSettings::UserScope, QStringLiteral("Rivvel"), QStringLiteral("Rivvel Vantor"));
        store.clear();
        store.sync();
    }
}

QString settingsFilePath(bool iniFormat)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + (iniFormat ? QStringLiteral("/Rivvel/Rivvel Vantor.ini")
                     : QStringLiteral("/Rivvel/Rivvel Vantor.conf"));
}

}  // namespace rv::test
