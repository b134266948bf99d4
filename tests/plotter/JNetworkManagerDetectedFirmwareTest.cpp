/*
 * Checks which firmware versions the link manager takes up, which of them it announces as
 * outdated, and what is left after a forget or a USB reset. Versions go in either directly through
 * LinkProbe or as raw controller lines through the receive path; the tests then compare signal
 * counts with the manager's getters. The spies are not cleared between steps, so the counts are
 * running totals and the order of steps matters. The last test drives DetectedFirmware on its own,
 * without a manager.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "LinkProbe.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManager.h"
#include "plotter/LinkTrace.h"
#include "plotter/ReceivePath.h"
#include "settings/PlotterVersion.h"

using rv::plotter::JNetworkManager;

namespace {

// A bare link manager on a machine the firmware index covers, with the
// announcements that follow a detected version counted.
class DetectedFirmwareAnnouncements : public ::testing::Test
{
protected:
    // The machine number is a saved setting that outlives the fixture, so TearDown puts the old
    // one back. Without that, the 11 saved by one test would carry over to whatever runs next.
    void SetUp() override { rv::settings::savePlotterVersion(1); }
    void TearDown() override { rv::settings::savePlotterVersion(m_saved); }

    // Feeds one raw line as if it had come in over the given link, so the version has to be parsed
    // out of the text and pass the choice between USB and Wi-Fi.
    void report(const QByteArray &line, rv::plotter::LinkTransport transport)
    {
        LinkProbe::receivePath(manager).take(line + "\r\n", transport);
    }
    // Goes past parsing and the ranking of links: a Wi-Fi version set here replaces a USB one,
    // which a reported line would not do.
    void set(const QString &version, rv::plotter::DetectedFirmware::Transport transport)
    {
        LinkProbe::detectedFirmware(manager).set(version, transport);
    }
    void forget() { LinkProbe::detectedFirmware(manager).forget(); }
    // Every change of the version also asks whether the upload skips verifying.
    int changes() const
    {
        EXPECT_EQ(skipped.size(), changed.size());
        return int(changed.size());
    }

    // Read during construction, which comes before SetUp overwrites the setting.
    const int m_saved = rv::settings::savedPlotterVersion();
    JNetworkManager manager;
    // The spies take the manager's address as they are built, so they have to stay declared after
    // it.
    QSignalSpy changed {&manager, &JNetworkManager::detectedFirmwareVersionChanged};
    QSignalSpy skipped {&manager, &JNetworkManager::uploadVerifySkippedForSizeChanged};
    QSignalSpy outdated {&manager, &JNetworkManager::firmwareOutdated};
};

TEST_F(DetectedFirmwareAnnouncements, AnOutdatedVersionIsAnnouncedOnceUntilAnotherOutdatedOneIs)
{
    // The last column is the running total of outdated announcements. What counts is the last
    // version announced, not the last one seen: v2.11.4 stays at 1 after v2.11.5, but once v2.10.0
    // has been announced as number 2, v2.11.4 is news again and makes 3.
    const struct
    {
        const char *version;
        rv::plotter::DetectedFirmware::Transport transport;
        int announced;
    } steps[] = {
        {"v2.11.4", rv::plotter::DetectedFirmware::OverUsb, 1},
        {"v2.11.4", rv::plotter::DetectedFirmware::OverWifi, 1},
        // A current version in between does not make the old one news again.
        {"v2.11.5", rv::plotter::DetectedFirmware::OverUsb, 1},
        {"v2.11.4", rv::plotter::DetectedFirmware::OverUsb, 1},
        {"v2.10.0", rv::plotter::DetectedFirmware::OverUsb, 2},
        {"v2.11.4", rv::plotter::DetectedFirmware::OverWifi, 3},
    };
    int step = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(s.version) + " at step " + std::to_string(step));
        set(QString::fromLatin1(s.version), s.transport);
        // Every step is a change, even the second, where the version stays and the transport alone
        // differs.
        EXPECT_EQ(changes(), ++step);
        ASSERT_EQ(outdated.size(), s.announced);
        EXPECT_EQ(outdated.last().at(1).toString(), rv::settings::minimumProvisioningFirmwareVersion());
    }
    EXPECT_EQ(outdated.at(1).at(0).toString(), "v2.10.0");
    EXPECT_EQ(outdated.at(2).at(0).toString(), "v2.11.4");
    EXPECT_EQ(manager.detectedFirmwareTransport(), "wifi");
    EXPECT_TRUE(manager.isDetectedFirmwareOutdated());
}

TEST_F(DetectedFirmwareAnnouncements, AMachineTheIndexDoesNotCoverIsNotToldToUpdate)
{
    rv::settings::savePlotterVersion(11);
    set(QStringLiteral("v2.9.0"), rv::plotter::DetectedFirmware::OverUsb);
    EXPECT_EQ(changes(), 1);
    EXPECT_TRUE(outdated.isEmpty());
    // The version is still judged outdated; the machine number holds back the announcement alone.
    EXPECT_TRUE(manager.isDetectedFirmwareOutdated());
}

TEST_F(DetectedFirmwareAnnouncements, ForgettingAnnouncesOnlyAKnownVersion)
{
    forget();
    EXPECT_EQ(changes(), 0);

    set(QStringLiteral("v2.11.4"), rv::plotter::DetectedFirmware::OverUsb);
    forget();
    // One change for the version set and one for its loss.
    EXPECT_EQ(changes(), 2);
    EXPECT_TRUE(manager.detectedFirmwareVersion().isEmpty());
    EXPECT_TRUE(manager.detectedFirmwareTransport().isEmpty());
    EXPECT_FALSE(manager.isDetectedFirmwareOutdated());
    EXPECT_FALSE(manager.isFirmwareTooOldForProvisioning());
    forget();
    EXPECT_EQ(changes(), 2);

    // Forgotten is forgotten: the same outdated version is not news again.
    set(QStringLiteral("v2.11.4"), rv::plotter::DetectedFirmware::OverUsb);
    EXPECT_EQ(outdated.size(), 1);
}

TEST_F(DetectedFirmwareAnnouncements, UsbTakesItsFirstReportAndOutranksWifi)
{
    report("[VER:3.7 Tovera Firmware v2.11.5:]", rv::plotter::Usb);
    EXPECT_EQ(manager.detectedFirmwareVersion(), "v2.11.5");
    EXPECT_EQ(manager.detectedFirmwareTransport(), "usb");
    report("[MSG:INFO: booted (FW:v2.11.6)]", rv::plotter::Usb);
    report("[MSG:INFO: booted (FW:v2.12.0)]", rv::plotter::Wifi);
    EXPECT_EQ(manager.detectedFirmwareVersion(), "v2.11.5");
    EXPECT_EQ(manager.detectedFirmwareTransport(), "usb");
    EXPECT_EQ(changes(), 1);
}

TEST_F(DetectedFirmwareAnnouncements, WifiReportsCountWhenTheyNameAnotherVersion)
{
    report("[MSG:INFO: booted (FW:v2.11.4)]", rv::plotter::Wifi);
    report("[MSG:INFO: booted (FW:v2.11.4)]", rv::plotter::Wifi);
    EXPECT_EQ(changes(), 1);
    EXPECT_EQ(manager.detectedFirmwareTransport(), "wifi");
    // The same v2.11.4 does count as too old further down, once USB has reported it.
    EXPECT_FALSE(manager.isFirmwareTooOldForProvisioning());
    report("[MSG:INFO: booted (FW:v2.11.5)]", rv::plotter::Wifi);
    EXPECT_EQ(changes(), 2);
    EXPECT_EQ(manager.detectedFirmwareVersion(), "v2.11.5");

    // USB's report replaces what the network plotter said.
    report("[MSG:INFO: booted (FW:v2.11.4)]", rv::plotter::Usb);
    EXPECT_EQ(changes(), 3);
    EXPECT_EQ(manager.detectedFirmwareTransport(), "usb");
    EXPECT_TRUE(manager.isFirmwareTooOldForProvisioning());
    // v2.11.4 came in over both links with v2.11.5 in between, yet was announced once.
    EXPECT_EQ(outdated.size(), 1);
}

// The USB link identified anew or gone: a Wi-Fi version stands, any other is
// forgotten and the network plotter asked again, and USB's next report counts.
TEST(DetectedFirmwareUsbReset, KeepsOnlyAVersionReadOverWifi)
{
    const rv::plotter::LinkTrace diagnostics;
    rv::plotter::DetectedFirmware firmware(diagnostics);
    // Counts the version changes and the requests to ask the network plotter again separately,
    // because a reset can cause the second without the first.
    struct
    {
        int changes = 0;
        int asked = 0;
    } link;
    QObject::connect(&firmware, &rv::plotter::DetectedFirmware::changed, [&link] { ++link.changes; });
    QObject::connect(
        &firmware, &rv::plotter::DetectedFirmware::usbVersionForgotten, [&link] { ++link.asked; });

    firmware.reported(QStringLiteral("v2.11.5"), rv::plotter::Usb);
    EXPECT_TRUE(firmware.usbReportSeen());
    firmware.resetUsbRead();
    EXPECT_FALSE(firmware.usbReportSeen());
    EXPECT_TRUE(firmware.version().isEmpty());
    EXPECT_EQ(firmware.transport(), rv::plotter::DetectedFirmware::Unknown);
    EXPECT_EQ(link.changes, 2);
    EXPECT_EQ(link.asked, 1);
    // Nothing left to forget: no change, but the network plotter is asked again.
    firmware.resetUsbRead();
    EXPECT_EQ(link.changes, 2);
    EXPECT_EQ(link.asked, 2);

    firmware.reported(QStringLiteral("v2.11.4"), rv::plotter::Wifi);
    firmware.resetUsbRead();
    EXPECT_EQ(firmware.version(), "v2.11.4");
    EXPECT_EQ(firmware.transportText(), "wifi");
    // The third change is the Wi-Fi report itself; the reset after it adds none.
    EXPECT_EQ(link.changes, 3);
    EXPECT_EQ(link.asked, 2);
    // The reset cleared the mark that USB had reported, so this line is taken as a first report
    // and replaces the Wi-Fi version.
    firmware.reported(QStringLiteral("v2.11.5"), rv::plotter::Usb);
    EXPECT_EQ(firmware.transportText(), "usb");
}

}  // namespace
