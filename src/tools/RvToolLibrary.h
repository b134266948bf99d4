#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

#include "tools/GroupingImportResult.h"
#include "tools/IRvToolLibrary.h"
#include "tools/RvCombinedPaletteProxyModel.h"
#include "tools/RvDefaultPalettesModel.h"
#include "tools/RvToolAssignmentManager.h"
#include "tools/RvUserPalettesModel.h"

namespace rv::settings {
class JSettings;
class VersionManager;
}  // namespace rv::settings

namespace rv::tools {

class BuiltInToolsets;
class RvColor;
class RvPaletteWrapper;
class RvTool;
class RvToolGrouping;
class RvToolGroupingModel;
class RvToolModel;
class ToolChangeRows;
class ToolEditing;
class ToolImportExport;
class ToolSelection;
class ToolStore;
struct ToolChangeWording;

// The one owner of every tool, toolset, tool template and palette list, and
// of the assignment of document keys to tools. Loads the user's files when
// constructed, keeps the current machine's built-in toolsets (with the edits
// made to them during this run), stamps the machine context on every tool,
// and keeps the selected tool, toolset and palette. The work is done by
// its parts: ToolStore holds, loads and saves the objects, BuiltInToolsets
// keeps the machine's defaults, ToolEditing changes the objects,
// ToolImportExport reads and writes the user's files and ToolSelection keeps
// the selection. GUI thread only.
class RvToolLibrary : public QObject, public IRvToolLibrary
{
    Q_OBJECT
    Q_INTERFACES(rv::tools::IRvToolLibrary)
    Q_MOC_INCLUDE("tools/RvPaletteWrapper.h")
    Q_MOC_INCLUDE("tools/RvTool.h")
    Q_MOC_INCLUDE("tools/RvToolGrouping.h")
    Q_MOC_INCLUDE("tools/RvToolGroupingModel.h")
    Q_MOC_INCLUDE("tools/RvToolModel.h")

    Q_PROPERTY(RvToolModel *model READ model NOTIFY modelChanged)
    Q_PROPERTY(QString toolsLocation READ toolsLocation CONSTANT)
    Q_PROPERTY(RvToolModel *templateModel READ templateModel NOTIFY templateModelChanged)
    Q_PROPERTY(RvToolGroupingModel *groupingModel READ groupingModel NOTIFY groupingModelChanged)
    Q_PROPERTY(RvToolGroupingModel *defaultGroupingModel READ defaultGroupingModel NOTIFY
            defaultGroupingModelChanged)
    Q_PROPERTY(QAbstractItemModel *combinedGroupingModel READ combinedGroupingModel NOTIFY
            combinedGroupingModelChanged)
    Q_PROPERTY(RvCombinedPaletteProxyModel *combinedPaletteModel READ combinedPaletteModel NOTIFY
            combinedPaletteModelChanged)
    Q_PROPERTY(RvDefaultPalettesModel *defaultPalettesModel READ defaultPalettesModel CONSTANT)
    Q_PROPERTY(RvUserPalettesModel *userPalettesModel READ userPalettesModel CONSTANT)
    Q_PROPERTY(RvToolAssignmentManager *toolAssignmentManager READ toolAssignmentManager NOTIFY
            toolAssignmentManagerChanged)
    Q_PROPERTY(
        QString selectedToolID READ selectedToolID WRITE setSelectedToolID NOTIFY selectedToolIDChanged)
    Q_PROPERTY(QString selectedGroupingID READ selectedGroupingID WRITE setSelectedGroupingID NOTIFY
            selectedGroupingIDChanged)
    Q_PROPERTY(QString selectedPaletteID READ selectedPaletteID WRITE setSelectedPaletteID NOTIFY
            selectedPaletteIDChanged)
    Q_PROPERTY(float selectedPaletteWidth READ selectedPaletteWidth NOTIFY selectedPaletteIDChanged)
    Q_PROPERTY(float selectedPaletteHeight READ selectedPaletteHeight NOTIFY selectedPaletteIDChanged)
    Q_PROPERTY(bool isWritethroughMode READ isWritethroughMode WRITE setWritethroughMode NOTIFY
            writethroughModeChanged)
    Q_PROPERTY(RvTool *selectedTool READ getSelectedTool NOTIFY selectedToolIDChanged)
    Q_PROPERTY(RvToolGrouping *selectedGrouping READ getSelectedGrouping NOTIFY selectedGroupingIDChanged)
    Q_PROPERTY(RvPaletteWrapper *selectedPalette READ getSelectedPalette NOTIFY selectedPaletteIDChanged)
    Q_PROPERTY(bool operationInProgress READ operationInProgress NOTIFY operationInProgressChanged)

public:
    // Constructs and loads the user's tools, toolsets, templates and palettes.
    explicit RvToolLibrary(QObject *parent = nullptr);
    ~RvToolLibrary() override;

    // Start-up wiring, in this order.
    void setVersionManager(settings::VersionManager *versionManager);
    void setSettings(settings::JSettings *settings);
    void ensureCustomToolsGrouping();
    // Default palettes and toolsets of the machine; clears every assignment.
    bool loadMachineDefaults(int machineType);

    // Shutdown: every edited tool and every user toolset. All are tried; on
    // failure errorString (when given) lists what couldn't be saved.
    [[nodiscard]] bool saveAllToDisk(QString *errorString = nullptr);
    QString userPalettesPath() const;
    // The user's toolset folder.
    QString groupingsPath() const;
    void setGroupingStrategy(RvToolAssignmentManager::GROUPING strategy);

    RvToolModel *model() const;
    // The tools a fill of unassigned keys offers, in order: the selected
    // toolset's, else the library's custom tools.
    QList<RvTool *> fillToolsInOrder() const;
    QString toolsLocation() const;
    RvToolModel *templateModel() const;
    RvToolGroupingModel *groupingModel() const;
    RvToolGroupingModel *defaultGroupingModel() const;
    QAbstractItemModel *combinedGroupingModel() const;
    RvCombinedPaletteProxyModel *combinedPaletteModel();
    RvDefaultPalettesModel *defaultPalettesModel();
    RvUserPalettesModel *userPalettesModel();
    RvToolAssignmentManager *toolAssignmentManager() override { return &m_assignmentManager; }
    bool isWritethroughMode() const { return m_isWritethroughMode; }
    void setWritethroughMode(bool writethrough);
    bool operationInProgress() const;

    // Lookups: rows outside the list give null.
    Q_INVOKABLE rv::tools::RvTool *getTool(int index) const;
    Q_INVOKABLE rv::tools::RvToolGrouping *getGrouping(int index) const;
    Q_INVOKABLE rv::tools::RvToolGrouping *getDefaultGrouping(int index) const;
    Q_INVOKABLE int numTools() const;
    // Tools are found by their exact braced lower-case ID: the selected
    // toolset first, then the main list, the user toolsets and the built-in
    // ones. With a model given, only that model is searched.
    Q_INVOKABLE rv::tools::RvTool *getToolByID(const QString &id) override;
    Q_INVOKABLE rv::tools::RvTool *getToolByID(
        const QString &id, rv::tools::RvToolModel *modelOverride) const;
    // The named toolset only (user toolsets before built-in ones).
    Q_INVOKABLE rv::tools::RvTool *getToolByIDInGrouping(
        const QString &toolID, const QString &groupingID) const;
    Q_INVOKABLE QString findToolAssignmentByGrouping(const QString &key);
    Q_INVOKABLE void refreshModel();

    // Writes an edited tool to its file; false for an unedited tool or none,
    // and after a failed write (reported by operationFailed).
    [[nodiscard]] Q_INVOKABLE bool saveToFile(rv::tools::RvTool *tool);

    // Edits of built-in toolsets live in memory for the rest of the run and
    // are laid over the toolset after every reload, on any machine. The
    // toolset editor's various-fields map keeps each member's own value of
    // what it left as Various there too.
    Q_INVOKABLE void recordDefaultGroupingOverride(const QString &groupingID, rv::tools::RvTool *settings,
        const QString &name = QString(), const QVariantMap &various = {});
    Q_INVOKABLE void reapplyDefaultGroupingOverrides();
    Q_INVOKABLE bool reloadDefaultGroupings();

    // A new, custom, empty user toolset; written at the next save.
    Q_INVOKABLE bool createNewGrouping(const QString &name);

    // Editing. The guard is a plain flag the views also take around edits
    // of their own; guarded operations refuse while it is held.
    Q_INVOKABLE bool beginOperation();
    Q_INVOKABLE void endOperation();
    Q_INVOKABLE bool newEmptyGrouping();
    Q_INVOKABLE QStringList getGroupingNames() const;
    // A custom copy of every tool; with an override, its settings spread
    // over all copies while each keeps its source's colour and name.
    Q_INVOKABLE bool duplicateGrouping(
        RvToolGrouping *sourceGrouping, const QString &newGroupingName, RvTool *override = nullptr);
    Q_INVOKABLE bool createNewTool(const QString &name);
    // The main-list tool's ID; a found toolset gets a copy of its own.
    Q_INVOKABLE QString createNewToolInGrouping(const QString &name, const QString &targetGroupingId);
    Q_INVOKABLE bool createNewToolFromTemplate(int index);
    // Index counts built-in toolsets from 1; 0 or out of range: a new tool.
    Q_INVOKABLE QString createToolFromDefaultGrouping(
        int groupingIndex, const QString &newToolName, const QString &targetGroupingId = QString());
    // A new tool for an empty id, else the main-list tool with that id.
    Q_INVOKABLE bool updateTool(const QString &name, float width, float refillDist, float xOffset,
        float yOffset, float xClearance, float yClearance, const QString &vendor, const QString &product,
        const QString &id);
    // Main-list custom tools only; deletes the tool's file.
    Q_INVOKABLE bool removeTool(int index);
    Q_INVOKABLE bool deleteToolPermanently(rv::tools::RvTool *tool);

    // Edit copies: library tools in no list, stamped with the machine,
    // deleted on release or at the next replace.
    Q_INVOKABLE rv::tools::RvTool *duplicateTool(rv::tools::RvTool *tool);
    Q_INVOKABLE rv::tools::RvTool *replaceEditCopy(rv::tools::RvTool *oldCopy, rv::tools::RvTool *source);
    Q_INVOKABLE void releaseEditCopy(rv::tools::RvTool *copy);
    // Commits an edited copy: a main-list tool is written to its file, a
    // user toolset member with its toolset, a built-in member not at all.
    // False when the copy can't be committed or its file can't be written.
    Q_INVOKABLE bool updateToolFromTool(rv::tools::RvTool *target, rv::tools::RvTool *source);
    // The toolset editor's edit copy (ToolsetEditCopy): prepare marks what
    // the members differ in and returns the various-fields map; apply spreads
    // the copy over the members, each keeping its own values of what the map
    // still marks. Neither saves.
    Q_INVOKABLE QVariantMap prepareToolsetEditCopy(
        rv::tools::RvToolGrouping *grouping, rv::tools::RvTool *copy);
    Q_INVOKABLE bool applyToolsetEditCopy(
        rv::tools::RvToolGrouping *grouping, rv::tools::RvTool *copy, const QVariantMap &various);
    Q_INVOKABLE bool createToolFromTool(rv::tools::RvTool *sourceTool, const QString &newName);
    // Copies get a new ID; a null toolset means the main list. Moves remove
    // the source tool and the assignments of its old ID.
    Q_INVOKABLE bool copyToolToGrouping(
        RvTool *tool, RvToolGrouping *targetGrouping, const QString &name = QString());
    Q_INVOKABLE bool copyToolToGroupingByID(
        const QString &toolID, const QString &targetGroupingID = QString());
    Q_INVOKABLE bool moveToolToGrouping(
        RvTool *tool, RvToolGrouping *sourceGrouping, RvToolGrouping *targetGrouping);
    Q_INVOKABLE bool moveToolToGroupingByID(const QString &toolID,
        const QString &sourceGroupingID = QString(), const QString &targetGroupingID = QString());
    // Into a user toolset, out of every user toolset holding the ID.
    Q_INVOKABLE bool moveToolToGroup(const QString &toolId, const QString &targetGroupId);

    // Exports: the item's JSON plus "versionNumber" of the three numbers.
    Q_INVOKABLE bool exportToolToFile(
        RvTool *tool, const QString &filePath, quint32 major, quint32 minor, quint32 patch);
    Q_INVOKABLE bool exportGroupingToFile(
        RvToolGrouping *grouping, const QString &filePath, quint32 major, quint32 minor, quint32 patch);
    // Always a new tool with a new ID, custom and edited.
    Q_INVOKABLE bool importToolFromFile(const QString &filePath);
    Q_INVOKABLE bool importToolFromFile(const QString &filePath, rv::tools::RvToolGrouping *targetGrouping);
    // 0 none, 1 a user toolset with the file's ID and name, 2 renamed.
    Q_INVOKABLE int checkImportCollision(const QString &filePath) const;
    // A new toolset with new IDs throughout; its ID text or "".
    Q_INVOKABLE QString importGroupingFromFile(const QString &filePath);
    // Overwrite: tools matched by name are updated in place, the others added.
    Q_INVOKABLE QString importGroupingFromFileWithOverwrite(const QString &filePath, bool overwrite);
    Q_INVOKABLE QList<rv::tools::RvToolGrouping *> getGroupingsForImport() const;
    Q_INVOKABLE rv::tools::RvToolGrouping *getGroupingByName(const QString &name) const;
    GroupingImportResult importGroupingFromProjectJson(const QJsonObject &object);

    // Palette files. User palettes live in "UserPalettes/<uuid>.json";
    // imports and copies get a unique name and never take a used UUID.
    Q_INVOKABLE bool importPaletteFromFile(const QString &filePath);
    Q_INVOKABLE bool exportPaletteToFile(rv::tools::RvPaletteWrapper *palette, const QString &filePath);
    Q_INVOKABLE rv::tools::RvPaletteWrapper *duplicatePalette(rv::tools::RvPaletteWrapper *sourcePalette);
    // "collision", "existingName", "existingIsReadOnly".
    Q_INVOKABLE QVariantMap checkPaletteImportCollision(const QString &filePath) const;
    // Overwrite replaces the user palette with the file's UUID in place (its
    // content restored when the save fails); otherwise imports a copy.
    Q_INVOKABLE bool importPaletteFromFileWithOverwrite(const QString &filePath, bool overwrite);
    // The trimmed base, or "base (n)" past the highest number in use.
    Q_INVOKABLE QString generateUniquePaletteName(const QString &baseName) const;

    // Selection: tools by exact ID text, toolsets and palettes by UUID value.
    Q_INVOKABLE QString selectedToolID() const;
    Q_INVOKABLE void setSelectedToolID(const QString &toolID);
    Q_INVOKABLE rv::tools::RvTool *getSelectedTool() const;
    Q_INVOKABLE bool setSelectedToolInGrouping(const QString &toolID, const QString &groupingID);
    Q_INVOKABLE QString selectedGroupingID() const;
    // Stores any text; every call ends with paletteRolesInvalidated.
    Q_INVOKABLE void setSelectedGroupingID(const QString &groupingID);
    Q_INVOKABLE rv::tools::RvToolGrouping *getSelectedGrouping() const;
    Q_INVOKABLE void requestUseToolset(const QString &groupingID);
    Q_INVOKABLE bool isGroupingCompatibleWith(const QString &groupingID, int machineId) const;
    Q_INVOKABLE bool canUseGroupingInPrepare(
        const QString &groupingID, const QString &prepareGroupingID, int machineId) const;
    Q_INVOKABLE QString selectedPaletteID() const;
    // Only an existing palette other than "No Palette", or "" for none.
    Q_INVOKABLE void setSelectedPaletteID(const QString &paletteID);
    Q_INVOKABLE rv::tools::RvPaletteWrapper *getSelectedPalette() const override;
    Q_INVOKABLE float selectedPaletteWidth() const;
    Q_INVOKABLE float selectedPaletteHeight() const;
    // What each location of a palette is used for by the selected toolset's
    // tools, and each tool's use of it in words; records as maps.
    Q_INVOKABLE QVariantList getPaletteLocationRoles(const QString &paletteUuid, int locationCount) const;
    Q_INVOKABLE QVariantList getPaletteToolSummaries(const QString &paletteUuid, int locationCount) const;
    // The first tool of the selected toolset refilling at the location.
    Q_INVOKABLE rv::tools::RvTool *getToolForPaletteLocation(
        const QString &paletteUuid, int locationIndex) const;
    Q_INVOKABLE rv::tools::RvColor *getToolColorForPaletteLocation(
        const QString &paletteUuid, int locationIndex) const;
    // "#000000" on light colours, "#FFFFFF" on dark ones.
    Q_INVOKABLE static QString contrastingTextColor(int r, int g, int b);

    // Every setting of the tool as the text the user sees; the rows whose
    // text differs between a baseline and a tool (in undefined order).
    // variousFields marks settings the toolset's tools differ in; its key
    // "_toolsetMode" selects toolset mode.
    Q_INVOKABLE QVariantMap captureDisplayBaseline(rv::tools::RvTool *tool, bool unitsInMM, bool isOvoline,
        bool isBottle, const QVariantMap &variousFields = {}) const;
    Q_INVOKABLE QVariantList getToolChanges(const QVariantMap &originalBaseline,
        rv::tools::RvTool *modifiedTool, bool unitsInMM, bool isOvoline, bool isBottle,
        const QVariantMap &variousFields = {}) const;
    Q_INVOKABLE QVariantList getToolChanges(
        RvTool *originalTool, RvTool *modifiedTool, bool unitsInMM, bool isOvoline, bool isBottle) const;
    Q_INVOKABLE QVariantList getToolsetChanges(const QVariantMap &originalBaseline,
        rv::tools::RvTool *modifiedTool, bool unitsInMM, bool isOvoline, bool isBottle,
        const QVariantMap &variousFields = {}) const;
    Q_INVOKABLE QVariantList getToolsetChanges(rv::tools::RvToolGrouping *grouping,
        rv::tools::RvTool *modifiedTool, const QVariantMap &variousFields, bool unitsInMM, bool isOvoline,
        bool isBottle) const;
    // Whether a user toolset has the trimmed name, case-sensitive.
    Q_INVOKABLE bool groupingNameExists(const QString &name) const;
    // The trimmed name when free, else "name (n)" past the highest number.
    Q_INVOKABLE QString generateUniqueGroupingName(const QString &baseName) const;

signals:
    void modelChanged();
    void groupingModelChanged();
    void toolAssignmentManagerChanged();
    void templateModelChanged();
    void defaultGroupingModelChanged();
    void defaultGroupingsReloaded(int loaded, int expected);
    void defaultGroupingModelAboutToChange();
    void combinedGroupingModelChanged();
    void combinedPaletteModelChanged();
    void selectedToolIDChanged();
    void selectedGroupingIDChanged();
    void useToolsetRequested(const QString &groupingID);
    void selectedPaletteIDChanged();
    void writethroughModeChanged();
    void paletteAssignmentsChanged();
    void paletteRolesInvalidated();
    void toolDuplicated(const QString &originalID, const QString &newID);
    void toolMoved(const QString &toolID, const QString &fromGroupingID, const QString &toGroupingID);
    // A user-visible failure, a save above all: the operation's title and a
    // message that names the file and the cause.
    void operationFailed(const QString &operation, const QString &errorMessage);
    void operationInProgressChanged();
    void machineContextApplied();

private:
    // The change rows worded for the editor's flags and the user's park-height source.
    ToolChangeWording changeWording(bool unitsInMM, bool isOvoline, bool isBottle) const;

    void connectPaletteRemovalHandlers();

    // Machine context
    void applyMachineContext();
    void onSelectedMachineChanged(int machineType);

    // Relays the selection's signals as the library's own.
    void relaySelectionSignals();

    RvToolAssignmentManager m_assignmentManager;
    std::unique_ptr<ToolStore> m_store;
    bool m_isWritethroughMode = true;
    std::unique_ptr<ToolSelection> m_selection;
    std::unique_ptr<ToolChangeRows> m_changeRows;
    std::unique_ptr<BuiltInToolsets> m_builtInToolsets;
    std::unique_ptr<ToolEditing> m_editing;
    std::unique_ptr<ToolImportExport> m_importExport;
};

}  // namespace rv::tools
