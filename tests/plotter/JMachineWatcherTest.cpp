/*
 * Checks how USB ports are recognised as plotters and how the watcher keeps them as a list model
 * with signals and arrival times. A scripted source stands in for the system: the watcher creates
 * it when watching starts, takes the ports already present, and then follows plug and unplug
 * calls. Tests must call setUpNotifications() before they use the source. Stopping and waking both
 * rebuild the list but treat the arrival times differently.
 */
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "ScriptedPortSource.h"
#include "plotter/JMachineWatcher.h"
#include "settings/PlotterConfig.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"

using rv::plotter::Canvero1824;
using rv::plotter::Canvero2436;
using rv::plotter::GenericEspUsb;
using rv::plotter::GenericTovera;
using rv::plotter::JMachineWatcher;
using rv::plotter::NotAPlotter;
using rv::plotter::plotterTypeFor;
using rv::plotter::ScrivenoPlotter;
using rv::plotter::SerialPortRecord;

namespace {

const SerialPortRecord kPresent {"ttyACM0", 0x303A, 0x829C};
const SerialPortRecord kCanvero2436 {"ttyACM1", 0x303A, 0x829D};
const SerialPortRecord kScriveno {"ttyACM2", 0x303A, 0x829F};
// Has the same vendor id as the plotters but an unlisted product id, so it must be ignored.
const SerialPortRecord kOtherEsp {"ttyACM3", 0x303A, 0x82A1};
const SerialPortRecord kKeyboard {"ttyUSB0", 0x0403, 0x6001};

class JMachineWatcherTest : public ::testing::Test
{
protected:
    // The factory uses members declared further down, so it must not run during construction; it
    // is called from setUpNotifications(). The watcher owns the source, and the fixture keeps only
    // a plain pointer for driving it.
    JMachineWatcher watcher {nullptr, [this] {
                                 auto source = std::make_unique<ScriptedPortSource>(present);
                                 this->source = source.get();
                                 return source;
                             }};
    QList<SerialPortRecord> present {kPresent, kKeyboard};
    ScriptedPortSource *source = nullptr;
    QSignalSpy discovered {&watcher, &JMachineWatcher::machineDiscovered};
    QSignalSpy removed {&watcher, &JMachineWatcher::machineRemoved};
    QSignalSpy counts {&watcher, &JMachineWatcher::countChanged};
};

}  // namespace

TEST(JPlotterTypeTest, TableLookup)
{
    EXPECT_EQ(plotterTypeFor(0x303A, 0x829C), Canvero1824);
    EXPECT_EQ(plotterTypeFor(0x303A, 0x82A0), GenericTovera);
    EXPECT_EQ(plotterTypeFor(0x303A, 0x1001), GenericEspUsb);
    EXPECT_EQ(plotterTypeFor(0x303A, 0x82A1), NotAPlotter);
    // A known product id under another vendor does not count; both ids have to match.
    EXPECT_EQ(plotterTypeFor(0x1234, 0x829C), NotAPlotter);
    EXPECT_EQ(plotterTypeFor(0, 0), NotAPlotter);
}

// Every machine the catalogue gives a USB id is a plotter port, reported
// with that machine; the other kinds name no machine.
TEST(JPlotterTypeTest, CatalogueMachinesAreKnownByTheirUsbIds)
{
    // Counts the models really checked, so a catalogue without USB ids cannot let the test pass
    // with nothing tested.
    int withUsb = 0;
    for (const auto &model : rv::settings::machineCatalogue()) {
        // A product id of 0 marks a model without a USB id.
        if (model->usbProductId == 0)
            continue;
        ++withUsb;
        SCOPED_TRACE(model->machineName);
        const rv::plotter::UsbPortKind kind
            = rv::plotter::usbPortKindFor(model->usbVendorId, model->usbProductId);
        EXPECT_NE(kind.type, NotAPlotter);
        EXPECT_EQ(kind.machineId, model->machineType);
    }
    EXPECT_GT(withUsb, 0);
    EXPECT_EQ(rv::plotter::usbPortKindFor(0x303A, 0x82A0).machineId, 0);
    EXPECT_EQ(rv::plotter::machineIdForPortKind(GenericEspUsb), 0);
}

TEST_F(JMachineWatcherTest, ListsPlotterPortsNewestFirst)
{
    watcher.setUpNotifications();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->starts, 1);
    EXPECT_EQ(watcher.count(), 1);
    EXPECT_EQ(watcher.msSincePortAdded("ttyACM0"), -1) << "present before watching";

    source->plug(kCanvero2436);
    source->plug(kOtherEsp);
    source->plug(kKeyboard);
    source->plug(kCanvero2436);  // announced twice
    // Lets the second port age, so that its arrival time can be checked against a lower limit.
    QTest::qWait(20);
    source->plug(kScriveno);

    // The port present at the start and two new ones; the unlisted device, the keyboard and the
    // repeated announcement add nothing.
    EXPECT_EQ(watcher.count(), 3);
    EXPECT_EQ(watcher.get(0), QVariant(QStringLiteral("ttyACM2")));
    EXPECT_EQ(watcher.get(1), QVariant(QStringLiteral("ttyACM1")));
    EXPECT_EQ(watcher.get(2), QVariant(QStringLiteral("ttyACM0")));
    EXPECT_FALSE(watcher.get(-1).isValid());
    EXPECT_FALSE(watcher.get(3).isValid());
    ASSERT_EQ(discovered.size(), 3);
    EXPECT_EQ(discovered[0][0].toString(), QStringLiteral("ttyACM0"));
    EXPECT_EQ(discovered[0][1].toInt(), int(Canvero1824));
    EXPECT_EQ(discovered[1][1].toInt(), int(Canvero2436));
    EXPECT_EQ(discovered[2][1].toInt(), int(ScrivenoPlotter));
    // One change for each listed port, including the one found at the start.
    EXPECT_EQ(counts.size(), 3);
    EXPECT_GE(watcher.msSincePortAdded("ttyACM1"), 20);
    EXPECT_GE(watcher.msSincePortAdded("ttyACM2"), 0);
    // An ignored port gets no arrival time either.
    EXPECT_EQ(watcher.msSincePortAdded("ttyACM3"), -1);

    EXPECT_EQ(watcher.rowCount(), 3);
    EXPECT_EQ(watcher.roleNames(), (QHash<int, QByteArray> {{0, "machine"}}));
    EXPECT_EQ(watcher.data(watcher.index(1), 0), QVariant(QStringLiteral("ttyACM1")));
    EXPECT_FALSE(watcher.data(watcher.index(1), Qt::UserRole).isValid());
    EXPECT_FALSE(watcher.data(watcher.index(5), 0).isValid());
}

TEST_F(JMachineWatcherTest, RemovalForgetsThePortAndItsAge)
{
    watcher.setUpNotifications();
    source->plug(kCanvero2436);
    // The keyboard was never listed, so its removal must not emit machineRemoved; the single
    // signal below belongs to ttyACM1.
    source->unplug(kKeyboard);
    source->unplug(kCanvero2436);
    EXPECT_EQ(watcher.count(), 1);
    EXPECT_EQ(watcher.get(0), QVariant(QStringLiteral("ttyACM0")));
    EXPECT_EQ(watcher.msSincePortAdded("ttyACM1"), -1);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][0].toString(), QStringLiteral("ttyACM1"));
    EXPECT_EQ(counts.last()[0].toInt(), 1);
}

TEST_F(JMachineWatcherTest, StoppingEmptiesWithOneResetAndNoRemovals)
{
    watcher.setUpNotifications();
    source->plug(kScriveno);
    QSignalSpy resets(&watcher, &QAbstractItemModel::modelReset);
    // Drops the changes from listing two ports, so only those caused by stopping are counted.
    counts.clear();
    watcher.stopNotifications();
    EXPECT_EQ(resets.size(), 1);
    ASSERT_EQ(counts.size(), 1);
    EXPECT_EQ(counts[0][0].toInt(), 0);
    // Two rows vanish without a removal signal, so listeners have to follow the reset or the new
    // count.
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(watcher.count(), 0);
    EXPECT_EQ(watcher.msSincePortAdded("ttyACM2"), -1);

    present = {kPresent, kScriveno, kKeyboard};
    watcher.setUpNotifications();  // watching again lists what is there
    EXPECT_EQ(watcher.count(), 2);
    // The port was plugged in earlier, but stopping forgot its time, and a port found at the start
    // gets none.
    EXPECT_EQ(watcher.msSincePortAdded("ttyACM2"), -1);
}

TEST_F(JMachineWatcherTest, WakeFromSleepListsAfresh)
{
    watcher.setUpNotifications();
    source->plug(kScriveno);
    QSignalSpy resets(&watcher, &QAbstractItemModel::modelReset);
    present = {kCanvero2436};
    // The slot is called by name, and the assertion fails if the meta-object has no such method.
    ASSERT_TRUE(QMetaObject::invokeMethod(&watcher, "onWakeFromSleep"));
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(watcher.count(), 1);
    EXPECT_EQ(watcher.get(0), QVariant(QStringLiteral("ttyACM1")));
    // ttyACM2 is no longer listed, yet its age is still known; after stopNotifications() it would
    // be -1.
    EXPECT_GE(watcher.msSincePortAdded("ttyACM2"), 0) << "arrival times stay";
}

TEST_F(JMachineWatcherTest, DetectionIsLoggedForPlotterModels)
{
    // Capturing starts before watching, because the Canvero 1824 is already present and is logged
    // during the first listing.
    rv::test::MessageCapture capture;
    watcher.setUpNotifications();
    source->plug(kCanvero2436);
    source->plug(SerialPortRecord {"ttyACM5", 0x303A, 0x82A0});
    source->plug(SerialPortRecord {"ttyACM6", 0x303A, 0x1001});
    EXPECT_TRUE(capture.contains("Detected Canvero 1824 PID"));
    EXPECT_TRUE(capture.contains("Detected Canvero 2436 PID"));
    EXPECT_TRUE(capture.contains("Detected generic Tovera PID"));
    // The port present at the start plus three plugged in; the generic ESP port is listed like the
    // others.
    EXPECT_EQ(watcher.count(), 4);
}
