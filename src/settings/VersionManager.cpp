/*
 * Keeps the machine catalogue twice, as an ordered vector for rows and as a hash for lookup by id,
 * and ties the selection to three helpers. setSelectedMachine() drives the list model, the
 * configuration manager and the media-size model in that order. The media-size filter reads the
 * manager's current configuration whenever it runs, so the manager has to change before the filter
 * is applied and outlive it.
 */
#include "settings/VersionManager.h"

#include <algorithm>

#include "settings/MachineVersionListModel.h"
#include "settings/PlotterVersion.h"
#include "settings/RvMaterialExtentListModel.h"

namespace rv::settings {

namespace {

// Both ends count as inside; a NaN value is outside.
bool within(float value, float minimum, float maximum)
{
    return minimum <= value && value <= maximum;
}

}  // namespace

VersionManager::VersionManager(QObject *parent)
    : QObject(parent)
    , m_listModel(new MachineVersionListModel(this))
    , m_configManager(std::make_unique<PlotterConfigManager>())
    , m_materialModel(std::make_unique<RvMaterialExtentListModel>())
{
    m_materialModel->setFilter([this](const RvMaterialExtent &extent) {
        return mediaSizeFitsMachine(extent, m_configManager->currentConfig().get());
    });
    setVisibilityLevel(0);
    buildMachineList();
}

VersionManager::~VersionManager()
{
    // The filter captures this object and reads m_configManager, so its model goes first. Deleting
    // the list model here, while the members still exist, also takes it out of the child list, so
    // the QObject destructor does not delete it again.
    m_materialModel.reset();
    m_configManager.reset();
    delete m_listModel;
}

QAbstractListModel *VersionManager::machineListModel() const
{
    return m_listModel;
}

QAbstractListModel *VersionManager::materialExtentModel() const
{
    return m_materialModel.get();
}

void VersionManager::buildMachineList()
{
    m_machines.clear();
    m_index.clear();
    // The catalogue's order; the application lists level 0 only, the others
    // stay for machines the selector leaves out.
    for (const auto &model : machineCatalogue()) {
        const MachineListEntry entry {model->machineType, plotterVersionDisplayName(model->machineType),
            model->selectorLevel, static_cast<int>(m_machines.size())};
        m_machines.push_back(entry);
        m_index.insert(entry.machineId, entry);
    }
}

bool VersionManager::mediaSizeFitsMachine(const RvMaterialExtent &extent, const PlotterConfig *config)
{
    if (!config)
        return true;
    const auto fits = [config](float width, float height) {
        return within(width, config->paperXmin, config->paperXmax)
            && within(height, config->paperYmin, config->paperYmax);
    };
    // The sides are tested as given, then swapped: a 200 x 300 sheet fails limits of 0-300 in x
    // and 0-200 in y upright but passes turned.
    if (!fits(extent.width, extent.height) && !fits(extent.height, extent.width))
        return false;
    if (extent.machines.empty())
        return true;
    return std::find(extent.machines.begin(), extent.machines.end(), config->machineType)
        != extent.machines.end();
}

const MachineListEntry *VersionManager::visibleEntry(int visibleRow) const
{
    // Counts listed entries only: with levels 0, 1, 0 and visibility level 0, visible row 1 is the
    // third entry. The returned pointer holds until the list is rebuilt.
    int row = 0;
    for (const MachineListEntry &entry : m_machines) {
        if (!isListed(entry))
            continue;
        if (row == visibleRow)
            return &entry;
        ++row;
    }
    return nullptr;
}

int VersionManager::getMachineIDFromModelIndex(int index) const
{
    const MachineListEntry *entry = visibleEntry(index);
    return entry ? entry->machineId : m_machines.front().machineId;
}

void VersionManager::setSelectedMachine(Machine::MachineID version)
{
    // A machine outside the list gets an empty entry and behaves as row 0.
    auto entry = m_index.find(version);
    if (entry == m_index.end())
        entry = m_index.insert(version, MachineListEntry {});
    m_listModel->setSelectedMachine(entry->row);
    m_configManager->setMachineType(version);
    m_materialModel->applyFilter();
    // Sent last so that listeners find the helpers already updated; it is also sent when the same
    // machine is chosen again.
    Q_EMIT selectedMachineChanged(version);
}

void VersionManager::setVisibilityLevel(int level)
{
    m_visibilityLevel = level;
    m_listModel->refresh();
    Q_EMIT visibilityLevelChanged();
}

void VersionManager::setSettings(JSettings *settings)
{
    m_configManager->setSettings(settings);
}

bool VersionManager::isMachineVisible(Machine::MachineID machineId) const
{
    const auto entry = m_index.constFind(machineId);
    return entry != m_index.constEnd() && isListed(*entry);
}

}  // namespace rv::settings
