// The built-in toolsets of the current machine and the edits made to them
// during this run.
#include "tools/BuiltInToolsets.h"

#include <QDebug>
#include <QFile>
#include <QJsonObject>
#include <QSet>

#include "settings/PlotterConfig.h"
#include "settings/VersionManager.h"
#include "tools/BuiltInToolsetEdits.h"
#include "tools/LogCategories.h"
#include "tools/RvTool.h"
#include "tools/RvToolAssignmentManager.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/ToolSelection.h"
#include "tools/ToolStore.h"

namespace rv::tools {

BuiltInToolsets::BuiltInToolsets(
    ToolStore &store, RvToolAssignmentManager &assignments, ToolSelection &selection, Ties ties)
    : m_store(store)
    , m_assignments(assignments)
    , m_selection(selection)
    , m_ties(std::move(ties))
    , m_edits(std::make_unique<BuiltInToolsetEdits>())
{ }

BuiltInToolsets::~BuiltInToolsets() = default;

bool BuiltInToolsets::loadMachineDefaults(int machineType)
{
    m_store.defaultPalettesModel().loadMachinePalettes(machineType);
    const bool loaded = loadForMachine(machineType);
    if (!loaded)
        qCWarning(logTools) << "Failed to load some machine defaults for machine ID" << machineType;
    return loaded;
}

bool BuiltInToolsets::reload()
{
    if (!m_store.versionManager()) {
        qCWarning(logTools) << "Version manager is null, cannot reload default groupings";
        return false;
    }
    const std::shared_ptr<const settings::PlotterConfig> machine = m_store.currentMachine();
    if (!machine) {
        qCWarning(logTools) << "No machine description, cannot reload default groupings";
        return false;
    }
    return loadForMachine(machine->machineType);
}

// The reload deletes the built-in toolsets. When one of them was selected,
// views that hold the selected toolset object must look it up again, so the
// selection is announced once even when its text stays the same.
bool BuiltInToolsets::loadForMachine(int machineType)
{
    RvToolGrouping *selected = m_selection.grouping();
    const bool selectedWasBuiltIn = selected && !m_store.groupingModel()->getGroupingByID(selected->uuid());
    const Load load = fill(machineType);
    if (selectedWasBuiltIn && !load.selectionAnnounced)
        m_selection.announceGroupingReplaced();
    return load.loaded;
}

BuiltInToolsets::Load BuiltInToolsets::fill(int machineType)
{
    const std::shared_ptr<const settings::PlotterConfig> machine = m_store.currentMachine();
    m_assignments.setModelsAreReady(false);
    m_ties.aboutToChange();
    m_store.defaultGroupingModel()->clearAll();

    if (!machine || machine->defaultGroupingFiles.empty()) {
        forgetMissingTools();
        m_assignments.setModelsAreReady(true);
        return {};
    }
    const QString folderWord = QString::fromStdString(machine->defaultToolLibrary);
    const QString basePath = QStringLiteral(":/default_groupings/%1/groupings/").arg(folderWord);
    if (folderWord.isEmpty()) {
        qCWarning(logTools) << "defaultToolLibrary string empty while grouping files specified. Base path:"
                            << basePath;
    }
    const int loaded = loadFiles(basePath, machine->defaultGroupingFiles);
    m_ties.changed();
    m_ties.reloaded(loaded, int(machine->defaultGroupingFiles.size()));

    removeUserCopies();
    reapplyEdits();
    forgetMissingTools();
    m_selection.reconnectPaletteRoleWatch();
    m_assignments.setModelsAreReady(true);

    if (loaded == 0) {
        qCWarning(logTools) << "=== Loading default groupings for machine - FAILED (none loaded) ===";
        return {};
    }
    Load load {true, false};
    if (settings::machineFacts(machineType).selectsFirstDefaultToolset)
        load.selectionAnnounced = selectFirst();
    return load;
}

// What the user assigned stays while its tool is still there (a tool of the
// user's toolsets, or a built-in one the new machine ships too); the fill
// that follows the toolset change gives the other keys tools.
void BuiltInToolsets::forgetMissingTools()
{
    m_assignments.removeAssignmentsToMissingTools([this](const QUuid &toolId) {
        return !toolId.isNull()
            && m_store.findToolInAnyGrouping(toolId.toString(QUuid::WithBraces)) != nullptr;
    });
}

// Returns how many of the files became toolsets.
int BuiltInToolsets::loadFiles(const QString &basePath, const std::vector<std::string> &fileNames)
{
    int loaded = 0;
    for (const std::string &fileName : fileNames) {
        const QString path = basePath + QString::fromStdString(fileName);
        if (!QFile::exists(path))
            qCWarning(logTools) << "Resource path does not exist before open attempt:" << path;
        const std::optional<QJsonObject> object = ToolStore::readJsonObjectFile(
            path, "Failed to open grouping file:", "Invalid JSON format in grouping file:");
        if (!object)
            continue;
        RvToolGrouping *toolset = m_store.readGrouping(*object);
        if (!toolset) {
            qCWarning(logTools) << "Failed to parse grouping JSON from file:" << path;
            continue;
        }
        if (!m_store.defaultGroupingModel()->addGrouping(toolset)) {
            qCWarning(logTools) << "Duplicate UUID detected, skipping grouping from file:" << path;
            delete toolset;
            continue;
        }
        ++loaded;
    }
    return loaded;
}

// A user toolset that carries a built-in toolset's UUID (a saved built-in
// toolset) would shadow it: the built-in one wins, the user's file goes.
void BuiltInToolsets::removeUserCopies()
{
    QSet<QUuid> builtIn;
    for (int row = 0; row < m_store.defaultGroupingModel()->numGroupings(); ++row) {
        if (RvToolGrouping *toolset = m_store.defaultGroupingModel()->getGroupingAt(row))
            builtIn.insert(toolset->uuid());
    }
    for (int row = m_store.groupingModel()->numGroupings() - 1; row >= 0; --row) {
        RvToolGrouping *toolset = m_store.groupingModel()->getGroupingAt(row);
        if (!toolset || !builtIn.contains(toolset->uuid()))
            continue;
        toolset->deleteFromDisk();
        m_store.groupingModel()->removeGrouping(row);
    }
}

// The watercolour machine starts on its first built-in toolset. Returns
// whether the selection announced a new toolset.
bool BuiltInToolsets::selectFirst()
{
    RvToolGrouping *first = m_store.defaultGroupingModel()->getGroupingAt(0);
    if (!first)
        return false;
    const QString id = first->uuid().toString();
    if (m_selection.groupingID() == id && m_selection.grouping())
        return false;
    const bool changed = m_selection.groupingID() != id;
    m_selection.setGroupingID(id);
    return changed;
}

void BuiltInToolsets::recordEdit(
    const QString &groupingID, RvTool *settings, const QString &name, const QVariantMap &various)
{
    if (!settings) {
        qCWarning(logTools) << "recordDefaultGroupingOverride: null settings (ignored)";
        return;
    }
    const QUuid uuid = QUuid::fromString(groupingID);
    if (uuid.isNull()) {
        qCWarning(logTools) << "recordDefaultGroupingOverride: invalid grouping ID" << groupingID
                            << "(ignored)";
        return;
    }
    m_edits->record(uuid, *settings, name, various);
}

void BuiltInToolsets::reapplyEdits()
{
    if (m_store.defaultGroupingModel())
        m_edits->reapply(*m_store.defaultGroupingModel());
}

}  // namespace rv::tools
