/*
 * Exercises JNetworkManager's ways of handing Wi-Fi credentials to a plotter: settings written
 * over USB, the same settings written over HTTP, and a setup file saved locally or uploaded to the
 * card. The first tests need no controller and check names, the firmware gate and the file text.
 * The later ones use fixtures with a simulated controller and compare what it received and stored
 * with what the manager reported. Results arrive as signals, so spies are set up before the call
 * under test. Refusals are counted straight after the call, while answers from the controller are
 * waited for in the event loop.
 */
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "LinkProbe.h"
#include "UploadFixture.h"
#include "WifiLinkFixture.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/HttpCommandQueue.h"
#include "plotter/UsbCommandQueue.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/RefusingFolder.h"
#include "settings/PlotterVersion.h"

using rv::plotter::JNetworkManager;

namespace {

using rv::plottersim::SettingAnswer;

// The same text is expected from a single setting write and from a whole credentials run, so both
// refusals must keep the same wording.
const QString kTooOld
    = QStringLiteral("Plotter firmware is too old for provisioning. Update to v2.11.5 or newer.");
const QString kControl = QStringLiteral("WiFi settings can't contain line breaks or control characters.");

// Turns the recorded signal arguments into plain number pairs, so a whole run can be compared in
// one step, including order, gaps and repeats.
QList<QPair<int, int>> progressOf(const QSignalSpy &spy)
{
    QList<QPair<int, int>> steps;
    for (const QList<QVariant> &call : spy)
        steps.append({call.at(0).toInt(), call.at(1).toInt()});
    return steps;
}

// Four settings give five reports. The 0 comes before an acknowledgement, as the timeout test
// shows by getting {0, 4} from a silent plotter, and each acknowledged write then adds one.
const QList<QPair<int, int>> kAllSteps {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}};

// Spaces turn into hyphens one for one, with no trimming or merging, so " My Plotter " keeps a
// hyphen at both ends. Underscores, punctuation and non-ASCII letters are dropped, letters are
// lowered, and the result is cut at 32 characters: 40 times 'A' gives 32 times 'a'.
TEST(WifiProvisioningNames, DeriveHostname)
{
    JNetworkManager manager;
    const struct
    {
        QString name;
        QString host;
    } cases[] = {
        {"My Plotter", "my-plotter"},
        {" My Plotter ", "-my-plotter-"},
        {QString(40, QLatin1Char('A')), QString(32, QLatin1Char('a'))},
        {"Ünïcödé_!", "ncd"},
        {"____", ""},
        {"Shop  2--b", "shop--2--b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(manager.deriveHostname(c.name), c.host);
        // Deriving a host name from one already derived must change nothing, so callers may pass
        // either form.
        EXPECT_EQ(manager.deriveHostname(c.host), c.host);
    }
}

// An empty name has its own message, while a single space falls under the general rules because it
// starts with a space. The length limit is inclusive: 32 characters pass and 33 fail. An
// underscore is refused here, although deriveHostname would just drop it.
TEST(WifiProvisioningNames, PlotterNameProblem)
{
    JNetworkManager manager;
    const QString rules = QStringLiteral("Plotter names can use letters, numbers, spaces, and hyphens (up to "
                                         "32), and can't start or end with a "
                                         "space or hyphen.");
    const struct
    {
        QString name;
        QString problem;
    } cases[] = {
        {"", "Enter a name for your plotter."},
        {"A", ""},
        {"My  Plotter--2", ""},
        {QString(32, QLatin1Char('a')), ""},
        {QString(33, QLatin1Char('a')), rules},
        {" Plotter", rules},
        {"Plotter-", rules},
        {"My_Plotter", rules},
        {" ", rules},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(manager.plotterNameProblem(c.name), c.problem);
    }
}

TEST(WifiProvisioningNames, DefaultMdnsHostnameFollowsTheSavedMachine)
{
    JNetworkManager manager;
    // The version lives in saved settings that outlast this test, so the old value is kept and
    // written back at the end. The checks between use EXPECT, which lets the restoring line run
    // after a mismatch.
    const int saved = rv::settings::savedPlotterVersion();
    rv::settings::savePlotterVersion(2);
    EXPECT_EQ(manager.defaultMdnsHostname(), "canvero-2436");
    rv::settings::savePlotterVersion(3);
    EXPECT_EQ(manager.defaultMdnsHostname(), "canvero-vistara");
    rv::settings::savePlotterVersion(saved);
}

// The gate: only a version known to be read over USB (or over no known link)
// and older than the minimum refuses; a refused write sends and records nothing.
TEST(WifiProvisioningGate, ClosesOnlyForOldUsbFirmware)
{
    // Version parts must compare as numbers: v2.9.9 is older than v2.11.5 because 9 is less than
    // 11, whereas a text comparison would put it later. The minimum itself passes, with or without
    // the leading "v", and an empty version leaves the gate open.
    const struct
    {
        QString version;
        rv::plotter::DetectedFirmware::Transport transport;
        bool closed;
    } cases[] = {
        {"v2.11.4", rv::plotter::DetectedFirmware::OverUsb, true},
        {"v2.9.9", rv::plotter::DetectedFirmware::OverUsb, true},
        {"v2.11.4", rv::plotter::DetectedFirmware::Unknown, true},
        {"v2.11.4", rv::plotter::DetectedFirmware::OverWifi, false},
        {"", rv::plotter::DetectedFirmware::OverUsb, false},
        {"v2.11.5", rv::plotter::DetectedFirmware::OverUsb, false},
        {"2.11.5", rv::plotter::DetectedFirmware::OverUsb, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version.toStdString() + " via " + std::to_string(c.transport));
        JNetworkManager manager;
        // Sets the detected version directly, so the gate is tested without a link or a
        // controller.
        LinkProbe::detectedFirmware(manager).set(c.version, c.transport);
        EXPECT_EQ(manager.isFirmwareTooOldForProvisioning(), c.closed);
        // Reads the value by property name as well, which would fail if the property were renamed
        // or bound to another getter.
        EXPECT_EQ(manager.property("isFirmwareTooOldForProvisioning").toBool(), c.closed);
        if (!c.closed)
            continue;
        QSignalSpy results(&manager, &JNetworkManager::espSettingResult);
        QSignalSpy errors(&manager, &JNetworkManager::settingError);
        QSignalSpy applied(&manager, &JNetworkManager::wifiCredentialsApplied);
        QSignalSpy progress(&manager, &JNetworkManager::wifiCredentialsProgress);
        manager.setESPSSID(QStringLiteral("Home Net"));
        // No event loop runs between the call and this count, so the refusal has to be emitted
        // before setESPSSID returns.
        ASSERT_EQ(results.count(), 1);
        EXPECT_EQ(results.at(0), (QVariantList {"STA/SSID", false, kTooOld}));
        EXPECT_EQ(errors.count(), 0);
        EXPECT_FALSE(manager.wizardSessionHasUncommittedEspChanges());
        manager.applyWifiCredentials("Home Net", "secret-pw", "my-plotter");
        ASSERT_EQ(applied.count(), 1);
        EXPECT_EQ(applied.at(0), (QVariantList {false, kTooOld}));
        // A refused run does not even report the opening {0, 4} step.
        EXPECT_EQ(progress.count(), 0);
        // Sizes can't be negative, so a sum of zero means that both the USB and the HTTP queue are
        // empty.
        EXPECT_EQ(LinkProbe::usbQueue(manager)->size() + LinkProbe::httpQueue(manager)->size(), 0);
    }
}

TEST(WifiProvisioningSetupFile, BuildsFourLinesAndStoresTheHostname)
{
    // Declared before the manager, which holds a pointer to it, so it is destroyed after the
    // manager.
    rv::settings::JSettings settings;
    JNetworkManager manager;
    manager.setSettings(&settings);
    // Cleared first, so that finding "my-plotter" later proves that building the file stored it.
    settings.setPlotterHostname(QString());
    QSignalSpy applied(&manager, &JNetworkManager::wifiCredentialsApplied);

    EXPECT_EQ(manager.buildWifiSetupFile("Home Net", "p@ss word", "My Plotter"),
        "mode: join\nssid: Home Net\npassword: p@ss word\nhostname: my-plotter\n");
    EXPECT_EQ(settings.plotterHostname(), "my-plotter");
    // A successful build answers through its return value; wifiCredentialsApplied is expected here
    // just for refusals.
    EXPECT_EQ(applied.count(), 0);

    // An SSID of blanks counts as empty, and "___" is refused because it derives to an empty host
    // name. A line break would add a line of its own to the file: "Home\nmode: ap" would bring in
    // a second mode entry.
    const struct
    {
        QString ssid;
        QString password;
        QString hostname;
        QString reason;
    } refused[] = {
        {"   ", "pw", "Shop", "SSID must not be empty"},
        {"Home", "pw", "___", "Hostname must not be empty"},
        {"Home\nmode: ap", "pw", "Shop", kControl},
        {"Home", "pw\nhostname: evil", "Shop", kControl},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.reason.toStdString());
        applied.clear();
        EXPECT_EQ(manager.buildWifiSetupFile(c.ssid, c.password, c.hostname), QString());
        ASSERT_EQ(applied.count(), 1);
        EXPECT_EQ(applied.at(0), (QVariantList {false, c.reason}));
        // "Shop" would have been stored as "shop", so the unchanged value shows that a refused
        // build stops before it saves the host name.
        EXPECT_EQ(settings.plotterHostname(), "my-plotter");
    }
}

TEST(WifiProvisioningSetupFile, SaveTextFileIsTrueOnlyWhenTheFileIsWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    JNetworkManager manager;
    const QString path = dir.filePath("wifi_setup.txt");
    ASSERT_TRUE(manager.saveTextFile(QUrl::fromLocalFile(path), "mode: join\nssid: Ä\n"));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The text is written as UTF-8, so the one character Ä becomes the two bytes c3 84.
    EXPECT_EQ(saved.readAll(), QByteArray("mode: join\nssid: \xc3\x84\n"));

    // The parent folder does not exist and is not created, and in the next check a URL that is not
    // a local file is refused too. Both give false.
    EXPECT_FALSE(manager.saveTextFile(QUrl::fromLocalFile(dir.filePath("missing/wifi_setup.txt")), "x"));
    EXPECT_FALSE(manager.saveTextFile(QUrl(QStringLiteral("https://example.com/wifi_setup.txt")), "x"));

    // A full disk: false, and the file that was there keeps its content.
    rv::test::RefusingFolder full(dir.filePath("card"));
    if (!full.isReady())
        GTEST_SKIP() << full.skipReason().toStdString();
    const QString kept = full.path() + QStringLiteral("/wifi_setup.txt");
    // The old file has to be written before the folder starts refusing, otherwise there would be
    // no earlier content to preserve.
    ASSERT_TRUE(manager.saveTextFile(QUrl::fromLocalFile(kept), "old\n"));
    ASSERT_TRUE(full.refuse(rv::test::RefusingFolder::Refusal::Full));
    EXPECT_FALSE(manager.saveTextFile(QUrl::fromLocalFile(kept), QString(200000, QLatin1Char('x'))));
    QFile after(kept);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("old\n"));
}

// Over USB: the four lines as the controller takes them, the run's progress
// and one result.
class WifiProvisioningUsbTest : public LinkManagerFixture
{
};

// Follows a run from the call to the simulator's stored settings. The call passes no mode, and the
// expected first line shows that STA>AP is then used.
TEST_F(WifiProvisioningUsbTest, AppliesTheFourSettingsWithProgress)
{
    QSignalSpy progress(&manager, &JNetworkManager::wifiCredentialsProgress);
    QSignalSpy applied(&manager, &JNetworkManager::wifiCredentialsApplied);
    QSignalSpy results(&manager, &JNetworkManager::espSettingResult);
    QSignalSpy updated(&manager, &JNetworkManager::settingUpdated);
    manager.applyWifiCredentials("Home Net", "secret pw 1", "my-plotter");
    // The session is marked as changed as soon as the writes are queued, before the plotter has
    // answered.
    EXPECT_TRUE(manager.wizardSessionHasUncommittedEspChanges());
    ASSERT_TRUE(applied.wait(5000));
    EXPECT_EQ(applied.at(0), (QVariantList {true, QString()}));
    EXPECT_EQ(progressOf(progress), kAllSteps);
    EXPECT_EQ(updated.count(), 4);
    EXPECT_EQ(results.count(), 4);
    const QList<QByteArray> expected {"$WiFi/Mode=STA>AP\n", "$Hostname=my-plotter\n", "$STA/SSID=Home Net\n",
        "$STA/Password=secret pw 1\n"};
    // The simulator logs other traffic too, so just the provisioning lines are picked out. Their
    // order is part of the check: mode, host name, SSID, password.
    QList<QByteArray> written;
    for (const QByteArray &line : simLines()) {
        if (line.startsWith("$WiFi") || line.startsWith("$Hostname") || line.startsWith("$STA"))
            written.append(line);
    }
    EXPECT_EQ(written, expected);
    EXPECT_EQ(sim.settings().value("STA/SSID"), "Home Net");
    EXPECT_EQ(settings.plotterHostname(), "my-plotter");
    manager.resetWizardSessionEspTracking();
    EXPECT_FALSE(manager.wizardSessionHasUncommittedEspChanges());
}

// The host name is the second of the four writes. The mode is acknowledged, which gives {1, 4},
// then error:3 ends the run with its one verdict, and progress stops there.
TEST_F(WifiProvisioningUsbTest, TheFirstFailureEndsTheRun)
{
    sim.setSettingAnswer("Hostname", SettingAnswer::Error);
    QSignalSpy progress(&manager, &JNetworkManager::wifiCredentialsProgress);
    QSignalSpy applied(&manager, &JNetworkManager::wifiCredentialsApplied);
    QSignalSpy results(&manager, &JNetworkManager::espSettingResult);
    QSignalSpy errors(&manager, &JNetworkManager::settingError);
    manager.applyWifiCredentials("Home Net", "secret pw 1", "my-plotter");
    // Waits for four setting results rather than for the run's verdict, because the verdict comes
    // at the second write while two more are still to be answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.count() == 4; }, 5000));
    ASSERT_EQ(applied.count(), 1);
    EXPECT_FALSE(applied.at(0).at(0).toBool());
    EXPECT_TRUE(applied.at(0).at(1).toString().startsWith("error:3"));
    EXPECT_EQ(progressOf(progress), (QList<QPair<int, int>> {{0, 4}, {1, 4}}));
    EXPECT_EQ(errors.count(), 1);
    // The writes queued before the failure still went out and still report.
    EXPECT_EQ(results.at(3).at(0), "STA/Password");
    EXPECT_TRUE(results.at(3).at(1).toBool());
}

TEST_F(WifiProvisioningUsbTest, SilenceTimesTheRunOut)
{
    // Shortens the acknowledgement timeout to 300 ms in a copy of the current tuning, so the other
    // values stay as the fixture set them.
    JNetworkManager::Tuning shortAck = LinkProbe::tuning(manager);
    shortAck.wifiCredentialsAckTimeoutMs = 300;
    LinkProbe::setTuning(manager, shortAck);
    sim.setSettingAnswer("WiFi/Mode", SettingAnswer::Silent);
    QSignalSpy applied(&manager, &JNetworkManager::wifiCredentialsApplied);
    QSignalSpy progress(&manager, &JNetworkManager::wifiCredentialsProgress);
    manager.applyWifiCredentials("Home Net", "secret pw 1", "my-plotter");
    ASSERT_TRUE(applied.wait(3000));
    EXPECT_EQ(applied.at(0),
        (QVariantList {false, QStringLiteral("Timed out waiting for plotter to acknowledge settings")}));
    EXPECT_EQ(progressOf(progress), (QList<QPair<int, int>> {{0, 4}}));
    // Waits another full timeout period, so that a second verdict from a timer left running would
    // show up in the count.
    QTest::qWait(300);
    EXPECT_EQ(applied.count(), 1);
}

// Each run counts only its own commands: the first run's successes must not
// complete a second run whose own password write failed.
TEST_F(WifiProvisioningUsbTest, ARunIgnoresResultsOfOtherWrites)
{
    // Just the password "second" is rejected. The first run gets four successes, and the second
    // gets three and then the error. If successes were counted across runs, the second run could
    // look complete before its password was answered.
    sim.script().when("^\\$STA/Password=second$", rv::plottersim::lines({"error:3"}));
    QSignalSpy applied(&manager, &JNetworkManager::wifiCredentialsApplied);
    QSignalSpy results(&manager, &JNetworkManager::espSettingResult);
    manager.applyWifiCredentials("Home Net", "first", "my-plotter");
    manager.applyWifiCredentials("Home Net", "second", "my-plotter");
    ASSERT_TRUE(QTest::qWaitFor([&] { return applied.count() == 2; }, 8000));
    EXPECT_EQ(applied.at(0), (QVariantList {true, QString()}));
    EXPECT_FALSE(applied.at(1).at(0).toBool());
    EXPECT_TRUE(applied.at(1).at(1).toString().startsWith("error:3"));
    // Two runs of four writes make eight results. The rejected write is the last one sent, so none
    // is still open when the second verdict arrives.
    EXPECT_EQ(results.count(), 8);
}

// Covers a line feed, a carriage return, DEL (0x7f) and U+0085 from the upper control range. A
// line feed matters most on USB, where it ends a command: the rest of the first value would be
// read as a command of its own.
TEST_F(WifiProvisioningUsbTest, ControlCharactersAreRefusedBeforeAnythingIsSent)
{
    QSignalSpy results(&manager, &JNetworkManager::espSettingResult);
    QSignalSpy applied(&manager, &JNetworkManager::wifiCredentialsApplied);
    const qsizetype linesBefore = sim.log().data().size();
    manager.setESPSSID(QStringLiteral("Home\n$WiFi/Mode=AP"));
    manager.setESPPass(QStringLiteral("pw\r"));
    manager.setHostname(QString(QChar(0x7f)));
    manager.applyWifiCredentials("Home", "pw\u0085x", "my-plotter");
    // Three results for the three single setters; the refused run reports through
    // wifiCredentialsApplied and adds none here.
    ASSERT_EQ(results.count(), 3);
    // mid(1) drops the setting's name, which differs per call, and leaves the success flag and the
    // text.
    for (const QList<QVariant> &result : results)
        EXPECT_EQ(result.mid(1), (QVariantList {false, kControl}));
    EXPECT_EQ(applied.at(0), (QVariantList {false, kControl}));
    EXPECT_FALSE(manager.wizardSessionHasUncommittedEspChanges());
    // Gives a wrongly queued line time to reach the simulator before the log length is compared.
    QTest::qWait(200);
    EXPECT_EQ(sim.log().data().size(), linesBefore);
}

// The SSID limit counts UTF-8 bytes and the host name limit counts characters. With the two-byte
// é, 17 characters are 34 bytes and are refused, while 16 are exactly 32 bytes and fit.
TEST_F(WifiProvisioningUsbTest, OverlongNamesAreRefusedBeforeAnythingIsSent)
{
    const QString ssidText = QStringLiteral("The WiFi network name can be at most 32 bytes long.");
    const QString hostText = QStringLiteral("The plotter's host name can be at most 32 characters long.");
    const QString e = QStringLiteral("\u00e9");
    struct Case
    {
        const char *what;
        QString ssid;
        QString hostname;
        QString problem;
    };
    const Case cases[] = {
        {"SSID of 10,000 characters", QString(10000, u'n'), "my-plotter", ssidText},
        {"SSID of 17 two-byte characters", e.repeated(17), "my-plotter", ssidText},
        {"host name of 10,000 characters", "Home", QString(10000, u'h'), hostText},
        {"host name of 33 characters", "Home", QString(33, u'h'), hostText},
    };
    QSignalSpy results(&manager, &JNetworkManager::espSettingResult);
    QSignalSpy applied(&manager, &JNetworkManager::wifiCredentialsApplied);
    const qsizetype linesBefore = sim.log().data().size();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        results.clear();
        applied.clear();
        manager.applyWifiCredentials(c.ssid, "password1", c.hostname);
        ASSERT_EQ(applied.size(), 1);
        EXPECT_EQ(applied.at(0), (QVariantList {false, c.problem}));
        // The setup file derives its host name, and deriveHostname cuts at 32 characters. The
        // length must be checked before that cut, or 33 times 'h' would be shortened and accepted.
        EXPECT_TRUE(manager.buildWifiSetupFile(c.ssid, "password1", c.hostname).isEmpty());
        EXPECT_EQ(applied.at(1), (QVariantList {false, c.problem}));
        // Picks the setter for the value that is too long. The host name cases use "Home", which
        // has 4 characters, and the SSID cases have 17 or 10,000.
        if (c.ssid.size() > 4)
            manager.setESPSSID(c.ssid);
        else
            manager.setHostname(c.hostname);
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results.at(0).mid(1), (QVariantList {false, c.problem}));
    }
    EXPECT_FALSE(manager.wizardSessionHasUncommittedEspChanges());
    QTest::qWait(200);
    EXPECT_EQ(sim.log().data().size(), linesBefore);

    // The longest names that fit go through.
    applied.clear();
    manager.applyWifiCredentials(e.repeated(16), "password1", QString(32, u'h'));
    ASSERT_TRUE(applied.wait(5000));
    EXPECT_EQ(applied.at(0), (QVariantList {true, QString()}));
    EXPECT_EQ(sim.settings().value("STA/SSID"), e.repeated(16));
}

// The card route: the setup file goes to the card root as "wifi_setup.txt"
// from a private temporary file that is gone once the upload ended.
class WifiSetupUploadTest : public UploadFixture
{
};

TEST_F(WifiSetupUploadTest, UploadsThePrivateSetupFileToTheCardRoot)
{
    // A job folder is set on purpose: the file must still land in the card root, because the
    // lookup further down uses the bare name.
    manager.setUploadTargetDir(QStringLiteral("jobs"));
    const QString content = manager.buildWifiSetupFile("Home Net", "secret pw 1", "My Plotter");
    QSignalSpy completed(&manager, &JNetworkManager::uploadCompleted);
    QSignalSpy skipped(&manager, &JNetworkManager::uploadVerifySkippedForSizeChanged);
    manager.uploadWifiSetupFile(content);
    // Read before the event loop runs again, since the path is cleared and the file deleted once
    // the upload has ended.
    const QString temp = LinkProbe::tempWifiSetupPath(manager);
    ASSERT_FALSE(temp.isEmpty());
    EXPECT_NE(QFileInfo(temp).fileName(), QStringLiteral("wifi_setup.txt"));
    // The file holds the password, so just its owner may read or write it. Qt reports the current
    // user's rights alongside the owner's, hence four flags.
    EXPECT_EQ(
        QFile::permissions(temp), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(manager.uploadFile(), temp);
    EXPECT_TRUE(manager.autoUploadRequested());
    EXPECT_GE(skipped.count(), 1);
    EXPECT_TRUE(manager.wizardSessionHasUncommittedEspChanges());

    ASSERT_TRUE(completed.wait(30000));
    EXPECT_TRUE(completed.at(0).at(0).toBool());
    EXPECT_EQ(controller.card().fileData(QStringLiteral("wifi_setup.txt")),
        QByteArray("mode: join\nssid: Home Net\npassword: secret pw 1\nhostname: my-plotter\n"));
    EXPECT_TRUE(LinkProbe::tempWifiSetupPath(manager).isEmpty());
    EXPECT_FALSE(QFile::exists(temp));
}

// Each call makes a new temporary file. The second call must delete the first file, or a copy of
// the password would stay on disk, and resetting the upload state must let go of the second as
// well.
TEST_F(WifiSetupUploadTest, ASecondCallRemovesTheFirstFile)
{
    manager.uploadWifiSetupFile(QStringLiteral("mode: join\n"));
    const QString first = LinkProbe::tempWifiSetupPath(manager);
    ASSERT_TRUE(QFile::exists(first));
    manager.uploadWifiSetupFile(QStringLiteral("mode: join\n"));
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(LinkProbe::tempWifiSetupPath(manager)));
    manager.resetUploadState();
    EXPECT_TRUE(LinkProbe::tempWifiSetupPath(manager).isEmpty());
}

// Over HTTP when no USB port is open: the whole command text percent-encoded,
// no page id, retries on a busy controller, texts redacted.
class WifiProvisioningHttpTest : public WifiLinkFixture
{
};

TEST_F(WifiProvisioningHttpTest, WritesEachSettingAsOneEncodedCommand)
{
    startLink(QStringLiteral("127.0.0.115"));
    QSignalSpy applied(&manager, &JNetworkManager::wifiCredentialsApplied);
    QSignalSpy progress(&manager, &JNetworkManager::wifiCredentialsProgress);
    // The first SSID write gets one "busy" reply and the retry reaches the simulator's normal
    // handling. Progress must still match kAllSteps, so a retry is neither a failure nor an extra
    // step.
    controller.http().script().when(QStringLiteral("Sta/SSID"),
        rv::plottersim::HttpReply {.status = 500, .body = "Error: Another interface is busy"}, 1);
    // The password holds characters with a meaning in a URL. Sent raw, the & would end the
    // commandText parameter after "p".
    manager.applyWifiCredentials("Home Net", "p&w=1 [x]", "my-plotter", "STA>AP");
    ASSERT_TRUE(applied.wait(kWifiWaitMs));
    EXPECT_EQ(applied.at(0), (QVariantList {true, QString()}));
    EXPECT_EQ(progressOf(progress), kAllSteps);

    QList<QByteArray> targets;
    for (const rv::plottersim::HttpRequest &request : controller.http().requests()) {
        if (request.target.contains("ESP401") || request.target.contains("ESP112"))
            targets.append(request.target);
    }
    ASSERT_EQ(targets.size(), 5);  // the busy SSID write is tried again
    // Decoded, this reads [ESP401]P=WiFi/Mode T=S V=STA>AP. The host name goes out differently, as
    // [ESP112] followed by the bare name.
    EXPECT_EQ(targets.at(0), "/command?commandText=%5BESP401%5DP%3DWiFi%2FMode%20T%3DS%20V%3DSTA%3EAP");
    EXPECT_EQ(targets.at(1), "/command?commandText=%5BESP112%5Dmy-plotter");
    // Entries 2 and 3 are the SSID write and its retry, so the password is entry 4.
    EXPECT_EQ(targets.at(4),
        "/command?commandText=%5BESP401%5DP%3DSta%2FPassword%20T%3DS%20V%3Dp%26w%3D1%20%5Bx%5D");
    const QMap<QString, QString> stored = controller.settings();
    EXPECT_EQ(stored.value("Sta/Password"), "p&w=1 [x]");
    EXPECT_EQ(stored.value("Sta/SSID"), "Home Net");
    EXPECT_EQ(stored.value("Hostname"), "my-plotter");
}

TEST_F(WifiProvisioningHttpTest, AFailedWriteReportsTheControllersTextRedacted)
{
    startLink(QStringLiteral("127.0.0.116"));
    controller.setSettingAnswer(QStringLiteral("Sta/SSID"), SettingAnswer::Error);
    controller.http().script().when(
        QStringLiteral("Sta/Password"), rv::plottersim::HttpReply {.status = 404, .body = "Not Found"});
    QSignalSpy results(&manager, &JNetworkManager::espSettingResult);
    // Capturing starts before the writes, so messages logged while they are queued are included.
    rv::test::MessageCapture log;
    manager.setESPSSID(QStringLiteral("Home Net"));
    manager.setESPPass(QStringLiteral("hunter22secret"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.count() == 2; }, kWifiWaitMs));
    EXPECT_EQ(results.at(0), (QVariantList {"STA/SSID", false, "Error: Invalid parameter"}));
    EXPECT_EQ(results.at(1).at(0), "STA/Password");
    EXPECT_FALSE(results.at(1).at(1).toBool());
    EXPECT_FALSE(results.at(1).at(2).toString().isEmpty());
    // The password is letters and digits, which percent-encoding leaves unchanged, so this plain
    // search would also find it inside an encoded request address.
    EXPECT_FALSE(results.at(1).at(2).toString().contains("hunter22secret"));
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains("hunter22secret")) << line.toStdString();
}

}  // namespace
