#pragma once

#include <QAbstractListModel>
#include <QList>

namespace rv::tools {

class RvPaletteWrapper;

// The rows and roles that the default and the user palette lists share. The
// palettes are child objects of the model.
class RvPaletteListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { NameRole = Qt::UserRole + 1, PaletteRole, IsDefaultRole };

    static QHash<int, QByteArray> paletteRoleNames();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Null when the row is below 0 or not below the row count.
    Q_INVOKABLE rv::tools::RvPaletteWrapper *getPaletteAt(int row) const;

protected:
    RvPaletteListModel(bool isDefault, QObject *parent);

    QList<RvPaletteWrapper *> palettes;

private:
    bool m_isDefault;
};

}  // namespace rv::tools
