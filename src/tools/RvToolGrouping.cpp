/*
 * Keeps a named set of tools in a tool model and lets an edit be tried on its members or applied
 * to them. Tools join through addMember, either as clones or as the instances themselves, and
 * become children of the toolset. Warnings and readouts are computed on temporary copies of the
 * members. Those copies and the real change both go through applyEdit, so a preview follows the
 * same rules as the edit itself.
 */
#include "tools/RvToolGrouping.h"

#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>

#include "tools/RvTool.h"

namespace rv::tools {

namespace {

// How the toolset editor's edit lands on a tool: every setting the edit
// holds, while the tool keeps its own palette wells.
void applyEdit(RvTool &target, const RvTool &edit)
{
    // Must be read before copyFrom, which would otherwise leave the tool with the wells of the
    // edit.
    const PaletteMacroLocationMap ownLocations = target.getAllPaletteMacroLocations();
    target.copyFrom(&edit);
    target.setAllPaletteMacroLocations(ownLocations);
    // Set after copyFrom so that the flags of the edit cannot replace them.
    target.setIsCustom(true);
    target.setIsEdited(true);
}

// The first entry stands for all of them.
QString summarize(const QStringList &entries)
{
    // An empty list gives an empty string, which stands for no warning. Four entries give the
    // first one followed by "(and 3 more tools)".
    if (entries.size() < 2)
        return entries.value(0);
    const QString more = entries.size() == 2
        ? RvToolGrouping::tr("(and 1 more tool)")
        : RvToolGrouping::tr("(and %1 more tools)").arg(entries.size() - 1);
    return entries.first() + QLatin1Char(' ') + more;
}

}  // namespace

RvToolGrouping::RvToolGrouping(QObject *parent)
    : QObject(parent)
    , m_uuid(QUuid::createUuid())
    , m_toolModel(this)
    , m_signalBlocker(this)
{
    // The blocker is a member, so it does not end with the constructor's scope and has to be
    // lifted here.
    m_signalBlocker.unblock();
}

RvToolGrouping::~RvToolGrouping() = default;

void RvToolGrouping::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void RvToolGrouping::setDescription(const QString &description)
{
    m_description = description;
    emit descriptionChanged();
}

void RvToolGrouping::setIsCustom(bool isCustom)
{
    if (isCustom == m_isCustom)
        return;
    m_isCustom = isCustom;
    emit isCustomChanged();
}

bool RvToolGrouping::hasBrushTools() const
{
    // Worked out from the members on each call. With no cached value, hasBrushToolsChanged has to
    // be emitted when a member joins, leaves or changes its brush state.
    const QList<RvTool *> &members = m_toolModel.getTools();
    return std::any_of(
        members.begin(), members.end(), [](const RvTool *tool) { return tool && tool->isBrushTool(); });
}

bool RvToolGrouping::addTool(RvTool *tool, const QString &name)
{
    if (!tool)
        return false;
    // The caller keeps its own tool. If the model refuses the copy, the unique_ptr deletes it,
    // which also takes it off the toolset's list of children.
    std::unique_ptr<RvTool> copy = tool->clone();
    if (!addMember(copy.get(), name))
        return false;
    copy.release();  // now the toolset's child
    return true;
}

// Takes the given instance itself, not a copy; once accepted, it belongs to the toolset as a
// child.
bool RvToolGrouping::addToolInstance(RvTool *tool, const QString &name)
{
    return tool && addMember(tool, name);
}

// Needs a non-null tool, which both callers check. An empty name keeps the tool's own name. The
// signals come after the model has taken the tool, so listeners already see the new member.
bool RvToolGrouping::addMember(RvTool *tool, const QString &name)
{
    tool->setParent(this);
    if (!name.isEmpty())
        tool->setName(name);
    if (!m_toolModel.addTool(tool))
        return false;
    watchMember(tool);
    emit toolCountChanged();
    emit hasBrushToolsChanged();
    return true;
}

void RvToolGrouping::watchMember(RvTool *tool)
{
    // Passes the member's signal on as the toolset's own. Qt drops the connection when either
    // object is destroyed.
    connect(tool, &RvTool::isBrushToolChanged, this, &RvToolGrouping::hasBrushToolsChanged);
}

void RvToolGrouping::addToolInstances(const QList<RvTool *> &tools)
{
    for (RvTool *tool : tools) {
        if (tool)
            addToolInstance(tool);
    }
    // Sent in addition to the signals of each single add, so an empty list is announced too.
    emit toolCountChanged();
    emit hasBrushToolsChanged();
    m_toolModel.announceReset();
}

bool RvToolGrouping::removeTool(int index)
{
    if (!m_toolModel.removeToolAt(index))
        return false;
    emit toolCountChanged();
    emit hasBrushToolsChanged();
    return true;
}

bool RvToolGrouping::removeTool(RvTool *tool)
{
    // Compares pointers, so an equal tool at another address is not found. A null tool gives -1
    // and returns false.
    const qsizetype row = tool ? m_toolModel.getTools().indexOf(tool) : -1;
    return row >= 0 && removeTool(int(row));
}

bool RvToolGrouping::removeToolByID(const QString &toolID)
{
    return removeTool(m_toolModel.getToolIndexByID(toolID));
}

RvTool *RvToolGrouping::getToolByID(const QString &id) const
{
    return m_toolModel.getToolByID(id);
}

int RvToolGrouping::getToolIndexByID(const QString &toolID) const
{
    return m_toolModel.getToolIndexByID(toolID);
}

QString RvToolGrouping::getToolIDByIndex(int index) const
{
    return m_toolModel.getToolIDByIndex(index);
}

bool RvToolGrouping::containsToolID(const QString &toolID) const
{
    return getToolByID(toolID) != nullptr;
}

bool RvToolGrouping::applyToolSettingsToGrouping(RvTool *tool)
{
    if (!tool)
        return false;
    for (RvTool *member : m_toolModel.getTools()) {
        if (member)
            applyEdit(*member, *tool);
    }
    // Sent once, after the last member has changed, so listeners never see a half-applied edit. An
    // empty toolset also gets here and returns true.
    emit groupingModified();
    return true;
}

// The edit must not be null; both callers test it first. Each preview lives for one visit only, so
// the visitor must not keep a reference to it.
void RvToolGrouping::forEachPreview(
    const RvTool *edited, const std::function<void(const RvTool &member, const RvTool &preview)> &visit) const
{
    for (const RvTool *member : m_toolModel.getTools()) {
        if (!member)
            continue;
        RvTool preview;
        preview.copyFrom(member);
        // The machine values come from the member, so the warnings are judged against the machine
        // of that member.
        preview.setMachineID(member->machineID());
        preview.setMachineZMax(member->machineZMax());
        preview.setPressureDepthGeometry(member->pressureDepthGeometry());
        applyEdit(preview, *edited);
        visit(*member, preview);
    }
}

// The member pointer selects which warning is asked for, so the text and the count of one kind
// come from the same list, in the order of the members.
QStringList RvToolGrouping::warningEntries(const RvTool *edited, QString (RvTool::*warningText)() const) const
{
    QStringList entries;
    if (!edited)
        return entries;
    forEachPreview(edited, [&](const RvTool &member, const RvTool &preview) {
        const QString warning = (preview.*warningText)();
        // Uses the member's name because the preview has already taken on the edit.
        if (!warning.isEmpty())
            entries.append(tr("%1: %2").arg(member.name(), warning));
    });
    return entries;
}

QString RvToolGrouping::longZMoveWarningTextFor(RvTool *edited) const
{
    return summarize(warningEntries(edited, &RvTool::longZMoveWarningText));
}

int RvToolGrouping::longZMoveWarningCountFor(RvTool *edited) const
{
    return int(warningEntries(edited, &RvTool::longZMoveWarningText).size());
}

QString RvToolGrouping::zCeilingWarningTextFor(RvTool *edited) const
{
    return summarize(warningEntries(edited, &RvTool::zCeilingWarningText));
}

int RvToolGrouping::zCeilingWarningCountFor(RvTool *edited) const
{
    return int(warningEntries(edited, &RvTool::zCeilingWarningText).size());
}

// Each flag is true as soon as one member would have that state. The readout is given only when
// all members agree on it; otherwise, and for a null edit or an empty toolset, it is the
// indeterminate one.
QVariantMap RvToolGrouping::softTouchdownStateFor(RvTool *edited) const
{
    bool noEffect = false;
    bool pastContactClamped = false;
    bool paperZoneInactive = false;
    std::optional<QVariantMap> commonReadout;
    bool readoutsDiffer = false;
    if (edited) {
        forEachPreview(edited, [&](const RvTool &, const RvTool &preview) {
            noEffect = noEffect || preview.softTouchdownNoEffect();
            pastContactClamped = pastContactClamped || preview.slowPastContactClamped();
            paperZoneInactive = paperZoneInactive || preview.softLiftPaperZoneInactive();
            // Skips only the comparison. The flags above must still be gathered from the remaining
            // members.
            if (readoutsDiffer)
                return;
            const QVariantMap readout = preview.zProfileReadout();
            if (!commonReadout)
                commonReadout = readout;
            else
                readoutsDiffer = readout != *commonReadout;
        });
    }
    const bool common = commonReadout && !readoutsDiffer;
    return {{QStringLiteral("readout"), common ? *commonReadout : RvTool::indeterminateZProfileReadout()},
        {QStringLiteral("noEffect"), noEffect}, {QStringLiteral("pastContactClamped"), pastContactClamped},
        {QStringLiteral("paperZoneInactive"), paperZoneInactive}};
}

bool RvToolGrouping::copyToolFromGrouping(RvToolGrouping *sourceGrouping, RvTool *tool)
{
    if (!sourceGrouping || !tool)
        return false;
    std::unique_ptr<RvTool> copy = tool->clone();
    copy->setIsCustom(true);
    copy->setIsEdited(true);
    if (!addToolInstance(copy.get()))
        return false;
    copy.release();  // now a member
    // False can also mean that only saving failed; the copy is then already a member and stays
    // one.
    return saveToFile();
}

bool RvToolGrouping::isCompatibleWithMachine(int machineId) const
{
    // An empty list means no restriction, so each machine is accepted.
    return m_compatibleMachines.isEmpty() || m_compatibleMachines.contains(machineId);
}

}  // namespace rv::tools
