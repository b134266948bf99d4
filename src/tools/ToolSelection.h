#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

namespace rv::tools {

class RvPaletteWrapper;
class RvTool;
class RvToolGrouping;
class ToolCatalog;

// The selected tool, toolset and palette of the tool library, and the watch
// on the selected toolset's tools that tells palette views to recompute the
// roles of the palette locations. Tools are selected by exact ID text,
// toolsets and palettes by UUID value. GUI thread only.
class ToolSelection : public QObject
{
    Q_OBJECT

public:
    explicit ToolSelection(const ToolCatalog &catalog, QObject *parent = nullptr);

    QString toolID() const { return m_toolID; }
    // Only a tool the library holds, or "" for none.
    void setToolID(const QString &toolID);
    RvTool *tool() const;
    bool setToolInGrouping(const QString &toolID, const QString &groupingID);
    // Unchecked: for tools the caller has just found or made.
    void storeToolID(const QString &toolID);

    QString groupingID() const { return m_groupingID; }
    // Stores any text; every call ends with paletteRolesInvalidated.
    void setGroupingID(const QString &groupingID);
    RvToolGrouping *grouping() const;
    void requestUseToolset(const QString &groupingID);
    // The toolsets were replaced under an unchanged ID: views holding the
    // old toolset object look it up again.
    void announceGroupingReplaced();
    bool isGroupingCompatibleWith(const QString &groupingID, int machineId) const;
    bool canUseGroupingInPrepare(
        const QString &groupingID, const QString &prepareGroupingID, int machineId) const;

    QString paletteID() const { return m_paletteID; }
    // Only an existing palette other than "No Palette", or "" for none.
    void setPaletteID(const QString &paletteID);
    RvPaletteWrapper *palette() const;
    float paletteWidth() const;
    float paletteHeight() const;
    // Clears a selected palette that no longer resolves.
    void dropUnresolvedPalette();

    // Follows colour, name and palette-location changes of the selected
    // toolset's tools; ends with paletteRolesInvalidated.
    void reconnectPaletteRoleWatch();

signals:
    void toolIDChanged();
    void groupingIDChanged();
    void paletteIDChanged();
    void useToolsetRequested(const QString &groupingID);
    // A watched tool changed: the palette roles are out of date too.
    void paletteAssignmentsChanged();
    void paletteRolesInvalidated();

private:
    RvTool *findSelectableTool(const QString &toolID) const;
    void storeGroupingID(const QString &groupingID);

    const ToolCatalog &m_catalog;
    QString m_toolID;
    QString m_groupingID;
    QString m_paletteID;
    QList<QMetaObject::Connection> m_paletteWatchConnections;
};

}  // namespace rv::tools
