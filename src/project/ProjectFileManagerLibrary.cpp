// What an opened project restores into the tool library: its toolset and its
// palette, recreated among the user palettes when it isn't installed.
#include <QDir>
#include <QJsonDocument>
#include <QUuid>

#include "project/ProjectFileManager.h"
#include "project/ProjectLog.h"
#include "tools/RvCombinedPaletteProxyModel.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvToolAssignmentManager.h"
#include "tools/RvToolLibrary.h"
#include "tools/RvUserPalettesModel.h"

namespace rv::project {

// An absent library or an empty grouping counts as success, so a project without a toolset leaves
// the current one selected. Run this before m_pending.toolAssignments is used, because the import
// can rewrite the tool ids in it.
bool ProjectFileManager::applyToolGrouping(const QJsonObject &toolGrouping)
{
    if (!m_toolLibrary || toolGrouping.isEmpty())
        return true;
    const rv::tools::GroupingImportResult imported
        = m_toolLibrary->importGroupingFromProjectJson(toolGrouping);
    if (imported.groupingId.isEmpty()) {
        qCWarning(logProject) << "Failed to import tool grouping";
        return false;
    }
    m_toolLibrary->setSelectedGroupingID(imported.groupingId);
    // The restored assignments name the project's tools; the import may have renumbered them.
    if (!imported.toolIdMap.isEmpty() && !m_pending.toolAssignments.isEmpty())
        m_pending.toolAssignments = rv::tools::RvToolAssignmentManager::remapToolIdsInJson(
            m_pending.toolAssignments, imported.toolIdMap);
    return true;
}

// Selects the palette if its UUID is already known; otherwise rebuilds it, writes it to the user
// palettes folder and only then adds and selects it. On false, no palette has been added or
// selected, though the folder may have been created.
bool ProjectFileManager::applyBundlePalette(const QJsonObject &palette)
{
    if (!m_toolLibrary || palette.isEmpty())
        return true;
    const QString uuidText = palette.value(QLatin1String("uuid")).toString();
    if (uuidText.isEmpty()) {
        qCWarning(logProject) << "Palette has no UUID, cannot apply";
        return false;
    }
    // The file is named from the parsed UUID, never from the bundle's text.
    const QUuid uuid = QUuid::fromString(uuidText);
    if (uuid.isNull()) {
        qCWarning(logProject) << "Palette UUID is not valid, cannot apply:" << uuidText;
        return false;
    }
    // An installed palette wins over the bundle's copy: the two are not compared, and nothing is
    // written to disk.
    if (m_toolLibrary->combinedPaletteModel()->findPaletteByUuid(uuid)) {
        m_toolLibrary->setSelectedPaletteID(uuidText);
        return true;
    }

    QJsonObject object {
        {QStringLiteral("name"), palette.value(QLatin1String("name"))},
        {QStringLiteral("svgFile"), palette.value(QLatin1String("svgFile"))},
        {QStringLiteral("uuid"), uuidText},
        {QStringLiteral("realWidthMM"), palette.value(QLatin1String("realWidthMM")).toDouble()},
        {QStringLiteral("realHeightMM"), palette.value(QLatin1String("realHeightMM")).toDouble()},
    };
    if (palette.contains(QLatin1String("palette")))
        object.insert(QStringLiteral("palette"), palette.value(QLatin1String("palette")));

    // Each failure between here and addPalette has to delete the wrapper itself, since no model
    // holds it yet.
    auto *recovered = new rv::tools::RvPaletteWrapper(m_toolLibrary);
    if (!recovered->fromJsonString(
            QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)))) {
        qCWarning(logProject) << "Failed to parse palette data";
        delete recovered;
        return false;
    }
    const QString folder = m_toolLibrary->userPalettesPath();
    // mkpath also returns true when the folder already exists, so only a real failure stops here.
    if (!QDir().mkpath(folder)) {
        qCWarning(logProject) << "Failed to create user palettes directory:" << folder;
        delete recovered;
        return false;
    }
    // A UUID given with braces or in capitals yields the same file name, for example
    // {0A1B2C3D-...} becomes 0a1b2c3d-....json.
    const QString path = QDir(folder).filePath(uuid.toString(QUuid::WithoutBraces) + QLatin1String(".json"));
    if (!recovered->saveToDisk(path, true)) {
        qCWarning(logProject) << "Failed to save recovered palette to disk at:" << path;
        delete recovered;
        return false;
    }
    // Added only after the file is written, and before the selection, so the selected id names a
    // palette the model already has.
    m_toolLibrary->userPalettesModel()->addPalette(recovered);
    m_toolLibrary->setSelectedPaletteID(uuid.toString(QUuid::WithBraces));
    return true;
}

}  // namespace rv::project
