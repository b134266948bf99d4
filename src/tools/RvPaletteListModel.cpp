/*
 * Answers view queries from palettes, while the subclasses fill that list and must signal row
 * changes themselves.
 */
#include "tools/RvPaletteListModel.h"

#include "tools/RvPaletteWrapper.h"

namespace rv::tools {

RvPaletteListModel::RvPaletteListModel(bool isDefault, QObject *parent)
    : QAbstractListModel(parent)
    , m_isDefault(isDefault)
{ }

QHash<int, QByteArray> RvPaletteListModel::paletteRoleNames()
{
    return {{NameRole, "name"}, {PaletteRole, "palette"}, {IsDefaultRole, "isDefault"}};
}

int RvPaletteListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is one of the rows, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(palettes.size());
}

QVariant RvPaletteListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    RvPaletteWrapper *palette = palettes.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return palette->name();
    case PaletteRole:
        return QVariant::fromValue(palette);
    case IsDefaultRole:
        return m_isDefault;
    default:
        return {};
    }
}

QHash<int, QByteArray> RvPaletteListModel::roleNames() const
{
    return paletteRoleNames();
}

// The palette has a QObject parent, so QML doesn't take it over when this returns it; the model
// goes on owning it.
RvPaletteWrapper *RvPaletteListModel::getPaletteAt(int row) const
{
    return row >= 0 && row < rowCount() ? palettes.at(row) : nullptr;
}

}  // namespace rv::tools
