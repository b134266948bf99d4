// Creating, changing, copying, moving and removing tools and user
// toolsets, the edit copies, and the operation guard.
#include "tools/ToolEditing.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalBlocker>

#include <algorithm>

#include "settings/JSettings.h"
#include "tools/LogCategories.h"
#include "tools/RvTool.h"
#include "tools/RvToolAssignmentManager.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolModel.h"
#include "tools/ToolSelection.h"
#include "tools/ToolStore.h"

namespace rv::tools {

// The ties are the callbacks through which edits are announced and tools are looked up by ID. They
// are called without a check, so the ones used here must be set.
ToolEditing::ToolEditing(
    ToolStore &store, RvToolAssignmentManager &assignments, ToolSelection &selection, Ties ties)
    : m_store(store)
    , m_assignments(assignments)
    , m_selection(selection)
    , m_ties(std::move(ties))
{ }

// Takes the operation guard, a plain flag that doesn't nest: a second call fails until
// endOperation() runs. Methods that hold it therefore share copyStep() and don't call each other's
// guarded entry points.
bool ToolEditing::beginOperation()
{
    if (m_operationInProgress)
        return false;
    m_operationInProgress = true;
    m_ties.operationInProgressChanged();
    return true;
}

void ToolEditing::endOperation()
{
    // Ending when nothing runs does nothing, so listeners hear of real changes of state only.
    if (!m_operationInProgress)
        return;
    m_operationInProgress = false;
    m_ties.operationInProgressChanged();
}

bool ToolEditing::newEmptyGrouping()
{
    if (!m_store.groupingModel()) {
        qCWarning(logTools) << "Cannot create empty grouping: grouping model is null";
        return false;
    }
    return m_store.groupingModel()->newEmptyGrouping();
}

QStringList ToolEditing::groupingNames() const
{
    QStringList names;
    if (!m_store.groupingModel()) {
        qCWarning(logTools) << "Cannot get grouping names: grouping model is null";
        return names;
    }
    // Null entries are left out, so a name's position in the result need not be its toolset's row.
    for (RvToolGrouping *toolset : m_store.groupingModel()->getGroupings()) {
        if (toolset)
            names.append(toolset->name());
    }
    return names;
}

// Builds a user toolset from clones of the source's tools. With an override, each clone takes its
// settings from the override but keeps the name and colour of the tool it stands for: a toolset of
// three tools gives three clones of the override under the three old names.
bool ToolEditing::duplicateGrouping(
    RvToolGrouping *sourceGrouping, const QString &newGroupingName, RvTool *override)
{
    if (!beginOperation()) {
        qCWarning(logTools) << "Cannot duplicate grouping: another operation is in progress";
        return false;
    }
    // Created only after the guard was taken. Each later return then frees it, while a refused
    // call can't free the guard of the operation that is running.
    const auto release = qScopeGuard([this] { endOperation(); });
    if (!m_store.groupingModel()) {
        qCWarning(logTools) << "Cannot duplicate grouping: grouping model is null";
        return false;
    }
    if (!sourceGrouping) {
        qCWarning(logTools) << "Cannot duplicate grouping: sourceGrouping is null";
        return false;
    }
    auto *toolset = new RvToolGrouping(&m_store.owner());
    {
        // The toolset is filled in silence, so nothing reacts to a half-built one. Both the signal
        // block and the suppress flag end with this scope, before the toolset joins the model, so
        // later changes are heard.
        const QSignalBlocker quiet(toolset);
        toolset->toolModel()->suppressModelChanged = true;
        toolset->setIsCustom(true);
        toolset->setName(newGroupingName);
        QList<RvTool *> copies;
        for (RvTool *tool : sourceGrouping->toolModel()->getTools()) {
            if (!tool)
                continue;
            RvTool *copy = m_store.adoptClone(override ? *override : *tool);
            if (override) {
                copy->setColor(tool->color());
                copy->setName(tool->name());
            }
            copy->setIsCustom(true);
            copy->setIsEdited(true);
            copies.append(copy);
        }
        toolset->addToolInstances(copies);
        toolset->toolModel()->suppressModelChanged = false;
    }
    if (!m_store.groupingModel()->addGrouping(toolset)) {
        qCWarning(logTools) << "Failed to add duplicated grouping to model";
        // The model didn't take the toolset, so it is deleted here and no change is announced.
        delete toolset;
        return false;
    }
    m_ties.toolsetsChanged();
    return true;
}

bool ToolEditing::createNewTool(const QString &name)
{
    if (!m_store.model()) {
        qCWarning(logTools) << "Cannot create new tool: model is null";
        return false;
    }
    RvTool *tool = m_store.makeNewTool();
    // The name and flags are set before the insert, so the list receives a finished tool.
    tool->setName(name);
    tool->setIsCustom(true);
    tool->setIsEdited(true);
    if (!m_store.insertIntoMainList(tool, "Failed to insert new tool"))
        return false;
    m_ties.mainListChanged();
    return true;
}

QString ToolEditing::createNewToolInGrouping(const QString &name, const QString &targetGroupingId)
{
    if (!m_store.model() || !m_store.groupingModel()) {
        qCWarning(logTools) << "Cannot create new tool: model is null";
        return {};
    }
    if (!createNewTool(name))
        return {};
    // createNewTool() reports only success, so the tool is fetched as the last row. This relies on
    // new tools being put at the end of the main list.
    RvTool *tool = m_store.model()->getTool(m_store.model()->numTools() - 1);
    if (!targetGroupingId.isEmpty()) {
        RvToolGrouping *target
            = m_store.groupingModel()->getGroupingByID(QUuid::fromString(targetGroupingId));
        if (!target) {
            // The main-list tool already exists at this point, so an unknown toolset is only
            // logged. The ID returned below is that of the main-list tool, not of the toolset's
            // member.
            qCWarning(logTools) << "Target grouping not found:" << targetGroupingId;
        } else {
            // The toolset gets its own object: a shared one would dangle in
            // one list after removal from the other, and load twice.
            RvTool *member = m_store.adoptClone(*tool);
            member->setName(tool->name());
            if (!target->addToolInstance(member)) {
                qCWarning(logTools) << "Failed to add new tool to grouping";
                delete member;
            }
        }
    }
    m_ties.toolsetsChanged();
    return tool->uniqueID();
}

bool ToolEditing::createNewToolFromTemplate(int index)
{
    if (!m_store.templateModel()) {
        qCWarning(logTools) << "Cannot create new tool: template model is null";
        return false;
    }
    const RvTool *source = m_store.templateModel()->getTool(index);
    if (!source) {
        qCWarning(logTools) << "Cannot create new tool: no template at index" << index;
        return false;
    }
    // The clone goes in as adoptClone() made it; unlike the other ways to create a tool, no name
    // or flag is set here.
    if (!m_store.insertIntoMainList(m_store.adoptClone(*source), "Failed to insert new tool"))
        return false;
    m_ties.mainListChanged();
    return true;
}

// Makes a named tool from the first tool of a built-in toolset and puts it in the given user
// toolset, or in the main list when no target ID is given. The result is the new tool's ID, or an
// empty text on failure.
QString ToolEditing::createToolFromDefaultGrouping(
    int groupingIndex, const QString &newToolName, const QString &targetGroupingId)
{
    const QString name = newToolName.trimmed();
    if (name.isEmpty())
        return {};
    // The target is looked up before a tool is made, so an unknown ID returns with nothing to
    // undo.
    RvToolGrouping *target = nullptr;
    if (!targetGroupingId.isEmpty() && m_store.groupingModel()) {
        target = m_store.groupingModel()->getGroupingByID(QUuid::fromString(targetGroupingId));
        if (!target) {
            qCWarning(logTools) << "createToolFromDefaultGrouping: Target grouping not found:"
                                << targetGroupingId;
            return {};
        }
    }
    // The index is one-based and 0 stands for no toolset: 1 reads row 0 and 3 reads row 2, while 0
    // or less starts from a new tool. A toolset without a first tool also falls back to a new one.
    const RvToolGrouping *source
        = groupingIndex >= 1 ? m_store.defaultGroupingModel()->getGroupingAt(groupingIndex - 1) : nullptr;
    const RvTool *first = source ? source->toolModel()->getTool(0) : nullptr;
    RvTool *tool = first ? m_store.adoptClone(*first) : m_store.makeNewTool();
    tool->setName(name);
    tool->setIsCustom(true);
    tool->setIsEdited(true);
    if (target) {
        if (!target->addToolInstance(tool)) {
            qCWarning(logTools) << "createToolFromDefaultGrouping: Failed to add tool to grouping";
            delete tool;
            return {};
        }
        // The tool stays in the toolset (written again at quit); the caller
        // learns of the failed write through operationFailed and no ID.
        const QString id = tool->uniqueID();
        return m_store.saveToolsetFile(*target, tr("Save Toolset")) ? id : QString();
    }
    if (!m_store.insertIntoMainList(
            tool, "createToolFromDefaultGrouping: Failed to insert tool into main library"))
        return {};
    m_ties.mainListChanged();
    return tool->uniqueID();
}

// An empty ID creates a tool; any other ID changes the main-list tool that has it. Both go through
// the same setters, and an empty name is refused before anything changes.
bool ToolEditing::updateTool(const QString &name, float width, float refillDist, float xOffset, float yOffset,
    float xClearance, float yClearance, const QString &vendor, const QString &id)
{
    if (!m_store.model()) {
        qCWarning(logTools) << "Cannot update tool: model is null";
        return false;
    }
    if (name.isEmpty())
        return false;
    const bool isNew = id.isEmpty();
    RvTool *tool = isNew ? m_store.makeNewTool() : m_store.model()->getToolByID(id);
    if (!tool) {
        qCWarning(logTools) << "Tool with ID" << id << "not found";
        return false;
    }
    tool->setName(name);
    tool->setToolWidth(width);
    tool->setRefillDist(refillDist);
    tool->setToolXOffset(xOffset);
    tool->setToolYOffset(yOffset);
    tool->setXClearance(xClearance);
    tool->setYClearance(yClearance);
    tool->setManufacturer(vendor);
    tool->setIsEdited(true);
    tool->setIsCustom(true);
    // An existing tool already has its row, so the insert and the list notice below are for new
    // tools only.
    if (!isNew)
        return true;
    if (!m_store.insertIntoMainList(tool, "Failed to insert new tool"))
        return false;
    m_ties.mainListChanged();
    return true;
}

bool ToolEditing::removeTool(int index)
{
    if (!m_store.model() || index < 0 || index >= m_store.model()->numTools()) {
        qCWarning(logTools) << "Invalid tool index or null model:" << index;
        return false;
    }
    const RvTool *tool = m_store.model()->getTool(index);
    // Only tools marked as custom can be removed. deleteToolPermanently() ends up here too, so the
    // rule holds for both.
    if (!tool || !tool->isCustom()) {
        qCWarning(logTools) << "Attempting to remove non-custom tool, operation not permitted";
        return false;
    }
    // Copied now because the tool may be gone once its row is removed, and the selection check
    // below still needs the ID.
    const QString id = tool->uniqueID();
    if (!m_store.model()->removeToolAt(index)) {
        qCWarning(logTools) << "Failed to remove tool from model";
        return false;
    }
    m_ties.mainListChanged();
    // Clears the selection if it names the removed tool, so it doesn't keep an ID that the main
    // list no longer has.
    if (m_selection.toolID() == id)
        m_selection.setToolID(QString());
    return true;
}

// Turns the pointer into a main-list row and leaves the rest to removeTool(). A tool that stands
// only in a toolset has no such row and is refused.
bool ToolEditing::deleteToolPermanently(RvTool *tool)
{
    if (!tool || !m_store.model()) {
        qCWarning(logTools) << "deleteToolPermanently: Invalid tool pointer or model";
        return false;
    }
    const qsizetype row = m_store.model()->getTools().indexOf(tool);
    if (row < 0) {
        qCWarning(logTools) << "deleteToolPermanently: Tool not found in main model";
        return false;
    }
    return removeTool(int(row));
}

// Adds a first toolset while the splash screen setting is on and no user toolset exists. Once
// there is one, further calls do nothing.
void ToolEditing::ensureCustomToolsGrouping()
{
    const settings::JSettings *settings = m_store.settings();
    if (!settings || !settings->showSplashScreen() || m_store.groupingModel()->numGroupings() > 0)
        return;
    if (!createNewGrouping(QStringLiteral("Custom tools")))
        qCWarning(logTools) << "Failed to create 'Custom tools' grouping";
}

bool ToolEditing::createNewGrouping(const QString &name)
{
    if (!m_store.groupingModel()) {
        qCWarning(logTools) << "Cannot create grouping: grouping model is null";
        return false;
    }
    auto *toolset = new RvToolGrouping(&m_store.owner());
    toolset->setIsCustom(true);
    toolset->setName(name);
    // The flag and name are set by now, so the model gets a finished, still empty toolset. If it
    // refuses, the toolset is deleted here.
    if (!m_store.groupingModel()->addGrouping(toolset)) {
        qCWarning(logTools) << "Failed to add new grouping to model";
        delete toolset;
        return false;
    }
    m_ties.toolsetsChanged();
    return true;
}

// Makes an edit copy: a tool that is registered with the store but put in no list. Hand it to
// releaseEditCopy() or replaceEditCopy() when editing ends.
RvTool *ToolEditing::duplicateTool(RvTool *tool)
{
    if (!tool)
        return nullptr;
    auto *copy = new RvTool(&m_store.owner());
    copy->copyFrom(tool);
    m_store.adoptTool(copy);
    m_store.keepEditCopy(copy);
    return copy;
}

RvTool *ToolEditing::replaceEditCopy(RvTool *oldCopy, RvTool *source)
{
    // The new copy is made before the old one is released, so the source may be the old copy
    // itself. The two pointers are equal only when both are null. A null source releases the old
    // copy and returns null.
    RvTool *copy = duplicateTool(source);
    if (oldCopy != copy)
        releaseEditCopy(oldCopy);
    return copy;
}

void ToolEditing::releaseEditCopy(RvTool *copy)
{
    if (!copy)
        return;
    // The store decides whether this is a registered edit copy. A library tool, or a copy that was
    // already released, is not on its list and is left alone, so a second call can't delete twice.
    if (!m_store.forgetEditCopy(copy))
        return;
    // Deferred, so code that is still using the copy in the current event can finish.
    copy->deleteLater();
}

// Compares pointers, not IDs, so a clone or edit copy of a member is not found. Built-in toolsets
// are not searched.
RvToolGrouping *ToolEditing::userToolsetHolding(const RvTool *tool) const
{
    for (RvToolGrouping *toolset : m_store.groupingModel()->getGroupings()) {
        if (toolset && toolset->toolModel()->getTools().contains(tool))
            return toolset;
    }
    return nullptr;
}

bool ToolEditing::updateToolFromTool(RvTool *target, RvTool *source)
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
    // Three cases: a main-list tool is saved to its own file, a member of a user toolset through
    // the toolset's file, and for any other tool nothing is written and the result stays true.
    if (m_store.model() && m_store.model()->getTools().contains(target))
        saved = m_store.saveToolFile(*target, tr("Save Tool"));
    else if (RvToolGrouping *toolset = m_store.groupingModel() ? userToolsetHolding(target) : nullptr)
        saved = m_store.saveToolsetFile(*toolset, tr("Save Toolset"));
    // Announced even after a failed write, because the tool in memory has changed. The return
    // value speaks for the file alone.
    if (m_store.model())
        m_store.model()->announceReset();
    return saved;
}

bool ToolEditing::createToolFromTool(RvTool *sourceTool, const QString &newName)
{
    if (!sourceTool || newName.trimmed().isEmpty())
        return false;
    if (!createNewTool(newName) || m_store.model()->numTools() == 0) {
        qCWarning(logTools) << "Failed to create tool:" << newName;
        return false;
    }
    // The tool just created is the last row, as in createNewToolInGrouping().
    RvTool *tool = m_store.model()->getTool(m_store.model()->numTools() - 1);
    tool->copyFrom(sourceTool);
    // Set again after copyFrom(), so the new name and flags hold whatever the source brought
    // along.
    tool->setName(newName);
    tool->setIsCustom(true);
    tool->setIsEdited(true);
    return true;
}

bool ToolEditing::copyToolToGrouping(RvTool *tool, RvToolGrouping *targetGrouping, const QString &name)
{
    if (!beginOperation()) {
        qCWarning(logTools) << "Cannot copy tool: another operation is in progress";
        return false;
    }
    const auto release = qScopeGuard([this] { endOperation(); });
    bool saved = true;
    // The order matters: copyStep() must run before the flag is read. The result is true only if
    // the copy is in place and its toolset file, if there is one, was written.
    return copyStep(tool, targetGrouping, name, &saved) && saved;
}

// The copy without the guard, for callers that already hold it. A null target means the main list,
// and an empty name leaves the naming to the copy. The return value says whether the copy is in
// place; *saved says whether the toolset's file was written. It is set only for a toolset target,
// so callers start it at true.
bool ToolEditing::copyStep(const RvTool *tool, RvToolGrouping *target, const QString &name, bool *saved)
{
    if (!tool) {
        qCWarning(logTools) << "copyToolToGrouping: Invalid tool pointer";
        return false;
    }
    RvTool *copy = m_store.adoptClone(*tool);
    if (target) {
        if (!target->addToolInstance(copy, name)) {
            qCWarning(logTools) << "Failed to copy tool to grouping";
            // The toolset didn't take the clone, so nothing else will delete it.
            delete copy;
            return false;
        }
        *saved = m_store.saveToolsetFile(*target, tr("Save Toolset"));
        return true;
    }
    if (!m_store.insertIntoMainList(copy, "Failed to insert copied tool into main library"))
        return false;
    if (!name.isEmpty())
        copy->setName(name);
    m_ties.mainListChanged();
    return true;
}

// Tells "no toolset meant" from "toolset not found", which both return null. An empty ID gives
// null with *found true and stands for the main list. An ID such as "abc", which is no UUID, or
// one that no toolset has gives null with *found false, and the caller must stop.
RvToolGrouping *ToolEditing::lookUpToolset(
    const QString &groupingID, const char *function, const char *role, bool *found) const
{
    *found = true;
    if (groupingID.isEmpty())
        return nullptr;
    const QUuid uuid = QUuid::fromString(groupingID);
    RvToolGrouping *toolset = uuid.isNull() ? nullptr : m_store.findGrouping(groupingID);
    if (!toolset) {
        qCWarning(logTools).noquote() << QStringLiteral("%1: %2 grouping not found for ID")
                                             .arg(QLatin1String(function), QLatin1String(role))
                                      << QDebug::toString(groupingID) << "(no-op)";
        *found = false;
    }
    return toolset;
}

bool ToolEditing::copyToolToGroupingByID(const QString &toolID, const QString &targetGroupingID)
{
    RvTool *tool = m_ties.toolByID(toolID);
    if (!tool) {
        qCWarning(logTools) << "copyToolToGroupingByID: tool not found for ID" << toolID << "(no-op)";
        return false;
    }
    bool found = false;
    RvToolGrouping *target = lookUpToolset(targetGroupingID, "copyToolToGroupingByID", "target", &found);
    // Without the check on found, an unknown ID would arrive as a null target and the copy would
    // land in the main list.
    return found && copyToolToGrouping(tool, target, QString());
}

// Moves by copying to the target first and removing from the source afterwards, so a failed copy
// leaves the source as it was. A null source or target stands for the main list; both null is
// refused.
bool ToolEditing::moveToolToGrouping(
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
    // The IDs are taken while the tool surely exists. Removing it from its source may delete it,
    // but the assignments and the move notice need them after that.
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
        if (!copyStep(tool, targetGrouping, QString(), &saved))
            return false;
        // The row is looked up after the copy. The tool passed in must itself be the main-list
        // object, since the search goes by pointer.
        const qsizetype row = m_store.model()->getTools().indexOf(tool);
        if (row < 0 || !m_store.model()->removeToolAt(int(row)))
            return false;
        // Assignments refer to the tool by ID. They are dropped once the tool has left its old
        // place, and before listeners hear of the move.
        m_assignments.removeAssignmentsForTool(toolUuid);
        m_ties.toolMoved(toolID, QString(), targetID);
        return saved;
    }
    if (targetGrouping) {
        if (!copyStep(tool, targetGrouping, QString(), &saved))
            return false;
        if (!sourceGrouping->removeTool(tool)) {
            qCWarning(logTools) << "Failed to remove tool from source grouping";
            return false;
        }
        // copyStep() wrote the target's file; this writes the source's, now without the tool. It
        // runs before the two results are joined, so a failed target write doesn't keep the source
        // from being written.
        const bool sourceSaved = m_store.saveToolsetFile(*sourceGrouping, tr("Save Toolset"));
        m_assignments.removeAssignmentsForTool(toolUuid);
        m_ties.toolMoved(toolID, sourceID, targetID);
        return saved && sourceSaved;
    }
    // Last case, from a toolset to the main list: a new tool takes over the settings and name and
    // is marked custom, which removeTool() asks for if it is to be deleted later.
    auto *moved = new RvTool(&m_store.owner());
    moved->copyFrom(tool);
    m_store.adoptTool(moved);
    moved->setName(tool->name());
    moved->setIsCustom(true);
    moved->setIsEdited(true);
    if (!m_store.insertIntoMainList(moved, "Failed to insert tool into main library"))
        return false;
    if (!sourceGrouping->removeTool(tool))
        return false;
    m_assignments.removeAssignmentsForTool(toolUuid);
    // An empty ID stands for the main list in the move notice, here as the target and above as the
    // source.
    m_ties.toolMoved(toolID, sourceID, QString());
    return true;
}

bool ToolEditing::moveToolToGroupingByID(
    const QString &toolID, const QString &sourceGroupingID, const QString &targetGroupingID)
{
    RvTool *tool = m_ties.toolByID(toolID);
    if (!tool) {
        qCWarning(logTools) << "moveToolToGroupingByID: tool not found for ID" << toolID << "(no-op)";
        return false;
    }
    bool found = false;
    RvToolGrouping *source = lookUpToolset(sourceGroupingID, "moveToolToGroupingByID", "source", &found);
    // Checked at once because the second lookup writes to the same flag. Going on with a source
    // that wasn't found would treat the main list as the source.
    if (!found)
        return false;
    RvToolGrouping *target = lookUpToolset(targetGroupingID, "moveToolToGroupingByID", "target", &found);
    return found && moveToolToGrouping(tool, source, target);
}

// Unlike moveToolToGrouping(), this needs no source: it takes the ID out of each user toolset and
// puts one copy into the target. The main list is left as it is, and the target must be a user
// toolset, since only those are searched.
bool ToolEditing::moveToolToGroup(const QString &toolId, const QString &targetGroupId)
{
    if (!m_store.groupingModel()) {
        qCWarning(logTools) << "Cannot move tool: grouping model is null";
        return false;
    }
    RvTool *tool = m_ties.toolByID(toolId);
    if (!tool) {
        qCWarning(logTools) << "Cannot find tool with ID:" << toolId;
        return false;
    }
    RvToolGrouping *target = m_store.groupingModel()->getGroupingByID(QUuid::fromString(targetGroupId));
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
    // This copy belongs to the function alone and outlives the removals below. copyStep() clones
    // it again for the toolset, and this one is freed on return.
    std::unique_ptr<RvTool> copy = tool->clone();
    // The target is cleared of the ID as well, so a tool that already stands there is replaced,
    // not doubled.
    for (RvToolGrouping *toolset : m_store.groupingModel()->getGroupings()) {
        if (toolset)
            toolset->removeToolByID(toolId);
    }
    bool saved = true;
    if (!copyStep(copy.get(), target, QString(), &saved)) {
        qCWarning(logTools) << "Failed to copy tool to target grouping";
        return false;
    }
    m_assignments.removeAssignmentsForTool(QUuid::fromString(toolId));
    m_ties.toolsetsChanged();
    return saved;
}

bool ToolEditing::groupingNameExists(const QString &name) const
{
    // Only the name asked for is trimmed. Stored names are compared as they are, with regard to
    // case, so "brushes" doesn't match "Brushes".
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || !m_store.groupingModel())
        return false;
    const QList<RvToolGrouping *> groupings = m_store.groupingModel()->getGroupings();
    return std::any_of(groupings.begin(), groupings.end(),
        [&trimmed](const RvToolGrouping *grouping) { return grouping->name() == trimmed; });
}

// Reads and writes the same "name (n)" form, so each request proposes the
// next free number.
QString ToolEditing::generateUniqueGroupingName(const QString &baseName) const
{
    const QString base = baseName.trimmed();
    if (base.isEmpty())
        return QStringLiteral("Toolset");
    if (!groupingNameExists(base))
        return base;
    int highest = 0;
    if (m_store.groupingModel()) {
        // The base is escaped so that brackets or dots in it match as plain text. Without that,
        // "Pens (A)" would be read as a pattern with a group and would shift the captured number.
        const QRegularExpression numbered(
            QStringLiteral("^%1\\s*\\((\\d+)\\)$").arg(QRegularExpression::escape(base)));
        for (const RvToolGrouping *grouping : m_store.groupingModel()->getGroupings()) {
            const QRegularExpressionMatch match = numbered.match(grouping->name());
            // The highest number counts, not the first gap: with "Brushes" and "Brushes (4)"
            // listed, the result is "Brushes (5)". A number too large for an int reads as 0 and
            // changes nothing.
            if (match.hasMatch())
                highest = std::max(highest, match.captured(1).toInt());
        }
    }
    // With no numbered name yet, highest is 0 and the first copy gets "(1)". A base that already
    // ends in a number is extended: if "Brushes (2)" is taken, the proposal is "Brushes (2) (1)".
    return QStringLiteral("%1 (%2)").arg(base).arg(highest + 1);
}

}  // namespace rv::tools
