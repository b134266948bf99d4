// Creating and removing tools and toolsets, and the operation guard.
#include <QScopeGuard>
#include <QSignalBlocker>

#include "tools/LogCategories.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolLibrary.h"
#include "tools/RvToolModel.h"
#include "tools/ToolSelection.h"
#include "tools/ToolsetEditCopy.h"

// Creates, duplicates, updates and removes tools and toolsets, and keeps the flag that stops
// guarded operations from overlapping. A caller that gets true from beginOperation must end the
// operation, which the guarded methods do through a scope guard; one that gets false must not.
// Tools start in makeNewTool or adoptClone, owned by the library, and then go to a toolset or
// through insertIntoMainList. Whatever a list refuses is deleted on the spot. Most methods here
// run without taking the guard.
bool RvToolLibrary::beginOperation()
{
    if (m_operationInProgress)
        return false;
    m_operationInProgress = true;
    emit operationInProgressChanged();
    return true;
}

// Calling it with no operation running does nothing, so the signal marks real changes only.
void RvToolLibrary::endOperation()
{
    if (!m_operationInProgress)
        return;
    m_operationInProgress = false;
    emit operationInProgressChanged();
}

bool RvToolLibrary::newEmptyGrouping()
{
    if (!m_groupingModel) {
        qCWarning(logTools) << "Cannot create empty grouping: grouping model is null";
        return false;
    }
    return m_groupingModel->newEmptyGrouping();
}

// Null entries are left out, so a position in the result need not equal the row in the model.
QStringList RvToolLibrary::getGroupingNames() const
{
    QStringList names;
    if (!m_groupingModel) {
        qCWarning(logTools) << "Cannot get grouping names: grouping model is null";
        return names;
    }
    for (RvToolGrouping *toolset : m_groupingModel->getGroupings()) {
        if (toolset)
            names.append(toolset->name());
    }
    return names;
}

RvTool *RvToolLibrary::makeNewTool()
{
    auto *tool = new RvTool(this);
    adoptTool(tool);
    return tool;
}

RvTool *RvToolLibrary::adoptClone(const RvTool &source)
{
    // Owned by the library like a new tool until a toolset takes it; the main
    // list doesn't own its tools.
    RvTool *copy = source.clone().release();
    copy->setParent(this);
    adoptTool(copy);
    return copy;
}

// On false the tool has been deleted, so callers must not touch the pointer again. The refusal
// text is used for the log only.
bool RvToolLibrary::insertIntoMainList(RvTool *tool, const char *refusal)
{
    if (m_model->addTool(tool))
        return true;
    qCWarning(logTools) << refusal;
    delete tool;
    return false;
}

// With an override, each copy takes its settings from that one tool but keeps the colour and name
// of the member it stands for. Three tools in red, green and blue and an override of width 2 give
// three tools of width 2, still red, green and blue.
bool RvToolLibrary::duplicateGrouping(
    RvToolGrouping *sourceGrouping, const QString &newGroupingName, RvTool *override)
{
    if (!beginOperation()) {
        qCWarning(logTools) << "Cannot duplicate grouping: another operation is in progress";
        return false;
    }
    const auto release = qScopeGuard([this] { endOperation(); });
    if (!m_groupingModel) {
        qCWarning(logTools) << "Cannot duplicate grouping: grouping model is null";
        return false;
    }
    if (!sourceGrouping) {
        qCWarning(logTools) << "Cannot duplicate grouping: sourceGrouping is null";
        return false;
    }
    auto *toolset = new RvToolGrouping(this);
    {
        // Silences the toolset while it is being built. The blocker covers only the toolset's own
        // signals, so its tool model is quieted separately through suppressModelChanged.
        const QSignalBlocker quiet(toolset);
        toolset->toolModel()->suppressModelChanged = true;
        toolset->setIsCustom(true);
        toolset->setName(newGroupingName);
        QList<RvTool *> copies;
        for (RvTool *tool : sourceGrouping->toolModel()->getTools()) {
            if (!tool)
                continue;
            RvTool *copy = adoptClone(override ? *override : *tool);
            if (override) {
                copy->setColor(tool->color());
                copy->setName(tool->name());
            }
            copy->setIsCustom(true);
            copy->setIsEdited(true);
            copies.append(copy);
        }
        toolset->addToolInstances(copies);
        // Has to be reset before the toolset joins the model, or later changes to its tools would
        // stay suppressed. The inner scope likewise ends the signal blocker before addGrouping.
        toolset->toolModel()->suppressModelChanged = false;
    }
    if (!m_groupingModel->addGrouping(toolset)) {
        qCWarning(logTools) << "Failed to add duplicated grouping to model";
        delete toolset;
        return false;
    }
    emit groupingModelChanged();
    return true;
}

bool RvToolLibrary::createNewTool(const QString &name)
{
    if (!m_model) {
        qCWarning(logTools) << "Cannot create new tool: model is null";
        return false;
    }
    RvTool *tool = makeNewTool();
    tool->setName(name);
    // removeTool refuses tools without this flag, so a tool lacking it couldn't be removed again.
    tool->setIsCustom(true);
    tool->setIsEdited(true);
    if (!insertIntoMainList(tool, "Failed to insert new tool"))
        return false;
    emit modelChanged();
    return true;
}

// The ID returned is that of the main-list tool, not of the toolset's member. It is returned even
// when the toolset wasn't found or refused the member, because the main-list tool exists by then.
QString RvToolLibrary::createNewToolInGrouping(const QString &name, const QString &targetGroupingId)
{
    if (!m_model || !m_groupingModel) {
        qCWarning(logTools) << "Cannot create new tool: model is null";
        return {};
    }
    if (!createNewTool(name))
        return {};
    // createNewTool gives back only a bool, so this takes the last row as the tool just added.
    RvTool *tool = m_model->getTool(m_model->numTools() - 1);
    if (!targetGroupingId.isEmpty()) {
        RvToolGrouping *target = m_groupingModel->getGroupingByID(QUuid::fromString(targetGroupingId));
        if (!target) {
            qCWarning(logTools) << "Target grouping not found:" << targetGroupingId;
        } else {
            // The toolset gets its own object: a shared one would dangle in
            // one list after removal from the other, and load twice.
            RvTool *member = adoptClone(*tool);
            member->setName(tool->name());
            if (!target->addToolInstance(member)) {
                qCWarning(logTools) << "Failed to add new tool to grouping";
                delete member;
            }
        }
    }
    emit groupingModelChanged();
    return tool->uniqueID();
}

bool RvToolLibrary::createNewToolFromTemplate(int index)
{
    if (!m_templateModel) {
        qCWarning(logTools) << "Cannot create new tool: template model is null";
        return false;
    }
    const RvTool *source = m_templateModel->getTool(index);
    if (!source) {
        qCWarning(logTools) << "Cannot create new tool: no template at index" << index;
        return false;
    }
    // Inserts a clone, so editing the new tool leaves the template as it is.
    if (!insertIntoMainList(adoptClone(*source), "Failed to insert new tool"))
        return false;
    emit modelChanged();
    return true;
}

QString RvToolLibrary::createToolFromDefaultGrouping(
    int groupingIndex, const QString &newToolName, const QString &targetGroupingId)
{
    const QString name = newToolName.trimmed();
    if (name.isEmpty())
        return {};
    // The target is resolved before any tool is made, so an unknown toolset ID leaves nothing to
    // undo.
    RvToolGrouping *target = nullptr;
    if (!targetGroupingId.isEmpty() && m_groupingModel) {
        target = m_groupingModel->getGroupingByID(QUuid::fromString(targetGroupingId));
        if (!target) {
            qCWarning(logTools) << "createToolFromDefaultGrouping: Target grouping not found:"
                                << targetGroupingId;
            return {};
        }
    }
    // The index counts from 1, and 0 or less means no source toolset: 3 reads row 2, 0 starts from
    // a blank tool.
    const RvToolGrouping *source
        = groupingIndex >= 1 ? m_defaultGroupingModel->getGroupingAt(groupingIndex - 1) : nullptr;
    const RvTool *first = source ? source->toolModel()->getTool(0) : nullptr;
    // Only the first tool of the source toolset is used. A missing or empty toolset falls back to
    // a blank tool.
    RvTool *tool = first ? adoptClone(*first) : makeNewTool();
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
        return saveToolsetFile(*target, tr("Save Toolset")) ? id : QString();
    }
    if (!insertIntoMainList(tool, "createToolFromDefaultGrouping: Failed to insert tool into main library"))
        return {};
    emit modelChanged();
    return tool->uniqueID();
}

// An empty ID creates a tool, any other changes the existing one in place. Only the main list is
// searched, so the ID of a toolset member counts as not found.
bool RvToolLibrary::updateTool(const QString &name, float width, float refillDist, float xOffset,
    float yOffset, float xClearance, float yClearance, const QString &vendor, const QString &product,
    const QString &id)
{
    Q_UNUSED(product)
    if (!m_model) {
        qCWarning(logTools) << "Cannot update tool: model is null";
        return false;
    }
    if (name.isEmpty())
        return false;
    const bool isNew = id.isEmpty();
    RvTool *tool = isNew ? makeNewTool() : m_model->getToolByID(id);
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
    // An existing tool already stands in the main list; inserting it again would list it twice.
    if (!isNew)
        return true;
    if (!insertIntoMainList(tool, "Failed to insert new tool"))
        return false;
    emit modelChanged();
    return true;
}

// Only custom tools can be removed. An index outside 0 to numTools() - 1 is refused before the
// model is asked.
bool RvToolLibrary::removeTool(int index)
{
    if (!m_model || index < 0 || index >= m_model->numTools()) {
        qCWarning(logTools) << "Invalid tool index or null model:" << index;
        return false;
    }
    const RvTool *tool = m_model->getTool(index);
    if (!tool || !tool->isCustom()) {
        qCWarning(logTools) << "Attempting to remove non-custom tool, operation not permitted";
        return false;
    }
    // Copied out now because the tool may not outlive its row, and the selection check below still
    // needs the ID.
    const QString id = tool->uniqueID();
    if (!m_model->removeToolAt(index)) {
        qCWarning(logTools) << "Failed to remove tool from model";
        return false;
    }
    emit modelChanged();
    // Clears the selection only when it named the removed tool, so it doesn't go on pointing at a
    // missing one.
    if (m_selection->toolID() == id)
        m_selection->setToolID(QString());
    return true;
}

// Finds the row by object address and leaves the rest to removeTool, so the custom-tool rule and
// the clearing of the selection hold here too.
bool RvToolLibrary::deleteToolPermanently(RvTool *tool)
{
    if (!tool || !m_model) {
        qCWarning(logTools) << "deleteToolPermanently: Invalid tool pointer or model";
        return false;
    }
    const qsizetype row = m_model->getTools().indexOf(tool);
    if (row < 0) {
        qCWarning(logTools) << "deleteToolPermanently: Tool not found in main model";
        return false;
    }
    return removeTool(int(row));
}

// Neither this nor applyToolsetEditCopy takes the operation guard or changes library state itself;
// both hand the work to ToolsetEditCopy.
QVariantMap RvToolLibrary::prepareToolsetEditCopy(RvToolGrouping *grouping, RvTool *copy)
{
    return ToolsetEditCopy::prepare(grouping, copy);
}

bool RvToolLibrary::applyToolsetEditCopy(RvToolGrouping *grouping, RvTool *copy, const QVariantMap &various)
{
    return ToolsetEditCopy::apply(grouping, copy, various);
}
