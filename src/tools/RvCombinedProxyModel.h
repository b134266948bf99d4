#pragma once

#include <QConcatenateTablesProxyModel>

namespace rv::tools {

// The toolset chooser's one list: the built-in toolsets (source 0) followed
// by the user's (source 1). defaultCount tells the view where the built-in
// part ends.
class RvCombinedProxyModel : public QConcatenateTablesProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int defaultCount READ defaultCount NOTIFY defaultCountChanged)

public:
    enum Role : int {
        NameRole = Qt::UserRole + 1,
        GroupingRole = Qt::UserRole + 2,
    };

    explicit RvCombinedProxyModel(QObject *parent = nullptr);

    // The row count of source 0, read afresh every time.
    int defaultCount() const;

    // Null models are ignored.
    Q_INVOKABLE void addGroupingSourceModel(QAbstractItemModel *model);
    Q_INVOKABLE void removeGroupingSourceModel(QAbstractItemModel *model);
    // The toolset of a joined row, or null.
    Q_INVOKABLE QObject *groupingAt(int row) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    // On every insertion, removal or reset anywhere in the list.
    void defaultCountChanged();
};

}  // namespace rv::tools
