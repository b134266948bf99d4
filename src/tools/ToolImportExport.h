#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <functional>

#include "tools/GroupingImportResult.h"

class QJsonArray;
class QJsonObject;

namespace rv::tools {

class RvPaletteWrapper;
class RvTool;
class RvToolGrouping;
class ToolStore;

// Tools, toolsets and palettes written to files the user chooses, and read
// back from them as new items or over existing ones; a project's toolset
// installed from the project. Exports carry "versionNumber" of the three
// numbers given. User palettes live in "UserPalettes/<uuid>.json"; imports
// and copies get a unique name and never take a used UUID. GUI thread only.
class ToolImportExport
{
    // Messages keep the library's translation context.
    Q_DECLARE_TR_FUNCTIONS(RvToolLibrary)

public:
    struct Ties
    {
        std::function<void()> mainListChanged;
        std::function<void()> toolsetsChanged;
    };

    ToolImportExport(ToolStore &store, Ties ties);

    bool exportToolToFile(RvTool *tool, const QString &filePath, quint32 major, quint32 minor, quint32 patch);
    bool exportGroupingToFile(
        RvToolGrouping *grouping, const QString &filePath, quint32 major, quint32 minor, quint32 patch);
    bool importToolFromFile(const QString &filePath, RvToolGrouping *targetGrouping);
    int checkImportCollision(const QString &filePath) const;
    QString importGroupingFromFile(const QString &filePath);
    QString importGroupingFromFileWithOverwrite(const QString &filePath, bool overwrite);
    QList<RvToolGrouping *> groupingsForImport() const;
    RvToolGrouping *groupingByName(const QString &name) const;
    GroupingImportResult importGroupingFromProjectJson(const QJsonObject &object);

    bool importPaletteFromFile(const QString &filePath);
    bool exportPaletteToFile(RvPaletteWrapper *palette, const QString &filePath);
    RvPaletteWrapper *duplicatePalette(RvPaletteWrapper *sourcePalette);
    QVariantMap checkPaletteImportCollision(const QString &filePath) const;
    bool importPaletteFromFileWithOverwrite(const QString &filePath, bool overwrite);
    QString generateUniquePaletteName(const QString &baseName) const;

private:
    void overwriteGrouping(RvToolGrouping &existing, const RvToolGrouping &imported);
    // Project tool ID -> installed tool ID for the project tools not kept.
    static QHash<QUuid, QUuid> projectToolMap(
        const QJsonArray &projectTools, const RvToolGrouping &installed);

    QList<RvPaletteWrapper *> allPalettes() const;
    RvPaletteWrapper *loadPaletteFile(const QString &filePath);
    // Appends to the user palettes and writes the file; undone and reported
    // as the operation's failure when the file can't be written.
    bool installUserPalette(RvPaletteWrapper *palette, const QString &operation);

    ToolStore &m_store;
    Ties m_ties;
};

}  // namespace rv::tools
