/*
 * Holds the profile records and shows a filtered part of them as rows. One vector owns the
 * records; the row vector and the UUID hash hold raw pointers into it, so a record leaves those
 * two before it is destroyed. Rows keep the order of the owning vector, because adding appends to
 * both and a filter change rebuilds the rows from it.
 */
#include "tools/profiles/RvProfileListModel.h"

#include <algorithm>

namespace rv::tools {

RvProfileListModel::~RvProfileListModel() = default;

int RvProfileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant RvProfileListModel::data(const QModelIndex &index, int role) const
{
    const RvProfile *profile = index.isValid() ? profileAt(index.row()) : nullptr;
    if (!profile)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return profile->name;
    case UuidRole:
        return profile->uuidText();
    case IsDefaultRole:
        return profile->isDefault;
    case MachineTypesRole: {
        QVariantList types;
        for (int type : profile->machineTypes)
            types.append(type);
        return types;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> RvProfileListModel::roleNames() const
{
    return {{NameRole, "name"}, {UuidRole, "uuid"}, {IsDefaultRole, "isDefault"},
        {MachineTypesRole, "machineTypes"}};
}

void RvProfileListModel::addProfile(std::unique_ptr<RvProfile> profile)
{
    if (!profile || m_byUuid.contains(profile->uuid))
        return;
    // Taken before the move; the record itself stays at the same address while the owning vector
    // grows.
    RvProfile *held = profile.get();
    m_all.push_back(std::move(profile));
    m_byUuid.insert(held->uuid, held);
    if (passesFilter(*held)) {
        // The new row goes last, so its number is the count before insertion, and beginInsertRows
        // must run before m_visible changes. A profile the filter hides gets no row, but
        // profileListChanged is still emitted.
        const int row = count();
        beginInsertRows({}, row, row);
        m_visible.push_back(held);
        endInsertRows();
    }
    emit profileListChanged();
}

void RvProfileListModel::removeProfile(const QUuid &uuid)
{
    RvProfile *profile = m_byUuid.value(uuid);
    if (!profile)
        return;
    const int row = rowOfProfile(uuid);
    if (row >= 0) {
        beginRemoveRows({}, row, row);
        m_visible.erase(m_visible.begin() + row);
        endRemoveRows();
    }
    m_byUuid.remove(uuid);
    // Destroys the record, so pointers to it from findProfile or profileAt dangle from here on.
    std::erase_if(m_all, [profile](const auto &held) { return held.get() == profile; });
    emit profileListChanged();
}

void RvProfileListModel::clear()
{
    beginResetModel();
    m_visible.clear();
    m_byUuid.clear();
    m_all.clear();
    endResetModel();
    emit profileListChanged();
}

void RvProfileListModel::setMachineTypeFilter(int machineType)
{
    beginResetModel();
    m_machineType = machineType;
    m_visible.clear();
    // With the filter at 3, a profile listing {3, 5} gets a row and one listing {5} or nothing
    // does not.
    for (const auto &profile : m_all) {
        if (passesFilter(*profile))
            m_visible.push_back(profile.get());
    }
    endResetModel();
    emit profileListChanged();
}

RvProfile *RvProfileListModel::profileAt(int row) const
{
    return row >= 0 && row < count() ? m_visible[row] : nullptr;
}

RvProfile *RvProfileListModel::findProfile(const QUuid &uuid) const
{
    return m_byUuid.value(uuid);
}

// Gives -1 for an unknown UUID and also for a held profile that the filter hides.
int RvProfileListModel::rowOfProfile(const QUuid &uuid) const
{
    const auto found = std::find_if(m_visible.begin(), m_visible.end(),
        [&uuid](const RvProfile *profile) { return profile->uuid == uuid; });
    return found == m_visible.end() ? -1 : static_cast<int>(found - m_visible.begin());
}

void RvProfileListModel::notifyNameChanged(const QUuid &uuid)
{
    const int row = rowOfProfile(uuid);
    if (row < 0)
        return;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {NameRole});
}

bool RvProfileListModel::passesFilter(const RvProfile &profile) const
{
    return m_machineType == -1 || profile.listsMachineType(m_machineType);
}

}  // namespace rv::tools
