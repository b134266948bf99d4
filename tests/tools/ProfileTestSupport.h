/*
 * Gives profile tests a fixture that clears the settings store and the profile data before and
 * after each test, plus helpers to write and read profile files.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include "rvtest/QtPrinters.h"
#include "settings/JSettings.h"
#include "tools/profiles/RvProfileManager.h"

namespace rv::test {

// A settings object over an empty store and an empty profile folder, in the
// standard paths' test mode, for each test.
class ProfileTest : public ::testing::Test
{
protected:
    ProfileTest() { clearStoreAndFolder(); }
    ~ProfileTest() override { clearStoreAndFolder(); }

    static void clearStoreAndFolder()
    {
        // Test mode has to be on before the folder is looked up: without it, the recursive removal
        // below would hit the user's real data folder.
        QStandardPaths::setTestModeEnabled(true);
        QSettings store;
        store.clear();
        store.sync();
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).removeRecursively();
    }

    static QString folder() { return rv::tools::RvProfileManager::profileFolder(); }

    static QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(folder());
        const QString path = folder() + QLatin1Char('/') + name;
        QFile file(path);
        // A fatal ASSERT works only in functions returning void, so this one reports the failure
        // and carries on.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    static QString writeJson(const QString &name, const QJsonObject &object)
    {
        return writeFile(name, QJsonDocument(object).toJson());
    }

    static QJsonObject readJson(const QString &path)
    {
        QFile file(path);
        // An unreadable file gives an empty object, just as invalid JSON does, so callers cannot
        // tell the two apart.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    rv::settings::JSettings settings;
};

}  // namespace rv::test
