// The tool library object: construction and teardown, the start-up wiring,
// the lookups and the reactions to removed palettes.
#include "tools/RvToolLibrary.h"

#include <QCoreApplication>

#include "settings/JSettings.h"
#include "settings/VersionManager.h"
#include "tools/BuiltInToolsetEdits.h"
#include "tools/RvCombinedProxyModel.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolModel.h"
#include "tools/ToolChangeRows.h"
#include "tools/ToolMachineStamp.h"
#include "tools/ToolPaths.h"
#include "tools/ToolSelection.h"

RvToolLibrary::RvToolLibrary(QObject *parent)
    : QObject(parent)
    , m_selection(std::make_unique<ToolSelection>(static_cast<const ToolCatalog &>(*this)))
    , m_changeRows(std::make_unique<ToolChangeRows>(static_cast<const ToolCatalog &>(*this)))
    , m_builtInEdits(std::make_unique<BuiltInToolsetEdits>())
    , m_machineStamp(std::make_unique<ToolMachineStamp>())
{
    relaySelectionSignals();
    m_model = new RvToolModel(this);
    m_templateModel = new RvToolModel(this);
    m_groupingModel = new RvToolGroupingModel(this);
    m_defaultGroupingModel = new RvToolGroupingModel(this);

    m_combinedGroupingModel = new RvCombinedProxyModel(this);
    m_combinedGroupingModel->addGroupingSourceModel(m_defaultGroupingModel);
    m_combinedGroupingModel->addGroupingSourceModel(m_groupingModel);
    emit combinedGroupingModelChanged();

    m_combinedPaletteModel.addPaletteSourceModel(&m_defaultPalettesModel);
    m_combinedPaletteModel.addPaletteSourceModel(&m_userPalettesModel);
    emit combinedPaletteModelChanged();

    loadLibrary();
}

RvToolLibrary::~RvToolLibrary()
{
    // Taken out first, so nothing reads a half-destroyed model meanwhile.
    RvToolModel *model = std::exchange(m_model, nullptr);
    RvToolGroupingModel *groupingModel = std::exchange(m_groupingModel, nullptr);
    RvToolGroupingModel *defaultGroupingModel = std::exchange(m_defaultGroupingModel, nullptr);
    RvToolModel *templateModel = std::exchange(m_templateModel, nullptr);
    RvCombinedProxyModel *combinedGroupingModel = std::exchange(m_combinedGroupingModel, nullptr);

    // QML bindings let go of the models; at process exit nobody listens.
    if (QCoreApplication::instance() && !QCoreApplication::closingDown()) {
        emit modelChanged();
        emit groupingModelChanged();
        emit defaultGroupingModelChanged();
        emit templateModelChanged();
        emit combinedGroupingModelChanged();
    }

    m_combinedPaletteModel.disconnect(this);
    m_combinedPaletteModel.disconnect(m_selection.get());
    for (QObject *object : std::initializer_list<QObject *> {model, templateModel, combinedGroupingModel})
        object->disconnect();
    for (RvToolGroupingModel *toolsets : {groupingModel, defaultGroupingModel}) {
        for (int row = 0; row < toolsets->numGroupings(); ++row) {
            if (RvToolGrouping *toolset = toolsets->getGroupingAt(row))
                toolset->disconnect();
        }
    }

    delete combinedGroupingModel;
    delete model;
    delete templateModel;
    delete groupingModel;
    delete defaultGroupingModel;
}

void RvToolLibrary::setVersionManager(VersionManager *versionManager)
{
    if (m_versionManager) {
        m_versionManager->disconnect(this);
        if (PlotterConfigManager *configs = m_versionManager->plotterConfigManager())
            configs->disconnect(this);
    }
    m_versionManager = versionManager;
    if (versionManager) {
        if (PlotterConfigManager *configs = versionManager->plotterConfigManager()) {
            connect(configs, &PlotterConfigManager::currentConfigSwitched, this,
                &RvToolLibrary::applyMachineContext);
        }
        connect(versionManager, &VersionManager::selectedMachineChanged, this,
            &RvToolLibrary::onSelectedMachineChanged);
    }
    applyMachineContext();
}

// The machine's defaults replace the built-in toolsets first, so the new
// ones are stamped together with everything else.
void RvToolLibrary::onSelectedMachineChanged(int machineType)
{
    loadMachineDefaults(machineType);
    applyMachineContext();
}

void RvToolLibrary::setSettings(JSettings *settings)
{
    m_settings = settings;
    for (RvTool *tool : heldTools())
        tool->setSettings(settings);
    if (settings) {
        connect(settings, &JSettings::sv85InstallBaseZOverrideChanged, this,
            &RvToolLibrary::applyMachineContext, Qt::UniqueConnection);
        connect(settings, &JSettings::sv85EscapeMarginOverrideChanged, this,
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

QAbstractItemModel *RvToolLibrary::combinedGroupingModel() const
{
    return m_combinedGroupingModel;
}

void RvToolLibrary::setWritethroughMode(bool writethrough)
{
    if (writethrough == m_isWritethroughMode)
        return;
    m_isWritethroughMode = writethrough;
    emit writethroughModeChanged();
}

RvTool *RvToolLibrary::getTool(int index) const
{
    return m_model ? m_model->getTool(index) : nullptr;
}

RvToolGrouping *RvToolLibrary::getGrouping(int index) const
{
    return m_groupingModel ? m_groupingModel->getGroupingAt(index) : nullptr;
}

RvToolGrouping *RvToolLibrary::getDefaultGrouping(int index) const
{
    return m_defaultGroupingModel ? m_defaultGroupingModel->getGroupingAt(index) : nullptr;
}

int RvToolLibrary::numTools() const
{
    return m_model ? m_model->numTools() : 0;
}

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
    if (modelOverride)
        return modelOverride->getToolByID(id);
    if (RvToolGrouping *selected = getSelectedGrouping()) {
        if (RvTool *tool = selected->getToolByID(id))
            return tool;
    }
    if (RvTool *tool = m_model ? m_model->getToolByID(id) : nullptr)
        return tool;
    return findToolInAnyGrouping(id);
}

RvTool *RvToolLibrary::mainListTool(const QString &toolID) const
{
    return m_model ? m_model->getToolByID(toolID) : nullptr;
}

// Toolsets are found by UUID value (any text form); user toolsets first.
RvToolGrouping *RvToolLibrary::findGrouping(const QString &groupingID) const
{
    const QUuid uuid = QUuid::fromString(groupingID);
    for (RvToolGroupingModel *model : {m_groupingModel, m_defaultGroupingModel}) {
        if (!model)
            continue;
        if (RvToolGrouping *toolset = model->getGroupingByID(uuid))
            return toolset;
    }
    return nullptr;
}

RvPaletteWrapper *RvToolLibrary::findPalette(const QUuid &uuid) const
{
    return m_combinedPaletteModel.findPaletteByUuid(uuid);
}

// Called for every tool of a G-code job: no list is built on the way.
RvTool *RvToolLibrary::findToolInAnyGrouping(const QString &id) const
{
    for (const RvToolGroupingModel *model : {m_groupingModel, m_defaultGroupingModel}) {
        const int rows = model ? model->numGroupings() : 0;
        for (int row = 0; row < rows; ++row) {
            const RvToolGrouping *toolset = model->getGroupingAt(row);
            if (RvTool *tool = toolset ? toolset->getToolByID(id) : nullptr)
                return tool;
        }
    }
    return nullptr;
}

RvTool *RvToolLibrary::getToolByIDInGrouping(const QString &toolID, const QString &groupingID) const
{
    if (groupingID.isEmpty())
        return nullptr;
    RvToolGrouping *toolset = findGrouping(groupingID);
    return toolset ? toolset->getToolByID(toolID) : nullptr;
}

QString RvToolLibrary::findToolAssignmentByGrouping(const QString &key)
{
    return m_assignmentManager.findToolAssignmentByGrouping(key);
}

void RvToolLibrary::refreshModel()
{
    if (m_model)
        m_model->announceReset();
}

QList<RvTool *> RvToolLibrary::heldTools() const
{
    QList<RvTool *> tools;
    for (const RvToolModel *model : {m_model, m_templateModel}) {
        if (model)
            tools += model->getTools();
    }
    for (const RvToolGroupingModel *model : {m_groupingModel, m_defaultGroupingModel}) {
        const int rows = model ? model->numGroupings() : 0;
        for (int row = 0; row < rows; ++row) {
            if (const RvToolGrouping *toolset = model->getGroupingAt(row))
                tools += toolset->toolModel()->getTools();
        }
    }
    return tools;
}

void RvToolLibrary::connectPaletteRemovalHandlers()
{
    connect(&m_combinedPaletteModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this](const QModelIndex &, int first, int last) { forgetRemovedPaletteChoices(first, last); });
    connect(&m_combinedPaletteModel, &QAbstractItemModel::rowsRemoved, m_selection.get(),
        &ToolSelection::dropUnresolvedPalette);
    connect(&m_combinedPaletteModel, &QAbstractItemModel::modelReset, m_selection.get(),
        &ToolSelection::dropUnresolvedPalette);
}

// A palette that goes away is no machine's last choice any more.
void RvToolLibrary::forgetRemovedPaletteChoices(int first, int last)
{
    if (!m_settings || last < first)
        return;
    const QVariantMap lastChoices = m_settings->lastSelectedPaletteIDs();
    for (int row = first; row <= last; ++row) {
        const auto *palette = qobject_cast<RvPaletteWrapper *>(m_combinedPaletteModel.paletteAt(row));
        if (!palette)
            continue;
        const QString id = palette->uuid().toString();
        for (auto choice = lastChoices.cbegin(); choice != lastChoices.cend(); ++choice) {
            bool isNumber = false;
            const int machineType = choice.key().toInt(&isNumber);
            if (isNumber && choice.value().toString() == id)
                m_settings->removeLastSelectedPaletteForID(machineType);
        }
    }
}
