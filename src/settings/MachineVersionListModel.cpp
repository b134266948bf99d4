/*
 * Presents the manager's filtered machine list as flat rows, one display name each. Row numbers
 * here count listed entries only, while callers of setSelectedMachine pass a position in the full
 * list, which is converted before it is stored.
 */
#include "settings/MachineVersionListModel.h"

#include "settings/VersionManager.h"

#include <algorithm>

namespace rv::settings {

MachineVersionListModel::MachineVersionListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

const VersionManager *MachineVersionListModel::manager() const
{
    // Null when the parent is missing or of another type; the callers then act as if the list were
    // empty.
    return qobject_cast<const VersionManager *>(parent());
}

int MachineVersionListModel::rowCount(const QModelIndex &parent) const
{
    const VersionManager *versions = manager();
    // A flat list: no row has children.
    if (parent.isValid() || !versions)
        return 0;
    int count = 0;
    for (const MachineListEntry &entry : versions->machineList())
        count += versions->isListed(entry) ? 1 : 0;
    return count;
}

QVariant MachineVersionListModel::data(const QModelIndex &index, int role) const
{
    const VersionManager *versions = manager();
    if (role != Qt::DisplayRole || !versions)
        return {};
    const MachineListEntry *entry = versions->visibleEntry(index.row());
    return entry ? QVariant(entry->displayName) : QVariant();
}

QHash<int, QByteArray> MachineVersionListModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}};
}

void MachineVersionListModel::setCurrentIndex(int index)
{
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
}

void MachineVersionListModel::setSelectedMachine(int row)
{
    const VersionManager *versions = manager();
    if (!versions || row < 0 || row >= static_cast<int>(versions->machineList().size()))
        return;
    // With entry 1 of the full list hidden, row 3 has two listed entries ahead of it and gives
    // index 2.
    const auto &machines = versions->machineList();
    const auto visibleAhead = std::count_if(machines.begin(), machines.begin() + row,
        [versions](const MachineListEntry &entry) { return versions->isListed(entry); });
    setCurrentIndex(static_cast<int>(visibleAhead));
}

void MachineVersionListModel::refresh()
{
    // No rows are cached, so an empty reset is enough to make views query them again.
    beginResetModel();
    endResetModel();
}

}  // namespace rv::settings
