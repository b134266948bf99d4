#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include "settings/JSettings.h"
#include "settings/PlotterVersion.h"
#include "settings/ToolheadModel.h"

namespace {

// The test main gives the process its own user folders; each test starts with
// neither key stored.
class SavedMachine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rv::settings::JSettings settings;
        settings.remove(QStringLiteral("plotterVersion"));
        settings.remove(QStringLiteral("toolhead"));
    }

    static void store(const char *key, const QVariant &value)
    {
        rv::settings::JSettings().setValue(QLatin1String(key), value);
    }
    static QVariant stored(const char *key) { return rv::settings::JSettings().value(QLatin1String(key)); }
};

TEST_F(SavedMachine, CanveroNumbersAreSwappedInTheStoreOnly)
{
    rv::settings::savePlotterVersion(1);
    EXPECT_EQ(stored("plotterVersion"), QVariant(QStringLiteral("machine_2")));
    EXPECT_EQ(rv::settings::savedPlotterVersion(), 1);

    QFile file(rv::settings::JSettings().fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("[General]\nplotterVersion=machine_2\n"));

    rv::settings::savePlotterVersion(2);
    EXPECT_EQ(stored("plotterVersion"), QVariant(QStringLiteral("machine_1")));
    EXPECT_EQ(rv::settings::savedPlotterVersion(), 2);
}

TEST_F(SavedMachine, EveryMachineReadsBackAsItself)
{
    for (int id = 1; id <= 12; ++id) {
        rv::settings::savePlotterVersion(id);
        EXPECT_EQ(rv::settings::savedPlotterVersion(), id);
    }
}

TEST_F(SavedMachine, UnusableStoredVersionsReadAsOne)
{
    EXPECT_EQ(rv::settings::savedPlotterVersion(), 1);  // no key
    rv::settings::savePlotterVersion(0);
    EXPECT_EQ(stored("plotterVersion"), QVariant(QStringLiteral("machine_0")));
    EXPECT_EQ(rv::settings::savedPlotterVersion(), 1);
    for (const char *text : {"machine_13", "Machine_3", "machine_3 ", "3", ""}) {
        SCOPED_TRACE(text);
        store("plotterVersion", QString::fromLatin1(text));
        EXPECT_EQ(rv::settings::savedPlotterVersion(), 1);
    }
}

TEST_F(SavedMachine, ToolheadIsStoredByName)
{
    EXPECT_EQ(rv::settings::savedToolhead(), 1);  // no key
    rv::settings::saveToolhead(2);
    EXPECT_EQ(stored("toolhead"), QVariant(QStringLiteral("CamHead")));
    EXPECT_EQ(rv::settings::savedToolhead(), 2);
    rv::settings::saveToolhead(1);
    EXPECT_EQ(stored("toolhead"), QVariant(QStringLiteral("BeltDriveMulti")));
    EXPECT_EQ(rv::settings::savedToolhead(), 1);
    rv::settings::saveToolhead(0);
    EXPECT_FALSE(stored("toolhead").isValid());
    EXPECT_TRUE(rv::settings::JSettings().contains(QStringLiteral("toolhead")));
    EXPECT_EQ(rv::settings::savedToolhead(), 1);
    store("toolhead", QStringLiteral("camhead"));
    EXPECT_EQ(rv::settings::savedToolhead(), 1);
}

TEST(PlotterVersionNames, DisplayNamesAndValidity)
{
    EXPECT_EQ(rv::settings::plotterVersionDisplayName(0), QStringLiteral("Unknown Display Name"));
    EXPECT_EQ(rv::settings::plotterVersionDisplayName(1), QStringLiteral("Rivvel Canvero 1824"));
    EXPECT_EQ(rv::settings::plotterVersionDisplayName(2), QStringLiteral("Rivvel Canvero 2436"));
    EXPECT_EQ(rv::settings::plotterVersionDisplayName(8), QStringLiteral("Rivvel Scriveno"));
    EXPECT_EQ(rv::settings::plotterVersionDisplayName(12), QStringLiteral("Umbrine"));
    EXPECT_EQ(rv::settings::toolheadDisplayName(0), QString());
    EXPECT_EQ(rv::settings::toolheadDisplayName(1), QStringLiteral("Belt-Driven Multi-Tool"));
    EXPECT_EQ(rv::settings::toolheadDisplayName(2), QStringLiteral("Cam-Driven Pen Holder"));
    EXPECT_EQ(rv::settings::validPlotterVersion(0), 0);
    EXPECT_EQ(rv::settings::validPlotterVersion(1), 1);
    EXPECT_EQ(rv::settings::validPlotterVersion(12), 12);
    EXPECT_EQ(rv::settings::validPlotterVersion(13), 0);
    EXPECT_EQ(rv::settings::validPlotterVersion(-1), 0);
}

TEST(PlotterVersionNames, SupportedVersions)
{
    for (int id = -2; id <= 40; ++id) {
        SCOPED_TRACE(id);
        const bool expected = (id >= 1 && id <= 10) || id == 12;
        EXPECT_EQ(rv::settings::isSupportedPlotterVersion(id), expected);
    }
    EXPECT_FALSE(rv::settings::isSupportedPlotterVersion(INT_MIN));
}

// Where a host name holds the words of several models, the one tried first
// wins: the 2436 before the 1824, "Scriveno12" before the Scriveno, the Torvin
// before the Sextine.
TEST(PlotterVersionNames, HostNamesOfSeveralModelsNameTheFirstTried)
{
    struct Case
    {
        const char *hostname;
        int version;
    };
    const Case cases[] = {
        {"canvero-1824-2436", 2},
        {"Scriveno12-8", 7},
        {"sextine-torvin", 10},
        {"scriveno-8-sextine", 8},
        {"kestra12", 0},
        {"", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hostname);
        EXPECT_EQ(rv::settings::plotterVersionOfHostname(QString::fromLatin1(c.hostname)), c.version);
    }
}

TEST(FirmwareVersion, Constants)
{
    EXPECT_EQ(rv::settings::minimumProvisioningFirmwareVersion(), QStringLiteral("v2.11.5"));
    EXPECT_EQ(rv::settings::prereleaseChannelName(), QStringLiteral("prerelease"));
    EXPECT_EQ(&rv::settings::minimumProvisioningFirmwareVersion(),
        &rv::settings::minimumProvisioningFirmwareVersion());
}

TEST(FirmwareVersion, OlderThanRequired)
{
    struct Case
    {
        const char *detected;
        const char *required;
        bool older;
    };
    const Case cases[] = {
        {"2.11.4", "v2.11.5", true},
        {"v2.11.4", "v2.11.5", true},
        {"2.11", "v2.11.5", true},
        {"v2.11", "v2.11.5", true},
        {"", "v2.11.5", true},
        {"V2.12.0", "v2.11.5", true},
        {"2.11.5", "v2.11.5", false},
        {"2.11.5-rc1", "v2.11.5", false},
        {"2.12.0", "v2.11.5", false},
        {"v2.11.5", "v2.11.5", false},
        {"10.0", "v2.11.5", false},
        {"2.11", "2.11.0", true},
        {"2.11.0", "2.11", false},
        {"2.11.5", "2.11.5.0", true},
        {"", "", false},
        {"vv2.12", "v2.11.5", true},
        {"2..12", "2.1", true},
        {"2.11.", "2.11", false},
        {"99999999999999999999999", "1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.detected) + " vs " + c.required);
        EXPECT_EQ(rv::settings::isFirmwareVersionOlder(
                      QString::fromLatin1(c.detected), QString::fromLatin1(c.required)),
            c.older);
    }
}

TEST_F(SavedMachine, ToolheadModelFollowsTheSavedVersionWithoutSignals)
{
    rv::settings::toolheadModel model;
    EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray> {{Qt::DisplayRole, "display"}}));
    EXPECT_EQ(model.rowCount(), 2);  // nothing stored reads as the Canvero 1824

    EXPECT_EQ(
        model.data(model.index(0, 0), Qt::DisplayRole), QVariant(QStringLiteral("Belt-Driven Multi-Tool")));
    EXPECT_EQ(
        model.data(model.index(1, 0), Qt::DisplayRole), QVariant(QStringLiteral("Cam-Driven Pen Holder")));
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::EditRole).isValid());
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::UserRole).isValid());
    EXPECT_FALSE(model.data(model.index(1, 1), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    for (int id : {2, 3}) {
        rv::settings::savePlotterVersion(id);
        EXPECT_EQ(model.rowCount(), 2);
    }
    for (int id : {4, 8, 12}) {
        rv::settings::savePlotterVersion(id);
        EXPECT_EQ(model.rowCount(), 0);
    }
    const QModelIndex firstRow = model.index(0, 0);
    EXPECT_FALSE(model.data(firstRow, Qt::DisplayRole).isValid());
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removals.count(), 0);
}

}  // namespace
