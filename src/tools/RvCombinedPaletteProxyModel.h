#pragma once

#include <QConcatenateTablesProxyModel>
#include <QUuid>

namespace rv::tools {

class RvPaletteWrapper;

// The default and the user palettes joined into one list (in the order the
// sources were added), with lookups by row and by UUID.
class RvCombinedPaletteProxyModel : public QConcatenateTablesProxyModel
{
    Q_OBJECT

public:
    explicit RvCombinedPaletteProxyModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void addPaletteSourceModel(QAbstractItemModel *model);
    Q_INVOKABLE void removePaletteSourceModel(QAbstractItemModel *model);
    Q_INVOKABLE QObject *paletteAt(int row) const;
    // The first row with that UUID wins, so a default palette beats a user
    // palette with the same UUID.
    Q_INVOKABLE rv::tools::RvPaletteWrapper *findPaletteByUuid(const QUuid &uuid) const;
    Q_INVOKABLE int findPaletteIndexByUuid(const QUuid &uuid) const;
};

}  // namespace rv::tools
