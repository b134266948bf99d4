#pragma once

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "settings/JSettings.h"
#include "settings/VersionManager.h"
#include "tools/RvToolLibrary.h"

namespace rv::test {

// Makes the start-up calls of the application in their order: the machine
// is selected, the library constructed (it loads the user's folders), then
// given the version manager and the settings, asked for "Custom tools" and
// for the machine's defaults. Each harness starts from empty user folders
// and settings unless told to keep them.
class ToolLibraryHarness
{
public:
    enum Folders { FreshFolders, KeepFolders };

    explicit ToolLibraryHarness(
        int machine = 1, bool showSplashScreen = false, Folders folders = FreshFolders);

    // Between the harness's construction and construct(), tests fill the
    // user folders.
    void construct();
    // The rest of the start-up wiring.
    void wire();
    void start()
    {
        construct();
        wire();
    }

    static void clearUserFolders();
    // Writes a file in a user folder (created when missing).
    static QString writeFile(const QString &folder, const QString &fileName, const QByteArray &bytes);
    static QString writeJson(const QString &folder, const QString &fileName, const QJsonObject &object);
    // The folder's "*.json" files in the order the library reads them.
    static QStringList listingOrder(const QString &folder);

    rv::settings::JSettings settings;
    rv::settings::VersionManager versionManager;
    std::unique_ptr<rv::tools::RvToolLibrary> library;

private:
    int m_machine;
};

// UUIDs of built-in toolsets and palettes that tests pick.
namespace builtIn {
inline const QString kPilotG2 = QStringLiteral("{00000004-0000-0000-0000-000000002000}");
inline const QString kMicron = QStringLiteral("{00000004-0000-0000-0000-000000003000}");
inline const QString kSharpie = QStringLiteral("{00000003-0000-0000-0000-000000001000}");
inline const QString kScrivenoG2Normal = QStringLiteral("{00000008-0000-0000-0000-000000001001}");
inline const QString kAquellonWet = QStringLiteral("{00000002-0000-0000-0000-000000001000}");
inline const QString k8Pan = QStringLiteral("{00000404-0000-0000-0000-000000000001}");
}  // namespace builtIn

// A valid tool object named `name` under `uniqueID` (a fresh ID when empty).
QJsonObject toolObject(const QString &name, const QString &uniqueID = QString());
// A toolset object with the given tools.
QJsonObject toolsetObject(const QString &name, const QString &uuid, const QList<QJsonObject> &tools = {});

}  // namespace rv::test
