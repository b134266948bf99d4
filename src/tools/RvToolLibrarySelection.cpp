// The library's selection members: ToolSelection keeps the selection, the
// library hands it on and relays its signals as its own.
#include "tools/RvToolLibrary.h"
#include "tools/ToolSelection.h"

namespace rv::tools {

// Passes selection calls to the ToolSelection in m_selection and keeps no copy of its state, so
// getters reflect the selection at the time of the call. The relay needs m_selection to be set and
// should be connected once, since a second run would deliver each change twice.
// paletteAssignmentsChanged also triggers paletteRolesInvalidated, so a listener to the latter
// hears of both kinds of change.
void RvToolLibrary::relaySelectionSignals()
{
    const ToolSelection *selection = m_selection.get();
    connect(selection, &ToolSelection::toolIDChanged, this, &RvToolLibrary::selectedToolIDChanged);
    connect(selection, &ToolSelection::groupingIDChanged, this, &RvToolLibrary::selectedGroupingIDChanged);
    connect(selection, &ToolSelection::paletteIDChanged, this, &RvToolLibrary::selectedPaletteIDChanged);
    connect(selection, &ToolSelection::useToolsetRequested, this, &RvToolLibrary::useToolsetRequested);
    // A watched tool's change reaches listeners of either signal in this order.
    connect(selection, &ToolSelection::paletteAssignmentsChanged, this,
        &RvToolLibrary::paletteAssignmentsChanged);
    connect(this, &RvToolLibrary::paletteAssignmentsChanged, this, &RvToolLibrary::paletteRolesInvalidated);
    connect(
        selection, &ToolSelection::paletteRolesInvalidated, this, &RvToolLibrary::paletteRolesInvalidated);
}

QString RvToolLibrary::selectedToolID() const
{
    return m_selection->toolID();
}

// Emits nothing itself; selectedToolIDChanged follows when ToolSelection announces a change.
void RvToolLibrary::setSelectedToolID(const QString &toolID)
{
    m_selection->setToolID(toolID);
}

RvTool *RvToolLibrary::getSelectedTool() const
{
    return m_selection->tool();
}

// Hands over both IDs in one call, unlike the two separate setters, and returns ToolSelection's
// verdict.
bool RvToolLibrary::setSelectedToolInGrouping(const QString &toolID, const QString &groupingID)
{
    return m_selection->setToolInGrouping(toolID, groupingID);
}

QString RvToolLibrary::selectedGroupingID() const
{
    return m_selection->groupingID();
}

void RvToolLibrary::setSelectedGroupingID(const QString &groupingID)
{
    m_selection->setGroupingID(groupingID);
}

RvToolGrouping *RvToolLibrary::getSelectedGrouping() const
{
    return m_selection->grouping();
}

// Listeners connect to the library's useToolsetRequested, which repeats the signal of
// ToolSelection.
void RvToolLibrary::requestUseToolset(const QString &groupingID)
{
    m_selection->requestUseToolset(groupingID);
}

bool RvToolLibrary::isGroupingCompatibleWith(const QString &groupingID, int machineId) const
{
    return m_selection->isGroupingCompatibleWith(groupingID, machineId);
}

// Both toolset IDs are plain strings, so swapping them would compile unnoticed; groupingID comes
// first.
bool RvToolLibrary::canUseGroupingInPrepare(
    const QString &groupingID, const QString &prepareGroupingID, int machineId) const
{
    return m_selection->canUseGroupingInPrepare(groupingID, prepareGroupingID, machineId);
}

QString RvToolLibrary::selectedPaletteID() const
{
    return m_selection->paletteID();
}

void RvToolLibrary::setSelectedPaletteID(const QString &paletteID)
{
    m_selection->setPaletteID(paletteID);
}

RvPaletteWrapper *RvToolLibrary::getSelectedPalette() const
{
    return m_selection->palette();
}

// A caller that stores this value has to ask again after selectedPaletteIDChanged.
float RvToolLibrary::selectedPaletteWidth() const
{
    return m_selection->paletteWidth();
}

float RvToolLibrary::selectedPaletteHeight() const
{
    return m_selection->paletteHeight();
}

}  // namespace rv::tools
