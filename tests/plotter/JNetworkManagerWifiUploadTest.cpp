/*
 * Runs JNetworkManager's Wi-Fi transfers against a simulated controller: job uploads to the card,
 * the later check of a card file, and firmware and configuration posts. A typical test starts the
 * link, waits until the firmware version is known, scripts the controller's next replies, starts a
 * transfer and follows it to its finishing signal. The version matters because it decides whether
 * the card is asked about the file afterwards. Transfers share one HTTP gate, so many tests end by
 * checking that it admits a newcomer. Scripted replies with a count of 1 serve one request, after
 * which the simulator answers by itself again.
 */
#include <QFile>
#include <QTemporaryDir>

#include "LinkProbe.h"
#include "WifiLinkFixture.h"
#include "plotter/CardFileCheck.h"
#include "plotter/ConnectionState.h"
#include "plotter/ControllerFileUpload.h"
#include "plotter/PlotterHttpAdmission.h"
#include "plotter/UploadRequest.h"
#include "plotter/UploadStatus.h"
#include "plotter/WifiUpload.h"

using rv::plotter::JNetworkManager;

using rv::plottersim::HttpReply;
using rv::plottersim::HttpRequest;
using rv::plottersim::WifiController;

namespace {

// A session's end: outcome and reason.
struct Finished
{
    // Tells a finished session from one still running, since the outcome and reason alone could be
    // left over from defaults.
    bool seen = false;
    // In these tests 0 is success, 1 is success proved by checksum, 2 is failure, 3 is stopped by
    // a cancel or an address change, and 4 is sent but unverified. The start value -1 matches none
    // of them.
    int outcome = -1;
    QString reason;
};

// Adds to the link fixture what an upload test needs: source files on disk, a way to start a
// session and record its end, a count of POSTs and a probe of the shared gate.
class WifiUploadFixture : public WifiLinkFixture
{
protected:
    // The file object closes when the function returns, so the content is on disk before the
    // caller uploads the path.
    QString writeSource(const QString &name, const QByteArray &content)
    {
        const QString path = sourceDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Starts a Wi-Fi session for the file and follows it to its end.
    void upload(const QString &path)
    {
        // Clears the previous result, otherwise waitFinished would return at once with the outcome
        // of an earlier upload.
        finished = {};
        // Connected before the request is made, so a session that ends during the call is still
        // recorded. The single-shot connection removes itself after one end, which keeps repeated
        // uploads in a test from piling up handlers.
        QObject::connect(
            &manager, &JNetworkManager::uploadSessionFinished, &manager,
            [this](quint64, int outcome, const QString &reason) {
                finished = {true, outcome, reason};
            },
            Qt::SingleShotConnection);
        rv::plotter::UploadRequest request;
        request.sourcePath = path;
        request.transport = rv::plotter::RequestedTransport::Wifi;
        request.overwrite = rv::plotter::OverwritePolicy::ReplaceAndRecord;
        manager.requestUpload(request);
    }
    // Polls the recorded flag instead of waiting for a signal, so it also succeeds when the
    // session has already finished.
    bool waitFinished()
    {
        return QTest::qWaitFor([&] { return finished.seen; }, kWifiWaitMs);
    }

    // Counts the POSTs received since the controller started, not those of the current upload. A
    // test that has already posted must take the count first and wait for one more.
    qsizetype postCount()
    {
        const QList<HttpRequest> &requests = controller.http().requests();
        return std::count_if(
            requests.cbegin(), requests.cend(), [](const HttpRequest &r) { return r.method == "POST"; });
    }
    bool waitForPost(qsizetype count = 1)
    {
        return QTest::qWaitFor([&] { return postCount() >= count; }, kWifiWaitMs);
    }

    // The shared gate admits a newcomer: nobody kept a grant.
    bool gateIsFree()
    {
        // Joins the queue like any other exchange and waits for its turn. The grant is released
        // inside the callback, because keeping it would make this probe block the transfer that
        // comes next.
        bool granted = false;
        auto ticket = LinkProbe::httpAdmission(manager)->requestTicket(
            false, &manager, [&](rv::plotter::AdmissionOutcome outcome, rv::plotter::AdmissionGrant grant) {
                granted = outcome == rv::plotter::AdmissionOutcome::Granted;
                grant.release();
            });
        return QTest::qWaitFor([&] { return granted; }, 3000);
    }

    // Holds the source files and removes them when the fixture is destroyed, after the test body
    // has ended.
    QTemporaryDir sourceDir;
    Finished finished;
};

}  // namespace

TEST_F(WifiUploadFixture, SessionPostsTheFileAsAFormAndVerifiesItOnTheCard)
{
    startLink(QStringLiteral("127.0.0.131"));
    connectLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.detectedFirmwareVersion() == "v2.11.5"; }, kWifiWaitMs));
    // 9 bytes times 5000 gives 45,000 bytes, the number expected in the form's size field.
    const QByteArray content = QByteArray("G0 X1 Y2\n").repeated(5000);
    upload(writeSource(QStringLiteral("x.gcode"), content));
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(finished.outcome, 0) << finished.reason.toStdString();
    EXPECT_TRUE(LinkProbe::uploadStatus(manager).verified());
    EXPECT_EQ(controller.card().fileData(QStringLiteral("x.gcode")), content);

    const QList<HttpRequest> &requests = controller.http().requests();
    const auto post = std::find_if(
        requests.cbegin(), requests.cend(), [](const HttpRequest &r) { return r.method == "POST"; });
    // Must be an ASSERT, because the iterator is dereferenced on the next line.
    ASSERT_NE(post, requests.cend());
    EXPECT_EQ(post->target, "/upload?dontlist=yes");
    const QList<WifiController::FormPart> parts = WifiController::formParts(*post);
    ASSERT_EQ(parts.size(), 2);
    // The size travels in a part of its own ahead of the file, named after the file with an "S"
    // added. "x.gcode" therefore gives "x.gcodeS" with the body "45000".
    EXPECT_EQ(parts.at(0).disposition, R"(form-data; name="x.gcodeS")");
    EXPECT_EQ(parts.at(0).body, QByteArray::number(content.size()));
    EXPECT_EQ(parts.at(1).disposition, R"(form-data; name="myfile[]"; filename="x.gcode")");
    for (const WifiController::FormPart &part : parts)
        EXPECT_EQ(part.headerNames, QList<QByteArray> {"content-disposition"});
    // The size query for the uploaded path shows that the success was confirmed on the card and
    // not just taken from the POST's reply.
    EXPECT_TRUE(controller.commandTexts().contains("[ESP223]/sd/x.gcode"));
    // The POST held the gate: nothing overlapped it.
    EXPECT_FALSE(controller.http().overlapSeen());
    EXPECT_TRUE(gateIsFree());
}

// Each case scripts one reply to the POST and expects a failure with a fixed text, both in the
// session's end and in lastUploadError. The gate must be free after each, or the next upload in
// the loop could not start.
TEST_F(WifiUploadFixture, FailedRepliesNameTheirCause)
{
    // Firmware without card verification: a stall is not probed, it fails.
    startLink(QStringLiteral("127.0.0.132"));
    controller.setFirmwareVersion("v2.9.0");
    // Shortens the stall limit so the case without a reply ends after about 600 ms.
    tuning.wifiUploadStallMs = 600;
    LinkProbe::setTuning(manager, tuning);
    connectLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.detectedFirmwareVersion() == "v2.9.0"; }, kWifiWaitMs));
    const QString source = writeSource(QStringLiteral("x.gcode"), "G0 X1\n");
    const QString busy = QStringLiteral("The plotter is busy (a job, motion or another file operation is in "
                                        "progress) and refused the upload. Try again once it is idle.");
    const QString lowMemory = QStringLiteral(
        "The plotter is low on memory and asked to retry. Wait a few seconds and try again.");
    // A short plain body is quoted in the error once its surrounding blanks are trimmed, so "
    // moved away \n" becomes "moved away". This one, 81 characters long, is too long to quote, and
    // the message falls back to the HTTP status.
    const QByteArray longBody(81, 'x');
    struct Case
    {
        const char *what;
        HttpReply reply;
        QString error;
    };
    // Low memory is recognised in two ways, by a Retry-After header or by the body text. A JSON
    // body is not quoted to the user. In a JSON answer "ok" is not accepted in place of "Ok" and
    // becomes the error text itself, while an empty status gives a general message.
    const Case cases[] = {
        {"409", HttpReply {.status = 409, .body = "busy"}, busy},
        {"503 Retry-After", HttpReply {.status = 503, .body = "wait", .extraHeaders = "Retry-After: 2\r\n"},
            lowMemory},
        {"503 Low memory", HttpReply {.status = 503, .body = "Low memory: 1200"}, lowMemory},
        {"301 short", HttpReply {.status = 301, .body = "  moved away \n"},
            "The plotter rejected the upload: moved away"},
        {"301 long", HttpReply {.status = 301, .body = longBody},
            "The plotter rejected the upload (HTTP 301)"},
        {"301 json", HttpReply {.status = 301, .body = "{\"a\":1}"},
            "The plotter rejected the upload (HTTP 301)"},
        {"status in lower case", HttpReply {.body = R"({"status":"ok"})"}, "ok"},
        {"empty status", HttpReply {.body = R"({"status":""})"}, "Upload failed"},
        {"stall", HttpReply {.mode = HttpReply::Mode::Stall},
            "Upload stalled — no response from the plotter"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        controller.http().script().when(QStringLiteral("^POST /upload"), c.reply, 1);
        upload(source);
        ASSERT_TRUE(waitFinished());
        EXPECT_EQ(finished.outcome, 2);
        EXPECT_EQ(finished.reason, c.error);
        EXPECT_EQ(manager.lastUploadError(), c.error);
        EXPECT_TRUE(gateIsFree());
        // Clears the error so the next case starts from a fresh upload state.
        manager.resetUploadState();
    }

    // A body that is not JSON counts as success; this firmware is not asked for the size.
    controller.http().script().when(QStringLiteral("^POST /upload"), HttpReply {.body = "done"}, 1);
    upload(source);
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(finished.outcome, 0);
}

TEST_F(WifiUploadFixture, FirmwareMessagesDuringThePostDecideTheResult)
{
    startLink(QStringLiteral("127.0.0.133"));
    controller.setFirmwareVersion("v2.9.0");
    connectLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.detectedFirmwareVersion().isEmpty(); }, kWifiWaitMs));
    const QString source = writeSource(QStringLiteral("x.gcode"), "G0 X1\n");
    // The text the controller sends on the status channel when a POST arrives. The handler
    // captures it by reference, so assigning a new text changes what the next upload triggers; an
    // empty one sends nothing.
    QByteArray pushOnPost;
    QObject::connect(&controller.http(), &rv::plottersim::HttpSim::requestReceived, &manager, [&](int index) {
        if (controller.http().requests().at(index).method == "POST" && !pushOnPost.isEmpty())
            controller.ws().sendText(QString::fromLatin1(pushOnPost));
    });

    // A refusal announced on the status channel wins over the HTTP error.
    pushOnPost = "[MSG:INFO: Upload not enough space on SD card]";
    // The 400 ms delay lets the status message arrive before the HTTP error, so both are known and
    // the more specific one has to win.
    controller.http().script().when(
        QStringLiteral("^POST /upload"), HttpReply {.status = 500, .body = "x", .delayMs = 400}, 1);
    upload(source);
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(finished.reason,
        "Not enough free space on the plotter's SD card for this file. Delete files from the card and try "
        "again.");
    manager.resetUploadState();

    // The success message completes a POST whose reply never comes.
    pushOnPost = "[MSG:INFO: uploadEnd, no error]";
    // The POST gets no reply, so the success can come just from the uploadEnd message. The gate
    // check that follows shows that the open request was given up as well.
    controller.http().script().when(
        QStringLiteral("^POST /upload"), HttpReply {.mode = HttpReply::Mode::Stall}, 1);
    upload(source);
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(finished.outcome, 0) << finished.reason.toStdString();
    EXPECT_TRUE(gateIsFree());
}

// A broken connection does not prove a failed upload: when the whole file was sent, the card is
// asked before a verdict is given. Here the file is there, so the session ends as a success.
TEST_F(WifiUploadFixture, TransportErrorAfterEveryByteIsCheckedOnTheCard)
{
    startLink(QStringLiteral("127.0.0.134"));
    connectLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.detectedFirmwareVersion() == "v2.11.5"; }, kWifiWaitMs));
    const QByteArray content("G0 X1\n");
    const QString source = writeSource(QStringLiteral("x.gcode"), content);
    // The controller keeps the file, then drops the connection without an answer.
    QObject::connect(&controller.http(), &rv::plottersim::HttpSim::requestReceived, &manager, [&](int index) {
        if (controller.http().requests().at(index).method == "POST") {
            // The scripted close replaces the simulator's own answer, so the file is put on the
            // card by hand to stand for a completed write.
            controller.card().storeFile(QStringLiteral("x.gcode"), content);
            controller.cardChanged();
        }
    });
    controller.http().script().when(
        QStringLiteral("^POST /upload"), HttpReply {.mode = HttpReply::Mode::Close}, 1);
    bool sawVerifying = false;
    QObject::connect(&manager, &JNetworkManager::uploadStateChanged, &manager, [&] {
        // Verifying is a passing state and is over when the session finishes, so it is recorded
        // when it occurs.
        sawVerifying = sawVerifying || manager.uploadState() == JNetworkManager::UploadState::Verifying;
    });
    upload(source);
    ASSERT_TRUE(waitFinished());
    EXPECT_TRUE(sawVerifying);
    EXPECT_EQ(finished.outcome, 0) << finished.reason.toStdString();
}

// A reply can claim success while the card holds nothing, or be unreadable altogether. The size
// query then decides: a file reported absent is a failure, and an unusable size answer leaves the
// upload unverified.
TEST_F(WifiUploadFixture, AnAnswerThatProvesNothingIsSettledByTheCardListing)
{
    startLink(QStringLiteral("127.0.0.187"));
    connectLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.detectedFirmwareVersion() == "v2.11.5"; }, kWifiWaitMs));
    const QString source = writeSource(QStringLiteral("w.gcode"), "G0 X1\n");
    const QString absent = QStringLiteral("The plotter reports the file is not on its card after the upload");
    struct Case
    {
        const char *what;
        bool dropped;
        // An empty optional leaves that exchange to the simulator; a value scripts the reply.
        std::optional<HttpReply> postReply;
        std::optional<HttpReply> sizeReply;
        int outcome;
        QString reason;
    };
    const Case cases[] = {
        {"Ok, then error:2 to the size query", true, std::nullopt, std::nullopt, 2, absent},
        {"garbage, nothing stored", true, HttpReply {.body = "<html>huh</html>"}, std::nullopt, 2, absent},
        {"stored, size answer garbage", false, std::nullopt, HttpReply {.body = "%%%"}, 4,
            "size reply unusable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file left by an earlier case, which would otherwise make a dropped upload
        // look stored.
        controller.card().remove(QStringLiteral("w.gcode"));
        controller.cardChanged();
        controller.setDropsUploads(c.dropped);
        if (c.postReply)
            controller.http().script().when(QStringLiteral("^POST /upload"), *c.postReply, 1);
        // Scripted for three requests, so a repeated size query meets the same garbage instead of
        // a good answer.
        if (c.sizeReply)
            controller.http().script().when(QStringLiteral("ESP223"), *c.sizeReply, 3);
        QSignalSpy completed(&manager, &JNetworkManager::uploadCompleted);
        upload(source);
        ASSERT_TRUE(waitFinished());
        EXPECT_EQ(finished.outcome, c.outcome);
        EXPECT_EQ(finished.reason, c.reason);
        ASSERT_EQ(completed.size(), 1);
        // Unverified still counts as completed: with outcome 4 both the signal and uploadSucceeded
        // say true, and just outcome 2 makes them false.
        EXPECT_EQ(completed.at(0).at(0).toBool(), c.outcome != 2);
        EXPECT_EQ(manager.uploadSucceeded(), c.outcome != 2);
        EXPECT_TRUE(gateIsFree());
        manager.resetUploadState();
    }
}

// A file of that name was on the card: its size alone can't tell the new file
// from the old one. Up to 10 MiB the checksum is asked whatever the setting;
// above, the upload ends unverified rather than verified.
TEST_F(WifiUploadFixture, AReplacedFileIsProvedByItsChecksumOrStaysUnverified)
{
    startLink(QStringLiteral("127.0.0.142"));
    connectLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.detectedFirmwareVersion() == "v2.11.5"; }, kWifiWaitMs));
    struct Case
    {
        const char *what;
        qint64 size;
        int outcome;
        bool checksumAsked;
    };
    // 10 MiB is 10 * 1024 * 1024 = 10,485,760 bytes, so the second case lies one byte above the
    // limit and the 64-byte case well below it.
    const Case cases[] = {
        {"small: the checksum proves it", 64, 1, true},
        {"above 10 MiB: only the size was asked", 10485761, 4, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray content(c.size, 'x');
        // The old file has the same size but other bytes, so a size query gives the same answer
        // whether or not the new file was written.
        controller.card().storeFile(QStringLiteral("r.gcode"), QByteArray(c.size, 'o'));
        controller.cardChanged();
        // Marks where this case's commands begin. Without it the checksum query of the small case
        // would still be found while checking the large one.
        const qsizetype before = controller.commandTexts().size();
        upload(writeSource(QStringLiteral("r.gcode"), content));
        ASSERT_TRUE(waitFinished());
        EXPECT_EQ(finished.outcome, c.outcome) << finished.reason.toStdString();
        EXPECT_EQ(manager.uploadUnverified(), c.outcome == 4);
        EXPECT_EQ(controller.commandTexts().mid(before).contains(QStringLiteral("[ESP222]/sd/r.gcode")),
            c.checksumAsked);
        manager.resetUploadState();
    }
}

// The later check of a card file: a fresh listing, then size and checksum
// against the local file; one check at a time, its verdict on a later turn.
TEST_F(WifiUploadFixture, ACardFileCheckComparesTheCardWithTheFileSent)
{
    startLink(QStringLiteral("127.0.0.143"));
    connectLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.detectedFirmwareVersion() == "v2.11.5"; }, kWifiWaitMs));
    const QByteArray sent("G0 X1 Y1\n");
    const QString source = writeSource(QStringLiteral("k.gcode"), sent);
    using Verdict = rv::plotter::CardFileCheck::Verdict;
    struct Case
    {
        const char *what;
        std::optional<QByteArray> onCard;
        bool linkUp;
        Verdict verdict;
    };
    // The second case has 9 bytes like the original, so just the checksum can tell them apart. A
    // missing status channel gives Interrupted rather than Failed, as nothing was learned about
    // the file. That case stands last because it disconnects the link and the loop does not
    // reconnect it.
    const Case cases[] = {
        {"as sent", sent, true, Verdict::Verified},
        {"other bytes of the same size", QByteArray("G0 X2 Y2\n"), true, Verdict::Failed},
        {"not on the card", std::nullopt, true, Verdict::Failed},
        {"no status channel to ask over", sent, false, Verdict::Interrupted},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        controller.card().remove(QStringLiteral("k.gcode"));
        if (c.onCard)
            controller.card().storeFile(QStringLiteral("k.gcode"), *c.onCard);
        controller.cardChanged();
        if (!c.linkUp) {
            manager.disconnectWebsocket();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return manager.wifiConnState() == JNetworkManager::WifiConnState::Disconnected; },
                kWifiWaitMs));
        }
        QSignalSpy checked(&manager, &JNetworkManager::cardFileChecked);
        // A nonzero id means the check was accepted, and the same id comes back with the verdict.
        // While it runs, a second request returns 0 and starts nothing.
        const quint64 id = manager.checkCardFile(source, QStringLiteral("k.gcode"));
        ASSERT_NE(id, 0u);
        EXPECT_EQ(manager.checkCardFile(source, QStringLiteral("k.gcode")), 0u) << "one at a time";
        // The event loop has not run yet, so a verdict counted here would have been emitted inside
        // the call, before the caller knew its id.
        EXPECT_EQ(checked.size(), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return checked.size() == 1; }, kWifiWaitMs));
        EXPECT_EQ(checked.at(0).at(0).toULongLong(), id);
        EXPECT_EQ(Verdict(checked.at(0).at(1).toInt()), c.verdict)
            << checked.at(0).at(2).toString().toStdString();
    }
}

TEST_F(WifiUploadFixture, ConnectionClosedMidPostFailsTheSession)
{
    startLink(QStringLiteral("127.0.0.135"));
    connectLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.detectedFirmwareVersion() == "v2.11.5"; }, kWifiWaitMs));
    // The connection closes after 64 KiB of a body of 11 bytes times 1,000,000, about 11 MB. The
    // file is far from complete, so unlike a drop after the last byte this has to end as a
    // failure.
    controller.http().closeDuringBody(64 * 1024);
    upload(writeSource(QStringLiteral("big.gcode"), QByteArray("G1 X10 Y10\n").repeated(1'000'000)));
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(finished.outcome, 2);
    EXPECT_FALSE(finished.reason.isEmpty());
    EXPECT_FALSE(controller.card().contains(QStringLiteral("big.gcode")));
    EXPECT_TRUE(gateIsFree());
}

// A finished upload stays in Completing for a while with its success flag set. Losing the link in
// that time turns the state into Error, and the flag must fall with it, or success and error would
// both be shown.
TEST_F(WifiUploadFixture, ALinkLostAfterTheUploadLeavesNoSuccessBesideTheError)
{
    startLink(QStringLiteral("127.0.0.141"));
    connectLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.detectedFirmwareVersion() == "v2.11.5"; }, kWifiWaitMs));
    upload(writeSource(QStringLiteral("x.gcode"), QByteArray("G0 X1 Y2\n").repeated(100)));
    ASSERT_TRUE(waitFinished());
    // Checked first, since the rest has meaning just while the success is still being shown.
    ASSERT_EQ(manager.uploadState(), JNetworkManager::UploadState::Completing);
    ASSERT_TRUE(manager.uploadSucceeded());

    controller.ws().closeClients();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return manager.uploadState() == JNetworkManager::UploadState::Error; }, kWifiWaitMs));
    EXPECT_FALSE(manager.uploadSucceeded());
    EXPECT_TRUE(manager.hasUploadError());
}

// Goes through three ways to stop an upload and checks what each sends afterwards. A delete
// request is right just when this plotter had received the POST and is still the one addressed.
TEST_F(WifiUploadFixture, CancelRemovesThePartialFileOnlyWhereThePostWent)
{
    // A short keep-alive, so that the 800 ms of silence during the stalled POST spans more than
    // two periods and would reveal a link wrongly declared lost.
    tuning.webSocketKeepAliveMs = 300;
    startLink(QStringLiteral("127.0.0.136"));
    connectLink();
    const QString source = writeSource(QStringLiteral("x.gcode"), "G0 X1\n");
    QSignalSpy errors(&manager, &JNetworkManager::connectionErrorOccurred);

    // Cancelled during the POST: the plotter that received it deletes the name.
    controller.http().script().when(
        QStringLiteral("^POST /upload"), HttpReply {.mode = HttpReply::Mode::Stall}, 1);
    upload(source);
    ASSERT_TRUE(waitForPost());
    // A quiet channel during the transfer is not a lost link.
    QTest::qWait(800);
    EXPECT_EQ(manager.wifiConnState(), JNetworkManager::WifiConnState::Connected);
    EXPECT_TRUE(errors.isEmpty());
    manager.cancelUploadRequest(manager.uploadSessionId());
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(finished.outcome, 3);
    EXPECT_EQ(manager.lastUploadError(), "Upload cancelled");
    // The delete follows the end of the session, so it is waited for. It names the file whose POST
    // was cut off.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return requestTargets().last().contains("action=delete&filename=x.gcode"); }, kWifiWaitMs));
    EXPECT_TRUE(gateIsFree());
    manager.resetUploadState();

    // Cancelled while another exchange holds the gate: nothing reached the plotter, nothing is deleted.
    rv::plotter::AdmissionGrant held;
    // Takes the gate and keeps it by moving the grant into a variable outside the callback. The
    // upload started next can then do no more than queue.
    auto ticket = LinkProbe::httpAdmission(manager)->requestTicket(false, &manager,
        [&](rv::plotter::AdmissionOutcome, rv::plotter::AdmissionGrant grant) { held = std::move(grant); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.isActive(); }, kWifiWaitMs));
    const qsizetype before = controller.http().requests().size();
    manager.uploadToServer(source);
    // Confirms that the upload is still queued, so the cancel below meets one that has sent
    // nothing.
    ASSERT_TRUE(LinkProbe::wifiUpload(manager).isWaitingForAdmission());
    manager.cancelWifiUpload();
    EXPECT_EQ(manager.uploadState(), JNetworkManager::UploadState::Error);
    EXPECT_EQ(manager.lastUploadError(), "Upload cancelled");
    // Frees the gate after the cancel. If the cancelled upload were still in the queue, it would
    // now get its turn and its POST would appear in the loop below.
    held.release();
    QTest::qWait(300);
    // Looks at the new requests one by one rather than at their number, because other traffic to
    // the controller is allowed.
    for (qsizetype i = before; i < controller.http().requests().size(); ++i) {
        const HttpRequest &request = controller.http().requests().at(i);
        EXPECT_NE(request.method, "POST");
        EXPECT_FALSE(request.target.contains("action=delete")) << request.target.constData();
    }
    EXPECT_TRUE(gateIsFree());
    manager.resetUploadState();

    // The address changes during the POST: stopped, and nothing is deleted anywhere.
    controller.http().script().when(
        QStringLiteral("^POST /upload"), HttpReply {.mode = HttpReply::Mode::Stall}, 1);
    // The first part of the test has already posted, so the wait below has to be for one more than
    // this count.
    const qsizetype posts = postCount();
    upload(source);
    ASSERT_TRUE(waitForPost(posts + 1));
    const qsizetype atChange = controller.http().requests().size();
    settings.setPlotterIP(QStringLiteral("127.0.0.97"));
    ASSERT_TRUE(waitFinished());
    // An address change ends the session with the same outcome as a cancel; the reason text tells
    // them apart.
    EXPECT_EQ(finished.outcome, 3);
    EXPECT_TRUE(finished.reason.startsWith("The plotter address changed during an upload."));
    QTest::qWait(300);
    for (qsizetype i = atChange; i < controller.http().requests().size(); ++i)
        EXPECT_FALSE(controller.http().requests().at(i).target.contains("action=delete"));
}

// Firmware and configuration go to different addresses with different forms, and each reports
// through its own signal. Both posts are started without a status channel, which is connected
// later for the card upload.
TEST_F(WifiUploadFixture, ControllerFilesGoAsTheirFormsAndEachCallHearsItsOwnAnswer)
{
    startLink(QStringLiteral("127.0.0.137"));
    const QString firmware = writeSource(QStringLiteral("fw.bin"), QByteArray(3000, '\x5a'));
    const QString config = writeSource(QStringLiteral("cfg.yaml"), "board: x\n");
    QSignalSpy fwDone(&manager, &JNetworkManager::uploadFWCompleted);
    QSignalSpy cfgDone(&manager, &JNetworkManager::uploadCfgCompleted);
    QSignalSpy failed(&manager, &JNetworkManager::fwOrConfigUploadFailed);

    // A plain path stays whole; a file URL becomes its path.
    manager.setConfigFile(config);
    EXPECT_EQ(manager.configFile(), config);
    QSignalSpy binaryChanged(&manager, &JNetworkManager::fwBinaryChanged);
    manager.setFirmwareBinary(QUrl::fromLocalFile(firmware).toString());
    EXPECT_EQ(manager.firmwareBinary(), firmware);
    manager.setFirmwareBinary(firmware);
    // The URL and the plain path name the same file, so setting both in turn gives one change
    // signal.
    EXPECT_EQ(binaryChanged.size(), 1) << "the same file again changes nothing";

    // The firmware answer comes late and says no; the configuration's "Ok" must not settle it.
    controller.http().script().when(
        QStringLiteral("^POST /updatefw"), HttpReply {.body = R"({"status":"Fail"})", .delayMs = 500});
    controller.http().script().when(QStringLiteral("^POST /files"), HttpReply {.body = R"({"status":"Ok"})"});
    // Both posts are open together. The firmware's "Fail" comes 500 ms late, so the
    // configuration's "Ok" arrives first and would settle the wrong call if answers were not kept
    // apart.
    manager.flashFw();
    manager.uploadConfig();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fwDone.size() == 1 && cfgDone.size() == 1; }, kWifiWaitMs));
    EXPECT_FALSE(fwDone.at(0).at(0).toBool());
    EXPECT_TRUE(cfgDone.at(0).at(0).toBool());
    // An answer of "Fail" is reported as a completion with false. fwOrConfigUploadFailed is for
    // posts that could not be made, such as the two further down.
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_TRUE(manager.lastUploadFileName().isEmpty());

    QList<WifiController::FormPart> fwParts;
    QList<WifiController::FormPart> cfgParts;
    for (const HttpRequest &request : controller.http().requests()) {
        if (request.target == "/updatefw")
            fwParts = WifiController::formParts(request);
        else if (request.target == "/files" && request.method == "POST")
            cfgParts = WifiController::formParts(request);
    }
    ASSERT_EQ(fwParts.size(), 2);
    // The size field has the fixed name /firmware.bin plus "S", whatever the source is called,
    // while the file part keeps the real name, /fw.bin. The configuration form uses its own file
    // name in both and starts with an extra path part.
    EXPECT_EQ(fwParts.at(0).disposition, R"(form-data; name="/firmware.binS")");
    EXPECT_EQ(fwParts.at(0).body, "3000");
    EXPECT_EQ(fwParts.at(1).disposition, R"(form-data; name="myfile[]"; filename="/fw.bin")");
    ASSERT_EQ(cfgParts.size(), 3);
    EXPECT_EQ(cfgParts.at(0).disposition, R"(form-data; name="path")");
    EXPECT_EQ(cfgParts.at(1).disposition, R"(form-data; name="/cfg.yamlS")");
    EXPECT_EQ(cfgParts.at(2).disposition, R"(form-data; name="myfile[]"; filename="/cfg.yaml")");
    EXPECT_EQ(cfgParts.at(2).body, "board: x\n");

    // Failures that never reach the plotter are reported at once.
    LinkProbe::controllerFileUpload(manager).post(true, sourceDir.filePath(QStringLiteral("missing.bin")));
    // No waiting here: a file that can't be opened is reported before post returns. The message
    // gives the bare file name, not the full path.
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), "Firmware upload failed: cannot open missing.bin");

    connectLink();
    controller.http().script().when(
        QStringLiteral("^POST /upload"), HttpReply {.mode = HttpReply::Mode::Stall}, 1);
    manager.uploadToServer(writeSource(QStringLiteral("x.gcode"), "G0 X1\n"));
    // The card upload must really be under way, since that is what makes flashFw refuse.
    ASSERT_TRUE(QTest::qWaitFor([&] { return LinkProbe::connectionState(manager).transferInProgress(); }, kWifiWaitMs));
    const qsizetype before = controller.http().requests().size();
    manager.flashFw();
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed.at(1).at(0).toString(), "Firmware upload failed: another file transfer is in progress");
    manager.cancelWifiUpload();
    QTest::qWait(200);
    // Checks that the refused firmware post was dropped and not kept for when the transfer ended.
    for (qsizetype i = before; i < controller.http().requests().size(); ++i)
        EXPECT_NE(controller.http().requests().at(i).target, "/updatefw");
}

// After a configuration is accepted, the manager also writes the controller's Config/Filename
// setting, so the new file is the one used at boot. A refused configuration must leave that
// setting alone.
TEST_F(WifiUploadFixture, AConfigurationTheControllerTookBecomesItsConfigFile)
{
    startLink(QStringLiteral("127.0.0.210"));
    connectLink();
    QSignalSpy cfgDone(&manager, &JNetworkManager::uploadCfgCompleted);
    QSignalSpy settingUpdated(&manager, &JNetworkManager::settingUpdated);
    const QString configSetting = QStringLiteral("Config/Filename");
    const QString before = controller.settings().value(configSetting);
    struct Case
    {
        const char *status;
        const char *file;
        bool taken;  // the controller boots with it
    };
    // The refused case comes first, while the setting still has the value read before the loop.
    // After the accepted one, that value would no longer be the right comparison.
    const Case cases[] = {
        {"Fail", "refused.yaml", false},
        {"Ok", "taken.yaml", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        // The pieces join to {"status":"Fail"} or {"status":"Ok"}.
        controller.http().script().when(QStringLiteral("^POST /files"),
            HttpReply {.body = QByteArray(R"({"status":")") + c.status + R"("})"}, 1);
        const qsizetype done = cfgDone.size();
        LinkProbe::controllerFileUpload(manager).post(false, writeSource(QString::fromLatin1(c.file), "board: x\n"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return cfgDone.size() == done + 1; }, kWifiWaitMs));
        // The accepted file leads to a setting write that can be waited for. The refused one gives
        // no signal, so a fixed pause leaves time for a wrong write to show.
        if (c.taken)
            ASSERT_TRUE(settingUpdated.wait(kWifiWaitMs));
        else
            QTest::qWait(300);
        EXPECT_EQ(controller.settings().value(configSetting), c.taken ? QString::fromLatin1(c.file) : before);
    }
}

// The link reads the settings it was given, not the process's own store:
// the status channel and a configuration POST both go to its address.
TEST_F(WifiUploadFixture, TheChannelAndFilePostsGoToTheAddressOfTheSettingsGiven)
{
    startLink(QStringLiteral("127.0.0.241"));
    rv::settings::JSettings own(QStringLiteral("rv-tests"), QStringLiteral("link-address-store"), 0);
    own.setShowControl(true);
    own.setPlotterIP(plotterAddress);
    manager.setSettings(&own);
    settings.setPlotterIP(QStringLiteral("0.0.0.0"));
    connectLink();

    controller.http().script().when(QStringLiteral("^POST /files"), HttpReply {.body = R"({"status":"Ok"})"});
    QSignalSpy cfgDone(&manager, &JNetworkManager::uploadCfgCompleted);
    manager.setConfigFile(writeSource(QStringLiteral("own.yaml"), "board: own\n"));
    manager.uploadConfig();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cfgDone.size() == 1; }, kWifiWaitMs));
    EXPECT_TRUE(cfgDone.at(0).at(0).toBool());
    EXPECT_TRUE(requestTargets().contains("/files"));
    // The local store is destroyed when this body ends, while the manager lives on in the fixture,
    // so the manager is pointed back at the fixture's settings first.
    manager.setSettings(&settings);
}
