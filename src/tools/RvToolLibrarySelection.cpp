// The selected tool, toolset and palette, and the watch on the selected
// toolset's tools that tells palette views to recompute location roles.
#include "tools/RvCombinedPaletteProxyModel.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolLibrary.h"
#include "tools/RvToolModel.h"

// Toolsets are found by UUID value (any text form); user toolsets first.
RvToolGrouping *RvToolLibrary::findGrouping(const QString &groupingID) const
{
    const QUuid uuid = QUuid::fromString(groupingID);
    for (RvToolGroupingModel *model : {m_groupingModel, m_defaultGroupingModel}) {
        if (!model)
            continue;
        if (RvToolGrouping *toolset = model->getGroupingByID(uuid))
            return toolset;
    }
    return nullptr;
}

RvToolGrouping *RvToolLibrary::getSelectedGrouping() const
{
    return m_selectedGroupingID.isEmpty() ? nullptr : findGrouping(m_selectedGroupingID);
}

// The tool with exactly this ID text: the main list, the selected toolset,
// then every user and every built-in toolset.
RvTool *RvToolLibrary::findSelectableTool(const QString &toolID) const
{
    if (RvTool *tool = m_model ? m_model->getToolByID(toolID) : nullptr)
        return tool;
    if (RvToolGrouping *selected = getSelectedGrouping()) {
        if (RvTool *tool = selected->getToolByID(toolID))
            return tool;
    }
    return findToolInAnyGrouping(toolID);
}

void RvToolLibrary::storeSelectedToolID(const QString &toolID)
{
    if (toolID == m_selectedToolID)
        return;
    m_selectedToolID = toolID;
    emit selectedToolIDChanged();
}

void RvToolLibrary::storeSelectedGroupingID(const QString &groupingID)
{
    if (groupingID == m_selectedGroupingID)
        return;
    m_selectedGroupingID = groupingID;
    emit selectedGroupingIDChanged();
}

void RvToolLibrary::setSelectedToolID(const QString &toolID)
{
    if (toolID == m_selectedToolID)
        return;
    if (!toolID.isEmpty() && !findSelectableTool(toolID))
        return;
    storeSelectedToolID(toolID);
}

RvTool *RvToolLibrary::getSelectedTool() const
{
    return m_selectedToolID.isEmpty() ? nullptr : findSelectableTool(m_selectedToolID);
}

bool RvToolLibrary::setSelectedToolInGrouping(const QString &toolID, const QString &groupingID)
{
    if (toolID.isEmpty()) {
        storeSelectedToolID(QString());
        return true;
    }
    if (m_model && m_model->getToolByID(toolID)) {
        storeSelectedToolID(toolID);
        return true;
    }
    if (groupingID.isEmpty()) {
        setSelectedToolID(toolID);
        return m_selectedToolID == toolID;
    }
    RvToolGrouping *toolset = findGrouping(groupingID);
    if (!toolset || !toolset->getToolByID(toolID))
        return false;
    storeSelectedToolID(toolID);
    storeSelectedGroupingID(groupingID);
    reconnectPaletteRoleWatch();
    return true;
}

void RvToolLibrary::setSelectedGroupingID(const QString &groupingID)
{
    storeSelectedGroupingID(groupingID);
    reconnectPaletteRoleWatch();
}

void RvToolLibrary::requestUseToolset(const QString &groupingID)
{
    storeSelectedGroupingID(groupingID);
    reconnectPaletteRoleWatch();
    emit useToolsetRequested(groupingID);
}

bool RvToolLibrary::isGroupingCompatibleWith(const QString &groupingID, int machineId) const
{
    if (QUuid::fromString(groupingID).isNull())
        return false;
    const RvToolGrouping *toolset = findGrouping(groupingID);
    return toolset && toolset->isCompatibleWithMachine(machineId);
}

bool RvToolLibrary::canUseGroupingInPrepare(
    const QString &groupingID, const QString &prepareGroupingID, int machineId) const
{
    const QUuid uuid = QUuid::fromString(groupingID);
    if (uuid.isNull() || uuid == QUuid::fromString(prepareGroupingID))
        return false;
    return isGroupingCompatibleWith(groupingID, machineId);
}

// "No Palette" (the null UUID) is never stored: no palette is the empty text.
void RvToolLibrary::setSelectedPaletteID(const QString &paletteID)
{
    if (paletteID == m_selectedPaletteID)
        return;
    if (!paletteID.isEmpty()) {
        const QUuid uuid = QUuid::fromString(paletteID);
        if (uuid.isNull() || !m_combinedPaletteModel.findPaletteByUuid(uuid))
            return;
    }
    m_selectedPaletteID = paletteID;
    emit selectedPaletteIDChanged();
}

RvPaletteWrapper *RvToolLibrary::getSelectedPalette() const
{
    const QUuid uuid = QUuid::fromString(m_selectedPaletteID);
    if (uuid.isNull())
        return nullptr;
    return m_combinedPaletteModel.findPaletteByUuid(uuid);
}

float RvToolLibrary::selectedPaletteWidth() const
{
    const RvPaletteWrapper *palette = getSelectedPalette();
    return palette ? palette->width() : 0.0f;
}

float RvToolLibrary::selectedPaletteHeight() const
{
    const RvPaletteWrapper *palette = getSelectedPalette();
    return palette ? palette->height() : 0.0f;
}

void RvToolLibrary::reconnectPaletteRoleWatch()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_paletteWatchConnections))
        disconnect(connection);
    m_paletteWatchConnections.clear();
    connect(this, &RvToolLibrary::paletteAssignmentsChanged, this, &RvToolLibrary::paletteRolesInvalidated,
        Qt::UniqueConnection);

    if (RvToolGrouping *selected = getSelectedGrouping()) {
        for (RvTool *tool : selected->toolModel()->getTools()) {
            m_paletteWatchConnections.append(connect(tool, &RvTool::paletteMacroLocationsChanged, this,
                &RvToolLibrary::paletteAssignmentsChanged));
            m_paletteWatchConnections.append(
                connect(tool, &RvTool::nameChanged, this, &RvToolLibrary::paletteAssignmentsChanged));
            if (RvColor *color = tool->color()) {
                m_paletteWatchConnections.append(
                    connect(color, &RvColor::colorChanged, this, &RvToolLibrary::paletteAssignmentsChanged));
            }
        }
    }
    emit paletteRolesInvalidated();
}
