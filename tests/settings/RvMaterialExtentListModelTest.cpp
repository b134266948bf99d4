#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <set>

#include "settings/PlotterConfig.h"
#include "settings/RvMaterialExtentListModel.h"

namespace {

constexpr int kName = 257;
constexpr int kWidth = 258;
constexpr int kHeight = 259;

// Rows whose extent offers the size to the given machine.
rv::settings::RvMaterialExtentListModel::Filter offeredTo(int machine)
{
    return [machine](const rv::settings::RvMaterialExtent &extent) {
        return std::find(extent.machines.begin(), extent.machines.end(), machine) != extent.machines.end();
    };
}

QString nameAt(const rv::settings::RvMaterialExtentListModel &model, int row)
{
    return model.data(model.index(row), kName).toString();
}

TEST(MaterialExtents, FreshModelShowsAllThirtyTwo)
{
    rv::settings::RvMaterialExtentListModel model;
    EXPECT_EQ(model.rowCount(), 32);
    EXPECT_EQ(model.property("rowCount").toInt(), 32);
    EXPECT_EQ(model.currentIndex(), -1);
    EXPECT_EQ(model.selectedWidth(), 0.f);
    EXPECT_EQ(model.selectedHeight(), 0.f);
    EXPECT_EQ(model.roleNames(),
        (QHash<int, QByteArray> {{kName, "name"}, {kWidth, "width"}, {kHeight, "height"}}));
    EXPECT_EQ(model.rowCount(model.index(0)), 0);
}

TEST(MaterialExtents, RowsCarryNamesAndSinglePrecisionSizes)
{
    struct Case
    {
        int row;
        const char *name;
        float width;
        float height;
    };
    const Case cases[] = {
        {0, "Arch A - 12 × 9\"", 304.8f, 228.6f},
        {1, "ANSI A (Letter) - 11 × 8.5\"", 279.4f, 215.9f},
        {3, "ANSI B (Tabloid) - 17 × 11\"", 431.8f, 279.4f},
        {6, "ISO A4 - 297 × 210 mm", 297.f, 210.f},
        {8, "ANSI A (Letter) - 8.5 × 11\"", 215.9f, 279.4f},
        {16, "Arch E - 30 × 42\"", 762.f, 1066.8f},
        {18, "Vistara max - 72 × 24\"", 1828.8f, 609.6f},
        {23, "ISO A0 - 841 × 1189 mm", 841.f, 1189.f},
        {24, "US Legal - 8.5 × 14\"", 215.9f, 355.6f},
        {25, "360 × 90° (Egg)", 360.f, 90.f},
        {27, "360 × 140° (Maximum)", 360.f, 140.f},
        {28, "3x5 - 3.5 × 5\"", 88.9f, 127.f},
        {31, "6x7 - 6 × 7\"", 152.4f, 177.8f},
    };
    rv::settings::RvMaterialExtentListModel model;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        const QModelIndex index = model.index(c.row);
        EXPECT_EQ(model.data(index, kName), QVariant(QString::fromUtf8(c.name)));
        EXPECT_EQ(model.data(index, kWidth), QVariant(c.width));
        EXPECT_EQ(model.data(index, kHeight), QVariant(c.height));
    }
    EXPECT_EQ(model.data(model.index(3), kWidth).metaType(), QMetaType::fromType<float>());
    EXPECT_EQ(model.data(model.index(3), kWidth).toFloat(), 431.8f);
    EXPECT_FALSE(model.data(model.index(3), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(model.index(32), kName).isValid());
}

TEST(MaterialExtents, MachineListsGiveTheOfferedRows)
{
    struct Case
    {
        int machine;
        int rows;
        const char *first;
    };
    const Case cases[] = {
        {11, 8, "Arch A - 12 × 9\""},
        {1, 16, "ANSI A (Letter) - 8.5 × 11\""},
        {10, 16, "ANSI A (Letter) - 8.5 × 11\""},
        {8, 17, "ANSI A (Letter) - 8.5 × 11\""},
        {4, 3, "360 × 90° (Egg)"},
        {12, 4, "3x5 - 3.5 × 5\""},
        {5, 0, ""},
    };
    rv::settings::RvMaterialExtentListModel model;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.machine);
        model.setFilter(offeredTo(c.machine));
        EXPECT_EQ(model.rowCount(), c.rows);
        EXPECT_EQ(nameAt(model, 0), QString::fromUtf8(c.first));
    }
}

TEST(MaterialExtents, FindsSizesAsGivenOrTurned)
{
    rv::settings::RvMaterialExtentListModel model;
    EXPECT_EQ(model.findStandardSizeIndex(215.9f, 279.4f), 1);  // row 1 turned comes before row 8
    EXPECT_EQ(model.findStandardSizeIndex(210.05f, 297.05f), 6);
    EXPECT_EQ(model.findStandardSizeIndex(210.2f, 297.f), -1);
    EXPECT_EQ(model.findStandardSizeIndex(std::nanf(""), 297.f), -1);
    EXPECT_EQ(model.findStandardSizeIndex(212.f, 297.f, 2.5f), 6);
    EXPECT_EQ(model.findStandardSizeName(360.f, 90.f), QStringLiteral("360 × 90° (Egg)"));
    EXPECT_EQ(model.findStandardSizeName(1.f, 1.f), QString());

    model.setFilter(offeredTo(1));
    EXPECT_EQ(model.findStandardSizeIndex(215.9f, 279.4f), 0);
    EXPECT_EQ(model.findStandardSizeName(210.f, 297.f), QStringLiteral("ISO A4 - 210 × 297 mm"));
    EXPECT_EQ(model.findStandardSizeName(360.f, 90.f), QString());
    EXPECT_EQ(model.findStandardSizeIndex(210.05f, 297.05f), 11);

    model.setFilter(offeredTo(11));
    EXPECT_EQ(model.findStandardSizeName(210.f, 297.f), QStringLiteral("ISO A4 - 297 × 210 mm"));

    model.setFilter(offeredTo(5));
    EXPECT_EQ(model.findStandardSizeIndex(210.f, 297.f), -1);
    EXPECT_EQ(model.findStandardSizeName(210.f, 297.f), QString());
}

TEST(MaterialExtents, ToleranceIsStrict)
{
    rv::settings::RvMaterialExtentListModel model;
    // 420 - 419.5 is exactly 0.5 in single precision: equal to the tolerance, so no match.
    EXPECT_EQ(model.findStandardSizeIndex(419.5f, 297.f, 0.5f), -1);
    EXPECT_EQ(model.findStandardSizeIndex(419.5f, 297.f, 0.5001f), 7);
}

TEST(MaterialExtents, CurrentIndexIgnoresRowsOutsideTheList)
{
    rv::settings::RvMaterialExtentListModel model;
    QSignalSpy changes(&model, &rv::settings::RvMaterialExtentListModel::currentIndexChanged);
    model.setCurrentIndex(-1);
    model.setCurrentIndex(model.rowCount());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(model.currentIndex(), -1);

    model.setCurrentIndex(3);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(model.selectedWidth(), 431.8f);
    EXPECT_EQ(model.selectedHeight(), 279.4f);
    model.setCurrentIndex(3);
    EXPECT_EQ(changes.count(), 1);

    EXPECT_TRUE(model.setProperty("currentIndex", 31));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(model.property("selectedWidth").toFloat(), 152.4f);
}

TEST(MaterialExtents, FilteringKeepsTheCurrentNumber)
{
    rv::settings::RvMaterialExtentListModel model;
    model.setCurrentIndex(10);
    QSignalSpy changes(&model, &rv::settings::RvMaterialExtentListModel::currentIndexChanged);
    QSignalSpy filters(&model, &rv::settings::RvMaterialExtentListModel::filterChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    model.setFilter(offeredTo(4));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.currentIndex(), 10);
    EXPECT_EQ(model.selectedWidth(), 0.f);
    EXPECT_EQ(model.selectedHeight(), 0.f);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(filters.count(), 1);
    EXPECT_EQ(resets.count(), 1);

    model.applyFilter();
    EXPECT_EQ(filters.count(), 2);
    EXPECT_EQ(resets.count(), 2);

    model.setFilter(offeredTo(1));  // row 10 exists again, now a different size
    EXPECT_EQ(model.currentIndex(), 10);
    EXPECT_EQ(model.selectedWidth(), 1828.8f);
    EXPECT_EQ(model.selectedHeight(), 609.6f);
    EXPECT_EQ(changes.count(), 0);
}

TEST(MaterialExtents, MachineFilterDropsWhatDoesNotFit)
{
    // How the machine selection narrows the list: offered sizes that fit the
    // paper limits in either orientation.
    const auto canvero = rv::settings::createPlotterConfig(rv::settings::Machine::Canvero1824);
    const auto fits = [&](const rv::settings::RvMaterialExtent &extent) {
        const auto within = [&](float w, float h) {
            return w >= canvero->paperXmin && w <= canvero->paperXmax && h >= canvero->paperYmin
                && h <= canvero->paperYmax;
        };
        return offeredTo(1)(extent)
            && (within(extent.width, extent.height) || within(extent.height, extent.width));
    };
    rv::settings::RvMaterialExtentListModel model;
    model.setFilter(fits);
    std::set<QString> names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.insert(nameAt(model, row));
    EXPECT_TRUE(names.count(QStringLiteral("Arch C - 18 × 24\"")));  // 457.2 × 609.6 fits 457.3 × 609.7
    EXPECT_FALSE(names.count(QStringLiteral("ANSI D - 22 × 34\"")));
}

TEST(MaterialExtents, PicturesOfEveryMachineAreShipped)
{
    for (int id = 0; id <= 13; ++id) {
        const auto config = rv::settings::createPlotterConfig(id);
        for (const std::string &picture : {config->svgFile, config->svgFileTop}) {
            if (picture.empty())
                continue;
            SCOPED_TRACE(picture);
            QFile file(QStringLiteral(":/") + QString::fromStdString(picture));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll().contains("<svg"));
        }
    }
}

}  // namespace
