/*
 * Presents several palette models as one list and finds palettes in it by row or UUID. The lookups
 * go through data() with the palette role, so they follow the joined order, and findPaletteByUuid
 * builds on the index search.
 */
#include "tools/RvCombinedPaletteProxyModel.h"

#include "tools/RvPaletteListModel.h"
#include "tools/RvPaletteWrapper.h"

namespace rv::tools {

RvCombinedPaletteProxyModel::RvCombinedPaletteProxyModel(QObject *parent)
    : QConcatenateTablesProxyModel(parent)
{ }

QVariant RvCombinedPaletteProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Plain display requests get the palette's name, because the sources are asked for it under
    // their own name role.
    if (role == Qt::DisplayRole)
        role = RvPaletteListModel::NameRole;
    return QConcatenateTablesProxyModel::data(index, role);
}

QHash<int, QByteArray> RvCombinedPaletteProxyModel::roleNames() const
{
    // The names don't depend on the sources, so they are the same before one is added.
    return RvPaletteListModel::paletteRoleNames();
}

void RvCombinedPaletteProxyModel::addPaletteSourceModel(QAbstractItemModel *model)
{
    if (model)
        addSourceModel(model);
}

void RvCombinedPaletteProxyModel::removePaletteSourceModel(QAbstractItemModel *model)
{
    if (model)
        removeSourceModel(model);
}

QObject *RvCombinedPaletteProxyModel::paletteAt(int row) const
{
    // Rows come straight from QML, so bad ones give null before an index is made.
    if (row < 0 || row >= rowCount())
        return nullptr;
    return data(index(row, 0), RvPaletteListModel::PaletteRole).value<RvPaletteWrapper *>();
}

int RvCombinedPaletteProxyModel::findPaletteIndexByUuid(const QUuid &uuid) const
{
    // The scan runs from the top and skips rows without a palette. Its cost grows with the list,
    // as nothing is cached.
    for (int row = 0; row < rowCount(); ++row) {
        const auto *palette
            = data(index(row, 0), RvPaletteListModel::PaletteRole).value<RvPaletteWrapper *>();
        if (palette && palette->uuid() == uuid)
            return row;
    }
    return -1;
}

RvPaletteWrapper *RvCombinedPaletteProxyModel::findPaletteByUuid(const QUuid &uuid) const
{
    const int row = findPaletteIndexByUuid(uuid);
    return row < 0 ? nullptr : qobject_cast<RvPaletteWrapper *>(paletteAt(row));
}

}  // namespace rv::tools
