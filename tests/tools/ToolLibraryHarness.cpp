/*
 * Builds a tool library on prepared user folders and settings, and supplies the files and JSON
 * objects that tests put there. The constructor prepares the surroundings, construct() makes the
 * library and wire() connects it, in that order. Files meant to be loaded at start-up must be
 * written between the first two steps.
 */
#include "ToolLibraryHarness.h"

#include <QFile>
#include <QJsonArray>

#include "tools/RvTool.h"
#include "tools/ToolPaths.h"

namespace rv::test {

ToolLibraryHarness::ToolLibraryHarness(int machine, bool showSplashScreen, Folders folders)
    : m_machine(machine)
{
    if (folders == FreshFolders)
        clearUserFolders();
    // KeepFolders spares the folders only; the settings are cleared either way.
    settings.clear();
    settings.setShowSplashScreen(showSplashScreen);
    versionManager.setSelectedMachine(rv::settings::Machine::MachineID(machine));
}

void ToolLibraryHarness::construct()
{
    // On a repeated call the new library is built before the previous one is destroyed.
    library = std::make_unique<rv::tools::RvToolLibrary>();
}

// Needs construct() first, as it uses the library pointer without a check.
void ToolLibraryHarness::wire()
{
    library->setVersionManager(&versionManager);
    library->setSettings(&settings);
    library->ensureCustomToolsGrouping();
    library->loadMachineDefaults(m_machine);
}

void ToolLibraryHarness::clearUserFolders()
{
    QDir(rv::tools::ToolPaths::appDataFolder()).removeRecursively();
    QDir(rv::tools::ToolPaths::toolsetFolder()).removeRecursively();
}

// Replaces an existing file. The path is returned even when the file couldn't be opened.
QString ToolLibraryHarness::writeFile(const QString &folder, const QString &fileName, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + fileName;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QString ToolLibraryHarness::writeJson(
    const QString &folder, const QString &fileName, const QJsonObject &object)
{
    return writeFile(folder, fileName, QJsonDocument(object).toJson());
}

QStringList ToolLibraryHarness::listingOrder(const QString &folder)
{
    // Unsorted keeps the order in which the file system lists the entries, so tests shouldn't
    // assume it is alphabetical.
    QStringList paths;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(
             {QStringLiteral("*.json")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted))
        paths << entry.filePath();
    return paths;
}

QJsonObject toolObject(const QString &name, const QString &uniqueID)
{
    // Starting from a real tool's JSON fills in the other fields, so callers name only what
    // matters to them.
    rv::tools::RvTool tool;
    tool.setName(name);
    QJsonObject object = tool.toJson();
    if (!uniqueID.isEmpty())
        object.insert(QStringLiteral("uniqueID"), uniqueID);
    return object;
}

QJsonObject toolsetObject(const QString &name, const QString &uuid, const QList<QJsonObject> &tools)
{
    QJsonArray array;
    for (const QJsonObject &tool : tools)
        array.append(tool);
    return {{QStringLiteral("name"), name}, {QStringLiteral("uuid"), uuid}, {QStringLiteral("tools"), array}};
}

}  // namespace rv::test
