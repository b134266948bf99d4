// Edit copies, committing them, and copying and moving tools between the
// main list and toolsets.
#include <QScopeGuard>

#include "tools/LogCategories.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolLibrary.h"
#include "tools/RvToolModel.h"

// Makes tracked edit copies of tools, commits them back, and copies or moves tools between the
// main list and the toolsets. An edit copy is changed apart from its original: updateToolFromTool
// carries its settings back and saves them, and releaseEditCopy frees it. Copies and most moves go
// through copyStep, which expects its caller to hold the operation guard. Where a target or source
// toolset is passed as null, it stands for the main list. The ByID variants turn IDs into pointers
// first and then call the pointer versions.
RvTool *RvToolLibrary::duplicateTool(RvTool *tool)
{
    if (!tool)
        return nullptr;
    auto *copy = new RvTool(this);
    copy->copyFrom(tool);
    adoptTool(copy);
    // Entries are QPointers, which turn null when their tool is destroyed elsewhere. Sweeping them
    // out here keeps the list from growing with dead entries.
    m_editCopies.removeAll(QPointer<RvTool>());
    m_editCopies.append(copy);
    return copy;
}

// The new copy is made before the old one is released, so source may be oldCopy itself. With a
// null source the old copy is still released and the result is null.
RvTool *RvToolLibrary::replaceEditCopy(RvTool *oldCopy, RvTool *source)
{
    RvTool *copy = duplicateTool(source);
    if (oldCopy != copy)
        releaseEditCopy(oldCopy);
    return copy;
}

// Acts only on tools listed in m_editCopies, so passing a list's own tool, or the same copy twice,
// does nothing.
void RvToolLibrary::releaseEditCopy(RvTool *copy)
{
    if (!copy)
        return;
    const qsizetype row = m_editCopies.indexOf(copy);
    if (row < 0)
        return;
    m_editCopies.removeAt(row);
    // Deferred deletion lets code further up the call stack, which may still hold the copy, finish
    // before the object goes.
    copy->deleteLater();
}

// Matches by object address, not by tool ID. The caller must have checked m_groupingModel, which
// is dereferenced here.
RvToolGrouping *RvToolLibrary::userToolsetHolding(const RvTool *tool) const
{
    for (RvToolGrouping *toolset : m_groupingModel->getGroupings()) {
        if (toolset && toolset->toolModel()->getTools().contains(tool))
            return toolset;
    }
    return nullptr;
}

// The result tells whether the file was written, not whether the edit took hold: after the
// parameter check the target is changed in memory in any case. A target found in neither the main
// list nor a user toolset has no file to write and yields true.
bool RvToolLibrary::updateToolFromTool(RvTool *target, RvTool *source)
{
    if (!target || !source) {
        qCWarning(logTools) << "updateToolFromTool: Invalid parameters - target=" << target
                            << "source=" << source;
        return false;
    }
    target->copyFrom(source);
    target->setIsEdited(true);
    // A toolset member written into the tool folder would load again as an
    // extra main-list tool; members go with their toolset's file, and edits
    // of built-in toolsets stay in memory.
    bool saved = true;
    if (m_model && m_model->getTools().contains(target))
        saved = saveToolFile(*target, tr("Save Tool"));
    else if (RvToolGrouping *toolset = m_groupingModel ? userToolsetHolding(target) : nullptr)
        saved = saveToolsetFile(*toolset, tr("Save Toolset"));
    if (m_model)
        m_model->announceReset();
    return saved;
}

// A name of blanks only is refused, but an accepted one is stored as given: "  " fails, while "
// Pen " keeps its spaces.
bool RvToolLibrary::createToolFromTool(RvTool *sourceTool, const QString &newName)
{
    if (!sourceTool || newName.trimmed().isEmpty())
        return false;
    if (!createNewTool(newName) || m_model->numTools() == 0) {
        qCWarning(logTools) << "Failed to create tool:" << newName;
        return false;
    }
    // createNewTool reports only success, so the new tool is fetched as the last row of the main
    // list.
    RvTool *tool = m_model->getTool(m_model->numTools() - 1);
    tool->copyFrom(sourceTool);
    // Name and flags are set after copyFrom so that nothing taken from the source can replace
    // them.
    tool->setName(newName);
    tool->setIsCustom(true);
    tool->setIsEdited(true);
    return true;
}

bool RvToolLibrary::copyToolToGrouping(RvTool *tool, RvToolGrouping *targetGrouping, const QString &name)
{
    if (!beginOperation()) {
        qCWarning(logTools) << "Cannot copy tool: another operation is in progress";
        return false;
    }
    // Releases the guard on every return path. It is set up only after beginOperation succeeded,
    // so a refused call can't end an operation that belongs to someone else.
    const auto release = qScopeGuard([this] { endOperation(); });
    bool saved = true;
    // False can also mean that the copy stands in the toolset but its file couldn't be written.
    return copyStep(tool, targetGrouping, name, &saved) && saved;
}

// Reports two outcomes: the return value says whether the copy was placed, and *saved whether the
// toolset's file was written. Moves need them apart, since a failed write must not stop the
// removal from the source. *saved is set only after a toolset accepts the copy, so callers start
// it at true.
bool RvToolLibrary::copyStep(const RvTool *tool, RvToolGrouping *target, const QString &name, bool *saved)
{
    if (!tool) {
        qCWarning(logTools) << "copyToolToGrouping: Invalid tool pointer";
        return false;
    }
    RvTool *copy = adoptClone(*tool);
    if (target) {
        if (!target->addToolInstance(copy, name)) {
            qCWarning(logTools) << "Failed to copy tool to grouping";
            // The toolset refused the copy, so it is freed here; insertIntoMainList does the same
            // for the main list.
            delete copy;
            return false;
        }
        *saved = saveToolsetFile(*target, tr("Save Toolset"));
        return true;
    }
    if (!insertIntoMainList(copy, "Failed to insert copied tool into main library"))
        return false;
    if (!name.isEmpty())
        copy->setName(name);
    emit modelChanged();
    return true;
}

// A null result has two meanings, told apart by *found. An empty ID gives null with found true,
// meaning the main list; "abc", which is no UUID, or an unknown ID gives null with found false,
// and callers must stop.
RvToolGrouping *RvToolLibrary::lookUpToolset(
    const QString &groupingID, const char *function, const char *role, bool *found) const
{
    *found = true;
    if (groupingID.isEmpty())
        return nullptr;
    const QUuid uuid = QUuid::fromString(groupingID);
    RvToolGrouping *toolset = uuid.isNull() ? nullptr : findGrouping(groupingID);
    if (!toolset) {
        qCWarning(logTools).noquote() << QStringLiteral("%1: %2 grouping not found for ID")
                                             .arg(QLatin1String(function), QLatin1String(role))
                                      << QDebug::toString(groupingID) << "(no-op)";
        *found = false;
    }
    return toolset;
}

bool RvToolLibrary::copyToolToGroupingByID(const QString &toolID, const QString &targetGroupingID)
{
    RvTool *tool = getToolByID(toolID);
    if (!tool) {
        qCWarning(logTools) << "copyToolToGroupingByID: tool not found for ID" << toolID << "(no-op)";
        return false;
    }
    bool found = false;
    RvToolGrouping *target = lookUpToolset(targetGroupingID, "copyToolToGroupingByID", "target", &found);
    return found && copyToolToGrouping(tool, target, QString());
}

bool RvToolLibrary::moveToolToGrouping(
    RvTool *tool, RvToolGrouping *sourceGrouping, RvToolGrouping *targetGrouping)
{
    if (!beginOperation()) {
        qCWarning(logTools) << "Cannot move tool: another operation is in progress";
        return false;
    }
    const auto release = qScopeGuard([this] { endOperation(); });
    if (!tool) {
        qCWarning(logTools) << "moveToolToGrouping: Invalid tool pointer";
        return false;
    }
    // The IDs are read up front because the steps after the removal, dropping assignments and
    // emitting toolMoved, must not depend on the removed tool.
    const QString toolID = tool->uniqueID();
    const QUuid toolUuid = QUuid::fromString(toolID);
    const QString sourceID = sourceGrouping ? sourceGrouping->uuid().toString() : QString();
    const QString targetID = targetGrouping ? targetGrouping->uuid().toString() : QString();
    if (!sourceGrouping && !targetGrouping) {
        qCWarning(logTools) << "moveToolToGrouping: Both source and target groupings are null";
        return false;
    }
    // The move completes in memory even when a file can't be written (the
    // failure is reported and the files are written again at quit), so the
    // tool never stands in both places.
    bool saved = true;
    if (!sourceGrouping) {
        // Copying comes before removing, so a refused copy leaves the main list as it was.
        if (!copyStep(tool, targetGrouping, QString(), &saved))
            return false;
        const qsizetype row = m_model->getTools().indexOf(tool);
        if (row < 0 || !m_model->removeToolAt(int(row)))
            return false;
        m_assignmentManager.removeAssignmentsForTool(toolUuid);
        emit toolMoved(toolID, QString(), targetID);
        return saved;
    }
    // Between two toolsets both files change. The target is written before the source, so an
    // interruption between the writes leaves the tool in both files instead of neither. The result
    // is true only when both writes succeeded.
    if (targetGrouping) {
        if (!copyStep(tool, targetGrouping, QString(), &saved))
            return false;
        if (!sourceGrouping->removeTool(tool)) {
            qCWarning(logTools) << "Failed to remove tool from source grouping";
            return false;
        }
        const bool sourceSaved = saveToolsetFile(*sourceGrouping, tr("Save Toolset"));
        m_assignmentManager.removeAssignmentsForTool(toolUuid);
        emit toolMoved(toolID, sourceID, targetID);
        return saved && sourceSaved;
    }
    auto *moved = new RvTool(this);
    moved->copyFrom(tool);
    adoptTool(moved);
    moved->setName(tool->name());
    moved->setIsCustom(true);
    moved->setIsEdited(true);
    // On refusal insertIntoMainList has already deleted the new tool, and the source toolset is
    // still untouched.
    if (!insertIntoMainList(moved, "Failed to insert tool into main library"))
        return false;
    if (!sourceGrouping->removeTool(tool))
        return false;
    m_assignmentManager.removeAssignmentsForTool(toolUuid);
    emit toolMoved(toolID, sourceID, QString());
    return true;
}

bool RvToolLibrary::moveToolToGroupingByID(
    const QString &toolID, const QString &sourceGroupingID, const QString &targetGroupingID)
{
    RvTool *tool = getToolByID(toolID);
    if (!tool) {
        qCWarning(logTools) << "moveToolToGroupingByID: tool not found for ID" << toolID << "(no-op)";
        return false;
    }
    bool found = false;
    RvToolGrouping *source = lookUpToolset(sourceGroupingID, "moveToolToGroupingByID", "source", &found);
    // Must be tested here, because the next lookup sets found anew and would hide a missing
    // source.
    if (!found)
        return false;
    RvToolGrouping *target = lookUpToolset(targetGroupingID, "moveToolToGroupingByID", "target", &found);
    return found && moveToolToGrouping(tool, source, target);
}

// Unlike moveToolToGrouping this names no source: the tool is taken out of every user toolset that
// holds it, while the main list isn't touched.
bool RvToolLibrary::moveToolToGroup(const QString &toolId, const QString &targetGroupId)
{
    if (!m_groupingModel) {
        qCWarning(logTools) << "Cannot move tool: grouping model is null";
        return false;
    }
    RvTool *tool = getToolByID(toolId);
    if (!tool) {
        qCWarning(logTools) << "Cannot find tool with ID:" << toolId;
        return false;
    }
    RvToolGrouping *target = m_groupingModel->getGroupingByID(QUuid::fromString(targetGroupId));
    if (!target) {
        qCWarning(logTools) << "Cannot find target grouping with ID:" << targetGroupId;
        return false;
    }
    // The guard and the copy come first: the tool found may be one of the
    // entries removed below, and a refused copy must leave everything as
    // it was.
    if (!beginOperation()) {
        qCWarning(logTools) << "Cannot copy tool: another operation is in progress";
        qCWarning(logTools) << "Failed to copy tool to target grouping";
        return false;
    }
    const auto release = qScopeGuard([this] { endOperation(); });
    // This clone keeps the settings alive while the originals are removed. copyStep clones it
    // again for the toolset, and this one is freed on return.
    std::unique_ptr<RvTool> copy = tool->clone();
    // The target is among the toolsets visited, so a tool already in it is replaced instead of
    // doubled.
    for (RvToolGrouping *toolset : m_groupingModel->getGroupings()) {
        if (toolset)
            toolset->removeToolByID(toolId);
    }
    bool saved = true;
    if (!copyStep(copy.get(), target, QString(), &saved)) {
        qCWarning(logTools) << "Failed to copy tool to target grouping";
        return false;
    }
    m_assignmentManager.removeAssignmentsForTool(QUuid::fromString(toolId));
    emit groupingModelChanged();
    return saved;
}
