/*
 * Holds no well data: queries read the parent palette directly, so reload only has to make the
 * views ask again.
 */
#include "tools/RvPaletteLocationsModel.h"

#include "tools/RvColor.h"
#include "tools/RvPaletteWrapper.h"

namespace rv::tools {

// A parent of another type, or none, leaves m_palette null, and the model then stays empty.
RvPaletteLocationsModel::RvPaletteLocationsModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_palette(qobject_cast<RvPaletteWrapper *>(parent))
{ }

int RvPaletteLocationsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_palette)
        return 0;
    return m_palette->locationCount();
}

QVariant RvPaletteLocationsModel::data(const QModelIndex &index, int role) const
{
    // This also covers a null palette, since rowCount is 0 then, so the cases below can use
    // m_palette unchecked.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(row);
    case LocationIndexRole:
        return row;
    case XRole:
        return m_palette->getLocationX(row);
    case YRole:
        return m_palette->getLocationY(row);
    case ColorRole:
        return QVariant::fromValue(m_palette->getLocationColor(row));
    default:
        return {};
    }
}

QHash<int, QByteArray> RvPaletteLocationsModel::roleNames() const
{
    return {{LocationIndexRole, "locationIndex"}, {XRole, "x"}, {YRole, "y"}, {ColorRole, "color"}};
}

// The wells have already changed when this runs, so nothing happens between the two calls.
void RvPaletteLocationsModel::reload()
{
    beginResetModel();
    endResetModel();
}

}  // namespace rv::tools
