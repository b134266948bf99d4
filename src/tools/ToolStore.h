#pragma once

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "tools/RvCombinedPaletteProxyModel.h"
#include "tools/RvDefaultPalettesModel.h"
#include "tools/RvUserPalettesModel.h"
#include "tools/ToolCatalog.h"

class QJsonObject;
namespace rv::settings {
class JSettings;
class PlotterConfig;
class VersionManager;
}  // namespace rv::settings

namespace rv::tools {

class RvCombinedProxyModel;
class RvTool;
class RvToolGrouping;
class RvToolGroupingModel;
class RvToolModel;
class ToolMachineStamp;

// Every tool object the tool library holds or hands out: the main list, the
// templates, the user and the built-in toolsets, the palette lists and the
// edit copies. Reads the user's folders, writes tools and toolsets, gives
// each tool that joins the settings and the machine it is used on, and
// finds tools, toolsets and palettes for the library's other parts. Tools
// and toolsets are children of the owner, as QML expects of what the
// library returns. GUI thread only.
class ToolStore final : public ToolCatalog
{
    // Messages keep the library's translation context.
    Q_DECLARE_TR_FUNCTIONS(RvToolLibrary)

public:
    struct Ties
    {
        // The main list or the templates were read again.
        std::function<void()> toolsReloaded;
        // A user-visible failure: the operation's title and the message.
        std::function<void(const QString &operation, const QString &message)> failed;
        std::function<void()> machineContextApplied;
    };

    ToolStore(QObject &owner, Ties ties);
    ~ToolStore();

    QObject &owner() const { return m_owner; }

    // The user's tools, toolsets, templates and palettes.
    bool load();
    // Lets go of the models: announce runs while they already read null,
    // then they are deleted.
    void tearDown(const std::function<void()> &announce);

    RvToolModel *model() const { return m_model; }
    RvToolModel *templateModel() const { return m_templateModel; }
    RvToolGroupingModel *groupingModel() const { return m_groupingModel; }
    RvToolGroupingModel *defaultGroupingModel() const { return m_defaultGroupingModel; }
    RvCombinedProxyModel *combinedGroupingModel() const { return m_combinedGroupingModel; }
    RvCombinedPaletteProxyModel &combinedPaletteModel() { return m_combinedPaletteModel; }
    const RvCombinedPaletteProxyModel &combinedPaletteModel() const { return m_combinedPaletteModel; }
    RvDefaultPalettesModel &defaultPalettesModel() { return m_defaultPalettesModel; }
    RvUserPalettesModel &userPalettesModel() { return m_userPalettesModel; }

    settings::JSettings *settings() const;
    // Hands the settings to every held tool.
    void setSettings(settings::JSettings *settings);
    settings::VersionManager *versionManager() const;
    void setVersionManager(settings::VersionManager *versionManager);
    std::shared_ptr<const settings::PlotterConfig> currentMachine() const;
    // Stamps every held tool and edit copy with the current machine.
    void applyMachineContext();

    // Gives a tool that joins the library the settings and the machine.
    void adoptTool(RvTool *tool);
    // A tool of the library with its settings and machine context.
    RvTool *makeNewTool();
    RvTool *adoptClone(const RvTool &source);
    // Adds to the main list; on refusal warns and deletes the tool.
    bool insertIntoMainList(RvTool *tool, const char *refusal);
    // A new toolset of the library, read and adopted; null when unreadable.
    RvToolGrouping *readGrouping(const QJsonObject &object);
    // The file's JSON object; otherwise the matching warning and the path.
    static std::optional<QJsonObject> readJsonObjectFile(
        const QString &path, const char *openFailure, const char *formatFailure);

    // Edit copies are stamped with the rest while they live.
    void keepEditCopy(RvTool *copy);
    // False for a tool that isn't a kept edit copy.
    bool forgetEditCopy(RvTool *copy);

    // Warns, reports the failure and gives false.
    bool reportFailure(const QString &operation, const QString &errorMessage);
    // Writes the file; a failure is reported as the operation's.
    [[nodiscard]] bool saveToolFile(RvTool &tool, const QString &operation);
    [[nodiscard]] bool saveToolsetFile(RvToolGrouping &toolset, const QString &operation);
    // Every edited tool and every user toolset; all are tried.
    [[nodiscard]] bool saveAllToDisk(QString *errorString);

    // The main list, the templates, the user and the built-in toolsets' tools.
    QList<RvTool *> heldTools() const;

    RvTool *mainListTool(const QString &toolID) const override;
    RvToolGrouping *findGrouping(const QString &groupingID) const override;
    RvTool *findToolInAnyGrouping(const QString &id) const override;
    RvPaletteWrapper *findPalette(const QUuid &uuid) const override;

    // A palette that goes away is no machine's last choice any more.
    void forgetRemovedPaletteChoices(int first, int last);

private:
    bool loadToolsFromFolder(const QString &folder, RvToolModel *model);
    bool loadGroupingsFromFolder(const QString &folder, RvToolGroupingModel *model);
    bool loadToolTemplates();
    static bool ensureDirectory(const QString &path);
    void stamp(RvTool *tool);

    QObject &m_owner;
    Ties m_ties;
    RvToolModel *m_model = nullptr;
    RvToolGroupingModel *m_groupingModel = nullptr;
    RvToolGroupingModel *m_defaultGroupingModel = nullptr;
    RvToolModel *m_templateModel = nullptr;
    RvCombinedProxyModel *m_combinedGroupingModel = nullptr;
    RvUserPalettesModel m_userPalettesModel;
    RvDefaultPalettesModel m_defaultPalettesModel;
    RvCombinedPaletteProxyModel m_combinedPaletteModel;
    QPointer<settings::VersionManager> m_versionManager;
    QPointer<settings::JSettings> m_settings;
    // Tool copies handed out for editing.
    QList<QPointer<RvTool>> m_editCopies;
    std::unique_ptr<ToolMachineStamp> m_machineStamp;
};

}  // namespace rv::tools
