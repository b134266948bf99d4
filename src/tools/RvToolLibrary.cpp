// The tool library object: construction and teardown, the start-up wiring,
// the models, the lookups, saving and the reactions to removed palettes.
#include "tools/RvToolLibrary.h"

#include <QCoreApplication>

#include "settings/JSettings.h"
#include "settings/VersionManager.h"
#include "tools/BuiltInToolsets.h"
#include "tools/RvCombinedProxyModel.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolModel.h"
#include "tools/ToolChangeRows.h"
#include "tools/ToolEditing.h"
#include "tools/ToolImportExport.h"
#include "tools/ToolPaths.h"
#include "tools/ToolSelection.h"
#include "tools/ToolStore.h"
#include "tools/ToolsetEditCopy.h"

namespace rv::tools {

// Building follows the declaration order of the members. The store comes first because each later
// part keeps a reference to it, and the selection comes before the two parts that take it as well.
// The lambdas handed over as ties let the parts raise the library's signals without knowing the
// library. They capture this, so no part may outlive the library. Members are destroyed in reverse
// order, which removes every dependent part before the store.
RvToolLibrary::RvToolLibrary(QObject *parent)
    : QObject(parent)
    , m_store(std::make_unique<ToolStore>(*this,
          ToolStore::Ties {[this] { emit modelChanged(); },
              [this](const QString &operation, const QString &message) {
                  emit operationFailed(operation, message);
              },
              [this] { emit machineContextApplied(); }}))
    , m_selection(std::make_unique<ToolSelection>(*m_store))
    , m_changeRows(std::make_unique<ToolChangeRows>(*m_store))
    , m_builtInToolsets(std::make_unique<BuiltInToolsets>(*m_store, m_assignmentManager, *m_selection,
          BuiltInToolsets::Ties {[this] { emit defaultGroupingModelAboutToChange(); },
              [this] { emit defaultGroupingModelChanged(); },
              [this](int loaded, int expected) { emit defaultGroupingsReloaded(loaded, expected); }}))
    , m_editing(std::make_unique<ToolEditing>(*m_store, m_assignmentManager, *m_selection,
          ToolEditing::Ties {[this] { emit modelChanged(); }, [this] { emit groupingModelChanged(); },
              [this](const QString &toolID, const QString &from, const QString &to) {
                  emit toolMoved(toolID, from, to);
              },
              [this] { emit operationInProgressChanged(); },
              [this](const QString &id) { return getToolByID(id); }}))
    , m_importExport(std::make_unique<ToolImportExport>(*m_store,
          ToolImportExport::Ties {[this] { emit modelChanged(); }, [this] { emit groupingModelChanged(); }}))
{
    // Relayed before the load, so that a selection signal raised while the files are read already
    // passes through the library.
    relaySelectionSignals();
    emit combinedGroupingModelChanged();
    emit combinedPaletteModelChanged();

    m_store->load();
    // Connected only after the load, so that rows and resets from filling the palette lists don't
    // reach the removal handlers.
    connectPaletteRemovalHandlers();
}

RvToolLibrary::~RvToolLibrary()
{
    // The store calls this lambda back during its teardown, while the library's members still
    // exist. Emitting from the QObject base destructor would be too late, since the store and the
    // selection would be gone by then.
    m_store->tearDown([this] {
        // QML bindings let go of the models; at process exit nobody listens.
        if (QCoreApplication::instance() && !QCoreApplication::closingDown()) {
            emit modelChanged();
            emit groupingModelChanged();
            emit defaultGroupingModelChanged();
            emit templateModelChanged();
            emit combinedGroupingModelChanged();
        }
        // Cut in every case, at process exit too. QObject would drop these connections only in its
        // own destructor, after the members are gone, so a palette row removed in between would
        // run a handler on a store that is being destroyed.
        m_store->combinedPaletteModel().disconnect(this);
        m_store->combinedPaletteModel().disconnect(m_selection.get());
    });
}

void RvToolLibrary::setVersionManager(settings::VersionManager *versionManager)
{
    // The old manager is read before the store is given the new one, as the store holds the only
    // pointer to it here. Its config manager is a separate sender and needs a disconnect of its
    // own. Passing the same manager twice therefore still leaves one connection per signal, not
    // two.
    if (settings::VersionManager *previous = m_store->versionManager()) {
        previous->disconnect(this);
        if (settings::PlotterConfigManager *configs = previous->plotterConfigManager())
            configs->disconnect(this);
    }
    m_store->setVersionManager(versionManager);
    if (versionManager) {
        if (settings::PlotterConfigManager *configs = versionManager->plotterConfigManager()) {
            connect(configs, &settings::PlotterConfigManager::currentConfigSwitched, this,
                &RvToolLibrary::applyMachineContext);
        }
        connect(versionManager, &settings::VersionManager::selectedMachineChanged, this,
            &RvToolLibrary::onSelectedMachineChanged);
    }
    // Runs for a null manager too, so the tools don't keep waiting for a signal before the change
    // of manager reaches them. The built-in toolsets aren't loaded here: that takes a machine
    // change or a direct call of loadMachineDefaults.
    applyMachineContext();
}

// The machine's defaults replace the built-in toolsets first, so the new
// ones are stamped together with everything else.
void RvToolLibrary::onSelectedMachineChanged(int machineType)
{
    // The result isn't looked at, so the machine context is applied even when loading the defaults
    // returns false.
    loadMachineDefaults(machineType);
    applyMachineContext();
}

void RvToolLibrary::setSettings(settings::JSettings *settings)
{
    m_store->setSettings(settings);
    if (settings) {
        // The unique connection keeps a second call with the same settings object from applying
        // the context twice per change. Qt can only compare member function slots for this, so the
        // slot must not become a lambda.
        connect(settings, &settings::JSettings::sv85InstallBaseZOverrideChanged, this,
            &RvToolLibrary::applyMachineContext, Qt::UniqueConnection);
        connect(settings, &settings::JSettings::sv85EscapeMarginOverrideChanged, this,
            &RvToolLibrary::applyMachineContext, Qt::UniqueConnection);
    }
    applyMachineContext();
}

void RvToolLibrary::setGroupingStrategy(RvToolAssignmentManager::GROUPING strategy)
{
    m_assignmentManager.setGroupingStrategy(strategy);
}

QString RvToolLibrary::toolsLocation() const
{
    return ToolPaths::appDataFolder();
}

// The common slot for a switched plotter config, a changed machine and the two override settings.
// It takes no arguments, so signals with different parameters can all connect to it.
void RvToolLibrary::applyMachineContext()
{
    m_store->applyMachineContext();
}

RvToolModel *RvToolLibrary::model() const
{
    return m_store->model();
}

QList<RvTool *> RvToolLibrary::fillToolsInOrder() const
{
    QList<RvTool *> tools;
    // A selected toolset decides alone: when it has no tools the result is empty, and the
    // library's custom tools aren't used instead. With the entries A, null, B the result is A, B.
    // Tools of a toolset count whether or not they are custom.
    if (RvToolGrouping *toolset = getSelectedGrouping()) {
        for (RvTool *tool : toolset->toolModel()->getTools()) {
            if (tool)
                tools << tool;
        }
        return tools;
    }
    // Without a selected toolset only custom tools are offered, in the order of the main list. A
    // missing model gives an empty list.
    if (const RvToolModel *toolModel = model()) {
        for (RvTool *tool : toolModel->getTools()) {
            if (tool && tool->isCustom())
                tools << tool;
        }
    }
    return tools;
}

RvToolModel *RvToolLibrary::templateModel() const
{
    return m_store->templateModel();
}

RvToolGroupingModel *RvToolLibrary::groupingModel() const
{
    return m_store->groupingModel();
}

RvToolGroupingModel *RvToolLibrary::defaultGroupingModel() const
{
    return m_store->defaultGroupingModel();
}

QAbstractItemModel *RvToolLibrary::combinedGroupingModel() const
{
    return m_store->combinedGroupingModel();
}

// Points at an object held by the store, so unlike model() it is never null. The caller must not
// delete it.
RvCombinedPaletteProxyModel *RvToolLibrary::combinedPaletteModel()
{
    return &m_store->combinedPaletteModel();
}

// The property is declared CONSTANT, so bindings read this address once and are never told of
// another. The object may change its rows but must not be replaced during the library's life.
RvDefaultPalettesModel *RvToolLibrary::defaultPalettesModel()
{
    return &m_store->defaultPalettesModel();
}

RvUserPalettesModel *RvToolLibrary::userPalettesModel()
{
    return &m_store->userPalettesModel();
}

QString RvToolLibrary::userPalettesPath() const
{
    return ToolPaths::userPalettesFolder();
}

QString RvToolLibrary::groupingsPath() const
{
    return ToolPaths::toolsetFolder();
}

bool RvToolLibrary::saveToFile(RvTool *tool)
{
    // False here means that nothing was written, the same answer as for a failed write. A caller
    // that must tell the two apart checks isEdited() first.
    if (!tool || !tool->isEdited())
        return false;
    return m_store->saveToolFile(*tool, tr("Save Tool"));
}

bool RvToolLibrary::saveAllToDisk(QString *errorString)
{
    return m_store->saveAllToDisk(errorString);
}

void RvToolLibrary::setWritethroughMode(bool writethrough)
{
    // An unchanged value raises no signal, which keeps two-way bindings from going round in
    // circles. The mode starts as true, so setting true first does nothing.
    if (writethrough == m_isWritethroughMode)
        return;
    // Stored before the signal, so that listeners reading the property get the new value.
    m_isWritethroughMode = writethrough;
    emit writethroughModeChanged();
}

RvTool *RvToolLibrary::getTool(int index) const
{
    // The model is checked before use, so a missing list looks like a row outside it: null here
    // and for the toolsets, 0 in numTools.
    return model() ? model()->getTool(index) : nullptr;
}

RvToolGrouping *RvToolLibrary::getGrouping(int index) const
{
    return groupingModel() ? groupingModel()->getGroupingAt(index) : nullptr;
}

RvToolGrouping *RvToolLibrary::getDefaultGrouping(int index) const
{
    return defaultGroupingModel() ? defaultGroupingModel()->getGroupingAt(index) : nullptr;
}

int RvToolLibrary::numTools() const
{
    return model() ? model()->numTools() : 0;
}

// Passes no model and so gets the full search. ToolEditing receives this same lookup as a tie, so
// edits find tools in the same order as the views do.
RvTool *RvToolLibrary::getToolByID(const QString &id)
{
    return getToolByID(id, nullptr);
}

RvTool *RvToolLibrary::getToolByID(const QString &id, RvToolModel *modelOverride) const
{
    // Any textual UUID passes here, but the maps match the braced
    // lower-case text exactly.
    if (id.isEmpty() || QUuid::fromString(id).isNull())
        return nullptr;
    // No fallback: an ID missing from the given model gives null even if another list has it.
    if (modelOverride)
        return modelOverride->getToolByID(id);
    // The order matters when an ID occurs more than once. If a tool is both in the selected
    // toolset and in the main list, the toolset's object is returned, so changing the selection
    // can change the answer for the same ID.
    if (RvToolGrouping *selected = getSelectedGrouping()) {
        if (RvTool *tool = selected->getToolByID(id))
            return tool;
    }
    if (RvTool *tool = m_store->mainListTool(id))
        return tool;
    // The last and widest search, reached only when neither the selected toolset nor the main list
    // has the ID.
    return m_store->findToolInAnyGrouping(id);
}

// Doesn't depend on the selection and never falls back to the main list. An empty or unknown
// toolset ID gives null, as does a tool that is not a member.
RvTool *RvToolLibrary::getToolByIDInGrouping(const QString &toolID, const QString &groupingID) const
{
    if (groupingID.isEmpty())
        return nullptr;
    RvToolGrouping *toolset = m_store->findGrouping(groupingID);
    return toolset ? toolset->getToolByID(toolID) : nullptr;
}

QString RvToolLibrary::findToolAssignmentByGrouping(const QString &key)
{
    return m_assignmentManager.findToolAssignmentByGrouping(key);
}

// Has the existing model announce a reset. The model object stays the same, so modelChanged isn't
// raised.
void RvToolLibrary::refreshModel()
{
    if (RvToolModel *tools = model())
        tools->announceReset();
}

void RvToolLibrary::connectPaletteRemovalHandlers()
{
    const RvCombinedPaletteProxyModel *palettes = &m_store->combinedPaletteModel();
    // Handled before the removal because the rows can still be read at this point. Both ends are
    // included: first 2 and last 4 mean three palettes.
    connect(palettes, &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this](
            const QModelIndex &, int first, int last) { m_store->forgetRemovedPaletteChoices(first, last); });
    // Handled after the removal, since only then does the selected palette fail to resolve. The
    // selection is the receiver, so Qt drops the connection when it is destroyed.
    connect(
        palettes, &QAbstractItemModel::rowsRemoved, m_selection.get(), &ToolSelection::dropUnresolvedPalette);
    // A reset announces no removed rows, so a selected palette that vanishes in one has to be
    // looked for separately.
    connect(
        palettes, &QAbstractItemModel::modelReset, m_selection.get(), &ToolSelection::dropUnresolvedPalette);
}

bool RvToolLibrary::loadMachineDefaults(int machineType)
{
    return m_builtInToolsets->loadMachineDefaults(machineType);
}

bool RvToolLibrary::reloadDefaultGroupings()
{
    return m_builtInToolsets->reload();
}

// The edits are kept in the BuiltInToolsets part, which lives as long as the library, and not in
// the toolset objects, which a reload replaces.
void RvToolLibrary::recordDefaultGroupingOverride(
    const QString &groupingID, RvTool *settings, const QString &name, const QVariantMap &various)
{
    m_builtInToolsets->recordEdit(groupingID, settings, name, various);
}

void RvToolLibrary::reapplyDefaultGroupingOverrides()
{
    m_builtInToolsets->reapplyEdits();
}

bool RvToolLibrary::operationInProgress() const
{
    return m_editing->operationInProgress();
}

void RvToolLibrary::ensureCustomToolsGrouping()
{
    m_editing->ensureCustomToolsGrouping();
}

bool RvToolLibrary::createNewGrouping(const QString &name)
{
    return m_editing->createNewGrouping(name);
}

// Since the guard is a flag and not a counter, holds don't nest. Call endOperation once on every
// path after a true result, early returns included. After false don't call it, as that would
// release the hold of whoever has it.
bool RvToolLibrary::beginOperation()
{
    return m_editing->beginOperation();
}

void RvToolLibrary::endOperation()
{
    m_editing->endOperation();
}

bool RvToolLibrary::newEmptyGrouping()
{
    return m_editing->newEmptyGrouping();
}

QStringList RvToolLibrary::getGroupingNames() const
{
    return m_editing->groupingNames();
}

bool RvToolLibrary::duplicateGrouping(
    RvToolGrouping *sourceGrouping, const QString &newGroupingName, RvTool *override)
{
    return m_editing->duplicateGrouping(sourceGrouping, newGroupingName, override);
}

bool RvToolLibrary::createNewTool(const QString &name)
{
    return m_editing->createNewTool(name);
}

QString RvToolLibrary::createNewToolInGrouping(const QString &name, const QString &targetGroupingId)
{
    return m_editing->createNewToolInGrouping(name, targetGroupingId);
}

bool RvToolLibrary::createNewToolFromTemplate(int index)
{
    return m_editing->createNewToolFromTemplate(index);
}

// The index is one higher than the row getDefaultGrouping takes: row 2 there is index 3 here.
QString RvToolLibrary::createToolFromDefaultGrouping(
    int groupingIndex, const QString &newToolName, const QString &targetGroupingId)
{
    return m_editing->createToolFromDefaultGrouping(groupingIndex, newToolName, targetGroupingId);
}

bool RvToolLibrary::updateTool(const QString &name, float width, float refillDist, float xOffset,
    float yOffset, float xClearance, float yClearance, const QString &vendor, const QString &product,
    const QString &id)
{
    Q_UNUSED(product)
    return m_editing->updateTool(
        name, width, refillDist, xOffset, yOffset, xClearance, yClearance, vendor, id);
}

bool RvToolLibrary::removeTool(int index)
{
    return m_editing->removeTool(index);
}

bool RvToolLibrary::deleteToolPermanently(RvTool *tool)
{
    return m_editing->deleteToolPermanently(tool);
}

RvTool *RvToolLibrary::duplicateTool(RvTool *tool)
{
    return m_editing->duplicateTool(tool);
}

// The old copy must not be used after this call. Keep the returned pointer in its place.
RvTool *RvToolLibrary::replaceEditCopy(RvTool *oldCopy, RvTool *source)
{
    return m_editing->replaceEditCopy(oldCopy, source);
}

// Commit first with updateToolFromTool if the edits are wanted, because the copy is gone
// afterwards.
void RvToolLibrary::releaseEditCopy(RvTool *copy)
{
    m_editing->releaseEditCopy(copy);
}

bool RvToolLibrary::updateToolFromTool(RvTool *target, RvTool *source)
{
    return m_editing->updateToolFromTool(target, source);
}

// Called before applyToolsetEditCopy, which needs the returned map to know what each member keeps.
// Both go straight to ToolsetEditCopy, past the editing part and its operation guard.
QVariantMap RvToolLibrary::prepareToolsetEditCopy(RvToolGrouping *grouping, RvTool *copy)
{
    return ToolsetEditCopy::prepare(grouping, copy);
}

bool RvToolLibrary::applyToolsetEditCopy(RvToolGrouping *grouping, RvTool *copy, const QVariantMap &various)
{
    return ToolsetEditCopy::apply(grouping, copy, various);
}

bool RvToolLibrary::createToolFromTool(RvTool *sourceTool, const QString &newName)
{
    return m_editing->createToolFromTool(sourceTool, newName);
}

bool RvToolLibrary::copyToolToGrouping(RvTool *tool, RvToolGrouping *targetGrouping, const QString &name)
{
    return m_editing->copyToolToGrouping(tool, targetGrouping, name);
}

bool RvToolLibrary::copyToolToGroupingByID(const QString &toolID, const QString &targetGroupingID)
{
    return m_editing->copyToolToGroupingByID(toolID, targetGroupingID);
}

// The editing part reports moves through the tie set in the constructor, which raises toolMoved
// with the tool's ID and the two toolset IDs.
bool RvToolLibrary::moveToolToGrouping(
    RvTool *tool, RvToolGrouping *sourceGrouping, RvToolGrouping *targetGrouping)
{
    return m_editing->moveToolToGrouping(tool, sourceGrouping, targetGrouping);
}

bool RvToolLibrary::moveToolToGroupingByID(
    const QString &toolID, const QString &sourceGroupingID, const QString &targetGroupingID)
{
    return m_editing->moveToolToGroupingByID(toolID, sourceGroupingID, targetGroupingID);
}

bool RvToolLibrary::moveToolToGroup(const QString &toolId, const QString &targetGroupId)
{
    return m_editing->moveToolToGroup(toolId, targetGroupId);
}

bool RvToolLibrary::groupingNameExists(const QString &name) const
{
    return m_editing->groupingNameExists(name);
}

// The name is only text and isn't reserved, so create the toolset before asking for another name
// from the same base.
QString RvToolLibrary::generateUniqueGroupingName(const QString &baseName) const
{
    return m_editing->generateUniqueGroupingName(baseName);
}

bool RvToolLibrary::exportToolToFile(
    RvTool *tool, const QString &filePath, quint32 major, quint32 minor, quint32 patch)
{
    return m_importExport->exportToolToFile(tool, filePath, major, minor, patch);
}

bool RvToolLibrary::exportGroupingToFile(
    RvToolGrouping *grouping, const QString &filePath, quint32 major, quint32 minor, quint32 patch)
{
    return m_importExport->exportGroupingToFile(grouping, filePath, major, minor, patch);
}

bool RvToolLibrary::importToolFromFile(const QString &filePath)
{
    return m_importExport->importToolFromFile(filePath, nullptr);
}

bool RvToolLibrary::importToolFromFile(const QString &filePath, RvToolGrouping *targetGrouping)
{
    return m_importExport->importToolFromFile(filePath, targetGrouping);
}

// Meant to be asked before importGroupingFromFileWithOverwrite, so that the user's answer can
// become its overwrite argument.
int RvToolLibrary::checkImportCollision(const QString &filePath) const
{
    return m_importExport->checkImportCollision(filePath);
}

QString RvToolLibrary::importGroupingFromFile(const QString &filePath)
{
    return m_importExport->importGroupingFromFile(filePath);
}

QString RvToolLibrary::importGroupingFromFileWithOverwrite(const QString &filePath, bool overwrite)
{
    return m_importExport->importGroupingFromFileWithOverwrite(filePath, overwrite);
}

QList<RvToolGrouping *> RvToolLibrary::getGroupingsForImport() const
{
    return m_importExport->groupingsForImport();
}

RvToolGrouping *RvToolLibrary::getGroupingByName(const QString &name) const
{
    return m_importExport->groupingByName(name);
}

// Takes JSON that is already parsed instead of a path. It isn't invokable, so only C++ code can
// call it.
GroupingImportResult RvToolLibrary::importGroupingFromProjectJson(const QJsonObject &object)
{
    return m_importExport->importGroupingFromProjectJson(object);
}

// The ties of the import part cover only the tool and toolset models, so no library signal of
// theirs announces a changed palette list.
bool RvToolLibrary::importPaletteFromFile(const QString &filePath)
{
    return m_importExport->importPaletteFromFile(filePath);
}

bool RvToolLibrary::exportPaletteToFile(RvPaletteWrapper *palette, const QString &filePath)
{
    return m_importExport->exportPaletteToFile(palette, filePath);
}

RvPaletteWrapper *RvToolLibrary::duplicatePalette(RvPaletteWrapper *sourcePalette)
{
    return m_importExport->duplicatePalette(sourcePalette);
}

QVariantMap RvToolLibrary::checkPaletteImportCollision(const QString &filePath) const
{
    return m_importExport->checkPaletteImportCollision(filePath);
}

bool RvToolLibrary::importPaletteFromFileWithOverwrite(const QString &filePath, bool overwrite)
{
    return m_importExport->importPaletteFromFileWithOverwrite(filePath, overwrite);
}

QString RvToolLibrary::generateUniquePaletteName(const QString &baseName) const
{
    return m_importExport->generateUniquePaletteName(baseName);
}

}  // namespace rv::tools
