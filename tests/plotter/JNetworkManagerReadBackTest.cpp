/*
 * Checks the manager's read-back calls against a simulated controller: settings from "[ESP400]",
 * Wi-Fi status from "[ESP420]", and the machine, toolhead and configuration indexes kept in the
 * saved settings. The HTTP tests start a link on a loopback address, let the controller answer
 * from a script or from its own settings, and wait for the manager's reply signal. The index tests
 * at the end use a bare manager without a controller. They change saved settings that outlive the
 * manager, so they note the old values first and write them back at the end.
 */
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "WifiLinkFixture.h"
#include "rvtest/MessageCapture.h"
#include "settings/PlotterVersion.h"

using rv::plotter::JNetworkManager;

namespace {

using rv::plottersim::HttpReply;

// Both helpers script a body, send the request and hand back the content of the one reply signal.
// They wait for an asynchronous answer, so a test has to call startLink before using them.
class ReadBackTest : public WifiLinkFixture
{
protected:
    // The value requestEspSetting answers for key when "[ESP400]" gives body.
    QString settingFrom(const QByteArray &body, const QString &key)
    {
        controller.http().script().when(QStringLiteral("\\[ESP400\\]"), HttpReply {.body = body}, 1);
        QSignalSpy reply(&manager, &JNetworkManager::espSettingReply);
        manager.requestEspSetting(key);
        // wait() notices only signals sent after it begins. A reply given inside the request call
        // itself, as happens when no address is set, would therefore count as a failure here.
        if (!reply.wait(kWifiWaitMs) || reply.count() != 1) {
            ADD_FAILURE() << "no single reply for " << body.constData();
            // An empty string is a valid answer for a setting, so a failed read returns a marker
            // that no expected value equals.
            return QStringLiteral("<none>");
        }
        // The reply repeats the key as it was asked for, not as the controller spells it: a
        // request for "HOSTNAME" answered by an entry "hostname" still reports "HOSTNAME".
        EXPECT_EQ(reply.at(0).at(0).toString(), key);
        return reply.at(0).at(1).toString();
    }

    QVariantMap statusFrom(const QByteArray &body)
    {
        controller.http().script().when(QStringLiteral("\\[ESP420\\]"), HttpReply {.body = body}, 1);
        QSignalSpy reply(&manager, &JNetworkManager::espWifiStatusReply);
        manager.requestEspWifiStatus();
        if (!reply.wait(kWifiWaitMs) || reply.count() != 1) {
            ADD_FAILURE() << "no single reply for " << body.constData();
            // The failure is already recorded at this point. The empty map merely lets the caller
            // go on to its own comparison.
            return {};
        }
        return reply.at(0).at(0).toMap();
    }
};

TEST_F(ReadBackTest, Esp400TakesTheFirstMatchingEntry)
{
    startLink(QStringLiteral("127.0.0.117"));
    // Case by case: keys match without regard to case and the first match wins over a later one; a
    // number as V gives an empty value, not "6"; a key that is absent gives an empty value; an
    // entry that is no object is skipped and the search goes on.
    const struct
    {
        QByteArray body;
        QString key;
        QString value;
    } cases[] = {
        {R"({"EEPROM":[{"P":"hostname","V":"first"},{"P":"Hostname","V":"second"}]})", "HOSTNAME", "first"},
        {R"({"EEPROM":[{"P":"Sta/Channel","V":6}]})", "Sta/Channel", ""},
        {R"({"EEPROM":[{"P":"Hostname","V":"x"}]})", "Config/Filename", ""},
        {R"({"EEPROM":["junk",{"P":"Hostname","V":"kept"}]})", "Hostname", "kept"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        EXPECT_EQ(settingFrom(c.body, c.key), c.value);
    }
}

TEST_F(ReadBackTest, MalformedEsp400GivesAnEmptyValueAndAWarning)
{
    startLink(QStringLiteral("127.0.0.118"));
    // Four ways to be malformed: an array at the top, an object without EEPROM, EEPROM as an
    // object where an array is needed, and text that is not JSON. Each still produces a reply, so
    // a caller waiting for one is not left hanging.
    for (const QByteArray &body : {QByteArray(R"([{"P":"Hostname","V":"x"}])"), QByteArray(R"({"P":"x"})"),
             QByteArray(R"({"EEPROM":{"P":"Hostname"}})"), QByteArray("not json")}) {
        SCOPED_TRACE(body.toStdString());
        // A new capture for each body, so that a warning logged for an earlier one cannot satisfy
        // the check.
        rv::test::MessageCapture log;
        EXPECT_EQ(settingFrom(body, QStringLiteral("Hostname")), QString());
        EXPECT_TRUE(log.contains(QStringLiteral("requestEspSetting HTTP failed: malformed [ESP400] body")));
    }
}

TEST_F(ReadBackTest, Esp420LinesBecomeAMap)
{
    startLink(QStringLiteral("127.0.0.120"));
    rv::test::MessageCapture log;
    const QVariantMap status = statusFrom("Connected to: Home\r\nIP: 10.0.0.5\r\nSignal: 80%\r\n");
    // Each label stays in the map as the controller wrote it, and the known ones are added again
    // under short lower-case keys: "Connected to" also becomes "ssid". Three lines therefore give
    // six entries.
    EXPECT_EQ(status,
        (QVariantMap {{"Connected to", "Home"}, {"IP", "10.0.0.5"}, {"Signal", "80%"}, {"ssid", "Home"},
            {"ip", "10.0.0.5"}, {"signal", "80%"}}));
    // This line has no label at all. The address is picked out of the running text, which is
    // enough to count as a recognised answer, so the warning checked next must not have been
    // logged.
    EXPECT_EQ(statusFrom("station up at 192.168.4.20 now\n"), (QVariantMap {{"ip", "192.168.4.20"}}));
    EXPECT_FALSE(log.contains(QStringLiteral("no expected labels matched")));

    // A line is split at its first colon, so "Mode" keeps "STA: fallback" as its value. The line
    // with nothing before the colon and the line without a colon give no entry, hence three body
    // lines but one key in the warning.
    const QVariantMap odd = statusFrom("Mode: STA: fallback\n:skipped\nno colon\n");
    EXPECT_EQ(odd, (QVariantMap {{"Mode", "STA: fallback"}}));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "ESP420 response: no expected labels matched; body_lines=3, status_keys=1, body_size=")));
}

TEST_F(ReadBackTest, TheSimulatedControllerReportsWhatProvisioningWrote)
{
    startLink(QStringLiteral("127.0.0.127"));
    QSignalSpy results(&manager, &JNetworkManager::espSettingResult);
    // Nothing is scripted in this test: the controller stores the name and later answers from its
    // own settings. The result has to arrive before the status is asked for, or the read could
    // overtake the write.
    manager.setESPSSID(QStringLiteral("Home Net"));
    ASSERT_TRUE(results.wait(kWifiWaitMs));

    QSignalSpy status(&manager, &JNetworkManager::espWifiStatusReply);
    manager.requestEspWifiStatus();
    ASSERT_TRUE(status.wait(kWifiWaitMs));
    const QVariantMap live = status.at(0).at(0).toMap();
    EXPECT_EQ(live.value("ssid"), "Home Net");
    // The reported address is the one the link was started on.
    EXPECT_EQ(live.value("ip"), "127.0.0.127");
    EXPECT_EQ(live.value("hostname"), "canvero-1824");

    QSignalSpy setting(&manager, &JNetworkManager::espSettingReply);
    manager.requestEspSetting(QStringLiteral("sta/ssid"));
    ASSERT_TRUE(setting.wait(kWifiWaitMs));
    EXPECT_EQ(setting.at(0), (QVariantList {"sta/ssid", "Home Net"}));
}

TEST_F(ReadBackTest, NoAddressAnswersAtOnce)
{
    manager.setSettings(&settings);
    // With no address there is nothing to ask. The counts are checked without running an event
    // loop, so both replies have to be sent from within the request calls, the setting with its
    // key and an empty value, the status as an empty map.
    settings.setPlotterIP(QString());
    QSignalSpy setting(&manager, &JNetworkManager::espSettingReply);
    QSignalSpy status(&manager, &JNetworkManager::espWifiStatusReply);
    manager.requestEspSetting(QStringLiteral("Hostname"));
    manager.requestEspWifiStatus();
    ASSERT_EQ(setting.count(), 1);
    EXPECT_EQ(setting.at(0), (QVariantList {"Hostname", QString()}));
    ASSERT_EQ(status.count(), 1);
    EXPECT_TRUE(status.at(0).at(0).toMap().isEmpty());
}

TEST_F(ReadBackTest, ConfigFilenameIsEncodedWholeAndNeedsExactlyOk)
{
    startLink(QStringLiteral("127.0.0.119"));
    QSignalSpy updated(&manager, &JNetworkManager::settingUpdated);
    QSignalSpy errors(&manager, &JNetworkManager::settingError);
    // The status channel is down: nothing is sent, nothing is said.
    manager.setConfigFilename(QStringLiteral("plain.yaml"));
    // Silence can only be shown by waiting: the pause gives a wrongly sent request time to reach
    // the controller and a wrong signal time to arrive.
    QTest::qWait(200);
    EXPECT_EQ(updated.count() + errors.count(), 0);
    EXPECT_TRUE(controller.commandTexts().filter(QStringLiteral("Config/Filename")).isEmpty());

    connectLink();
    // The name holds characters with a meaning in a URL. Unencoded, "&" would start another
    // parameter and "#" would cut off the rest, so the controller would store only part of it.
    manager.setConfigFilename(QStringLiteral("a&b=c #1.yaml"));
    ASSERT_TRUE(updated.wait(kWifiWaitMs));
    EXPECT_EQ(controller.settings().value(QStringLiteral("Config/Filename")), "a&b=c #1.yaml");

    // A body of just the two letters, without a line end, is not accepted as confirmation:
    // settingError is sent and the count of updates stays at 1.
    controller.http().script().when(QStringLiteral("Config/Filename"), HttpReply {.body = "ok"}, 1);
    manager.setConfigFilename(QStringLiteral("other.yaml"));
    ASSERT_TRUE(errors.wait(kWifiWaitMs));
    EXPECT_EQ(updated.count(), 1);
}

TEST(ReadBackIndexes, ToolheadIndexSavesTheIdAndAsksForTheConfigsAgain)
{
    JNetworkManager manager;
    const int saved = rv::settings::savedToolhead();
    QSignalSpy name(&manager, &JNetworkManager::defaultConfigNameChanged);
    QSignalSpy candidates(&manager, &JNetworkManager::defaultConfigCandidatesChanged);
    manager.setToolheadVersionInt(0);
    // Index and saved id differ by one: index 0 saves id 1, index 1 saves id 2. Each write
    // announces the name and the candidates, so two writes give two of both.
    EXPECT_EQ(rv::settings::savedToolhead(), 1);
    EXPECT_EQ(manager.toolheadVersionInt(), 0);
    manager.setToolheadVersionInt(1);
    EXPECT_EQ(rv::settings::savedToolhead(), 2);
    EXPECT_EQ(manager.toolheadVersionInt(), 1);
    EXPECT_EQ(name.count(), 2);
    EXPECT_EQ(candidates.count(), 2);
    rv::settings::saveToolhead(saved);

    const int machine = rv::settings::savedPlotterVersion();
    rv::settings::savePlotterVersion(3);
    // The version is saved behind the manager's back, after it was built. The getter has to follow
    // the saved value: id 3 reads as index 2.
    EXPECT_EQ(manager.plotterVersionInt(), 2);
    rv::settings::savePlotterVersion(machine);
}

// The choice picks one of the built-in configurations of the saved machine and
// toolhead, held inside their list; it survives a change of toolhead, which
// names another list.
TEST(ReadBackIndexes, DefaultConfigChoiceNamesACandidateOfTheSavedMachine)
{
    JNetworkManager manager;
    const int machine = rv::settings::savedPlotterVersion();
    const int toolhead = rv::settings::savedToolhead();
    rv::settings::savePlotterVersion(1);
    rv::settings::saveToolhead(1);
    // The list holds display names, while defaultConfigName gives the file name of the chosen
    // entry. Both follow the machine and toolhead saved just above.
    EXPECT_EQ(manager.defaultConfigCandidates(),
        QStringList({QStringLiteral("Rivvel Canvero 1824 (pellora-b)"),
            QStringLiteral("Rivvel Canvero 1824 (Rev D) (pellora-d)")}));
    struct Case
    {
        int choice;
        const char *name;
    };
    // With two candidates the usable positions are 0 and 1: 7 is held to 1 and names the RevD
    // file, -2 is held to 0 and names the first.
    const Case cases[] = {
        {0, "Canvero1824.yaml"},
        {1, "Canvero1824-RevD.yaml"},
        {7, "Canvero1824-RevD.yaml"},
        {-2, "Canvero1824.yaml"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        manager.setDefaultConfigChoice(c.choice);
        // Only the lookup is limited to the list. The choice itself reads back as written, 7 or
        // -2, so it can apply to a longer list later.
        EXPECT_EQ(manager.defaultConfigChoice(), c.choice);
        EXPECT_EQ(manager.property("defaultConfigName").toString(), QLatin1String(c.name));
    }

    // A choice announces itself, then the name and the list; the same choice
    // again announces nothing.
    QStringList heard;
    QObject::connect(&manager, &JNetworkManager::defaultConfigChoiceChanged, [&] { heard << "choice"; });
    QObject::connect(&manager, &JNetworkManager::defaultConfigNameChanged, [&] { heard << "name"; });
    QObject::connect(
        &manager, &JNetworkManager::defaultConfigCandidatesChanged, [&] { heard << "candidates"; });
    // The loop above left the choice at -2, so the first call is a real change and the second is
    // not.
    manager.setDefaultConfigChoice(1);
    manager.setDefaultConfigChoice(1);
    EXPECT_EQ(heard, QStringList({"choice", "name", "candidates"}));

    // A toolhead without configurations names none; the choice stays.
    heard.clear();
    // Index 1 saves toolhead id 2, which has no configurations on machine 1. The list becomes
    // empty and the name turns into an error text, so callers cannot take every non-empty name for
    // a file.
    manager.setToolheadVersionInt(1);
    EXPECT_EQ(heard, QStringList({"name", "candidates"}));
    EXPECT_EQ(manager.defaultConfigChoice(), 1);
    EXPECT_TRUE(manager.defaultConfigCandidates().isEmpty());
    EXPECT_EQ(manager.defaultConfigName(), QStringLiteral("Error: Plotter hardware not supported"));

    rv::settings::saveToolhead(toolhead);
    rv::settings::savePlotterVersion(machine);
}

}  // namespace
