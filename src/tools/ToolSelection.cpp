/*
 * Keeps the selection as ID texts and looks the objects up in the catalog on each request, so no
 * pointer to a tool, toolset or palette is held between calls. Storing an ID emits its change
 * signal only when the text differs. Each path that sets the toolset then rebuilds the connections
 * to that toolset's tools, which ends by telling palette views to recompute their roles. The
 * catalog is held by reference and must outlive this object.
 */
#include "tools/ToolSelection.h"

#include <QUuid>

#include "tools/RvColor.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolModel.h"
#include "tools/ToolCatalog.h"

namespace rv::tools {

ToolSelection::ToolSelection(const ToolCatalog &catalog, QObject *parent)
    : QObject(parent)
    , m_catalog(catalog)
{ }

RvToolGrouping *ToolSelection::grouping() const
{
    return m_groupingID.isEmpty() ? nullptr : m_catalog.findGrouping(m_groupingID);
}

// The tool with exactly this ID text: the main list, the selected toolset,
// then every user and every built-in toolset.
RvTool *ToolSelection::findSelectableTool(const QString &toolID) const
{
    if (RvTool *tool = m_catalog.mainListTool(toolID))
        return tool;
    // Asked before the other toolsets, so when several hold a tool with this ID, the selected
    // toolset's own is returned.
    if (RvToolGrouping *selected = grouping()) {
        if (RvTool *tool = selected->getToolByID(toolID))
            return tool;
    }
    return m_catalog.findToolInAnyGrouping(toolID);
}

void ToolSelection::storeToolID(const QString &toolID)
{
    if (toolID == m_toolID)
        return;
    m_toolID = toolID;
    emit toolIDChanged();
}

void ToolSelection::storeGroupingID(const QString &groupingID)
{
    if (groupingID == m_groupingID)
        return;
    m_groupingID = groupingID;
    emit groupingIDChanged();
}

void ToolSelection::setToolID(const QString &toolID)
{
    if (toolID == m_toolID)
        return;
    // An unknown ID leaves the selection as it was, without a signal; the empty text skips the
    // lookup and clears it.
    if (!toolID.isEmpty() && !findSelectableTool(toolID))
        return;
    storeToolID(toolID);
}

RvTool *ToolSelection::tool() const
{
    return m_toolID.isEmpty() ? nullptr : findSelectableTool(m_toolID);
}

bool ToolSelection::setToolInGrouping(const QString &toolID, const QString &groupingID)
{
    if (toolID.isEmpty()) {
        storeToolID(QString());
        return true;
    }
    // A main-list tool wins even when a toolset is named, and the selected toolset then stays as
    // it is.
    if (m_catalog.mainListTool(toolID)) {
        storeToolID(toolID);
        return true;
    }
    if (groupingID.isEmpty()) {
        setToolID(toolID);
        // setToolID() returns nothing, so comparing the stored ID tells whether the tool was
        // accepted.
        return m_toolID == toolID;
    }
    RvToolGrouping *toolset = m_catalog.findGrouping(groupingID);
    // Checked before anything is stored, so a refusal changes neither the tool nor the toolset.
    if (!toolset || !toolset->getToolByID(toolID))
        return false;
    storeToolID(toolID);
    storeGroupingID(groupingID);
    reconnectPaletteRoleWatch();
    return true;
}

void ToolSelection::setGroupingID(const QString &groupingID)
{
    storeGroupingID(groupingID);
    // Needed for an unchanged ID too: the toolset object behind it, or its list of tools, may be a
    // different one by now.
    reconnectPaletteRoleWatch();
}

void ToolSelection::requestUseToolset(const QString &groupingID)
{
    storeGroupingID(groupingID);
    reconnectPaletteRoleWatch();
    emit useToolsetRequested(groupingID);
}

void ToolSelection::announceGroupingReplaced()
{
    emit groupingIDChanged();
}

bool ToolSelection::isGroupingCompatibleWith(const QString &groupingID, int machineId) const
{
    if (QUuid::fromString(groupingID).isNull())
        return false;
    const RvToolGrouping *toolset = m_catalog.findGrouping(groupingID);
    return toolset && toolset->isCompatibleWithMachine(machineId);
}

bool ToolSelection::canUseGroupingInPrepare(
    const QString &groupingID, const QString &prepareGroupingID, int machineId) const
{
    const QUuid uuid = QUuid::fromString(groupingID);
    // Compared as UUID values, so the same ID with and without braces counts as equal. An empty
    // prepare ID parses to the null UUID and excludes nothing here.
    if (uuid.isNull() || uuid == QUuid::fromString(prepareGroupingID))
        return false;
    return isGroupingCompatibleWith(groupingID, machineId);
}

// "No Palette" (the null UUID) is never stored: no palette is the empty text.
void ToolSelection::setPaletteID(const QString &paletteID)
{
    if (paletteID == m_paletteID)
        return;
    if (!paletteID.isEmpty()) {
        const QUuid uuid = QUuid::fromString(paletteID);
        if (uuid.isNull() || !m_catalog.findPalette(uuid))
            return;
    }
    m_paletteID = paletteID;
    emit paletteIDChanged();
}

RvPaletteWrapper *ToolSelection::palette() const
{
    const QUuid uuid = QUuid::fromString(m_paletteID);
    // Covers the empty text too, which parses to the null UUID.
    if (uuid.isNull())
        return nullptr;
    return m_catalog.findPalette(uuid);
}

float ToolSelection::paletteWidth() const
{
    const RvPaletteWrapper *selected = palette();
    return selected ? selected->width() : 0.0f;
}

float ToolSelection::paletteHeight() const
{
    const RvPaletteWrapper *selected = palette();
    return selected ? selected->height() : 0.0f;
}

void ToolSelection::dropUnresolvedPalette()
{
    // The ID is cleared only when the lookup fails, so a palette that still exists keeps its
    // selection and sends no signal.
    if (m_paletteID.isEmpty() || palette())
        return;
    m_paletteID.clear();
    emit paletteIDChanged();
}

void ToolSelection::reconnectPaletteRoleWatch()
{
    // Old connections go first; a tool that stays in the selected toolset would otherwise be
    // connected twice and report each change twice.
    for (const QMetaObject::Connection &connection : std::as_const(m_paletteWatchConnections))
        disconnect(connection);
    m_paletteWatchConnections.clear();

    if (RvToolGrouping *selected = grouping()) {
        for (RvTool *tool : selected->toolModel()->getTools()) {
            m_paletteWatchConnections.append(connect(tool, &RvTool::paletteMacroLocationsChanged, this,
                &ToolSelection::paletteAssignmentsChanged));
            m_paletteWatchConnections.append(
                connect(tool, &RvTool::nameChanged, this, &ToolSelection::paletteAssignmentsChanged));
            if (RvColor *color = tool->color()) {
                m_paletteWatchConnections.append(
                    connect(color, &RvColor::colorChanged, this, &ToolSelection::paletteAssignmentsChanged));
            }
        }
    }
    // Sent even when no toolset is selected, so views drop the roles of the previous one.
    emit paletteRolesInvalidated();
}

}  // namespace rv::tools
