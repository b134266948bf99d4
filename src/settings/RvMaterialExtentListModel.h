#pragma once

#include <QAbstractListModel>
#include <QString>

#include <functional>
#include <vector>

#include "settings/RvMaterialExtent.h"

namespace rv::settings {

// The built-in standard media sizes, filtered to those that suit the current
// machine, with the lookup that turns a paper size back into a standard name.
class RvMaterialExtentListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY filterChanged)
    Q_PROPERTY(float selectedWidth READ selectedWidth NOTIFY currentIndexChanged)
    Q_PROPERTY(float selectedHeight READ selectedHeight NOTIFY currentIndexChanged)

public:
    enum Roles { NameRole = Qt::UserRole + 1, WidthRole, HeightRole };

    using Filter = std::function<bool(const RvMaterialExtent &)>;

    explicit RvMaterialExtentListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int currentIndex() const { return m_currentIndex; }
    float selectedWidth() const;
    float selectedHeight() const;

    // Ignores an index outside the visible rows; emits only on a change.
    Q_INVOKABLE void setCurrentIndex(int index);
    // First visible row matching the size, as given or turned by 90 degrees,
    // with both differences strictly below the tolerance; -1 when none.
    Q_INVOKABLE int findStandardSizeIndex(float widthMM, float heightMM, float tolerance = 0.1f) const;
    // Name of that row, or empty.
    Q_INVOKABLE QString findStandardSizeName(float widthMM, float heightMM, float tolerance = 0.1f) const;

    void setFilter(Filter filter);
    // Rebuilds the visible rows; currentIndex keeps its number even when the
    // row it named moved or went away.
    void applyFilter();

    // The 32 built-in sizes in table order.
    static const std::vector<RvMaterialExtent> &standardExtents();

signals:
    void currentIndexChanged();
    void filterChanged();

private:
    const RvMaterialExtent *visibleExtent(int row) const;

    const std::vector<RvMaterialExtent> &m_extents;
    std::vector<int> m_visible;  // indices into m_extents
    Filter m_filter;
    int m_currentIndex = -1;
};

}  // namespace rv::settings
