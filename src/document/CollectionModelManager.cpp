/*
 * Holds an ordered string list behind Qt's list-model interface and brackets each change with the
 * matching begin and end call, so attached views can follow it. Moves and appends are announced as
 * single rows, while replacing or clearing the list resets the model.
 */
#include "document/CollectionModelManager.h"

#include <QDebug>

namespace rv::document {

CollectionModelManager::CollectionModelManager(QObject *parent)
    : QAbstractListModel(parent)
{ }

int CollectionModelManager::rowCount(const QModelIndex &) const
{
    return static_cast<int>(m_keys.size());
}

QVariant CollectionModelManager::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_keys.size() || index.column() != 0)
        return {};
    if (role != Qt::DisplayRole && role != kCollectionStringRole)
        return {};
    return m_keys.at(index.row());
}

QHash<int, QByteArray> CollectionModelManager::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {kCollectionStringRole, "collectionString"}};
}

QString CollectionModelManager::getCollectionString(int index) const
{
    // value() gives an empty string for a row outside the list, where at() would assert.
    return m_keys.value(index);
}

bool CollectionModelManager::moveRow(int sourceRow, int destRow)
{
    const int count = rowCount();
    // Equal rows are refused too: beginMoveRows rejects a move onto itself, and endMoveRows must
    // not follow a rejected begin.
    if (sourceRow < 0 || sourceRow >= count || destRow < 0 || destRow >= count || sourceRow == destRow) {
        qDebug() << "moveRow invalid indices: source=" << sourceRow << "dest=" << destRow
                 << "count=" << count;
        return false;
    }
    // The protocol counts the destination before the row is taken out.
    beginMoveRows(
        QModelIndex(), sourceRow, sourceRow, QModelIndex(), sourceRow < destRow ? destRow + 1 : destRow);
    // move() takes the final position: in a, b, c, d, moving 1 to 3 gives a, c, d, b, although
    // beginMoveRows was told 4.
    m_keys.move(sourceRow, destRow);
    endMoveRows();
    qDebug() << "moveRow: moved item from" << sourceRow << "to" << destRow;
    return true;
}

bool CollectionModelManager::replaceIfDifferent(const QStringList &newKeys)
{
    // Order counts here, so the same keys rearranged still reset the model.
    if (newKeys == m_keys)
        return false;
    beginResetModel();
    m_keys = newKeys;
    endResetModel();
    return true;
}

void CollectionModelManager::appendKey(const QString &key)
{
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_keys.append(key);
    endInsertRows();
}

void CollectionModelManager::clearKeys()
{
    beginResetModel();
    m_keys.clear();
    endResetModel();
}

}  // namespace rv::document
