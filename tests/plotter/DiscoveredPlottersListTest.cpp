// The list of plotters found on the network, in a real window on the test's
// display, over a discovery driven without a daemon.

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include "DiscoveredPlottersListView.h"
#include "FakeDnsSd.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JPlotterDiscovery.h"
#include "settings/JSettings.h"

using rv::plotter::JPlotterDiscovery;

namespace {

// The link manager, counting the reconnects asked for instead of making them.
class ReconnectRecorder : public rv::plotter::JNetworkManager
{
    Q_OBJECT

public:
    // QML finds methods by name through the object's meta-object, most derived class first, so its
    // call lands here. That relies on Q_OBJECT and on the moc include at the end.
    Q_INVOKABLE void reconnectFromOffline() { ++calls; }
    int calls = 0;
};

TEST(DiscoveredPlottersList, EmptyTextsFollowTheDiscovery)
{
    // With publish false the view gets no discovery at all; with available false the discovery is
    // built without a backend. The first two rows expect the same text, so a missing discovery
    // looks like an idle one.
    struct Case
    {
        bool publish;
        bool available;
        bool scanRefused;
        const char *text;
    } cases[] = {
        {false, true, false, "No plotters found on this network."},
        {true, true, false, "No plotters found on this network."},
        {true, false, true,
            "Network discovery isn't available in this build. Use \"Enter IP…\" to connect to your plotter "
            "directly."},
        {true, true, true, "Network discovery couldn't start (DNS-SD error -65537)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        auto state = std::make_shared<FakeDnsSd::State>();
        // In the third row no FakeDnsSd holds the state, so the browse error set below reaches no
        // backend and the text about the build is expected instead of the error number.
        JPlotterDiscovery discovery(c.available ? std::make_unique<FakeDnsSd>(state) : nullptr);
        DiscoveredPlottersListView view(c.publish ? &discovery : nullptr);
        ASSERT_TRUE(view.load());
        if (c.scanRefused) {
            // Set before startScan(), the call that is meant to be refused.
            state->browseError = -65537;
            discovery.startScan();
        }
        EXPECT_EQ(view.textOf("discoveredHeading"), QStringLiteral("Plotters on network"));
        EXPECT_EQ(view.textOf("discoveredEmptyText"), QString::fromUtf8(c.text));
        EXPECT_TRUE(view.rowTexts().isEmpty());
    }
}

TEST(DiscoveredPlottersList, RowsShowNamesAsPlainTextAndConnectStoresTheAddress)
{
    // The test keeps its own share of the state, since the FakeDnsSd itself moves into the
    // discovery and announcements are made later.
    auto state = std::make_shared<FakeDnsSd::State>();
    JPlotterDiscovery discovery(std::make_unique<FakeDnsSd>(state));
    rv::settings::JSettings settings;
    ReconnectRecorder linkManager;
    DiscoveredPlottersListView view(&discovery);
    view.app().setSettings(&settings);
    view.app().setNetworkManager(&linkManager);
    ASSERT_TRUE(view.load());

    discovery.startScan();
    FakeDnsSd::announce(*state, "tovera-studio", "10.77.0.90", 80);
    // The markup in the name must come out literally. The expected rows also show the name's first
    // letter raised and its dash turned into a space.
    FakeDnsSd::announce(*state, "tovera-<b>x</b>", "10.77.0.91", 80);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.rowTexts().size() == 2; }, 2000));
    EXPECT_EQ(
        view.rowTexts(), (QStringList {"Tovera studio  (10.77.0.90)", "Tovera <b>x</b>  (10.77.0.91)"}));
    EXPECT_TRUE(view.rowsArePlainText());
    EXPECT_FALSE(view.item("discoveredEmptyText")->isVisible());

    view.clickConnect(1);
    EXPECT_EQ(settings.plotterIP(), QStringLiteral("10.77.0.91"));
    EXPECT_EQ(linkManager.calls, 1);

    // A new scan empties the list.
    discovery.stopScan();
    discovery.startScan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.rowTexts().isEmpty(); }, 2000));
}

// Rows a new scan dropped are gone before the list is laid out at a new
// width (as when the machine page shows again), with no frame between.
TEST(DiscoveredPlottersList, ANewWidthRightAfterTheRowsWentLaysOutWhatIsLeft)
{
    auto state = std::make_shared<FakeDnsSd::State>();
    JPlotterDiscovery discovery(std::make_unique<FakeDnsSd>(state));
    DiscoveredPlottersListView view(&discovery);
    ASSERT_TRUE(view.load());
    discovery.startScan();
    FakeDnsSd::announce(*state, "tovera-studio", "10.77.0.90", 80);
    FakeDnsSd::announce(*state, "tovera-attic", "10.77.0.91", 80);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.rowTexts().size() == 2; }, 2000));
    // The rows need to have been laid out once, or the width change below would not meet a list
    // that had just lost them.
    QTest::qWait(100);  // laid out with its rows

    discovery.stopScan();
    discovery.startScan();
    // Checked without waiting, unlike in the test above: the rows have to be gone by the time
    // startScan() returns.
    ASSERT_TRUE(view.rowTexts().isEmpty());
    // Destroys items queued with deleteLater() right away, without running the event loop and so
    // without a frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Changing the width forces a new layout, which must cope with the removed rows and still show
    // the empty text.
    view.root()->setWidth(view.root()->width() - 100);
    EXPECT_TRUE(view.item(QStringLiteral("discoveredEmptyText"))->isVisible());
}

}  // namespace

#include "DiscoveredPlottersListTest.moc"
