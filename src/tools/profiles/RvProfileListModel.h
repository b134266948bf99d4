#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QUuid>

#include <memory>
#include <vector>

#include "tools/profiles/RvProfile.h"

namespace rv::tools {

// Every loaded profile in the order added (built-in first, then user files,
// then new ones), and as rows the profiles that list the current machine type
// (all while no machine type is set). Owns the records.
class RvProfileListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { NameRole = Qt::UserRole + 1, UuidRole, IsDefaultRole, MachineTypesRole };

    using QAbstractListModel::QAbstractListModel;
    ~RvProfileListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE int count() const { return static_cast<int>(m_visible.size()); }

    // Ignored when a profile with that UUID is already held.
    void addProfile(std::unique_ptr<RvProfile> profile);
    void removeProfile(const QUuid &uuid);
    void clear();
    // -1 shows every profile.
    void setMachineTypeFilter(int machineType);
    int machineTypeFilter() const { return m_machineType; }

    RvProfile *profileAt(int row) const;
    // Any held profile, visible or not.
    RvProfile *findProfile(const QUuid &uuid) const;
    int rowOfProfile(const QUuid &uuid) const;
    // All held profiles in the order they were added.
    const std::vector<std::unique_ptr<RvProfile>> &allProfiles() const { return m_all; }
    // Tells views that the name of this profile's row changed.
    void notifyNameChanged(const QUuid &uuid);

Q_SIGNALS:
    void profileListChanged();

private:
    bool passesFilter(const RvProfile &profile) const;

    std::vector<std::unique_ptr<RvProfile>> m_all;
    std::vector<RvProfile *> m_visible;
    QHash<QUuid, RvProfile *> m_byUuid;
    int m_machineType = -1;
};

}  // namespace rv::tools
