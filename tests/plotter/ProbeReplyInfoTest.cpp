/*
 * Checks how a plotter's reply to the discovery request is parsed, which addresses count as local,
 * and how that request is built. The tests are plain calls on fixed input, with no network traffic
 * and no event loop.
 */
#include <QNetworkRequest>

#include <gtest/gtest.h>

#include "plotter/DnsSd.h"
#include "plotter/JPlotterDiscovery.h"
#include "plotter/ProbeReplyInfo.h"

using rv::plotter::IDnsSd;
using rv::plotter::JPlotterDiscovery;
using rv::plotter::parseProbeReply;
using rv::plotter::ProbeReplyInfo;

namespace {

TEST(ProbeReply, ReadsTheFirstLineOnly)
{
    // The first line must contain the exact firmware text, case included, or all fields stay
    // empty. The version takes digits and dots and drops a trailing dot, so "v1.2." gives "v1.2",
    // while "vbeta" gives no version yet is still confirmed. The hostname ends at a space, and the
    // first such field wins: "x" and not "y".
    struct Case
    {
        const char *answer;
        bool confirmed;
        const char *version;
        const char *hostname;
    } cases[] = {
        {"FW version: Rivvel Tovera Firmware v2.1.0#FW target:x#hostname:shop-plotter (AP mode)\nok\n", true,
            "v2.1.0", "shop-plotter"},
        {"  FW version: Rivvel Tovera Firmware v3 # hostname: studio \r\n", true, "v3", "studio"},
        {"FW version: Rivvel Tovera Firmware v#hostname:a", true, "", "a"},
        {"FW version: Rivvel Tovera Firmware vbeta#hostname:", true, "", ""},
        {"FW version: Rivvel Tovera Firmware v1.2.#hostname:x#hostname:y", true, "v1.2", "x"},
        {"FW version: Rivvel Tovera Firmware v1#name:hostname:z", true, "v1", ""},
        {"ok\nFW version: Rivvel Tovera Firmware v2.1.0#hostname:late", false, "", ""},
        {"fw version: rivvel tovera firmware v2.1.0", false, "", ""},
        {"FW version: FluidNC v3.7.8 # hostname:fluidnc", false, "", ""},
        {"<!DOCTYPE html><p>FW version: Rivvel Tovera Firmware v9</p>", false, "", ""},
        {"", false, "", ""},
        {"\xff\xfe\x00garbage", false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        const ProbeReplyInfo info = parseProbeReply(QByteArray(c.answer));
        EXPECT_EQ(info.confirmed, c.confirmed);
        EXPECT_EQ(info.firmwareVersion, QString::fromLatin1(c.version));
        EXPECT_EQ(info.hostname, QString::fromLatin1(c.hostname));
    }
}

// The rows sit on both sides of each range's edge: 172.16 to 172.31 is local, while 172.15 and
// 172.32 are not. Loopback and IPv6 forms are refused, even an IPv6 address that wraps 10.0.0.1.
TEST(ProbeReply, LocalNetworkAddresses)
{
    struct Case
    {
        const char *address;
        bool local;
    } cases[] = {
        {"10.0.0.1", true},
        {"10.255.255.255", true},
        {"172.16.0.1", true},
        {"172.31.255.254", true},
        {"172.32.0.1", false},
        {"172.15.255.255", false},
        {"192.168.1.20", true},
        {"192.169.0.1", false},
        {"169.254.3.4", true},
        {"127.0.0.1", false},
        {"8.8.8.8", false},
        {"fe80::1", false},
        {"::ffff:10.0.0.1", false},
        {"", false},
        {"not an address", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(JPlotterDiscovery::isLocalNetworkAddress(QString::fromLatin1(c.address)), c.local);
    }
}

TEST(ProbeReply, RequestCarriesThePortOnlyWhenNot80)
{
    // Building a request needs no service browser, so a null one is enough here.
    JPlotterDiscovery discovery(std::unique_ptr<IDnsSd> {});
    discovery.setApplicationVersionText(QStringLiteral("Rivvel Vantor Software - 4.1.91"));
    const QNetworkRequest on80 = discovery.buildProbeRequest(QStringLiteral("10.0.0.5"), 80);
    // Full decoding shows the brackets as typed, so the comparison doesn't depend on how QUrl
    // escapes them.
    EXPECT_EQ(on80.url().toString(QUrl::FullyDecoded),
        QStringLiteral("http://10.0.0.5/command?commandText=[ESP800]"));
    EXPECT_EQ(on80.rawHeader("User-Agent"), QByteArray("RivvelVantor/Rivvel Vantor Software - 4.1.91"));
    EXPECT_EQ(on80.transferTimeout(), 3000);
    EXPECT_EQ(discovery.buildProbeRequest(QStringLiteral("10.0.0.5"), 8080).url().port(), 8080);
}

}  // namespace
