/*
 * Checks how the upload manager picks USB or WiFi from the stored preference and from what is
 * available, and what it tells the user about it. Two fakes stand for the state of the links, and
 * a real settings object holds the preference and the flag for the one-time hint. The manager asks
 * the fakes when it is called, so a test changes a field and then resolves again. Toasts are
 * remembered per manager and per direction, which makes the order of the calls in a test matter.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "plotter/IUsbAvailabilitySource.h"
#include "plotter/IWifiConfigSource.h"
#include "plotter/RvUploadTransportManager.h"
#include "settings/JSettings.h"

using rv::plotter::IUsbAvailabilitySource;
using rv::plotter::IWifiConfigSource;
using rv::plotter::RvUploadTransportManager;

namespace {

using Resolution = RvUploadTransportManager::Resolution;

// Begins with a space because it is appended directly to the fallback message.
const QString kHint = QStringLiteral(" (You can change the default transport in Settings.)");

// Plain fields that a test may change at any time. The defaults describe a configured plotter that
// is neither connected nor connecting.
struct FakeWifi : IWifiConfigSource
{
    bool configured = true;
    int availability = 0;
    bool ready = false;
    bool connecting = false;
    bool isWifiConfigured() const override { return configured; }
    int wifiAvailability() const override { return availability; }
    bool isWifiReadyForUpload() const override { return ready; }
    bool isWifiConnecting() const override { return connecting; }
};

struct FakeUsb : IUsbAvailabilitySource
{
    bool open = false;
    bool isUsbAvailable() const override { return open; }
};

// The manager is given pointers to the three members declared before it, so it is destroyed first
// and never outlives them. The spy comes last because its initializer needs the finished manager.
class UploadTransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager.setSettings(&settings);
        manager.setWifiConfigSource(&wifi);
        manager.setUsbAvailabilitySource(&usb);
    }

    // Returns the text of every toast since the fixture was built, oldest first. Nothing clears
    // the spy, so the counts in a test add up.
    QStringList toasts() const
    {
        QStringList texts;
        for (const QList<QVariant> &call : toastSpy)
            texts.append(call.at(0).toString());
        return texts;
    }

    rv::settings::JSettings settings;
    FakeWifi wifi;
    FakeUsb usb;
    RvUploadTransportManager manager;
    QSignalSpy toastSpy {&manager, &RvUploadTransportManager::fallbackToastRequested};
};

TEST(UploadTransportResolve, PreferredWinsWhenAvailableElseTheOtherElseWait)
{
    // The preference decides only when both links are up. With one link the other choice is
    // ignored, and with none the result is Wait. The row with 7 shows that a preference outside 0
    // and 1 is taken as WiFi.
    struct Case
    {
        bool usb, wifi;
        int preferred;
        Resolution expected;
    } cases[] = {
        {true, true, 0, Resolution::USB},
        {true, true, 1, Resolution::WiFi},
        {true, true, 7, Resolution::WiFi},
        {false, true, 0, Resolution::WiFi},
        {true, false, 1, Resolution::USB},
        {false, false, 0, Resolution::Wait},
        {false, false, 1, Resolution::Wait},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.usb << c.wifi << c.preferred);
        EXPECT_EQ(RvUploadTransportManager::resolve(c.usb, c.wifi, c.preferred), c.expected);
    }
}

TEST_F(UploadTransportTest, PreferredWifiAvailableGivesWifiWithoutToast)
{
    manager.setPreferredTransport(RvUploadTransportManager::WiFi);
    wifi.ready = true;
    usb.open = true;
    EXPECT_EQ(manager.resolveForUploadV2(), Resolution::WiFi);
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(UploadTransportTest, FallbackToUsbToastsOncePerRunWithTheHintOnceEver)
{
    manager.setPreferredTransport(RvUploadTransportManager::WiFi);
    usb.open = true;
    EXPECT_EQ(manager.resolveForUploadV2(), Resolution::USB);
    // The second call still falls back to USB but must stay quiet; the list compared below has
    // exactly one entry.
    EXPECT_EQ(manager.resolveForUploadV2(), Resolution::USB);
    EXPECT_EQ(toasts(), QStringList {RvUploadTransportManager::usbFallbackMessage() + kHint});
    EXPECT_EQ(RvUploadTransportManager::usbFallbackMessage(),
        QStringLiteral("Upload falling back to USB — plotter unreachable on WiFi."));
    // The flag lives in the settings and not in the manager, which is why a later manager leaves
    // the hint out as well.
    EXPECT_TRUE(settings.fallbackHintShown());

    // The other direction toasts once too, without the hint.
    manager.setPreferredTransport(RvUploadTransportManager::USB);
    // Swapping the links makes the new preference, USB, the missing one, so the fallback now runs
    // the other way.
    usb.open = false;
    wifi.ready = true;
    EXPECT_EQ(manager.resolveForUploadV2(), Resolution::WiFi);
    EXPECT_EQ(manager.resolveForUploadV2(), Resolution::WiFi);
    EXPECT_EQ(toasts().size(), 2);
    EXPECT_EQ(toasts().last(), QStringLiteral("Upload falling back to WiFi — no USB connection."));

    // A new run (a new manager, the same stored settings) shows it again, still without the hint.
    RvUploadTransportManager nextRun;
    nextRun.setSettings(&settings);
    // No USB source is set, so USB counts as unavailable. The preference for USB comes from the
    // shared settings, and together they force the fallback to WiFi.
    nextRun.setWifiConfigSource(&wifi);
    QSignalSpy nextToasts(&nextRun, &RvUploadTransportManager::fallbackToastRequested);
    EXPECT_EQ(nextRun.resolveForUploadV2(), Resolution::WiFi);
    ASSERT_EQ(nextToasts.size(), 1);
    EXPECT_EQ(nextToasts.at(0).at(0).toString(), RvUploadTransportManager::wifiFallbackMessage());
}

TEST_F(UploadTransportTest, ChoosingATransportAgainReArmsTheToastAwayFromIt)
{
    manager.setPreferredTransport(RvUploadTransportManager::WiFi);
    usb.open = true;
    // Uses up the toast for falling back to USB, which the steps below depend on.
    manager.resolveForUploadV2();
    ASSERT_EQ(toasts().size(), 1);

    // Choosing USB re-arms only the toast to Wi-Fi; a preference written
    // behind the manager's back re-arms nothing.
    manager.setPreferredTransport(RvUploadTransportManager::USB);
    // The manager prefers WiFi again through the stored value, and the next call falls back to
    // USB. That toast is already spent, so the count stays at one.
    settings.setPreferredUploadTransport(1);
    manager.resolveForUploadV2();
    EXPECT_EQ(toasts().size(), 1);

    // The stored value is already WiFi, so this changes nothing there. The choice alone re-arms
    // the toast, and the count goes to two.
    manager.setPreferredTransport(RvUploadTransportManager::WiFi);
    EXPECT_EQ(manager.resolveForUploadV2(), Resolution::USB);
    EXPECT_EQ(toasts().size(), 2);
    EXPECT_EQ(toasts().last(), RvUploadTransportManager::usbFallbackMessage());
}

// The fakes keep their defaults, so neither link is up. Waiting is not a fallback, hence no toast.
TEST_F(UploadTransportTest, NeitherAvailableWaitsWithoutToast)
{
    EXPECT_EQ(manager.resolveForUploadV2(), Resolution::Wait);
    EXPECT_TRUE(manager.waitingForTransport());
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(UploadTransportTest, UnavailableReasonsInOrder)
{
    // Each row removes the cause that won in the row before, while the later ones stay true, so
    // the table fixes their order: not configured, connected over USB, connecting, checking.
    // Availability 3 and 0 end in the same text.
    struct Case
    {
        bool configured, ready, usbOpen, connecting;
        int availability;
        const char *reason;
    } cases[] = {
        {true, true, true, true, 1, ""},
        {false, true, true, true, 1,
            "WiFi not configured — enter the plotter's IP address in the Machine tab."},
        {true, false, true, true, 1,
            "Connected over USB — WiFi upload is available when the plotter is connected over WiFi."},
        {true, false, false, true, 1, "Connecting to the plotter over WiFi…"},
        {true, false, false, false, 1, "Checking WiFi availability…"},
        {true, false, false, false, 3, "Plotter not connected over WiFi — use Connect in the Machine tab."},
        {true, false, false, false, 0, "Plotter not connected over WiFi — use Connect in the Machine tab."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        wifi.configured = c.configured;
        wifi.ready = c.ready;
        wifi.connecting = c.connecting;
        wifi.availability = c.availability;
        usb.open = c.usbOpen;
        // The texts hold dashes and an ellipsis outside ASCII, so they must be read as UTF-8.
        EXPECT_EQ(manager.wifiUnavailableReason(), QString::fromUtf8(c.reason));
        // The first two rows are both ready, but only the configured one counts as available.
        EXPECT_EQ(manager.wifiAvailable(), c.configured && c.ready);
    }
}

TEST_F(UploadTransportTest, PreferenceFollowsTheSettingAndSignalsOnlyOnChange)
{
    QSignalSpy changed(&manager, &RvUploadTransportManager::preferredTransportChanged);
    manager.setPreferredTransport(RvUploadTransportManager::WiFi);
    manager.setPreferredTransport(RvUploadTransportManager::WiFi);
    settings.setPreferredUploadTransport(0);
    // Three writes give two signals: the repeated WiFi changes nothing, while the write made
    // directly on the settings is passed on by the manager.
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(
        changed.at(0).at(0).value<RvUploadTransportManager::Transport>(), RvUploadTransportManager::WiFi);
    EXPECT_EQ(manager.preferredTransport(), RvUploadTransportManager::USB);

    // Dropped settings: no more signals from them.
    manager.setSettings(nullptr);
    settings.setPreferredUploadTransport(1);
    EXPECT_EQ(changed.size(), 2);
}

// Covers a manager whose set-up calls were never made. With nowhere to store it, the chosen
// preference is dropped without a signal and USB is reported. Missing sources count as unavailable
// links, and a missing WiFi source reads as not configured.
TEST(UploadTransportWithoutSetUp, ReportsNothingAvailableAndIgnoresThePreference)
{
    RvUploadTransportManager manager;
    QSignalSpy changed(&manager, &RvUploadTransportManager::preferredTransportChanged);
    manager.setPreferredTransport(RvUploadTransportManager::WiFi);
    EXPECT_EQ(manager.preferredTransport(), RvUploadTransportManager::USB);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_FALSE(manager.usbAvailable());
    EXPECT_FALSE(manager.wifiAvailable());
    EXPECT_TRUE(manager.waitingForTransport());
    EXPECT_EQ(manager.wifiUnavailableReason(),
        QStringLiteral("WiFi not configured — enter the plotter's IP address in the Machine tab."));
    EXPECT_EQ(manager.resolveForUploadV2(), Resolution::Wait);
}

}  // namespace
