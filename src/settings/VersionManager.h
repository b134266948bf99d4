#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

#include "settings/MachineID.h"
#include "settings/PlotterConfigManager.h"

namespace rv::settings {

class JSettings;
class MachineVersionListModel;
class RvMaterialExtentListModel;
struct RvMaterialExtent;

// One selectable machine of the machine list.
struct MachineListEntry
{
    int machineId = 0;
    QString displayName;
    int level = 0;  // lowest visibility level that lists the machine
    int row = 0;  // position in the full list
};

// Owns the machine selection: the fixed list of selectable machines, its
// visible part as a list model, the current machine (PlotterConfigManager)
// and the standard media sizes filtered for it.
class VersionManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(PlotterConfigManager *plotterConfigManager READ plotterConfigManager CONSTANT)
    Q_PROPERTY(QAbstractListModel *machineListModel READ machineListModel CONSTANT)
    Q_PROPERTY(QAbstractListModel *materialExtentModel READ materialExtentModel CONSTANT)

public:
    explicit VersionManager(QObject *parent = nullptr);
    ~VersionManager() override;

    PlotterConfigManager *plotterConfigManager() const { return m_configManager.get(); }
    QAbstractListModel *machineListModel() const;
    QAbstractListModel *materialExtentModel() const;

    // The machine of the visible row; machine 1 for a row outside them.
    Q_INVOKABLE int getMachineIDFromModelIndex(int index) const;
    // Moves the list's current row, switches the current machine, re-filters
    // the media sizes, then announces the machine.
    Q_INVOKABLE void setSelectedMachine(Machine::MachineID version);

    void setVisibilityLevel(int level);
    int visibilityLevel() const { return m_visibilityLevel; }
    void setSettings(JSettings *settings);
    bool isMachineVisible(Machine::MachineID machineId) const;

    // The full list in display order.
    const std::vector<MachineListEntry> &machineList() const { return m_machines; }
    bool isListed(const MachineListEntry &entry) const { return entry.level <= m_visibilityLevel; }
    // The entry shown at the visible row; null for a row outside them.
    const MachineListEntry *visibleEntry(int visibleRow) const;

    // The media-size filter: the size fits the machine's paper limits upright
    // or turned, and names the machine or no machine at all. Without a
    // description every size passes.
    static bool mediaSizeFitsMachine(const RvMaterialExtent &extent, const PlotterConfig *config);

Q_SIGNALS:
    void selectedMachineChanged(Machine::MachineID machineID);
    void visibilityLevelChanged();

private:
    void buildMachineList();

    MachineVersionListModel *m_listModel;
    std::unique_ptr<PlotterConfigManager> m_configManager;
    std::unique_ptr<RvMaterialExtentListModel> m_materialModel;
    int m_visibilityLevel = 0;
    std::vector<MachineListEntry> m_machines;
    QHash<int, MachineListEntry> m_index;  // by machine id
};

}  // namespace rv::settings
