#include "LinkProbe.h"
#include "PlotControlFixture.h"
#include "plotter/PlotStart.h"
#include "plotter/ReplyValidators.h"
#include "plotter/SdCardFiles.h"
#include "plotter/SdDeleteCommand.h"
#include "plottersim/HttpSim.h"
#include "plottersim/WebSocketSim.h"
#include "rvtest/PrivateNetwork.h"

using rv::plotter::HttpGetPayload;
using rv::plotter::JNetworkManager;
using rv::plotter::QueuedCommand;

namespace {

constexpr int kCardDeleteWaitMs = 15000;

struct DeleteResult
{
    bool called = false;
    bool ok = false;
    QString message;
};

}  // namespace

using JNetworkManagerCardDelete = PlotControlFixture;

TEST_F(JNetworkManagerCardDelete, BatchDeletesEachPathThenVerifiesWithAListing)
{
    cardFile(QStringLiteral("a.gcode"));
    cardFile(QStringLiteral("b.gcode"));
    rv::plotter::SdDeleteBatch *batch = manager.sdDeleteBatch();
    QSignalSpy finished(batch, &rv::plotter::SdDeleteBatch::finished);
    const qsizetype before = trimmedSimLines().size();

    // c.gcode is gone already: the controller's "file not found" counts as deleted.
    batch->start({QStringLiteral("a.gcode"), QStringLiteral("b.gcode"), QStringLiteral("c.gcode")});
    ASSERT_TRUE(finished.wait(kCardDeleteWaitMs));
    EXPECT_EQ(finished.at(0), (QList<QVariant> {3, 0, QStringList(), true}));
    const qsizetype a = lineIndex("$SD/Delete=/a.gcode", before);
    const qsizetype b = lineIndex("$SD/Delete=/b.gcode", a);
    const qsizetype c = lineIndex("$SD/Delete=/c.gcode", b);
    ASSERT_TRUE(a >= before && b > a && c > b);
    EXPECT_GT(lineIndex("$SD/ListMenu", c), c);
    EXPECT_TRUE(controller.card().filePaths().isEmpty());
    EXPECT_FALSE(manager.sdOperationOwner().busy());
}

TEST_F(JNetworkManagerCardDelete, SingleDeletesAnswerLaterWithTheControllersVerdict)
{
    controller.card().addFolder(QStringLiteral("jobs"));
    controller.cardChanged();
    struct Case
    {
        QString path;
        bool isDir;
        int controllerError;
        bool ok;
        QString message;  // a prefix
        QByteArray line;  // empty: nothing is sent
    };
    const QList<Case> cases = {
        {QString(), false, 0, false, QStringLiteral("No file was specified."), {}},
        {QStringLiteral("jobs"), true, 0, true, QString(), "$SD/Delete=/jobs"},
        {QStringLiteral("jobs"), false, 0, true, QString(), "$SD/Delete=/jobs"},
        {QStringLiteral("x.gcode"), false, 1, false, QStringLiteral("error:1"), "$SD/Delete=/x.gcode"},
        {QStringLiteral("a\n$X"), false, 0, false,
            QStringLiteral("\"a\n$X\" isn't a usable name on the plotter's card."), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        machine.setDeleteError(c.controllerError);
        const qsizetype before = trimmedSimLines().size();
        DeleteResult result;
        manager.deleteSdPath(c.path, c.isDir, [&result](bool ok, const QString &message) {
            result = {true, ok, message};
        });
        EXPECT_FALSE(result.called) << "never from inside the call";
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.called; }, kCardDeleteWaitMs));
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_TRUE(result.message.startsWith(c.message)) << result.message.toStdString();
        if (c.line.isEmpty()) {
            QTest::qWait(100);
            EXPECT_EQ(lineIndex("$SD/Delete=", before), -1);
        } else {
            EXPECT_GE(lineIndex(c.line, before), before);
        }
    }
}

TEST_F(JNetworkManagerCardDelete, GatedDeleteWaitsForTheCardHolder)
{
    rv::plotter::SdOpToken upload = manager.sdOperationOwner().tryAcquire(rv::plotter::SdOpKind::Upload);
    ASSERT_TRUE(upload);
    DeleteResult result;
    LinkProbe::sdCardFiles(manager).deletePathGated(
        QStringLiteral("a.gcode"), false, [&result](bool ok, const QString &message) {
            result = {true, ok, message};
        });
    EXPECT_FALSE(result.called);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.called; }, kCardDeleteWaitMs));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "The plotter is busy with an upload. Wait for it to finish, then try again.");

    upload.release();
    cardFile(QStringLiteral("a.gcode"));
    result = {};
    bool busyInside = false;
    LinkProbe::sdCardFiles(manager).deletePathGated(
        QStringLiteral("a.gcode"), false, [&](bool ok, const QString &message) {
            result = {true, ok, message};
            busyInside = manager.sdOperationOwner().busy();
        });
    EXPECT_TRUE(manager.sdOperationOwner().busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.called; }, kCardDeleteWaitMs));
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(busyInside) << "the card is held until the answer is delivered";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.sdOperationOwner().busy(); }, kCardDeleteWaitMs));
}

TEST(SdDeleteCommand, HttpFormEncodesThePathAndNamesTheAction)
{
    const QueuedCommand file = rv::plotter::makeSdDeleteCommand(
        false, QStringLiteral("a b/c.gcode"), false, QStringLiteral("192.168.4.1"));
    const auto *get = std::get_if<HttpGetPayload>(&file.payload);
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->url.toEncoded(),
        "http://192.168.4.1/upload?path=%2F&action=delete&filename=a%20b%2Fc.gcode&dontlist=yes");
    EXPECT_EQ(file.label, "delete:a b/c.gcode");
    EXPECT_EQ(file.timeoutMs, 5000);

    const QueuedCommand folder = rv::plotter::makeSdDeleteCommand(
        true, QStringLiteral("jobs"), false, QStringLiteral("192.168.4.1"));
    EXPECT_TRUE(std::get<HttpGetPayload>(folder.payload).url.toEncoded().contains("action=deletedir"));

    // A name can't smuggle parameters of its own into the request.
    const QueuedCommand hostile = rv::plotter::makeSdDeleteCommand(
        false, QStringLiteral("x&action=deletedir&filename=y"), false, QStringLiteral("192.168.4.1"));
    EXPECT_TRUE(std::get<HttpGetPayload>(hostile.payload)
                    .url.toEncoded()
                    .contains("filename=x%26action%3Ddeletedir%26filename%3Dy&dontlist=yes"));
}

TEST(ReplyValidators, JudgeTheControllersReplies)
{
    struct Case
    {
        const char *name;
        QueuedCommand::Validator validator;
        QByteArray body;
        bool valid;
        QString error;
    };
    const QList<Case> cases = {
        {"dispatch empty", rv::plotter::nonEspDispatchValidator(), "", true, {}},
        {"dispatch ok with blanks", rv::plotter::nonEspDispatchValidator(), " \r\nok \r\n", true, {}},
        {"dispatch refusal", rv::plotter::nonEspDispatchValidator(), "Busy\n", false, QStringLiteral("Busy")},
        {"delete done", rv::plotter::sdDeleteValidator(), R"({"status":"a.gcode deleted"})", true, {}},
        {"delete other status", rv::plotter::sdDeleteValidator(), R"({"status":"Cannot delete"})", false,
            QStringLiteral("Cannot delete")},
        {"delete case matters", rv::plotter::sdDeleteValidator(), R"({"status":"a.gcode Deleted"})", false,
            QStringLiteral("a.gcode Deleted")},
        {"delete without status", rv::plotter::sdDeleteValidator(), "{}", false,
            QStringLiteral("delete reply carried no status")},
        {"delete not json", rv::plotter::sdDeleteValidator(), "<html>", false,
            QStringLiteral("unparseable delete reply")},
        {"delete json array", rv::plotter::sdDeleteValidator(), "[1]", false,
            QStringLiteral("unparseable delete reply")},
        {"setting empty", rv::plotter::espOkValidator(), "", false, QString()},
        {"setting ok", rv::plotter::espOkValidator(), "ok\r\n", true, {}},
        {"setting error", rv::plotter::espOkValidator(), " Error: wrong value ", false,
            QStringLiteral("Error: wrong value")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_EQ(c.validator(200, c.body, error), c.valid);
        EXPECT_EQ(error, c.error);
    }
}

// Over Wi-Fi, names reach the controller's request targets encoded exactly once.
TEST(JNetworkManagerWifiCardRequests, NamesAreEncodedOnceAndCanAddNoParameters)
{
    const QHostAddress address(QStringLiteral("127.0.0.79"));
    if (const QString why = rv::test::fixedPortsUnavailableReason(address, {80, 81}); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    rv::plottersim::HttpSim http;
    ASSERT_TRUE(http.listen(address, 80));
    http.setLivePageId(std::nullopt);
    http.script().when(QStringLiteral("action=delete&"),
        rv::plottersim::HttpReply {.body = R"({"status":"a b/c.gcode deleted"})"});
    http.script().when(QStringLiteral("action=createdir"),
        rv::plottersim::HttpReply {.body = R"({"files":[{"name":"x","size":"-1"}]})"});
    rv::plottersim::WebSocketSim ws;
    ASSERT_TRUE(ws.listen(address));
    rv::settings::JSettings settings;
    settings.setShowControl(true);
    settings.setPlotterIP(address.toString());
    JNetworkManager manager;
    manager.setSettings(&settings);
    LinkProbe::webSocket(manager)->open(ws.url());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.isWifiReadyForUpload(); }, kCardDeleteWaitMs));

    DeleteResult result;
    manager.deleteSdPath(QStringLiteral("a b/c.gcode"), false, [&result](bool ok, const QString &message) {
        result = {true, ok, message};
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.called; }, kCardDeleteWaitMs));
    EXPECT_TRUE(result.ok) << result.message.toStdString();

    QSignalSpy listed(&manager, &JNetworkManager::filelistCompleted);
    manager.sdCreateDir(QStringLiteral("x&action=delete&filename=y"));
    ASSERT_TRUE(listed.wait(kCardDeleteWaitMs));

    QSignalSpy settled(&manager, &JNetworkManager::plotStartSettled);
    const rv::plotter::PlotStartResult run
        = manager.requestPlotStart(QStringLiteral("jobs/a b.gcode"), rv::plotter::PlotStartOrigin::UserRun);
    ASSERT_TRUE(run.accepted) << run.reason.toStdString();
    // The connected channel's own identification requests are left out.
    QList<QByteArray> targets;
    const auto cardRequests = [&] {
        targets.clear();
        for (const rv::plottersim::HttpRequest &request : http.requests()) {
            if (request.target.contains("action=") || request.target.contains("$SD/Run="))
                targets.append(request.target);
        }
        return targets.size();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardRequests() == 3; }, kCardDeleteWaitMs));

    EXPECT_EQ(targets.at(0), "/upload?path=%2F&action=delete&filename=a%20b%2Fc.gcode&dontlist=yes");
    EXPECT_EQ(targets.at(1), "/upload?path=%2F&action=createdir&filename=x%26action%3Ddelete%26filename%3Dy");
    EXPECT_TRUE(targets.at(2).startsWith("/command?commandText=$SD/Run=jobs%2Fa%20b.gcode"))
        << targets.at(2).constData();
    manager.settlePendingPlotStart(run.attemptId, QStringLiteral("test over"));
}
