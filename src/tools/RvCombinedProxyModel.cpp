/*
 * Joins tool grouping models into one list and hands out the grouping object behind a row. The
 * first source's row count splits the list, so the built-in model must be added before the user's.
 * Names come from the sources through the base class, while grouping objects are looked up here.
 */
#include "tools/RvCombinedProxyModel.h"

#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"

namespace rv::tools {

RvCombinedProxyModel::RvCombinedProxyModel(QObject *parent)
    : QConcatenateTablesProxyModel(parent)
{
    // defaultCount is computed on demand, so changes to the joined rows announce it. The signal
    // also fires for the user's rows, when the count stays the same.
    connect(this, &QAbstractItemModel::rowsInserted, this, &RvCombinedProxyModel::defaultCountChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &RvCombinedProxyModel::defaultCountChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &RvCombinedProxyModel::defaultCountChanged);
}

int RvCombinedProxyModel::defaultCount() const
{
    const QList<QAbstractItemModel *> sources = sourceModels();
    return sources.isEmpty() || !sources.first() ? 0 : sources.first()->rowCount();
}

void RvCombinedProxyModel::addGroupingSourceModel(QAbstractItemModel *model)
{
    if (model)
        addSourceModel(model);
}

void RvCombinedProxyModel::removeGroupingSourceModel(QAbstractItemModel *model)
{
    if (model)
        removeSourceModel(model);
}

// Only the first two sources count: the built-in part, then the user's.
QObject *RvCombinedProxyModel::groupingAt(int row) const
{
    const QList<QAbstractItemModel *> sources = sourceModels();
    if (row < 0 || sources.isEmpty())
        return nullptr;
    // With 3 built-in rows, row 2 is the first model's last, and row 4 becomes row 1 of the
    // second.
    const int builtIn = defaultCount();
    const bool inFirst = sources.size() < 2 || row < builtIn;
    const auto *model = qobject_cast<const RvToolGroupingModel *>(inFirst ? sources.at(0) : sources.at(1));
    return model ? model->getGroupingAt(inFirst ? row : row - builtIn) : nullptr;
}

QVariant RvCombinedProxyModel::data(const QModelIndex &index, int role) const
{
    if (role == GroupingRole) {
        QObject *grouping = index.isValid() ? groupingAt(index.row()) : nullptr;
        return grouping ? QVariant::fromValue(grouping) : QVariant();
    }
    // Both roles give the same text, since the sources are asked for the name under DisplayRole.
    if (role == NameRole)
        role = Qt::DisplayRole;
    return QConcatenateTablesProxyModel::data(index, role);
}

QHash<int, QByteArray> RvCombinedProxyModel::roleNames() const
{
    return {{NameRole, "name"}, {GroupingRole, "grouping"}};
}

}  // namespace rv::tools
