#pragma once

#include <QAbstractListModel>

namespace rv::settings {

class VersionManager;

// The machines listed at the version manager's visibility level, read from
// the manager on every call, with the row of the selected machine.
class MachineVersionListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)

public:
    // The parent is the version manager whose list the model shows.
    explicit MachineVersionListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int currentIndex() const { return m_currentIndex; }
    // Emits every time, also for the same value: the machine selector
    // re-reads its row after each selection.
    void setCurrentIndex(int index);
    // Points currentIndex at the machine of the given full-list row: its
    // visible row, or for a hidden machine the number of visible rows ahead of it.
    void setSelectedMachine(int row);
    void refresh();

Q_SIGNALS:
    void currentIndexChanged();

private:
    const VersionManager *manager() const;

    int m_currentIndex = -1;
};

}  // namespace rv::settings
