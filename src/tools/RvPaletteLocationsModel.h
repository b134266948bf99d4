#pragma once

#include <QAbstractListModel>

namespace rv::tools {

class RvPaletteWrapper;

// The wells of one palette, one row per well. The palette is the model's
// parent and resets it after every change of its wells.
class RvPaletteLocationsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { LocationIndexRole = Qt::UserRole + 1, XRole, YRole, ColorRole };

    explicit RvPaletteLocationsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

public slots:
    void reload();

private:
    RvPaletteWrapper *m_palette;
};

}  // namespace rv::tools
