// The plotter link's notices in the main window, with the real link manager
// and discovery against simulated controllers: connection errors as toasts,
// the questions about a plotter that moved or is another model, and "Scan for
// Plotters". Runs in a private network namespace (tests/plotter/netns.sh),
// where 10.77.0.N is a local-network address the discovery probes.
#include <QHostInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "LinkProbe.h"
#include "FakeDnsSd.h"
#include "MainWindowFixture.h"
#include "app/LinkDiagnostics.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JPlotterDiscovery.h"
#include "plotter/UploadRequest.h"
#include "plottersim/WifiController.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfigManager.h"
#include "settings/PlotterVersion.h"
#include "settings/VersionManager.h"

namespace {

// An upper limit, not a delay: qWaitFor runs the event loop and returns as soon as its condition
// holds.
constexpr int kWaitMs = 10000;

// Owns the link and the discovery, and hands them to the main window that the base fixture builds.
// A test starts a simulated controller on an address of its own, points the settings or the link
// at it, and then reads the outcome from the window's QML objects.
class PlotterLinkProgramTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(supportDir.isValid());
        rv::settings::JSettings *settings = context->settings();
        settings->setShowControl(true);
        // Marks the firmware notice as already shown, so that it does not open over the dialogs
        // under test; the first-run fixture leaves it pending.
        settings->setShownFirmwareUpdateNotice(!firstRun());
        settings->setPlotterIP(QStringLiteral("0.0.0.0"));
        // The link and the discovery as the process entry wires them.
        link.setPlotterConfigManager(context->plotterConfigManager());
        link.setSettings(settings);
        link.setDiagnostics(&diagnostics);
        link.setPlotterDiscovery(&discovery);
        // Replaces the name lookup with an answer given at once. The address is read when the
        // lookup runs, so a test can set resolvedAddress after SetUp.
        discovery.setHostLookup([this](const QString &, std::function<void(const QHostInfo &)> done) {
            QHostInfo info;
            info.setAddresses({QHostAddress(resolvedAddress)});
            done(info);
        });
        // Must be filled in before the base SetUp, which brings up the window with these objects.
        entryObjects = {.networkManager = &link, .plotterDiscovery = &discovery};
        MainWindowFixture::SetUp();
        // A failed ASSERT leaves just the function it is in, so a failure in the base SetUp has to
        // be checked for here.
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
    }

    // The window goes first, while the link and the discovery it uses are still alive: as members
    // of this class they would otherwise be destroyed before the base's root.
    void TearDown() override
    {
        link.disconnectWebsocket();
        context->settings()->setPlotterIP(QStringLiteral("0.0.0.0"));
        root.reset();
    }

    // A first run has not shown the firmware notice yet.
    virtual bool firstRun() const { return false; }

    // Gives the text even if the toast is hidden; visibility has to be checked separately.
    QString toastText() { return evaluate(QStringLiteral("toast.toastText.text")).toString(); }

    // The simulated controller at address, and the link connected to it over Wi-Fi.
    void connectTo(rv::plottersim::WifiController &controller, const QString &address)
    {
        ASSERT_TRUE(controller.listen(QHostAddress(address)));
        context->settings()->setPlotterIP(address);
        link.reconnectFromOffline();
        ASSERT_TRUE(waitConnected());
    }

    // The dialog's button, once the dialog is open.
    QQuickItem *dialogButton(const char *dialogName, const char *buttonName)
    {
        // A function that returns a value cannot use ASSERT, so problems come back as null and the
        // caller asserts on the result. The button is searched for in the dialog's footer.
        QObject *dialog = findNamed(root.get(), QLatin1String(dialogName));
        EXPECT_TRUE(dialog);
        if (!dialog || !QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, kWaitMs))
            return nullptr;
        return qobject_cast<QQuickItem *>(
            findNamed(dialog->property("footer").value<QObject *>(), QLatin1String(buttonName)));
    }

    bool waitConnected()
    {
        return QTest::qWaitFor(
            [&] { return link.wifiConnState() == rv::plotter::JNetworkManager::WifiConnState::Connected; },
            kWaitMs);
    }

    // Waits for the disconnected state first; otherwise waitConnected could be satisfied by the
    // old connection.
    void reconnect()
    {
        link.disconnectWebsocket();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return link.wifiConnState() == rv::plotter::JNetworkManager::WifiConnState::Disconnected; },
            kWaitMs));
        link.reconnectFromOffline();
        ASSERT_TRUE(waitConnected());
    }

    // The order of these members matters. The folder comes before the diagnostics that take its
    // path, and dnsSd before the discovery built from it. Destruction runs backwards, so the link
    // goes before the diagnostics and the discovery it was given.
    QTemporaryDir supportDir;
    rv::app::LinkDiagnostics diagnostics {supportDir.path() + QStringLiteral("/support")};
    // Shared with the fake that the discovery owns, so that a test can still announce plotters
    // through it.
    std::shared_ptr<FakeDnsSd::State> dnsSd = std::make_shared<FakeDnsSd::State>();
    rv::plotter::JPlotterDiscovery discovery {std::make_unique<FakeDnsSd>(dnsSd)};
    QString resolvedAddress;
    rv::plotter::JNetworkManager link;
};

TEST_F(PlotterLinkProgramTest, ConnectionErrorsWorthAToastShowTheirCodeAndSummary)
{
    // An upload over Wi-Fi whose stored size the controller reports wrong.
    rv::plottersim::WifiController controller;
    ASSERT_TRUE(controller.listen(QHostAddress(QStringLiteral("127.0.0.215"))));
    context->settings()->setPlotterIP(QStringLiteral("127.0.0.215"));
    link.reconnectFromOffline();
    ASSERT_TRUE(waitConnected());
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.detectedFirmwareVersion() == "v2.11.5"; }, kWaitMs));
    // The file written below is 9 bytes long, while this reply claims 1, which makes the
    // verification fail. The pattern is a regular expression, hence the escaped brackets and dot.
    controller.http().script().when(QStringLiteral("\\[ESP223\\]/sd/x\\.gcode"),
        rv::plottersim::HttpReply {.body = "[SIZE:/sd/x.gcode|BYTES:1]\nok"});
    const QString source = supportDir.filePath(QStringLiteral("x.gcode"));
    rv::test::writeFileBytes(source, "G0 X1 Y2\n");
    rv::plotter::UploadRequest request;
    request.sourcePath = source;
    request.transport = rv::plotter::RequestedTransport::Wifi;
    request.overwrite = rv::plotter::OverwritePolicy::ReplaceAndRecord;
    link.requestUpload(request);
    const QString mismatch = QStringLiteral("RV-306 — Upload verification failed (the card's copy differs)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return toastText() == mismatch; }, kWaitMs))
        << toastText().toStdString();
    EXPECT_TRUE(evaluate(QStringLiteral("toast.visible")).toBool());

    // The same code again soon after is not worth a second toast; another code is.
    evaluate(QStringLiteral("toast.toastText.text = ''"));
    // The text was cleared by hand, so its staying empty proves that no second toast was written.
    // The detail and the transport differ from the upload's error, which shows that the code is
    // what counts as a repeat.
    LinkProbe::reportConnectionError(link, 306, QStringLiteral("sha256 differs"), QStringLiteral("usb"));
    EXPECT_EQ(toastText(), QString());
    LinkProbe::reportConnectionError(link, 
        502, QStringLiteral("no frames within the keepalive window"), QStringLiteral("wifi"));
    EXPECT_EQ(toastText(), QStringLiteral("RV-502 — WiFi link went silent"));
}

TEST_F(PlotterLinkProgramTest, ARefusedPlotStartSaysWhy)
{
    // No controller is needed: the file name alone gets the start refused, and the toast is there
    // when the call returns.
    link.sdRun(QStringLiteral("notes.txt"));
    EXPECT_EQ(toastText(), QStringLiteral("Only G-Code files can be plotted."));
}

TEST_F(PlotterLinkProgramTest, AMovedPlotterIsOnlyFollowedWhenTheUserSaysSo)
{
    // The saved address answers nothing; the plotter's name leads to .212.
    rv::plottersim::WifiController controller;
    ASSERT_TRUE(controller.listen(QHostAddress(QStringLiteral("127.0.0.212"))));
    resolvedAddress = QStringLiteral("127.0.0.212");
    rv::settings::JSettings &settings = *context->settings();

    // Setting the address is enough to start the attempt and the search by name; the test makes no
    // call to the link.
    settings.setPlotterIP(QStringLiteral("127.0.0.211"));
    QQuickItem *keep = dialogButton("wifiAddressChangedDialog", "keepAddressButton");
    ASSERT_TRUE(keep);
    EXPECT_EQ(findNamed(root.get(), QStringLiteral("wifiAddressChangedDialog"))->property("text").toString(),
        QStringLiteral("Your plotter no longer answers at 127.0.0.211, but it was found at 127.0.0.212. Use "
                       "the new address?"));
    click(keep);
    // Gives an unwanted switch time to happen before the test checks that the address is unchanged
    // and that nobody has connected to the controller.
    QTest::qWait(200);
    EXPECT_EQ(settings.plotterIP(), QStringLiteral("127.0.0.211"));
    EXPECT_EQ(controller.ws().clientCount(), 0);

    // Asked again for the address anew: this time yes.
    settings.setPlotterIP(QStringLiteral("0.0.0.0"));
    settings.setPlotterIP(QStringLiteral("127.0.0.211"));
    QQuickItem *use = dialogButton("wifiAddressChangedDialog", "useNewAddressButton");
    ASSERT_TRUE(use);
    EXPECT_EQ(use->property("text").toString(), QStringLiteral("Use 127.0.0.212"));
    click(use);
    // The click stores the new address at once, and the connection follows from that without a
    // reconnect call.
    EXPECT_EQ(settings.plotterIP(), QStringLiteral("127.0.0.212"));
    EXPECT_TRUE(waitConnected());
}

TEST_F(PlotterLinkProgramTest, AnotherModelSwitchesTheMachineTypeOnlyWhenTheUserSaysSo)
{
    rv::plottersim::WifiController controller;
    ASSERT_TRUE(controller.listen(QHostAddress(QStringLiteral("127.0.0.213"))));
    context->versionManager()->setSelectedMachine(rv::settings::Machine::MachineID(1));
    ASSERT_EQ(rv::settings::savedPlotterVersion(), 1);
    // Set before connecting, because the model is recognised from the name the controller gives;
    // this one leads to version 8.
    controller.setHostname("scriveno-85");
    context->settings()->setPlotterIP(QStringLiteral("127.0.0.213"));
    link.reconnectFromOffline();
    ASSERT_TRUE(waitConnected());

    const QString scriveno = rv::settings::plotterVersionDisplayName(8);
    QQuickItem *keep = dialogButton("newPlotterDetectedDialog", "keepMachineButton");
    ASSERT_TRUE(keep);
    EXPECT_EQ(findNamed(root.get(), QStringLiteral("newPlotterDetectedDialog"))->property("text").toString(),
        QStringLiteral("The connected plotter is a %1, but Vantor is set up for another machine. "
                       "Switch the machine type to %1?")
            .arg(scriveno));
    click(keep);
    EXPECT_EQ(rv::settings::savedPlotterVersion(), 1);
    // The machine type is one less than the saved version: 1 goes with 0 here, and 10 with 9 after
    // the switch below.
    EXPECT_EQ(context->plotterConfigManager()->getSelectedMachineType(), 0);

    // The model kept is not asked about again this session; another one is.
    QSignalSpy detected(&link, &rv::plotter::JNetworkManager::newHardwareDetected);
    ASSERT_NO_FATAL_FAILURE(reconnect());
    // wait() needs a new emission, so the detection is expected after the link has reached the
    // connected state.
    ASSERT_TRUE(detected.wait(kWaitMs));
    // Leaves time for a dialog to open if the repeated detection were to ask again.
    QTest::qWait(200);
    QObject *dialog = findNamed(root.get(), QStringLiteral("newPlotterDetectedDialog"));
    EXPECT_FALSE(dialog->property("visible").toBool());

    controller.setHostname("torvin");
    ASSERT_NO_FATAL_FAILURE(reconnect());
    QQuickItem *switchButton = dialogButton("newPlotterDetectedDialog", "switchMachineButton");
    ASSERT_TRUE(switchButton);
    EXPECT_EQ(switchButton->property("text").toString(),
        QStringLiteral("Switch to %1").arg(rv::settings::plotterVersionDisplayName(10)));
    click(switchButton);
    EXPECT_EQ(rv::settings::savedPlotterVersion(), 10);
    EXPECT_EQ(context->plotterConfigManager()->getSelectedMachineType(), 9);
    // The link has to follow the switch as well, using the machine type's numbering rather than
    // the saved version's.
    EXPECT_EQ(link.plotterVersionInt(), 9);
}

TEST_F(PlotterLinkProgramTest, ScanForPlottersListsTheFoundPlotterAndConnectsToTheChosenOne)
{
    // A plotter on the local network that announces itself and answers the probe.
    rv::plottersim::WifiController controller;
    ASSERT_TRUE(controller.listen(QHostAddress(QStringLiteral("10.77.0.214"))));
    QObject *scanAction = root->findChild<QObject *>(QStringLiteral("scanForPlottersAction"));
    ASSERT_TRUE(scanAction);
    EXPECT_EQ(scanAction->property("text").toString(), QStringLiteral("Scan for Plotters"));
    ASSERT_TRUE(scanAction->property("enabled").toBool());

    QMetaObject::invokeMethod(scanAction, "trigger");
    QObject *popup = findNamed(root.get(), QStringLiteral("plotterScanPopup"));
    // The popup is tested for null first, since the condition dereferences it.
    ASSERT_TRUE(popup && QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, kWaitMs));
    auto *content = popup->property("contentItem").value<QQuickItem *>();
    EXPECT_EQ(findNamed(content, QStringLiteral("scanStatusText"))->property("text").toString(),
        QStringLiteral("Scanning for plotters..."));
    EXPECT_FALSE(scanAction->property("enabled").toBool()) << "one scan at a time";

    // Announced once the scan is running, so the row below has to come from a live result.
    FakeDnsSd::announce(*dnsSd, QStringLiteral("shop-plotter"), QStringLiteral("10.77.0.214"), 80);
    QQuickItem *row = nullptr;
    // The row does not exist until the plotter has answered the probe, so the condition looks it
    // up afresh and keeps what it finds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (row = qobject_cast<QQuickItem *>(findNamed(content, QStringLiteral("scanRow")))); },
        kWaitMs));
    // The controller's name, then its address.
    const QString rowText = findNamed(row, QStringLiteral("scanRowText"))->property("text").toString();
    // The label uses the controller's own name, not the announced "shop-plotter". Just its start
    // and end are compared, which leaves open what the name has in between.
    EXPECT_TRUE(rowText.startsWith(QStringLiteral("Canvero 1824"))
        && rowText.endsWith(QStringLiteral("  (10.77.0.214)")))
        << rowText.toStdString();

    click(row);
    // Choosing a row saves the address and ends the scan within the click; the connection is
    // waited for separately.
    EXPECT_EQ(context->settings()->plotterIP(), QStringLiteral("10.77.0.214"));
    EXPECT_FALSE(discovery.scanning());
    EXPECT_TRUE(waitConnected());
    EXPECT_TRUE(scanAction->property("enabled").toBool());

    // The machine page's selector shows the found plotter, the saved one chosen.
    ASSERT_TRUE(evaluate(QStringLiteral("mainViews.showView('control')")).toBool());
    QQuickItem *selector = nullptr;
    // Both the view and the selector are looked up again on each try, because they may not be
    // there right after the page is shown.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto *view = evaluate(QStringLiteral("mainViews.viewItem('control')")).value<QQuickItem *>();
            return (
                selector = qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("plotterSelector"))));
        },
        kWaitMs));
    EXPECT_EQ(selector->property("currentText").toString(), rowText);
}

// A plotter the network names nothing but its address: the card's title
// names the machine's model beside it, not the address twice.
TEST_F(PlotterLinkProgramTest, TheCardTitleNamesTheModelWhereTheNetworkGivesNoName)
{
    rv::plottersim::WifiController controller;
    ASSERT_NO_FATAL_FAILURE(connectTo(controller, QStringLiteral("127.0.0.216")));
    ASSERT_TRUE(evaluate(QStringLiteral("mainViews.showView('control')")).toBool());
    QObject *card = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            card = findNamed(evaluate(QStringLiteral("mainViews.viewItem('control')")).value<QObject *>(),
                QStringLiteral("plotterCard"));
            // The card can exist before it has a title, so an empty one counts as not ready.
            return card && !card->property("title").toString().isEmpty();
        },
        kWaitMs));
    // Must not be empty, or the comparison below would accept a title without a model.
    const QString model = context->plotterConfigManager()->machineName();
    ASSERT_FALSE(model.isEmpty());
    EXPECT_EQ(card->property("title").toString(), model + QStringLiteral(" \u2014 127.0.0.216"));
}

// The override takes effect because firstRun is called from SetUp, when the object is complete,
// and not from a constructor.
class PlotterLinkFirstRunTest : public PlotterLinkProgramTest
{
protected:
    bool firstRun() const override { return true; }
};

// The notice about the firmware this version pairs with waits for a plotter
// to be connected, then shows once.
TEST_F(PlotterLinkFirstRunTest, TheFirmwareNoticeWaitsForAConnectedPlotter)
{
    QObject *notice = findNamed(root.get(), QStringLiteral("firmwareUpdateNoticeDialog"));
    ASSERT_TRUE(notice);
    // Long enough for a notice that did not wait for a plotter to show itself.
    QTest::qWait(1000);
    EXPECT_FALSE(notice->property("visible").toBool()) << "no plotter is connected yet";
    EXPECT_FALSE(context->settings()->shownFirmwareUpdateNotice());

    rv::plottersim::WifiController controller;
    ASSERT_NO_FATAL_FAILURE(connectTo(controller, QStringLiteral("127.0.0.217")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice->property("opened").toBool(); }, kWaitMs));
    // The flag was still false before the connection, so it is set by showing the notice and not
    // merely by starting up.
    EXPECT_TRUE(context->settings()->shownFirmwareUpdateNotice());
}

}  // namespace
