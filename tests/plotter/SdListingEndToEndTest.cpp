/*
 * Requests a card's file list from a simulated plotter through the real command queue, over USB
 * and over HTTP, and loads the replies into the files model. A command carries its payload,
 * timeout and callbacks; the queue sends it, the simulator answers from a sample card, and the
 * bytes reach the callback that the test waits for in the event loop. The USB menu, the HTTP menu
 * and the JSON listing must all give the same paths. Other tests cut, miscount or replace the
 * reply and check where it is turned down: by the queue, by the validator or by the check on
 * completeness.
 */
#include <QHostAddress>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "UsbLinkFixture.h"
#include "plotter/HttpCommandQueue.h"
#include "plotter/QtNetworkAccessor.h"
#include "plotter/SdFilesModel.h"
#include "plottersim/HttpSim.h"
#include "plottersim/SimCard.h"

using rv::plotter::HttpGetPayload;
using rv::plotter::JUSBChannel;
using rv::plotter::QtNetworkAccessor;
using rv::plotter::QueuedCommand;
using rv::plotter::SdFileEntry;
using rv::plotter::sdFilesModel;
using rv::plotter::UsbPayload;

using rv::plottersim::HttpReply;
using rv::plottersim::SdCacheFrame;
using rv::plottersim::SimCard;

namespace {

// A card with what the browser lists and what it leaves out (a dot folder
// with contents, a system folder, a file of another kind).
SimCard sampleCard()
{
    // Nine entries in all, since the folders jobs, jobs/a and .trash come into being through the
    // files in them. Five of the nine are expected in the model.
    SimCard card;
    card.addFile("jobs/a/x.gcode");
    card.addFile("jobs/\u2713y.gcode");
    card.addFile(".trash/old.gcode");
    card.addFile("notes.txt", "t");
    card.addFolder("System Volume Information");
    card.addFile("top.nc");
    return card;
}

// Stored order is each folder followed by its contents, and the completion mark stays in the path.
const QStringList expectedPaths {"jobs", "jobs/a", "jobs/a/x.gcode", "jobs/\u2713y.gcode", "top.nc"};

// Reads the stored entries and not the rows, so the whole tree is compared whichever folder is
// open.
QStringList paths(const sdFilesModel &model)
{
    QStringList out;
    for (const SdFileEntry &entry : model.entries())
        out.append(entry.fullPath);
    return out;
}

// What the link manager trusts of an SDCACHE reply.
bool trusted(const QByteArray &body)
{
    // A negative count means the reply declares none, which is no evidence against it. A declared
    // count is compared with the raw entry lines, not with the parsed entries, because the parser
    // drops some: the sample card has nine lines but five entries.
    const int declared = sdFilesModel::sdCacheDeclaredCount(body);
    return sdFilesModel::sdCacheListingComplete(body)
        && (declared < 0 || declared == sdFilesModel::countSdCacheEntryLines(body));
}

QueuedCommand listMenuCommand(int timeoutMs)
{
    QueuedCommand command;
    UsbPayload payload;
    payload.line = "$SD/ListMenu\n";
    // The reply ends only where the terminator line is followed by a closing ok line. The middle
    // part lets fields stand after the terminator, as in "SDCACHE-END n=9", and an ok without the
    // terminator before it does not end the command.
    payload.completionPattern = QRegularExpression(QStringLiteral("SDCACHE-END[^\\n]*\\nok\\s*\\n?$"));
    command.payload = payload;
    command.timeoutMs = timeoutMs;
    command.label = QStringLiteral("SdListMenu");
    return command;
}

}  // namespace

// Adds nothing to the fixture but a suite name for these tests; the simulator, channel and queue
// they use are inherited.
class SdListingOverUsb : public UsbLinkFixture
{
};

TEST_F(SdListingOverUsb, ListMenuReplyFillsTheModelRowForRow)
{
    const SimCard card = sampleCard();
    rv::plottersim::serveCard(sim, card);
    std::optional<QByteArray> reply;
    QueuedCommand command = listMenuCommand(10000);
    command.onSuccess = [&](const QByteArray &bytes) { reply = bytes; };
    queue.enqueue(std::move(command));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply.has_value(); }));

    QString error;
    EXPECT_TRUE(sdFilesModel::validateSdCacheReply(*reply, error));
    EXPECT_TRUE(trusted(*reply));
    // The raw count takes in the hidden and foreign entries that the parser leaves out below.
    EXPECT_EQ(sdFilesModel::countSdCacheEntryLines(*reply), 9);
    sdFilesModel model;
    model.setFiles(sdFilesModel::parseSdCacheListing(*reply), trusted(*reply));
    EXPECT_EQ(paths(model), expectedPaths);
    EXPECT_EQ(model.rowCount(), 2);  // jobs, top.nc
}

TEST_F(SdListingOverUsb, AReplyCutByTheLineEndingIsNeverAComplete)
{
    const QByteArray body = sampleCard().sdCacheReply({.usbOk = true});
    sim.script().when(
        QStringLiteral("^\\$SD/ListMenu$"), rv::plottersim::split(body, {int(body.size() / 2)}, 5000));
    // Collected straight from the channel, because a failed command passes only an error text to
    // its callback and the half reply would be lost.
    QByteArray received;
    QObject::connect(
        &channel, &JUSBChannel::dataReceived, [&](const QByteArray &chunk) { received += chunk; });
    bool succeeded = false;
    bool failed = false;
    QueuedCommand command = listMenuCommand(1500);
    command.onSuccess = [&](const QByteArray &) { succeeded = true; };
    command.onError = [&](const QString &) { failed = true; };
    queue.enqueue(std::move(command));
    // The line may stop only once the first half is in; stopping earlier would test an empty reply
    // and not a cut one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= body.size() / 2; }));
    pty.stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed; }, 5000));
    EXPECT_FALSE(succeeded);
    QString error;
    // The half still starts with the header, so the validator gets as far as missing the
    // terminator.
    EXPECT_FALSE(sdFilesModel::validateSdCacheReply(received, error));
    EXPECT_EQ(error, QString("missing sdcache terminator"));
}

namespace {

class SdListingOverHttp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.listen(QHostAddress(QStringLiteral("127.0.0.2"))));
        queue.setAdmission(gate);
    }

    // The body of a GET, or the failure text.
    std::pair<std::optional<QByteArray>, QString> get(const QString &pathAndQuery, bool sdcache)
    {
        // Both callbacks write to these locals by reference, so the function waits until one of
        // them has run. The wait of 10000 ms is longer than the command's 6000 ms, which lets a
        // timeout arrive as an error text first.
        std::optional<QByteArray> body;
        std::optional<QString> error;
        QueuedCommand command;
        command.payload = HttpGetPayload {QUrl(sim.baseUrl().toString() + pathAndQuery)};
        command.timeoutMs = 6000;
        if (sdcache) {
            // A transfer can succeed and still bring the wrong content. The validator turns that
            // into a failure, and its detail becomes the error text.
            command.validator = [](int, const QByteArray &reply, QString &detail) {
                return sdFilesModel::validateSdCacheReply(reply, detail);
            };
        }
        command.onSuccess = [&](const QByteArray &reply) { body = reply; };
        command.onError = [&](const QString &text) { error = text; };
        queue.enqueue(std::move(command));
        EXPECT_TRUE(QTest::qWaitFor([&] { return body || error; }, 10000));
        return {body, error.value_or(QString())};
    }

    rv::plottersim::HttpSim sim;
    QtNetworkAccessor accessor;
    std::shared_ptr<rv::plotter::PlotterHttpAdmission> gate
        = std::make_shared<rv::plotter::PlotterHttpAdmission>();
    // Declared after the accessor it points to: members are destroyed in reverse order, so the
    // queue goes first.
    rv::plotter::HttpCommandQueue queue {&accessor};
};

}  // namespace

TEST_F(SdListingOverHttp, SdMenuAndJsonListingsFillTheModel)
{
    const SimCard card = sampleCard();
    rv::plottersim::serveCard(sim, card);
    sdFilesModel model;

    const auto [sdmenu, sdmenuError] = get("/sdmenu", true);
    ASSERT_TRUE(sdmenu) << sdmenuError.toStdString();
    EXPECT_TRUE(trusted(*sdmenu));
    model.setFiles(sdFilesModel::parseSdCacheListing(*sdmenu), trusted(*sdmenu));
    EXPECT_EQ(paths(model), expectedPaths);

    const auto [json, jsonError] = get("/upload?path=%2F", false);
    ASSERT_TRUE(json) << jsonError.toStdString();
    // The JSON listing is never passed as complete, and its depth is marked as limited even though
    // this card's nested files did come through.
    model.setFiles(sdFilesModel::parseJsonFileList(*json), false, true);
    EXPECT_EQ(paths(model), expectedPaths);
    EXPECT_TRUE(model.treeDepthLimited());
}

TEST_F(SdListingOverHttp, UntrustedAndBrokenReplies)
{
    const SimCard card = sampleCard();
    struct Case
    {
        const char *label;
        SdCacheFrame frame;
    };
    // Both replies are well framed, so the validator lets them pass and a body arrives. Only the
    // check on completeness turns them down: the first declares 3 entries but has 9 lines, the
    // second says its scan did not finish.
    for (const Case &c :
        {Case {"wrong count", {.declaredCount = 3}}, Case {"scan incomplete", {.complete = false}}}) {
        SCOPED_TRACE(c.label);
        rv::plottersim::serveCard(sim, card, c.frame);
        const auto [body, error] = get("/sdmenu", true);
        ASSERT_TRUE(body);
        EXPECT_FALSE(trusted(*body));
    }

    // Status 200 alone is not enough: the page has no listing header, and the validator's own text
    // is what comes back.
    sim.script().when(QStringLiteral("^GET /sdmenu"), HttpReply {200, "<html>not found</html>"});
    EXPECT_EQ(get("/sdmenu", true).second, QString("missing sdcache header"));
    sim.script().when(QStringLiteral("^GET /sdmenu"),
        HttpReply {200, card.sdCacheReply(), 0, HttpReply::Mode::CloseMidBody});
    const auto [cut, cutError] = get("/sdmenu", true);
    // Here the connection closes inside the body, so nothing is delivered. The error wording is
    // left open and only has to be present.
    EXPECT_FALSE(cut);
    EXPECT_FALSE(cutError.isEmpty());
}
