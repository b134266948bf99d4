#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace rv::document {

// The colour, layer or group keys of the active page, one per row, in the
// order they are drawn and assigned to tools; QML reorders them by drag and
// drop and the generator reads that order.
class CollectionModelManager : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int kCollectionStringRole = 256;

    explicit CollectionModelManager(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void printModelInfo() const { }
    // Callers pass a row below rowCount.
    Q_INVOKABLE QString getCollectionString(int index) const;
    Q_INVOKABLE bool moveRow(int sourceRow, int destRow);
    // Resets the model only when the keys differ; true when it did.
    Q_INVOKABLE bool replaceIfDifferent(const QStringList &newKeys);

    void appendKey(const QString &key);
    void clearKeys();
    const QStringList &keys() const { return m_keys; }

private:
    QStringList m_keys;
};

}  // namespace rv::document
