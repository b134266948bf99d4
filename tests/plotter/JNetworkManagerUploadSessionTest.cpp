/*
 * Exercises uploads around the point where they are admitted, questioned, refused or ended, mostly
 * before a byte is transferred. requestUploadFromMap returns an id at once; a refusal follows
 * through the event loop as uploadRequestRefused, while an admitted session ends in
 * uploadSessionFinished with its id, an outcome number and a reason. Some of these signals fire
 * inside the call that causes them, so each spy is built before the act it watches. The
 * simulator's received lines then show whether a transfer command went out.
 */
#include <QUuid>

#include "LinkProbe.h"
#include "UploadFixture.h"

using rv::plotter::JNetworkManager;

using rv::plotter::SdReservation;

namespace {

// qWaitFor returns as soon as its condition holds, so this bound costs time only when a test
// fails.
constexpr int kUploadSessionWaitMs = 15000;

}  // namespace

using JNetworkManagerUploadSession = UploadFixture;

TEST_F(JNetworkManagerUploadSession, SecondRequestDuringTheQuestionIsRefusedAfterItsIdReturns)
{
    // The name must already be on the card for the replace question to come up.
    controller.card().storeFile(QStringLiteral("x.gcode"), "old\n");
    controller.cardChanged();
    QSignalSpy asked(&manager, &JNetworkManager::uploadOverwriteConfirmationRequired);
    QSignalSpy refused(&manager, &JNetworkManager::uploadRequestRefused);
    QSignalSpy dismissed(&manager, &JNetworkManager::uploadConfirmationDismissed);
    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);
    // The origin is matched without regard to case or surrounding spaces: this one still gets the
    // question, as userSingle does.
    const quint64 first = manager.requestUploadFromMap(
        {{"sourcePath", sourceFile(QStringLiteral("x.gcode"), 10)}, {"origin", " USERSINGLE "}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 1; }, kUploadSessionWaitMs));

    const quint64 second
        = manager.requestUploadFromMap({{"sourcePath", sourceFile(QStringLiteral("y.gcode"), 10)}});
    EXPECT_NE(second, first);
    EXPECT_TRUE(refused.isEmpty()) << "the refusal follows the returned id";
    ASSERT_TRUE(refused.wait(2000));
    EXPECT_EQ(refused.at(0).at(0).toULongLong(), second);
    EXPECT_EQ(
        refused.at(0).at(1).toString(), "Answer the question about replacing x.gcode first, then try again.");

    // Neither 0 nor the refused id names the open session, so both cancels must leave it waiting.
    manager.cancelUploadRequest(0);
    manager.cancelUploadRequest(second);
    EXPECT_TRUE(finished.isEmpty());
    manager.cancelUploadRequest(first);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(1).toInt(), 5);
    EXPECT_EQ(finished.at(0).at(2).toString(), "Upload cancelled");
    EXPECT_EQ(dismissed.size(), 1);
    EXPECT_EQ(lineIndex("$Xmodem"), -1);
}

// One way of leaving the open question, with the outcome and reason the session must end with.
// leave has to finish the session before it returns, since the test checks the signal without
// waiting.
struct ConsentExit
{
    const char *name;
    std::function<void(JNetworkManager &, quint64)> leave;
    int outcome;
    const char *reason;
};

class JNetworkManagerConsentExit : public UploadFixture, public ::testing::WithParamInterface<ConsentExit>
{
};

TEST_P(JNetworkManagerConsentExit, EndsTheSessionAndClosesTheQuestionOnce)
{
    controller.card().storeFile(QStringLiteral("x.gcode"), "old\n");
    controller.cardChanged();
    QSignalSpy asked(&manager, &JNetworkManager::uploadOverwriteConfirmationRequired);
    QSignalSpy dismissed(&manager, &JNetworkManager::uploadConfirmationDismissed);
    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);
    const quint64 id = manager.requestUploadFromMap(
        {{"sourcePath", sourceFile(QStringLiteral("x.gcode"), 10)}, {"origin", "userSingle"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 1; }, kUploadSessionWaitMs));

    GetParam().leave(manager, id);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(1).toInt(), GetParam().outcome);
    EXPECT_EQ(finished.at(0).at(2).toString(), GetParam().reason);
    ASSERT_EQ(dismissed.size(), 1);
    EXPECT_EQ(dismissed.at(0).at(0).toULongLong(), id);
    // A late yes must find nothing to confirm. The short wait lets a wrongly queued transfer start
    // or second dismissal show up.
    manager.confirmUploadOverwrite(id);
    QTest::qWait(100);
    EXPECT_EQ(lineIndex("$Xmodem"), -1);
    EXPECT_EQ(dismissed.size(), 1);
}

// The text alone does not tell the exits apart: declining by the session's own id gives 5, while
// cancelling the active operation gives 3 with the same words. The last lambda supplies the test
// names, which must be unique.
INSTANTIATE_TEST_SUITE_P(Exits, JNetworkManagerConsentExit,
    ::testing::Values(
        ConsentExit {"Declined", [](JNetworkManager &m, quint64 id) { m.cancelUploadRequest(id); }, 5,
            "Upload cancelled"},
        ConsentExit {"CancelledElsewhere", [](JNetworkManager &m, quint64) { m.cancelActiveOperation(); }, 3,
            "Upload cancelled"},
        ConsentExit {"LinkChanged", [](JNetworkManager &m, quint64) { m.disconnectByUser(); }, 3,
            "The connection to the plotter changed, so the file was not replaced."}),
    [](const ::testing::TestParamInfo<ConsentExit> &info) { return std::string(info.param.name); });

TEST_F(JNetworkManagerUploadSession, ReservedNamesRefuseUploadsOfOtherJobs)
{
    const QUuid queued = QUuid::createUuid();
    const QUuid mine = QUuid::createUuid();
    QList<SdReservation> reservations;
    // The lambda reads the local list by reference, so each pass below changes the reservations
    // without registering a new provider.
    manager.setSdReservationProvider([&](const QUuid &) { return reservations; });
    const QString source = sourceFile(QStringLiteral("p.gcode"), 10);
    struct Case
    {
        SdReservation reservation;
        QUuid jobId;
        QString reason;  // empty: admitted
    };
    // The last flag of an InUse hold picks between the plotting and the uploading text. Requests
    // go to jobs/p.gcode, so old/p.gcode still collides on its last part, while P.gcode differs in
    // case and passes. A job is not blocked by its own reservation.
    const QList<Case> cases {
        {{"p.gcode", queued, SdReservation::Hold::InUse, true}, {},
            "\"p.gcode\" is plotting now and can't be replaced."},
        {{"p.gcode", queued, SdReservation::Hold::InUse, false}, mine,
            "\"p.gcode\" is being uploaded now and can't be replaced."},
        // Names collide whatever folder either lives in.
        {{"old/p.gcode", queued, SdReservation::Hold::Reserved, false}, {},
            "\"p.gcode\" is waiting in the queue. Remove it from the queue or rename the file."},
        {{"p.gcode", mine, SdReservation::Hold::InUse, false}, mine, ""},
        {{"P.gcode", queued, SdReservation::Hold::Reserved, false}, {}, ""},
    };
    for (const Case &c : cases) {
        reservations = {c.reservation};
        QSignalSpy refused(&manager, &JNetworkManager::uploadRequestRefused);
        QSignalSpy started(&manager, &JNetworkManager::uploadSessionStarted);
        const quint64 id = manager.requestUploadFromMap({{"sourcePath", source}, {"destRelDir", "jobs"},
            {"jobId", c.jobId.toString()}, {"origin", "userSingle"}});
        if (c.reason.isEmpty()) {
            EXPECT_EQ(started.size(), 1) << c.reservation.fileName.toStdString();
            // Ends the admitted session so that the next case does not run into an active upload.
            manager.cancelUploadRequest(id);
        } else {
            ASSERT_TRUE(refused.wait(2000)) << c.reason.toStdString();
            EXPECT_EQ(refused.at(0).at(1).toString(), c.reason);
            EXPECT_TRUE(started.isEmpty());
        }
    }
}

TEST_F(JNetworkManagerUploadSession, CardNamesThatWouldBreakTheCommandLineAreRefused)
{
    const QString source = sourceFile(QStringLiteral("s.gcode"), 10);
    const QString tooLong = QString(128, QChar(0x00E9));  // 256 bytes in UTF-8
    // Each pair is folder and name. The path becomes part of a line such as
    // $Xmodem/Receive=/sd/x.gcode, so a line break in it would end that command early and pass the
    // rest on as another.
    const QList<std::pair<QString, QString>> refusedNames {{"", "a\nb.gcode"}, {"", "a\r$H"},
        {"jobs/..", "s.gcode"}, {"../up", "s.gcode"}, {"/abs", "s.gcode"}, {"", "a\"b.gcode"},
        {"a//b", "s.gcode"}, {"", ".."}, {"", tooLong}};
    for (const auto &[dir, name] : refusedNames) {
        QSignalSpy refused(&manager, &JNetworkManager::uploadRequestRefused);
        manager.requestUploadFromMap({{"sourcePath", source}, {"destRelDir", dir}, {"destBasename", name}});
        ASSERT_TRUE(refused.wait(2000)) << (dir + "|" + name).toStdString();
        const QString joined = dir.isEmpty() ? name : dir + "/" + name;
        EXPECT_EQ(
            refused.at(0).at(1).toString(), "\"" + joined + "\" isn't a usable name on the plotter's card.");
    }
    EXPECT_EQ(lineIndex("$Xmodem"), -1);

    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);
    // Spaces, accents and symbols outside ASCII are allowed and must reach the card unchanged.
    const QString friendly = QStringLiteral("my plot \u2713 \u00e9t\u00e9.gcode");
    manager.requestUploadFromMap(
        {{"sourcePath", source}, {"destRelDir", "caf\u00e9 jobs"}, {"destBasename", friendly}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 30000));
    EXPECT_EQ(finished.at(0).at(1).toInt(), 0);
    EXPECT_EQ(controller.card().fileData("caf\u00e9 jobs/" + friendly), contents(source));
}

// A closed port does not refuse the request: the session is admitted and then fails, so the
// finished, error and completed signals each come once.
TEST_F(JNetworkManagerUploadSession, UsbUploadWithThePortClosedFailsAtOnce)
{
    LinkProbe::cleanUsbDisconnect(manager);
    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);
    QSignalSpy errors(&manager, &JNetworkManager::uploadError);
    QSignalSpy completed(&manager, &JNetworkManager::uploadCompleted);
    manager.requestUploadFromMap(
        {{"sourcePath", sourceFile(QStringLiteral("z.gcode"), 10)}, {"transport", "usb"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, kUploadSessionWaitMs));
    EXPECT_EQ(finished.at(0).at(1).toInt(), 2);
    EXPECT_EQ(finished.at(0).at(2).toString(), "USB connection lost");
    ASSERT_EQ(errors.size(), 1);
    ASSERT_EQ(completed.size(), 1);
    EXPECT_FALSE(completed.at(0).at(0).toBool());
    EXPECT_EQ(manager.uploadState(), JNetworkManager::UploadState::Error);
    // The id falls back to 0 once no session is active.
    EXPECT_EQ(manager.uploadSessionId(), 0u);
}
