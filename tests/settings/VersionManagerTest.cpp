/*
 * Drives machine selection from end to end: choosing a machine writes its defaults to the
 * settings, moves the current row of the machine list and filters the media sizes, and then the
 * change is signalled. A fixture joins empty stores, a settings object and the manager under test,
 * and reads the results through the same models a view would use. The order of the signals is
 * checked as well as the final state. Two tests at the end need no fixture: one calls the size
 * filter with a hand-made configuration, the other checks object parents and properties.
 */
#include "settings/VersionManager.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "settings/JSettings.h"
#include "settings/MachineVersionListModel.h"
#include "settings/RvMaterialExtentListModel.h"

namespace {

class MachineSelection : public ::testing::Test
{
protected:
    // The manager works on the fixture's own settings object, so the tests can read back from it
    // what a selection wrote.
    MachineSelection() { versions.setSettings(&settings); }

    // The cast gives the tests the current row and its signal, which QAbstractListModel does not
    // have.
    rv::settings::MachineVersionListModel &list()
    {
        return *qobject_cast<rv::settings::MachineVersionListModel *>(versions.machineListModel());
    }
    QAbstractListModel &media() { return *versions.materialExtentModel(); }

    QStringList visibleNames()
    {
        QStringList names;
        for (int row = 0; row < list().rowCount(); ++row)
            names << list().data(list().index(row), Qt::DisplayRole).toString();
        return names;
    }

    // The order of these members matters. The stores are emptied before the settings object is
    // made, and again after it is gone, so nothing it writes on destruction is left behind. The
    // manager comes last and is therefore destroyed before the settings it was given.
    rv::test::ScopedEmptySettingsStores stores;
    rv::settings::JSettings settings;
    rv::settings::VersionManager versions;
};

TEST_F(MachineSelection, SelectingTheScrivenoOnAFreshStoreWritesItsDefaults)
{
    // Stays at -1 if the signal does not arrive, which sets that apart from a signal that arrives
    // with no rows.
    int mediaRowsSeen = -1;
    // Runs inside the emission, so it records the media rows as a receiver of the signal finds
    // them and not as they are after the call has returned.
    QObject::connect(&versions, &rv::settings::VersionManager::selectedMachineChanged, &versions,
        [&] { mediaRowsSeen = media().rowCount(); });
    QSignalSpy selected(&versions, &rv::settings::VersionManager::selectedMachineChanged);

    versions.setSelectedMachine(rv::settings::Machine::Scriveno85);

    EXPECT_FLOAT_EQ(settings.zEngage(), -2);
    EXPECT_FLOAT_EQ(settings.penLift(), 0);
    EXPECT_FLOAT_EQ(settings.zInstall(), 0);
    EXPECT_FLOAT_EQ(settings.refillDistance(), 600000);
    EXPECT_EQ(settings.xyFeedrate(), 12000);
    EXPECT_EQ(settings.xFeedrate(), 0);
    EXPECT_EQ(settings.yFeedrate(), 0);
    EXPECT_EQ(settings.zFeedrate(), 3000);
    EXPECT_EQ(settings.xAccel(), 9000);
    EXPECT_EQ(settings.yAccel(), 9000);
    EXPECT_EQ(settings.quality(), 1);
    EXPECT_FLOAT_EQ(settings.paperXmin(), 192);
    EXPECT_FLOAT_EQ(settings.paperXmax(), 215.99f);
    EXPECT_FLOAT_EQ(settings.paperYmin(), 45);
    EXPECT_FLOAT_EQ(settings.paperYmax(), 356);
    // The default paper is outside the limits and unitsInMM was false: US Letter.
    EXPECT_FLOAT_EQ(settings.paperXuser(), 215.9f);
    EXPECT_FLOAT_EQ(settings.paperYuser(), 279.4f);
    EXPECT_FLOAT_EQ(settings.paperX(), 215.9f);
    EXPECT_FLOAT_EQ(settings.paperY(), 279.4f);
    EXPECT_FLOAT_EQ(settings.zBlockHeight(), 3.5f);
    EXPECT_FLOAT_EQ(settings.zPenDown(), -3.5f);
    EXPECT_FLOAT_EQ(settings.zPenUpOverPaper(), 3.5f);
    EXPECT_FLOAT_EQ(settings.xMargin(), 20.05f);
    EXPECT_FLOAT_EQ(settings.xMarginRight(), 18.05f);
    EXPECT_FLOAT_EQ(settings.yMargin(), 6);
    EXPECT_FLOAT_EQ(settings.yMarginBottom(), 28);
    EXPECT_TRUE(settings.groupByColor());
    EXPECT_EQ(settings.pathReorderMode(), 0);
    EXPECT_FALSE(settings.unitsInMM());
    EXPECT_FALSE(settings.showPlotter());
    // Reads the key by name through a separate QSettings, so the stored text itself is checked:
    // "machine_" and the machine's number, 8.
    EXPECT_EQ(QSettings().value(QStringLiteral("plotterVersion")).toString(), QStringLiteral("machine_8"));

    EXPECT_EQ(list().currentIndex(), 2);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<rv::settings::MachineID>(), rv::settings::Machine::Scriveno85);
    // Letter, A4 and US Legal fit the Scriveno and name it; the filter ran before the signal.
    EXPECT_EQ(mediaRowsSeen, 3);
    auto *sizes = qobject_cast<rv::settings::RvMaterialExtentListModel *>(&media());
    EXPECT_EQ(sizes->findStandardSizeName(215.9f, 355.6f), QStringLiteral("US Legal - 8.5 × 14\""));
}

TEST_F(MachineSelection, LevelZeroListsTheSixRivvelMachines)
{
    EXPECT_EQ(visibleNames(),
        QStringList({"Rivvel Canvero 1824", "Rivvel Canvero 2436", "Rivvel Scriveno", "Rivvel Ovoline",
            "Rivvel Aquellon", "Rivvel Canvero Vistara"}));
    EXPECT_EQ(list().roleNames(), (QHash<int, QByteArray> {{Qt::DisplayRole, "display"}}));
    EXPECT_FALSE(list().data(list().index(0), Qt::UserRole + 1).isValid());
    // Row 6 is one past the last of the six rows, so the index is invalid and no data comes back.
    EXPECT_FALSE(list().data(list().index(6), Qt::DisplayRole).isValid());
    // The list is flat: an item of it has no child rows.
    EXPECT_EQ(list().rowCount(list().index(0)), 0);

    struct Case
    {
        int row;
        int machine;
    };
    // Rows 0, 2 and 5 give the numbers 1, 8 and 3, so a row is not a machine number. Rows 6 and -1
    // lie outside the list and fall back to the machine of row 0.
    for (const Case c : {Case {0, 1}, Case {2, 8}, Case {5, 3}, Case {6, 1}, Case {-1, 1}}) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(versions.getMachineIDFromModelIndex(c.row), c.machine);
    }
}

TEST_F(MachineSelection, VisibilityLevelsListTheHiddenMachines)
{
    QSignalSpy levelChanged(&versions, &rv::settings::VersionManager::visibilityLevelChanged);
    QSignalSpy reset(&list(), &QAbstractItemModel::modelReset);
    EXPECT_FALSE(versions.isMachineVisible(rv::settings::Machine::Umbrine));
    EXPECT_FALSE(versions.isMachineVisible(rv::settings::Machine::Flaskette));
    EXPECT_FALSE(versions.isMachineVisible(rv::settings::Machine::NoMachine));

    versions.setVisibilityLevel(1);
    EXPECT_EQ(levelChanged.count(), 1);
    // The rows change through one model reset, so a view drops the indexes it held.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(list().rowCount(), 7);
    EXPECT_EQ(visibleNames().at(6), QStringLiteral("Umbrine"));
    EXPECT_TRUE(versions.isMachineVisible(rv::settings::Machine::Umbrine));
    EXPECT_FALSE(versions.isMachineVisible(rv::settings::Machine::Flaskette));
    EXPECT_EQ(versions.getMachineIDFromModelIndex(6), 12);

    // The five further machines go in ahead of Umbrine, which moves from row 6 to row 11. A row
    // number is thus good only for the level it was read at.
    versions.setVisibilityLevel(2);
    EXPECT_EQ(list().rowCount(), 12);
    EXPECT_EQ(visibleNames().at(6), QStringLiteral("Rivvel Flaskette"));
    EXPECT_EQ(visibleNames().at(11), QStringLiteral("Umbrine"));
    EXPECT_TRUE(versions.isMachineVisible(rv::settings::Machine::Flaskette));
}

TEST_F(MachineSelection, CurrentRowFollowsTheSelection)
{
    // Both signals write to the same list, so their order can be checked and not just their
    // number.
    QStringList order;
    QObject::connect(&list(), &rv::settings::MachineVersionListModel::currentIndexChanged, &versions,
        [&] { order << QStringLiteral("row %1").arg(list().currentIndex()); });
    QObject::connect(&versions, &rv::settings::VersionManager::selectedMachineChanged, &versions,
        [&](rv::settings::MachineID id) { order << QStringLiteral("machine %1").arg(id); });

    versions.setSelectedMachine(rv::settings::Machine::Aquellon);
    // The row is already up to date when the machine signal goes out, so its receivers can read it
    // from the list.
    EXPECT_EQ(order, QStringList({"row 4", "machine 11"}));
    EXPECT_EQ(versions.plotterConfigManager()->currentConfig()->machineType, rv::settings::Machine::Aquellon);

    // Hidden: the number of visible rows ahead of it.
    versions.setSelectedMachine(rv::settings::Machine::Generic);
    EXPECT_EQ(list().currentIndex(), 6);
    versions.setVisibilityLevel(2);
    EXPECT_EQ(list().currentIndex(), 6);  // the level does not move the row
    versions.setSelectedMachine(rv::settings::Machine::Torvin);
    // Selecting works the row out anew, now counting the rows that level 2 has added.
    EXPECT_EQ(list().currentIndex(), 10);

    order.clear();
    list().setCurrentIndex(10);  // the same value still signals
    // No machine entry follows: setting the row on the list does not by itself select a machine.
    EXPECT_EQ(order, QStringList({"row 10"}));
}

// 13 is no listed machine. The row becomes 0 and the configuration that of NoMachine, yet the
// signal still carries 13, so receivers must be ready for a number without a configuration.
TEST_F(MachineSelection, MachineOutsideTheListBehavesAsRowZero)
{
    QSignalSpy selected(&versions, &rv::settings::VersionManager::selectedMachineChanged);
    EXPECT_FALSE(versions.isMachineVisible(static_cast<rv::settings::MachineID>(13)));
    versions.setSelectedMachine(static_cast<rv::settings::MachineID>(13));
    EXPECT_EQ(list().currentIndex(), 0);
    EXPECT_EQ(
        versions.plotterConfigManager()->currentConfig()->machineType, rv::settings::Machine::NoMachine);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 13);
    // The same question was answered with false before the selection, so the answer depends on the
    // selected machine and not on the level alone.
    EXPECT_TRUE(versions.isMachineVisible(static_cast<rv::settings::MachineID>(13)));
}

TEST_F(MachineSelection, MediaSizesFollowTheSelectedMachine)
{
    // The Canvero 2436 before any selection: its portrait sizes but Arch E,
    // Vistara max and A0, which fit neither way.
    EXPECT_EQ(media().rowCount(), 13);
    versions.setSelectedMachine(rv::settings::Machine::Flaskette);
    EXPECT_EQ(media().rowCount(), 0);
    versions.setSelectedMachine(rv::settings::Machine::Ovoline);
    EXPECT_EQ(media().rowCount(), 3);
    versions.setSelectedMachine(rv::settings::Machine::Aquellon);
    EXPECT_EQ(media().rowCount(), 3);  // Arch A, Letter and A4 landscape fit 304.8 × 228.6
}

// A size passes if it lies within the limits either as given or with its sides swapped. 300 × 200
// is too wide for 250 but fits as 200 × 300; 300 × 300 fits neither way, and 5 is under the
// minimum of 10 both ways. A size that lists machine numbers must also list this one, which is 6;
// an empty list sets no such condition.
TEST(MediaSizeFilter, SizesFitUprightOrTurnedAndMustNameTheMachine)
{
    rv::settings::PlotterConfig config;
    config.machineType = rv::settings::Machine::Generic;
    config.paperXmin = 10;
    config.paperXmax = 250;
    config.paperYmin = 10;
    config.paperYmax = 400;
    struct Case
    {
        rv::settings::RvMaterialExtent extent;
        bool passes;
    };
    const Case cases[] = {
        {{300, 200, "turned", {}}, true},
        {{200, 300, "upright", {}}, true},
        {{250, 400, "limits are inclusive", {}}, true},
        {{300, 300, "too wide both ways", {}}, false},
        {{5, 100, "below the minimum", {}}, false},
        {{300, 200, "names another machine", {2, 8}}, false},
        {{300, 200, "names this machine", {2, 6}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extent.name);
        EXPECT_EQ(rv::settings::VersionManager::mediaSizeFitsMachine(c.extent, &config), c.passes);
    }
    // Without a configuration there are no limits to apply, so even a size of a million passes.
    EXPECT_TRUE(rv::settings::VersionManager::mediaSizeFitsMachine({1e6f, 1e6f, "no machine", {}}, nullptr));
}

TEST(VersionManagerObjects, OwnsItsModelsAndExposesThemAsConstantProperties)
{
    rv::settings::VersionManager versions;
    EXPECT_EQ(versions.property("plotterConfigManager").value<rv::settings::PlotterConfigManager *>(),
        versions.plotterConfigManager());
    EXPECT_EQ(
        versions.property("machineListModel").value<QAbstractListModel *>(), versions.machineListModel());
    EXPECT_EQ(versions.property("materialExtentModel").value<QAbstractListModel *>(),
        versions.materialExtentModel());
    EXPECT_EQ(versions.machineListModel()->parent(), &versions);
    // The configuration manager and the media model have no QObject parent, unlike the machine
    // list, so the parent tree does not delete them.
    EXPECT_EQ(versions.plotterConfigManager()->parent(), nullptr);
    EXPECT_EQ(versions.materialExtentModel()->parent(), nullptr);
    EXPECT_EQ(versions.visibilityLevel(), 0);
    const QMetaObject &meta = rv::settings::VersionManager::staticMetaObject;
    // Starts at the class's own properties; the inherited objectName is not constant and would
    // fail the check.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        EXPECT_TRUE(meta.property(i).isConstant()) << meta.property(i).name();
}

}  // namespace
