#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QMap>
#include <QUuid>

namespace rv::tools {

class RvToolGrouping;

// A flat list of toolsets, indexed by the UUID each had when it was added.
// Removing a row deletes the toolset and its file; clearing deletes the
// toolsets only.
class RvToolGroupingModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role : int { NameRole = Qt::UserRole + 1 };

    explicit RvToolGroupingModel(QObject *parent = nullptr);
    ~RvToolGroupingModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE int numGroupings() const { return int(m_groupings.size()); }
    // Appends; refuses null and a UUID already indexed, leaving the refused
    // toolset to its caller.
    Q_INVOKABLE bool addGrouping(rv::tools::RvToolGrouping *grouping);
    // Appends too: toolsets are never inserted before existing rows.
    Q_INVOKABLE bool insertGrouping(rv::tools::RvToolGrouping *grouping);
    Q_INVOKABLE rv::tools::RvToolGrouping *getGroupingByID(const QUuid &uuid) const;
    Q_INVOKABLE rv::tools::RvToolGrouping *getGroupingAt(int index) const;
    Q_INVOKABLE QList<rv::tools::RvToolGrouping *> getGroupings() const { return m_groupings; }
    // Appends a toolset of its own named "New Grouping <row count + 1>".
    Q_INVOKABLE bool newEmptyGrouping();
    Q_INVOKABLE bool renameGrouping(int row, const QString &newName);
    // Clears the parent's "selectedGroupingID" when it names the toolset,
    // deletes the toolset's file (a built-in one's too), then the toolset.
    Q_INVOKABLE bool removeGrouping(int index);
    // Makes every view re-read all rows. QML knows it under this name; it
    // hides the inherited signal's name in C++ only.
    Q_INVOKABLE void layoutChanged();
    Q_INVOKABLE void clearAll();

private:
    void refreshRowOf(const RvToolGrouping *grouping);
    void clearSelectionOf(const RvToolGrouping &grouping) const;

    QList<RvToolGrouping *> m_groupings;
    QMap<QUuid, RvToolGrouping *> m_groupingsById;
};

}  // namespace rv::tools
