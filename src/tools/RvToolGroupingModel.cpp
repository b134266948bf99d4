/*
 * Keeps toolsets in a list that gives the row order and in a map that finds them by UUID, and
 * offers the list to views as one text per row. Adding and removing change both containers between
 * the begin and end calls Qt requires. Name changes reach the views through a connection made when
 * a toolset is added. Both containers hold plain pointers, and removing or clearing deletes the
 * toolsets, so a pointer fetched earlier must not be used afterwards.
 */
#include "tools/RvToolGroupingModel.h"

#include "tools/RvToolGrouping.h"

namespace rv::tools {

namespace {

const char kSelectionProperty[] = "selectedGroupingID";

}  // namespace

RvToolGroupingModel::RvToolGroupingModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

RvToolGroupingModel::~RvToolGroupingModel() = default;

int RvToolGroupingModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has rows; a count under a valid index would make the list look like
    // a tree.
    return parent.isValid() ? 0 : int(m_groupings.size());
}

QVariant RvToolGroupingModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != NameRole)
        return {};
    const RvToolGrouping *grouping = index.isValid() ? getGroupingAt(index.row()) : nullptr;
    return grouping ? QVariant(grouping->name()) : QVariant();
}

QHash<int, QByteArray> RvToolGroupingModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {NameRole, "name"}};
}

bool RvToolGroupingModel::addGrouping(RvToolGrouping *grouping)
{
    if (!grouping || m_groupingsById.contains(grouping->uuid()))
        return false;
    const int row = int(m_groupings.size());
    beginInsertRows(QModelIndex(), row, row);
    m_groupings.append(grouping);
    m_groupingsById.insert(grouping->uuid(), grouping);
    // The lambda keeps the toolset, not its row, because removing an earlier toolset shifts the
    // rows. Qt drops the connection when either side is destroyed.
    connect(grouping, &RvToolGrouping::nameChanged, this, [this, grouping] { refreshRowOf(grouping); });
    endInsertRows();
    return true;
}

bool RvToolGroupingModel::insertGrouping(RvToolGrouping *grouping)
{
    return addGrouping(grouping);
}

void RvToolGroupingModel::refreshRowOf(const RvToolGrouping *grouping)
{
    const qsizetype row = m_groupings.indexOf(grouping);
    if (row < 0)
        return;
    const QModelIndex cell = index(int(row));
    emit dataChanged(cell, cell, {Qt::DisplayRole, NameRole});
}

RvToolGrouping *RvToolGroupingModel::getGroupingByID(const QUuid &uuid) const
{
    return m_groupingsById.value(uuid, nullptr);
}

RvToolGrouping *RvToolGroupingModel::getGroupingAt(int index) const
{
    return index >= 0 && index < m_groupings.size() ? m_groupings.at(index) : nullptr;
}

bool RvToolGroupingModel::newEmptyGrouping()
{
    auto *grouping = new RvToolGrouping(this);
    // The number comes from the row count, so names can repeat: with toolsets 1 to 3, removing the
    // first and adding one gives a second "New Grouping 3".
    grouping->setName(QStringLiteral("New Grouping ") + QString::number(m_groupings.size() + 1));
    if (addGrouping(grouping))
        return true;
    // A refused toolset is still a child of the model and would otherwise live on unlisted.
    delete grouping;
    return false;
}

bool RvToolGroupingModel::renameGrouping(int row, const QString &newName)
{
    RvToolGrouping *grouping = getGroupingAt(row);
    if (!grouping)
        return false;
    grouping->setName(newName);  // refreshes the row through nameChanged
    return true;
}

bool RvToolGroupingModel::removeGrouping(int index)
{
    RvToolGrouping *grouping = getGroupingAt(index);
    if (!grouping)
        return false;
    // Selection and file are found through the toolset's UUID, so both are handled while it still
    // exists.
    clearSelectionOf(*grouping);
    grouping->deleteFromDisk();
    beginRemoveRows(QModelIndex(), index, index);
    // By entry, not by the toolset's UUID now: the index keeps the UUID it
    // was added under, and a stale entry would point at a deleted toolset.
    m_groupingsById.removeIf([grouping](auto entry) { return entry.value() == grouping; });
    m_groupings.removeAt(index);
    endRemoveRows();
    delete grouping;
    return true;
}

// The model knows its owner only by this property, so any owner that
// keeps a selection under that name is told.
void RvToolGroupingModel::clearSelectionOf(const RvToolGrouping &grouping) const
{
    QObject *owner = parent();
    if (grouping.uuid().isNull() || !owner)
        return;
    // An owner without the property yields an invalid value. Checking this also keeps
    // setProperty() from creating a dynamic property on it.
    const QVariant selected = owner->property(kSelectionProperty);
    if (selected.isValid() && selected.toString() == grouping.uuid().toString())
        owner->setProperty(kSelectionProperty, QString());
}

void RvToolGroupingModel::layoutChanged()
{
    beginResetModel();
    endResetModel();
}

void RvToolGroupingModel::clearAll()
{
    beginResetModel();
    // Deleting inside the reset keeps views from asking for rows whose toolsets are gone.
    qDeleteAll(m_groupings);
    m_groupings.clear();
    m_groupingsById.clear();
    endResetModel();
}

}  // namespace rv::tools
