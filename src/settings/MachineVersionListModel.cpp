#include "settings/MachineVersionListModel.h"

#include "settings/VersionManager.h"

MachineVersionListModel::MachineVersionListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

const VersionManager *MachineVersionListModel::manager() const
{
    return qobject_cast<const VersionManager *>(parent());
}

int MachineVersionListModel::rowCount(const QModelIndex &parent) const
{
    const VersionManager *versions = manager();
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
    if (role != Qt::DisplayRole || !versions || index.row() < 0)
        return {};
    int visibleRow = 0;
    for (const MachineListEntry &entry : versions->machineList()) {
        if (!versions->isListed(entry))
            continue;
        if (visibleRow == index.row())
            return entry.displayName;
        ++visibleRow;
    }
    return {};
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
    const int machineId = versions->machineList()[static_cast<std::size_t>(row)].machineId;
    int visibleAhead = 0;
    for (const MachineListEntry &entry : versions->machineList()) {
        if (entry.machineId == machineId) {
            setCurrentIndex(visibleAhead);
            return;
        }
        visibleAhead += versions->isListed(entry) ? 1 : 0;
    }
}

void MachineVersionListModel::refresh()
{
    beginResetModel();
    endResetModel();
}
