#include <QSignalSpy>

#include <gtest/gtest.h>

#include "plotter/JNetworkManager.h"
#include "plotter/ReceivePath.h"
#include "settings/PlotterVersion.h"

namespace {

// A bare link manager on a machine the firmware index covers, with the
// announcements that follow a detected version counted.
class DetectedFirmwareAnnouncements : public ::testing::Test
{
protected:
    void SetUp() override { savePlotterVersion(1); }
    void TearDown() override { savePlotterVersion(m_saved); }

    void report(const QByteArray &line, rvsvg::LinkTransport transport)
    {
        manager.receivePath().take(line + "\r\n", transport);
    }
    void set(const QString &version, JNetworkManager::FirmwareTransport transport)
    {
        manager.setDetectedFirmware(version, transport);
    }
    void forget() { manager.forgetDetectedFirmware(); }
    // Every change of the version also asks whether the upload skips verifying.
    int changes() const
    {
        EXPECT_EQ(skipped.size(), changed.size());
        return int(changed.size());
    }

    const int m_saved = savedPlotterVersion();
    JNetworkManager manager;
    QSignalSpy changed {&manager, &JNetworkManager::detectedFirmwareVersionChanged};
    QSignalSpy skipped {&manager, &JNetworkManager::uploadVerifySkippedForSizeChanged};
    QSignalSpy outdated {&manager, &JNetworkManager::firmwareOutdated};
};

TEST_F(DetectedFirmwareAnnouncements, AnOutdatedVersionIsAnnouncedOnceUntilAnotherOutdatedOneIs)
{
    const struct
    {
        const char *version;
        JNetworkManager::FirmwareTransport transport;
        int announced;
    } steps[] = {
        {"v2.11.4", JNetworkManager::FirmwareOverUsb, 1},
        {"v2.11.4", JNetworkManager::FirmwareOverWifi, 1},
        // A current version in between does not make the old one news again.
        {"v2.11.5", JNetworkManager::FirmwareOverUsb, 1},
        {"v2.11.4", JNetworkManager::FirmwareOverUsb, 1},
        {"v2.10.0", JNetworkManager::FirmwareOverUsb, 2},
        {"v2.11.4", JNetworkManager::FirmwareOverWifi, 3},
    };
    int step = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(s.version) + " at step " + std::to_string(step));
        set(QString::fromLatin1(s.version), s.transport);
        EXPECT_EQ(changes(), ++step);
        ASSERT_EQ(outdated.size(), s.announced);
        EXPECT_EQ(outdated.last().at(1).toString(), minimumProvisioningFirmwareVersion());
    }
    EXPECT_EQ(outdated.at(1).at(0).toString(), "v2.10.0");
    EXPECT_EQ(outdated.at(2).at(0).toString(), "v2.11.4");
    EXPECT_EQ(manager.detectedFirmwareTransport(), "wifi");
    EXPECT_TRUE(manager.isDetectedFirmwareOutdated());
}

TEST_F(DetectedFirmwareAnnouncements, AMachineTheIndexDoesNotCoverIsNotToldToUpdate)
{
    savePlotterVersion(11);
    set(QStringLiteral("v2.9.0"), JNetworkManager::FirmwareOverUsb);
    EXPECT_EQ(changes(), 1);
    EXPECT_TRUE(outdated.isEmpty());
    EXPECT_TRUE(manager.isDetectedFirmwareOutdated());
}

TEST_F(DetectedFirmwareAnnouncements, ForgettingAnnouncesOnlyAKnownVersion)
{
    forget();
    EXPECT_EQ(changes(), 0);

    set(QStringLiteral("v2.11.4"), JNetworkManager::FirmwareOverUsb);
    forget();
    EXPECT_EQ(changes(), 2);
    EXPECT_TRUE(manager.detectedFirmwareVersion().isEmpty());
    EXPECT_TRUE(manager.detectedFirmwareTransport().isEmpty());
    EXPECT_FALSE(manager.isDetectedFirmwareOutdated());
    EXPECT_FALSE(manager.isFirmwareTooOldForProvisioning());
    forget();
    EXPECT_EQ(changes(), 2);

    // Forgotten is forgotten: the same outdated version is not news again.
    set(QStringLiteral("v2.11.4"), JNetworkManager::FirmwareOverUsb);
    EXPECT_EQ(outdated.size(), 1);
}

TEST_F(DetectedFirmwareAnnouncements, UsbTakesItsFirstReportAndOutranksWifi)
{
    report("[VER:3.7 Tovera Firmware v2.11.5:]", rvsvg::Usb);
    EXPECT_EQ(manager.detectedFirmwareVersion(), "v2.11.5");
    EXPECT_EQ(manager.detectedFirmwareTransport(), "usb");
    report("[MSG:INFO: booted (FW:v2.11.6)]", rvsvg::Usb);
    report("[MSG:INFO: booted (FW:v2.12.0)]", rvsvg::Wifi);
    EXPECT_EQ(manager.detectedFirmwareVersion(), "v2.11.5");
    EXPECT_EQ(manager.detectedFirmwareTransport(), "usb");
    EXPECT_EQ(changes(), 1);
}

TEST_F(DetectedFirmwareAnnouncements, WifiReportsCountWhenTheyNameAnotherVersion)
{
    report("[MSG:INFO: booted (FW:v2.11.4)]", rvsvg::Wifi);
    report("[MSG:INFO: booted (FW:v2.11.4)]", rvsvg::Wifi);
    EXPECT_EQ(changes(), 1);
    EXPECT_EQ(manager.detectedFirmwareTransport(), "wifi");
    EXPECT_FALSE(manager.isFirmwareTooOldForProvisioning());
    report("[MSG:INFO: booted (FW:v2.11.5)]", rvsvg::Wifi);
    EXPECT_EQ(changes(), 2);
    EXPECT_EQ(manager.detectedFirmwareVersion(), "v2.11.5");

    // USB's report replaces what the network plotter said.
    report("[MSG:INFO: booted (FW:v2.11.4)]", rvsvg::Usb);
    EXPECT_EQ(changes(), 3);
    EXPECT_EQ(manager.detectedFirmwareTransport(), "usb");
    EXPECT_TRUE(manager.isFirmwareTooOldForProvisioning());
    EXPECT_EQ(outdated.size(), 1);
}

}  // namespace
