#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

namespace rv::tools {

class RvTool;
class RvToolAssignmentManager;
class RvToolGrouping;
class ToolSelection;
class ToolStore;

// Creating, changing, copying, moving and removing the tool library's tools
// and user toolsets, the edit copies handed to the editors, and the
// operation guard: a plain flag the views also take around edits of their
// own; guarded operations refuse while it is held. GUI thread only.
class ToolEditing
{
    // Messages keep the library's translation context.
    Q_DECLARE_TR_FUNCTIONS(RvToolLibrary)

public:
    struct Ties
    {
        std::function<void()> mainListChanged;
        std::function<void()> toolsetsChanged;
        std::function<void(const QString &toolID, const QString &fromGroupingID, const QString &toGroupingID)>
            toolMoved;
        std::function<void()> operationInProgressChanged;
        // The library's lookup: the selected toolset first.
        std::function<RvTool *(const QString &id)> toolByID;
    };

    ToolEditing(ToolStore &store, RvToolAssignmentManager &assignments, ToolSelection &selection, Ties ties);

    bool beginOperation();
    void endOperation();
    bool operationInProgress() const { return m_operationInProgress; }

    // A new, custom, empty user toolset; written at the next save.
    bool createNewGrouping(const QString &name);
    void ensureCustomToolsGrouping();
    bool newEmptyGrouping();
    QStringList groupingNames() const;
    bool duplicateGrouping(RvToolGrouping *sourceGrouping, const QString &newGroupingName, RvTool *override);
    bool groupingNameExists(const QString &name) const;
    QString generateUniqueGroupingName(const QString &baseName) const;

    bool createNewTool(const QString &name);
    QString createNewToolInGrouping(const QString &name, const QString &targetGroupingId);
    bool createNewToolFromTemplate(int index);
    QString createToolFromDefaultGrouping(
        int groupingIndex, const QString &newToolName, const QString &targetGroupingId);
    bool updateTool(const QString &name, float width, float refillDist, float xOffset, float yOffset,
        float xClearance, float yClearance, const QString &vendor, const QString &id);
    bool removeTool(int index);
    bool deleteToolPermanently(RvTool *tool);

    RvTool *duplicateTool(RvTool *tool);
    RvTool *replaceEditCopy(RvTool *oldCopy, RvTool *source);
    void releaseEditCopy(RvTool *copy);
    bool updateToolFromTool(RvTool *target, RvTool *source);
    bool createToolFromTool(RvTool *sourceTool, const QString &newName);

    bool copyToolToGrouping(RvTool *tool, RvToolGrouping *targetGrouping, const QString &name);
    bool copyToolToGroupingByID(const QString &toolID, const QString &targetGroupingID);
    bool moveToolToGrouping(RvTool *tool, RvToolGrouping *sourceGrouping, RvToolGrouping *targetGrouping);
    bool moveToolToGroupingByID(
        const QString &toolID, const QString &sourceGroupingID, const QString &targetGroupingID);
    bool moveToolToGroup(const QString &toolId, const QString &targetGroupId);

private:
    // The unguarded copy of copyToolToGrouping, shared with the moves: false
    // when nothing was copied. A copy kept in memory whose toolset file
    // couldn't be written clears saved (the failure is reported).
    bool copyStep(const RvTool *tool, RvToolGrouping *target, const QString &name, bool *saved);
    RvToolGrouping *userToolsetHolding(const RvTool *tool) const;
    // Null for an empty ID (the main list); a miss warns and clears found.
    RvToolGrouping *lookUpToolset(
        const QString &groupingID, const char *function, const char *role, bool *found) const;

    ToolStore &m_store;
    RvToolAssignmentManager &m_assignments;
    ToolSelection &m_selection;
    Ties m_ties;
    bool m_operationInProgress = false;
};

}  // namespace rv::tools
