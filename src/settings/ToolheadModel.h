#pragma once

#include <QAbstractListModel>

namespace rv::settings {

// The toolheads offered for the saved machine: two rows while it is a Canvero
// (versions 1-3), none otherwise. The saved version is read on every query;
// the model does not watch it, so it emits nothing when it changes.
class toolheadModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit toolheadModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
};

}  // namespace rv::settings
