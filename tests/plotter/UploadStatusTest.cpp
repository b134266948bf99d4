/*
 * Checks which signals an UploadStatus sends, in what order, and which of its values survive a
 * change of state. Each signal is turned into a short text in one shared list, so comparing the
 * whole list catches a missing, extra or reordered signal at once. The cases drive the status
 * through its setters and fail(), clear the list after the preparation, and then compare what the
 * step under test added.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "plotter/UploadStatus.h"

using rv::plotter::UploadStatus;
using State = UploadStatus::State;

namespace {

// Writes down every signal of the status, in order.
void record(UploadStatus &status, QStringList &log)
{
    // Every handler holds the log by reference and has no context object, so the log has to
    // outlive the status. States are logged as their integer values.
    QObject::connect(&status, &UploadStatus::stateWritten,
        [&log](State state) { log << QStringLiteral("written %1").arg(int(state)); });
    QObject::connect(&status, &UploadStatus::stateLeaving,
        [&log](State from, State to) { log << QStringLiteral("leaving %1>%2").arg(int(from)).arg(int(to)); });
    QObject::connect(&status, &UploadStatus::stateChanged, [&log] { log << QStringLiteral("changed"); });
    QObject::connect(&status, &UploadStatus::errorChanged, [&log] { log << QStringLiteral("errorChanged"); });
    QObject::connect(&status, &UploadStatus::errorRaised,
        [&log](const QString &message) { log << QStringLiteral("raised ") + message; });
    QObject::connect(&status, &UploadStatus::completed,
        [&log](bool result) { log << QStringLiteral("completed %1").arg(result); });
    QObject::connect(&status, &UploadStatus::percentChanged,
        [&log](float percent) { log << QStringLiteral("percent %1").arg(percent); });
    QObject::connect(
        &status, &UploadStatus::sdRelNameChanged, [&log] { log << QStringLiteral("sdRelName"); });
    QObject::connect(&status, &UploadStatus::autoUploadRequestedChanged,
        [&log](bool requested) { log << QStringLiteral("autoUpload %1").arg(requested); });
}

// The list is declared before the status so that it is built first and destroyed last, as the
// handlers write into it.
struct UploadStatusTest : ::testing::Test
{
    UploadStatusTest() { record(status, calls); }

    QStringList calls;
    UploadStatus status;
};

}  // namespace

TEST_F(UploadStatusTest, AChangeOfStateForgetsWhatTheNewStateDoesNotKeep)
{
    struct Case
    {
        State to;
        bool keepsVerified;
        bool keepsReason;
        bool keepsAutoUpload;
    };
    // Verifying and Uploading drop only the verified flag, while Completing drops only the auto
    // upload request. Idle forgets the result of the last upload but keeps the request.
    const Case cases[] = {
        {State::Completing, true, true, false},
        {State::Error, false, true, false},
        {State::Idle, false, false, true},
        {State::Uploading, false, true, true},
        {State::Verifying, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.to));
        UploadStatus fresh;
        record(fresh, calls);
        // Connecting is none of the target states, so each case is a real change. The values are
        // set after it because entering a state may clear them.
        fresh.setState(State::Connecting);
        fresh.setVerified(true);
        fresh.setUnverifiedReason(QStringLiteral("size check failed"));
        fresh.setAutoUploadRequested(true);
        calls.clear();

        fresh.setState(c.to);

        EXPECT_EQ(fresh.state(), c.to);
        EXPECT_EQ(fresh.verified(), c.keepsVerified);
        EXPECT_EQ(fresh.unverifiedReason().isEmpty(), !c.keepsReason);
        EXPECT_EQ(fresh.autoUploadRequested(), c.keepsAutoUpload);
        // The link stops its own work before the request is dropped, and the
        // change is announced last.
        QStringList expected {QStringLiteral("written %1").arg(int(c.to)),
            QStringLiteral("leaving %1>%2").arg(int(State::Connecting)).arg(int(c.to))};
        // The request was true, so dropping it is itself announced, between leaving and changed.
        if (!c.keepsAutoUpload)
            expected << QStringLiteral("autoUpload 0");
        expected << QStringLiteral("changed");
        EXPECT_EQ(calls, expected);
    }
}

TEST_F(UploadStatusTest, TheSameStateAgainIsOnlyWritten)
{
    status.setState(State::Uploading);
    status.setVerified(true);
    calls.clear();

    status.setState(State::Uploading);

    // 6 is Uploading, and 9 further down is Error; these literals must follow if the enumerators
    // are reordered.
    EXPECT_EQ(calls, QStringList {QStringLiteral("written 6")});
    EXPECT_TRUE(status.verified());
}

TEST_F(UploadStatusTest, AFailureIsTextThenStateThenTheEnd)
{
    status.setState(State::Uploading);
    // Set beforehand so that the check below proves that fail() resets it.
    status.setSucceeded(true);
    calls.clear();

    status.fail(QStringLiteral("USB connection lost"), true);
    EXPECT_EQ(status.lastError(), QStringLiteral("USB connection lost"));
    EXPECT_FALSE(status.succeeded());
    EXPECT_EQ(calls,
        (QStringList {QStringLiteral("raised USB connection lost"), QStringLiteral("errorChanged"),
            QStringLiteral("written 9"), QStringLiteral("leaving 6>9"), QStringLiteral("changed"),
            QStringLiteral("completed 0")}));

    calls.clear();
    // The state is already Error, so it is written without leaving or changed, yet completed is
    // still sent. Passing false leaves out the raised signal.
    status.fail(QStringLiteral("Could not read the file to upload."), false);
    EXPECT_EQ(calls,
        (QStringList {
            QStringLiteral("errorChanged"), QStringLiteral("written 9"), QStringLiteral("completed 0")}));
}

TEST_F(UploadStatusTest, QuietWritesAreNotAnnounced)
{
    status.setAutoUploadRequested(true, false);
    status.setSdRelName(QStringLiteral("a.gcode"), false);
    status.setLastError(QStringLiteral("x"));
    EXPECT_TRUE(calls.isEmpty());

    // The quiet write already stored true, so this sends nothing. Percent and the forced name are
    // announced even when the value is unchanged.
    status.setAutoUploadRequested(true);
    status.setPercent(40);
    status.setPercent(40);
    status.setSdRelName(QStringLiteral("a.gcode"), true);
    status.announceLastError(QString());
    EXPECT_EQ(calls,
        (QStringList {QStringLiteral("percent 40"), QStringLiteral("percent 40"), QStringLiteral("sdRelName"),
            QStringLiteral("errorChanged")}));
    EXPECT_TRUE(status.lastError().isEmpty());
}

TEST_F(UploadStatusTest, TheMessageOfACompletedUploadSaysHowItEnded)
{
    status.setState(State::Completing);
    EXPECT_EQ(status.stateMessage(), QStringLiteral("Upload cancelled"));
    status.setSucceeded(true);
    EXPECT_EQ(status.stateMessage(), QStringLiteral("Upload complete!"));
    // A reason outweighs success in the message.
    status.setUnverifiedReason(QStringLiteral("link lost during verify"));
    EXPECT_EQ(status.stateMessage(),
        QStringLiteral("Upload finished but could not be verified \u2014 press Plot to start"));
    EXPECT_FALSE(status.active());
    status.setState(State::Scanning);
    EXPECT_TRUE(status.active());
}
