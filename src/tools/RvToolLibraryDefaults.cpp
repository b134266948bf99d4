// The built-in toolsets of the current machine and the edits made to them
// during this run.
#include <QDebug>
#include <QFile>
#include <QJsonObject>
#include <QSet>

#include "settings/MachineID.h"
#include "settings/PlotterConfig.h"
#include "settings/VersionManager.h"
#include "tools/BuiltInToolsetEdits.h"
#include "tools/LogCategories.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolLibrary.h"
#include "tools/ToolSelection.h"
#include "tools/ToolStore.h"

// Rebuilds the built-in toolsets from the resource files listed by the current machine and puts
// this run's edits back on top. Loading for a machine and reloading both end in
// loadDefaultGroupingsForMachine, which refills the model and announces the selection if its
// object was replaced. The files come from the store's current machine, so that must be set
// beforehand; the machineType argument only picks the palettes and decides whether a first toolset
// gets selected. Tool assignments are cleared and marked not ready while the model is being
// refilled.
bool RvToolLibrary::loadMachineDefaults(int machineType)
{
    m_store->defaultPalettesModel().loadMachinePalettes(machineType);
    const bool loaded = loadDefaultGroupingsForMachine(machineType);
    if (!loaded)
        qCWarning(logTools) << "Failed to load some machine defaults for machine ID" << machineType;
    return loaded;
}

// Takes the type from the stored machine description and, unlike loadMachineDefaults, leaves the
// palettes alone.
bool RvToolLibrary::reloadDefaultGroupings()
{
    if (!m_store->versionManager()) {
        qCWarning(logTools) << "Version manager is null, cannot reload default groupings";
        return false;
    }
    const std::shared_ptr<const PlotterConfig> machine = m_store->currentMachine();
    if (!machine) {
        qCWarning(logTools) << "No machine description, cannot reload default groupings";
        return false;
    }
    return loadDefaultGroupingsForMachine(machine->machineType);
}

// The reload deletes the built-in toolsets. When one of them was selected,
// views that hold the selected toolset object must look it up again, so the
// selection is announced once even when its text stays the same.
bool RvToolLibrary::loadDefaultGroupingsForMachine(int machineType)
{
    RvToolGrouping *selected = getSelectedGrouping();
    // Worked out before the refill, while the selected object still exists; afterwards only this
    // flag is used, not the pointer. A selected toolset whose UUID is missing from the user model
    // counts as built-in.
    const bool selectedWasBuiltIn = selected && !m_store->groupingModel()->getGroupingByID(selected->uuid());
    const DefaultsLoad load = fillDefaultGroupings(machineType);
    if (selectedWasBuiltIn && !load.selectionAnnounced)
        m_selection->announceGroupingReplaced();
    return load.loaded;
}

RvToolLibrary::DefaultsLoad RvToolLibrary::fillDefaultGroupings(int machineType)
{
    const std::shared_ptr<const PlotterConfig> machine = m_store->currentMachine();
    // Every return below must set this back to true, including the early one for a machine without
    // toolset files.
    m_assignmentManager.setModelsAreReady(false);
    emit defaultGroupingModelAboutToChange();
    m_assignmentManager.clearAllToolAssignments();
    m_store->defaultGroupingModel()->clearAll();

    // Tested after the clearing, so switching to a machine without toolset files doesn't leave the
    // previous machine's toolsets standing.
    if (!machine || machine->defaultGroupingFiles.empty()) {
        m_assignmentManager.setModelsAreReady(true);
        return {};
    }
    const QString folderWord = QString::fromStdString(machine->defaultToolLibrary);
    const QString basePath = QStringLiteral(":/default_groupings/%1/groupings/").arg(folderWord);
    // An empty folder word is only logged. The path then reads ":/default_groupings//groupings/"
    // and the files are still tried.
    if (folderWord.isEmpty()) {
        qCWarning(logTools) << "defaultToolLibrary string empty while grouping files specified. Base path:"
                            << basePath;
    }
    const int loaded = loadDefaultGroupingFiles(basePath, machine->defaultGroupingFiles);
    emit defaultGroupingModelChanged();
    emit defaultGroupingsReloaded(loaded, int(machine->defaultGroupingFiles.size()));

    // Needs the refilled model, since the UUIDs to compare against are read from it.
    removeUserCopiesOfDefaults();
    // The toolsets just read hold the values from the files, so the recorded edits have to be
    // applied again after each refill.
    reapplyDefaultGroupingOverrides();
    m_selection->reconnectPaletteRoleWatch();
    m_assignmentManager.setModelsAreReady(true);

    // One toolset is enough for success: 1 of 5 files counts as loaded, 0 of 5 as failed.
    if (loaded == 0) {
        qCWarning(logTools) << "=== Loading default groupings for machine - FAILED (none loaded) ===";
        return {};
    }
    DefaultsLoad load {true, false};
    if (machineType == Machine::Aquellon)
        load.selectionAnnounced = selectFirstDefaultGrouping();
    return load;
}

// Returns how many of the files became toolsets.
int RvToolLibrary::loadDefaultGroupingFiles(
    const QString &basePath, const std::vector<std::string> &fileNames)
{
    int loaded = 0;
    for (const std::string &fileName : fileNames) {
        const QString path = basePath + QString::fromStdString(fileName);
        // Only logs; the read below is still attempted.
        if (!QFile::exists(path))
            qCWarning(logTools) << "Resource path does not exist before open attempt:" << path;
        const std::optional<QJsonObject> object = ToolStore::readJsonObjectFile(
            path, "Failed to open grouping file:", "Invalid JSON format in grouping file:");
        // A file that can't be read or parsed is skipped, and the remaining ones still load.
        if (!object)
            continue;
        RvToolGrouping *toolset = m_store->readGrouping(*object);
        if (!toolset) {
            qCWarning(logTools) << "Failed to parse grouping JSON from file:" << path;
            continue;
        }
        // When two files carry the same UUID, the one listed first stays. The model didn't take
        // the second toolset, so it is deleted here.
        if (!m_store->defaultGroupingModel()->addGrouping(toolset)) {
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
void RvToolLibrary::removeUserCopiesOfDefaults()
{
    QSet<QUuid> builtIn;
    for (int row = 0; row < m_store->defaultGroupingModel()->numGroupings(); ++row) {
        if (RvToolGrouping *toolset = m_store->defaultGroupingModel()->getGroupingAt(row))
            builtIn.insert(toolset->uuid());
    }
    // Runs from the last row down because a removal shifts the rows after it. With matches in rows
    // 1 and 2, going up would remove row 1, find the old row 2 in its place and step past it.
    for (int row = m_store->groupingModel()->numGroupings() - 1; row >= 0; --row) {
        RvToolGrouping *toolset = m_store->groupingModel()->getGroupingAt(row);
        if (!toolset || !builtIn.contains(toolset->uuid()))
            continue;
        // The file goes first, while the toolset pointer is certain to be valid; removing the row
        // may end its life.
        toolset->deleteFromDisk();
        m_store->groupingModel()->removeGrouping(row);
    }
}

// The watercolour machine starts on its first built-in toolset. Returns
// whether selectedGroupingIDChanged was emitted.
bool RvToolLibrary::selectFirstDefaultGrouping()
{
    RvToolGrouping *first = m_store->defaultGroupingModel()->getGroupingAt(0);
    if (!first)
        return false;
    const QString id = first->uuid().toString();
    // The ID alone isn't enough: it must also lead to an existing toolset, otherwise the selection
    // is set again below.
    if (m_selection->groupingID() == id && m_selection->grouping())
        return false;
    // Compared before the ID is set, as afterwards the two would be equal. When the ID was already
    // the same the result is false, and loadDefaultGroupingsForMachine can still announce the
    // replaced object.
    const bool changed = m_selection->groupingID() != id;
    m_selection->setGroupingID(id);
    return changed;
}

void RvToolLibrary::recordDefaultGroupingOverride(
    const QString &groupingID, RvTool *settings, const QString &name, const QVariantMap &various)
{
    if (!settings) {
        qCWarning(logTools) << "recordDefaultGroupingOverride: null settings (ignored)";
        return;
    }
    // Edits are filed under the toolset's UUID because a reload replaces the toolset objects. Text
    // that isn't a UUID parses to the null one and is refused.
    const QUuid uuid = QUuid::fromString(groupingID);
    if (uuid.isNull()) {
        qCWarning(logTools) << "recordDefaultGroupingOverride: invalid grouping ID" << groupingID
                            << "(ignored)";
        return;
    }
    m_builtInEdits->record(uuid, *settings, name, various);
}

// Works on whatever the built-in model holds now, so it belongs after the files are loaded.
void RvToolLibrary::reapplyDefaultGroupingOverrides()
{
    if (m_store->defaultGroupingModel())
        m_builtInEdits->reapply(*m_store->defaultGroupingModel());
}
