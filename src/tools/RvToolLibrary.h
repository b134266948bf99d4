#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <memory>
#include <optional>

#include "tools/IRvToolLibrary.h"
#include "tools/RvCombinedPaletteProxyModel.h"
#include "tools/RvDefaultPalettesModel.h"
#include "tools/RvToolAssignmentManager.h"
#include "tools/RvToolRecords.h"
#include "tools/RvUserPalettesModel.h"

class JSettings;
class PlotterConfig;
class RvColor;
class RvCombinedProxyModel;
class RvPaletteWrapper;
class RvTool;
class RvToolGrouping;
class RvToolGroupingModel;
class RvToolModel;
class VersionManager;

// The one owner of every tool, toolset, tool template and palette list, and
// of the assignment of document keys to tools. Loads the user's files when
// constructed, keeps the current machine's built-in toolsets (with the edits
// made to them during this run), stamps the machine context on every tool,
// and keeps the selected tool, toolset and palette. GUI thread only.
class RvToolLibrary : public QObject, public IRvToolLibrary
{
    Q_OBJECT
    Q_INTERFACES(IRvToolLibrary)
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
    void setVersionManager(VersionManager *versionManager);
    void setSettings(JSettings *settings);
    void ensureCustomToolsGrouping();
    // Default palettes and toolsets of the machine; clears every assignment.
    bool loadMachineDefaults(int machineType);

    // Shutdown: every edited tool and every user toolset.
    void saveAllToDisk();
    QString userPalettesPath() const;
    // The user's toolset folder.
    QString groupingsPath() const;
    void setGroupingStrategy(RvToolAssignmentManager::GROUPING strategy);

    RvToolModel *model() const { return m_model; }
    QString toolsLocation() const;
    RvToolModel *templateModel() const { return m_templateModel; }
    RvToolGroupingModel *groupingModel() const { return m_groupingModel; }
    RvToolGroupingModel *defaultGroupingModel() const { return m_defaultGroupingModel; }
    QAbstractItemModel *combinedGroupingModel() const;
    RvCombinedPaletteProxyModel *combinedPaletteModel() { return &m_combinedPaletteModel; }
    RvDefaultPalettesModel *defaultPalettesModel() { return &m_defaultPalettesModel; }
    RvUserPalettesModel *userPalettesModel() { return &m_userPalettesModel; }
    RvToolAssignmentManager *toolAssignmentManager() override { return &m_assignmentManager; }
    bool isWritethroughMode() const { return m_isWritethroughMode; }
    void setWritethroughMode(bool writethrough);
    bool operationInProgress() const { return m_operationInProgress; }

    // Lookups: rows outside the list give null.
    Q_INVOKABLE RvTool *getTool(int index) const;
    Q_INVOKABLE RvToolGrouping *getGrouping(int index) const;
    Q_INVOKABLE RvToolGrouping *getDefaultGrouping(int index) const;
    Q_INVOKABLE int numTools() const;
    // Tools are found by their exact braced lower-case ID: the selected
    // toolset first, then the main list, the user toolsets and the built-in
    // ones. With a model given, only that model is searched.
    Q_INVOKABLE RvTool *getToolByID(const QString &id) override;
    Q_INVOKABLE RvTool *getToolByID(const QString &id, RvToolModel *modelOverride) const;
    // The named toolset only (user toolsets before built-in ones).
    Q_INVOKABLE RvTool *getToolByIDInGrouping(const QString &toolID, const QString &groupingID) const;
    Q_INVOKABLE QString findToolAssignmentByGrouping(const QString &key);
    Q_INVOKABLE void refreshModel();

    // Writes an edited tool to its file; false for an unedited tool or none.
    Q_INVOKABLE bool saveToFile(RvTool *tool);

    // Edits of built-in toolsets live in memory for the rest of the run and
    // are laid over the toolset after every reload, on any machine.
    Q_INVOKABLE void recordDefaultGroupingOverride(
        const QString &groupingID, RvTool *settings, const QString &name = QString());
    Q_INVOKABLE void reapplyDefaultGroupingOverrides();
    Q_INVOKABLE bool reloadDefaultGroupings();

    // A new, custom, empty user toolset; written at the next save.
    Q_INVOKABLE bool createNewGrouping(const QString &name);

    // Selection: tools by exact ID text, toolsets and palettes by UUID value.
    Q_INVOKABLE QString selectedToolID() const { return m_selectedToolID; }
    Q_INVOKABLE void setSelectedToolID(const QString &toolID);
    Q_INVOKABLE RvTool *getSelectedTool() const;
    Q_INVOKABLE bool setSelectedToolInGrouping(const QString &toolID, const QString &groupingID);
    Q_INVOKABLE QString selectedGroupingID() const { return m_selectedGroupingID; }
    // Stores any text; every call ends with paletteRolesInvalidated.
    Q_INVOKABLE void setSelectedGroupingID(const QString &groupingID);
    Q_INVOKABLE RvToolGrouping *getSelectedGrouping() const;
    Q_INVOKABLE void requestUseToolset(const QString &groupingID);
    Q_INVOKABLE bool isGroupingCompatibleWith(const QString &groupingID, int machineId) const;
    Q_INVOKABLE bool canUseGroupingInPrepare(
        const QString &groupingID, const QString &prepareGroupingID, int machineId) const;
    Q_INVOKABLE QString selectedPaletteID() const { return m_selectedPaletteID; }
    // Only an existing palette other than "No Palette", or "" for none.
    Q_INVOKABLE void setSelectedPaletteID(const QString &paletteID);
    Q_INVOKABLE RvPaletteWrapper *getSelectedPalette() const override;
    Q_INVOKABLE float selectedPaletteWidth() const;
    Q_INVOKABLE float selectedPaletteHeight() const;
    // What each location of a palette is used for by the selected toolset's
    // tools, and each tool's use of it in words; records as maps.
    Q_INVOKABLE QVariantList getPaletteLocationRoles(const QString &paletteUuid, int locationCount) const;
    Q_INVOKABLE QVariantList getPaletteToolSummaries(const QString &paletteUuid, int locationCount) const;
    // The first tool of the selected toolset refilling at the location.
    Q_INVOKABLE RvTool *getToolForPaletteLocation(const QString &paletteUuid, int locationIndex) const;
    Q_INVOKABLE RvColor *getToolColorForPaletteLocation(const QString &paletteUuid, int locationIndex) const;
    // "#000000" on light colours, "#FFFFFF" on dark ones.
    Q_INVOKABLE static QString contrastingTextColor(int r, int g, int b);

    // Every setting of the tool as the text the user sees; the rows whose
    // text differs between a baseline and a tool (in undefined order).
    // variousFields marks settings the toolset's tools differ in; its key
    // "_toolsetMode" selects toolset mode.
    Q_INVOKABLE QVariantMap captureDisplayBaseline(RvTool *tool, bool unitsInMM, bool isOvoline,
        bool isBottle, const QVariantMap &variousFields = {}) const;
    Q_INVOKABLE QVariantList getToolChanges(const QVariantMap &originalBaseline, RvTool *modifiedTool,
        bool unitsInMM, bool isOvoline, bool isBottle, const QVariantMap &variousFields = {}) const;
    Q_INVOKABLE QVariantList getToolChanges(
        RvTool *originalTool, RvTool *modifiedTool, bool unitsInMM, bool isOvoline, bool isBottle) const;
    Q_INVOKABLE QVariantList getToolsetChanges(const QVariantMap &originalBaseline, RvTool *modifiedTool,
        bool unitsInMM, bool isOvoline, bool isBottle, const QVariantMap &variousFields = {}) const;
    Q_INVOKABLE QVariantList getToolsetChanges(RvToolGrouping *grouping, RvTool *modifiedTool,
        const QVariantMap &variousFields, bool unitsInMM, bool isOvoline, bool isBottle) const;
    // Whether a user toolset has the trimmed name, case-sensitive.
    Q_INVOKABLE bool groupingNameExists(const QString &name) const;
    // The trimmed name when free, else "name (n)" past the highest number.
    Q_INVOKABLE QString generateUniqueGroupingName(const QString &baseName) const;

    // Relays colour, name and palette-location changes of the selected
    // toolset's tools; ends with paletteRolesInvalidated.
    void reconnectPaletteRoleWatch();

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
    void operationFailed(const QString &operation, const QString &errorMessage);
    void operationInProgressChanged();
    void machineContextApplied();

private:
    struct DefaultsLoad
    {
        bool loaded = false;
        bool selectionAnnounced = false;
    };

    // Palette UUID text to palette name for the change rows of a tool.
    QHash<QString, QString> locationPaletteNames(const RvTool *tool) const;

    // Loading and saving
    bool loadLibrary();
    bool loadToolsFromFolder(const QString &folder, RvToolModel *model);
    bool loadGroupingsFromFolder(const QString &folder, RvToolGroupingModel *model);
    bool loadToolTemplates();
    static bool ensureDirectory(const QString &path);
    // The file's JSON object; otherwise the matching warning and the path.
    static std::optional<QJsonObject> readJsonObjectFile(
        const QString &path, const char *openFailure, const char *formatFailure);
    void connectPaletteRemovalHandlers();
    void forgetRemovedPaletteChoices(int first, int last);
    void dropUnresolvedPaletteSelection();
    // Gives a tool that joins the library the settings and the machine.
    void adoptTool(RvTool *tool);
    // A new toolset of the library, read and adopted; null when unreadable.
    RvToolGrouping *readGrouping(const QJsonObject &object);

    // Machine defaults
    bool loadDefaultGroupingsForMachine(int machineType);
    DefaultsLoad fillDefaultGroupings(int machineType);
    int loadDefaultGroupingFiles(const QString &basePath, const std::vector<std::string> &fileNames);
    void removeUserCopiesOfDefaults();
    bool selectFirstDefaultGrouping();

    // Machine context
    std::shared_ptr<const PlotterConfig> currentMachine() const;
    void applyMachineContext();
    void applyMachineContextToTool(RvTool *tool);
    static PressureDepthGeometry resolvePressureDepthGeometry(const PlotterConfig &machine);
    void onSelectedMachineChanged(int machineType);

    // Selection
    RvToolGrouping *findGrouping(const QString &groupingID) const;
    RvTool *findSelectableTool(const QString &toolID) const;
    // User toolsets in row order, then built-in ones.
    RvTool *findToolInAnyGrouping(const QString &id) const;
    void storeSelectedToolID(const QString &toolID);
    void storeSelectedGroupingID(const QString &groupingID);

    // The main list, the templates, the user and the built-in toolsets' tools.
    QList<RvTool *> heldTools() const;

    PressureDepthGeometry m_geometryCache;
    int m_geometryCacheMachine = 0;
    bool m_geometryCacheValid = false;
    // Tool copies handed out for editing; they are stamped with the rest.
    QList<QPointer<RvTool>> m_editCopies;
    RvToolAssignmentManager m_assignmentManager;
    RvToolModel *m_model = nullptr;
    RvToolGroupingModel *m_groupingModel = nullptr;
    RvToolGroupingModel *m_defaultGroupingModel = nullptr;
    QHash<QUuid, RvTool *> m_defaultToolOverrides;
    QHash<QUuid, QString> m_defaultNameOverrides;
    RvToolModel *m_templateModel = nullptr;
    QPointer<VersionManager> m_versionManager;
    QPointer<JSettings> m_settings;
    RvCombinedProxyModel *m_combinedGroupingModel = nullptr;
    QString m_selectedToolID;
    QString m_selectedGroupingID;
    QString m_selectedPaletteID;
    bool m_isWritethroughMode = true;
    bool m_operationInProgress = false;
    QList<QMetaObject::Connection> m_paletteWatchConnections;
    RvUserPalettesModel m_userPalettesModel;
    RvDefaultPalettesModel m_defaultPalettesModel;
    RvCombinedPaletteProxyModel m_combinedPaletteModel;
};
