#include "settings/RvMaterialExtentListModel.h"

#include <algorithm>
#include <cmath>

#include "settings/PlotterConfig.h"

namespace rv::settings {

namespace {

// The catalogue's models that take the family, in catalogue order.
std::vector<int> machinesTaking(MediaSizeFamily family)
{
    std::vector<int> machines;
    for (const auto &model : machineCatalogue()) {
        const std::vector<MediaSizeFamily> &families = model->mediaSizeFamilies;
        if (std::find(families.begin(), families.end(), family) != families.end())
            machines.push_back(model->machineType);
    }
    return machines;
}

RvMaterialExtent extentOf(float width, float height, const char *name, MediaSizeFamily family)
{
    return {width, height, name, machinesTaking(family)};
}

bool matches(const RvMaterialExtent &extent, float width, float height, float tolerance)
{
    const auto near = [tolerance](float a, float b) { return std::fabs(a - b) < tolerance; };
    return (near(width, extent.width) && near(height, extent.height))
        || (near(width, extent.height) && near(height, extent.width));
}

}  // namespace

const std::vector<RvMaterialExtent> &RvMaterialExtentListModel::standardExtents()
{
    // Inch sizes are the inch figures times 25.4; the inch mark is a plain '"'.
    static const std::vector<RvMaterialExtent> extents {
        extentOf(304.8f, 228.6f, "Arch A - 12 × 9\"", MediaSizeFamily::Watercolour),
        extentOf(279.4f, 215.9f, "ANSI A (Letter) - 11 × 8.5\"", MediaSizeFamily::Watercolour),
        extentOf(457.2f, 304.8f, "Arch B - 18 × 12\"", MediaSizeFamily::Watercolour),
        extentOf(431.8f, 279.4f, "ANSI B (Tabloid) - 17 × 11\"", MediaSizeFamily::Watercolour),
        extentOf(609.6f, 457.2f, "Arch C - 24 × 18\"", MediaSizeFamily::Watercolour),
        extentOf(558.8f, 431.8f, "ANSI C - 22 × 17\"", MediaSizeFamily::Watercolour),
        extentOf(297.f, 210.f, "ISO A4 - 297 × 210 mm", MediaSizeFamily::Watercolour),
        extentOf(420.f, 297.f, "ISO A3 - 420 × 297 mm", MediaSizeFamily::Watercolour),
        extentOf(215.9f, 279.4f, "ANSI A (Letter) - 8.5 × 11\"", MediaSizeFamily::Drawing),
        extentOf(279.4f, 431.8f, "ANSI B (Tabloid) - 11 × 17\"", MediaSizeFamily::Drawing),
        extentOf(431.8f, 558.8f, "ANSI C - 17 × 22\"", MediaSizeFamily::Drawing),
        extentOf(558.8f, 863.6f, "ANSI D - 22 × 34\"", MediaSizeFamily::Drawing),
        extentOf(228.6f, 304.8f, "Arch A - 9 × 12\"", MediaSizeFamily::Drawing),
        extentOf(304.8f, 457.2f, "Arch B - 12 × 18\"", MediaSizeFamily::Drawing),
        extentOf(457.2f, 609.6f, "Arch C - 18 × 24\"", MediaSizeFamily::Drawing),
        extentOf(609.6f, 914.4f, "Arch D - 24 × 36\"", MediaSizeFamily::Drawing),
        extentOf(762.f, 1066.8f, "Arch E - 30 × 42\"", MediaSizeFamily::Drawing),
        extentOf(558.8f, 762.f, "Full Imperial - 22 × 30\"", MediaSizeFamily::Drawing),
        extentOf(1828.8f, 609.6f, "Vistara max - 72 × 24\"", MediaSizeFamily::Drawing),
        extentOf(210.f, 297.f, "ISO A4 - 210 × 297 mm", MediaSizeFamily::Drawing),
        extentOf(297.f, 420.f, "ISO A3 - 297 × 420 mm", MediaSizeFamily::Drawing),
        extentOf(420.f, 594.f, "ISO A2 - 420 × 594 mm", MediaSizeFamily::Drawing),
        extentOf(594.f, 841.f, "ISO A1 - 594 × 841 mm", MediaSizeFamily::Drawing),
        extentOf(841.f, 1189.f, "ISO A0 - 841 × 1189 mm", MediaSizeFamily::Drawing),
        extentOf(215.9f, 355.6f, "US Legal - 8.5 × 14\"", MediaSizeFamily::UsLegal),
        extentOf(360.f, 90.f, "360 × 90° (Egg)", MediaSizeFamily::Egg),
        extentOf(360.f, 120.f, "360 × 120° (Sphere)", MediaSizeFamily::Egg),
        extentOf(360.f, 140.f, "360 × 140° (Maximum)", MediaSizeFamily::Egg),
        extentOf(88.9f, 127.f, "3x5 - 3.5 × 5\"", MediaSizeFamily::Card),
        extentOf(101.6f, 152.4f, "4x6 - 4 × 6\"", MediaSizeFamily::Card),
        extentOf(127.f, 177.8f, "5x7 - 5 × 7\"", MediaSizeFamily::Card),
        extentOf(152.4f, 177.8f, "6x7 - 6 × 7\"", MediaSizeFamily::Card),
    };
    return extents;
}

RvMaterialExtentListModel::RvMaterialExtentListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_extents(standardExtents())
    , m_filter([](const RvMaterialExtent &) { return true; })
{
    applyFilter();
}

int RvMaterialExtentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_visible.size());
}

const RvMaterialExtent *RvMaterialExtentListModel::visibleExtent(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    return &m_extents[m_visible[row]];
}

QVariant RvMaterialExtentListModel::data(const QModelIndex &index, int role) const
{
    const RvMaterialExtent *extent = visibleExtent(index.row());
    if (!extent)
        return {};
    switch (role) {
    case NameRole:
        return QString::fromStdString(extent->name);
    case WidthRole:
        return extent->width;
    case HeightRole:
        return extent->height;
    default:
        return {};
    }
}

QHash<int, QByteArray> RvMaterialExtentListModel::roleNames() const
{
    return {{NameRole, QByteArrayLiteral("name")}, {WidthRole, QByteArrayLiteral("width")},
        {HeightRole, QByteArrayLiteral("height")}};
}

float RvMaterialExtentListModel::selectedWidth() const
{
    const RvMaterialExtent *extent = visibleExtent(m_currentIndex);
    return extent ? extent->width : 0.f;
}

float RvMaterialExtentListModel::selectedHeight() const
{
    const RvMaterialExtent *extent = visibleExtent(m_currentIndex);
    return extent ? extent->height : 0.f;
}

void RvMaterialExtentListModel::setCurrentIndex(int index)
{
    if (index < 0 || index >= rowCount() || index == m_currentIndex)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
}

int RvMaterialExtentListModel::findStandardSizeIndex(float widthMM, float heightMM, float tolerance) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (matches(m_extents[m_visible[row]], widthMM, heightMM, tolerance))
            return row;
    }
    return -1;
}

QString RvMaterialExtentListModel::findStandardSizeName(float widthMM, float heightMM, float tolerance) const
{
    const RvMaterialExtent *extent = visibleExtent(findStandardSizeIndex(widthMM, heightMM, tolerance));
    return extent ? QString::fromStdString(extent->name) : QString();
}

void RvMaterialExtentListModel::setFilter(Filter filter)
{
    m_filter = std::move(filter);
    applyFilter();
}

void RvMaterialExtentListModel::applyFilter()
{
    beginResetModel();
    m_visible.clear();
    for (int i = 0; i < static_cast<int>(m_extents.size()); ++i) {
        if (m_filter && !m_filter(m_extents[i]))
            continue;
        m_visible.push_back(i);
    }
    endResetModel();
    emit filterChanged();
}

}  // namespace rv::settings
