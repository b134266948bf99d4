/*
 * Runs uploads through the manager against a simulated controller, card and XMODEM receiver, and
 * follows them from the request to uploadSessionFinished. Where the firmware supports it, a
 * transfer is followed by a size query and, if enabled, a checksum query. Their answers help
 * settle the outcome: 0 for a new file, 1 for a replaced one, 2 for a failure, 3 for a cancelled
 * or restarted transfer, 4 for one that could not be verified. Faults, answers and tuning have to
 * be set before the step they shape. clockMs is advanced by hand, apart from the real-time waits.
 */
#include "LinkProbe.h"
#include "UploadFixture.h"
#include "plotter/ConnectionState.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/UploadStatus.h"
#include "plotter/XModemTransfer.h"

using rv::plotter::JNetworkManager;

using Answer = rv::plottersim::CardController::Answer;
using Fault = rv::plottersim::XModemReceiver::Fault;

namespace {

constexpr int kUploadWaitMs = 30000;

}  // namespace

using JNetworkManagerUpload = UploadFixture;

TEST_F(JNetworkManagerUpload, ReplacingACardFileAsksThenTransfersVerifiesAndRelists)
{
    controller.card().storeFile(QStringLiteral("x.gcode"), "old bytes\n");
    controller.cardChanged();
    const QString source = sourceFile(QStringLiteral("x.gcode"), 2500);
    QSignalSpy asked(&manager, &JNetworkManager::uploadOverwriteConfirmationRequired);
    QSignalSpy dismissed(&manager, &JNetworkManager::uploadConfirmationDismissed);
    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);
    // Marks where this upload's lines begin, so the searches below do not match earlier card
    // listings.
    const qsizetype before = trimmedSimLines().size();

    const quint64 id = manager.requestUploadFromMap({{"sourcePath", source}, {"origin", "userSingle"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 1; }, 15000));
    EXPECT_EQ(asked.at(0).at(0).toULongLong(), id);
    EXPECT_EQ(asked.at(0).at(1).toString(), "x.gcode");
    EXPECT_TRUE(asked.at(0).at(2).toBool());
    // The card is listed afresh before the question, so the question rests on what is there now.
    EXPECT_GE(lineIndex("$SD/ListMenu", before), before);
    EXPECT_EQ(lineIndex("$Xmodem/Receive", before), -1) << "nothing is written while the question is open";

    manager.confirmUploadOverwrite(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, kUploadWaitMs));
    EXPECT_EQ(finished.at(0).at(0).toULongLong(), id);
    EXPECT_EQ(finished.at(0).at(1).toInt(), 1);
    EXPECT_EQ(finished.at(0).at(2).toString(), "");
    EXPECT_EQ(dismissed.size(), 1);
    EXPECT_EQ(controller.card().fileData(QStringLiteral("x.gcode")), contents(source));
    EXPECT_EQ(manager.lastCompletedUploadName(), "x.gcode");

    // Each search starts at the previous hit, which pins the order: transfer, size, checksum, then
    // a new listing. The listing may come after the finished signal, hence the wait.
    const qsizetype transfer = lineIndex("$Xmodem/Receive=/sd/x.gcode", before);
    ASSERT_GE(transfer, 0);
    const qsizetype size = lineIndex("$SD/Size=/sd/x.gcode", transfer);
    ASSERT_GT(size, transfer);
    const qsizetype checksum = lineIndex("$SD/Checksum=/sd/x.gcode", size);
    ASSERT_GT(checksum, size);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lineIndex("$SD/ListMenu", checksum) > checksum; }, 15000));
    EXPECT_TRUE(LinkProbe::uploadStatus(manager).verified());
    EXPECT_EQ(manager.uploadState(), JNetworkManager::UploadState::Completing);
}

// A file URL and a transport with spaces and capitals are accepted as they come. The missing
// origin is what suppresses the question; the outcome is still 1 because a file of that name was
// replaced.
TEST_F(JNetworkManagerUpload, AutomationReplacesWithoutAskingAndOldFirmwareSkipsVerification)
{
    // Has to be set before the upload, because the firmware version decides whether the size and
    // checksum queries are sent.
    LinkProbe::detectedFirmware(manager).set(
        QStringLiteral("v2.9.8"), rv::plotter::DetectedFirmware::OverUsb);
    controller.card().storeFile(QStringLiteral("jobs/a.nc"), "old\n");
    controller.cardChanged();
    const QString source = sourceFile(QStringLiteral("local.nc"), 1025);
    QSignalSpy asked(&manager, &JNetworkManager::uploadOverwriteConfirmationRequired);
    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);

    // No "origin": automation, which replaces and records.
    const quint64 id = manager.requestUploadFromMap({{"sourcePath", QUrl::fromLocalFile(source).toString()},
        {"destRelDir", "jobs"}, {"destBasename", "a.nc"}, {"transport", "  USB "}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, kUploadWaitMs));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(finished.at(0).at(0).toULongLong(), id);
    EXPECT_EQ(finished.at(0).at(1).toInt(), 1);
    EXPECT_EQ(controller.card().fileData(QStringLiteral("jobs/a.nc")), contents(source));
    // 1025 bytes fill one block of 1024 and spill one byte into a second. The stored file still
    // equals the source, so the padding of that block does not end up in it.
    EXPECT_EQ(receiver.blocksSeen(), 2);
    EXPECT_EQ(lineIndex("$SD/Size="), -1);
    EXPECT_TRUE(LinkProbe::uploadStatus(manager).verified()) << "without the queries the upload counts as verified";
    EXPECT_EQ(manager.lastCompletedUploadName(), "jobs/a.nc");

    // The controller closes the file after the transfer: lines wait 3 s.
    const qsizetype before = trimmedSimLines().size();
    // This reaches 2000 of the 3000 ms, so the gate refuses; the next step reaches exactly 3000
    // and the line passes. No real time needs to go by.
    clockMs += 2000;
    EXPECT_FALSE(LinkProbe::lineGate(manager).write(QStringLiteral("G4 P0\n"), 0));
    clockMs += 1000;
    EXPECT_TRUE(LinkProbe::lineGate(manager).write(QStringLiteral("G4 P0\n"), 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineIndex("G4 P0", before) >= 0; }, 5000));
    // One copy shows that the refused write was dropped, not kept and sent later.
    EXPECT_EQ(trimmedSimLines().count("G4 P0"), 1);
}

TEST_F(JNetworkManagerUpload, AFinishedUploadAsksForTheStatusOnceAfterItsQuiet)
{
    JNetworkManager::Tuning tuning = LinkProbe::tuning(manager);
    // Shortens the poll's real-time timer; the quiet itself runs on clockMs, which the test moves.
    tuning.postTransferPollMs = 50;
    LinkProbe::setTuning(manager, tuning);
    const QString source = sourceFile(QStringLiteral("p.gcode"), 1500);
    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);

    manager.requestUploadFromMap({{"sourcePath", source}, {"origin", "userSingle"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, kUploadWaitMs));
    // No poll yet, however long the transfer took: clockMs has not moved since it ended.
    EXPECT_EQ(LinkProbe::xmodemTransfer(manager).pollCount(), 0);
    const qsizetype before = trimmedSimLines().size();
    clockMs += 3000;
    ASSERT_TRUE(QTest::qWaitFor([&] { return LinkProbe::xmodemTransfer(manager).pollCount() == 1; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lineIndex("?", before) >= 0; }, 5000));
    // 200 ms cover four poll periods of 50 ms, enough for a repeating timer to give itself away.
    QTest::qWait(200);
    EXPECT_EQ(LinkProbe::xmodemTransfer(manager).pollCount(), 1) << "the poll runs once";
}

TEST_F(JNetworkManagerUpload, VerificationStartsAtTheFirstBareOkOnlyOnce)
{
    JNetworkManager::Tuning tuning = LinkProbe::tuning(manager);
    // Ten minutes, far beyond the waits below, so that the ok from the plotter and not the
    // fallback timer starts the verification.
    tuning.deferredVerifyMs = 600'000;
    LinkProbe::setTuning(manager, tuning);
    QStringList messages;
    // uploadStateMessage holds just the current text, so the changes are collected to find the
    // passing Verifying step later.
    QObject::connect(&manager, &JNetworkManager::uploadStateChanged,
        [&] { messages.append(manager.uploadStateMessage()); });
    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);
    manager.requestUploadFromMap({{"sourcePath", sourceFile(QStringLiteral("b.gcode"), 100)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.isVerifying(); }, kUploadWaitMs));
    // Verifying is already reported while no query has been sent; the manager is waiting for the
    // ok.
    EXPECT_EQ(lineIndex("$SD/Size="), -1);

    // Both replies arrive in one go: the first starts the size query, and the second must not
    // start another.
    sim.send("ok\nok\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 15000));
    EXPECT_EQ(finished.at(0).at(1).toInt(), 0);
    QTest::qWait(200);
    EXPECT_EQ(trimmedSimLines().count("$SD/Size=/sd/b.gcode"), 1);
    EXPECT_TRUE(messages.contains(QStringLiteral("Verifying upload\u2026")));
    EXPECT_TRUE(messages.contains(QStringLiteral("Upload complete!")));
}

// What the card answers, whether the checksum setting is on, and the verdict expected from that.
struct VerifyCase
{
    const char *name;
    Answer size;
    Answer checksum;
    bool checksumOn;
    int outcome;
    const char *reason;
};

class JNetworkManagerVerify : public UploadFixture, public ::testing::WithParamInterface<VerifyCase>
{
};

TEST_P(JNetworkManagerVerify, VerdictFollowsWhatTheCardReports)
{
    const VerifyCase &c = GetParam();
    settings.setVerifyUploadChecksum(c.checksumOn);
    controller.setSizeAnswer(c.size);
    controller.setChecksumAnswer(c.checksum);
    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);
    QSignalSpy errors(&manager, &JNetworkManager::connectionErrorOccurred);
    const qsizetype before = trimmedSimLines().size();

    const quint64 id = manager.requestUploadFromMap({{"sourcePath", sourceFile(QStringLiteral("a.nc"), 12)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, kUploadWaitMs));
    EXPECT_EQ(finished.at(0).at(0).toULongLong(), id);
    EXPECT_EQ(finished.at(0).at(1).toInt(), c.outcome);
    EXPECT_EQ(finished.at(0).at(2).toString(), QString::fromUtf8(c.reason));
    bool mismatchReported = false;
    for (const QList<QVariant> &error : errors)
        mismatchReported = mismatchReported || error.at(0).toInt() == 306;
    // Among these cases a mismatch alone raises 306. Verified and unverified are separate flags:
    // outcome 2 sets neither.
    EXPECT_EQ(mismatchReported, c.outcome == 2);
    EXPECT_EQ(LinkProbe::uploadStatus(manager).verified(), c.outcome == 0);
    EXPECT_EQ(manager.uploadUnverified(), c.outcome == 4);
    if (c.outcome == 4) {
        // An unusable answer lists the card again.
        const qsizetype transfer = lineIndex("$Xmodem/Receive", before);
        EXPECT_TRUE(QTest::qWaitFor([&] { return lineIndex("$SD/ListMenu", transfer) > transfer; }, 15000));
    }
}

// An unusable size is not a failure. With the checksum on, the hash decides, so Malformed plus a
// correct hash gives 0; with it off nothing is left to decide, so OtherPath gives 4. A wrong size
// does fail with 2, although the hash would match. SizeOnly has a wrong hash on purpose: with the
// checksum off it must not matter.
INSTANTIATE_TEST_SUITE_P(Answers, JNetworkManagerVerify,
    ::testing::Values(VerifyCase {"Matching", Answer::Correct, Answer::Correct, true, 0, ""},
        VerifyCase {"UpperCaseHash", Answer::Correct, Answer::UpperCase, true, 0, ""},
        VerifyCase {"SizeOnly", Answer::Correct, Answer::WrongValue, false, 0, ""},
        VerifyCase {"SizeWithoutBytesGoesOnToTheHash", Answer::Malformed, Answer::Correct, true, 0, ""},
        VerifyCase {"SizeOfAnotherPath", Answer::OtherPath, Answer::Correct, false, 4, "size reply unusable"},
        VerifyCase {"HashOfAnotherPath", Answer::Correct, Answer::OtherPath, true, 4,
            "no usable checksum from the plotter"},
        VerifyCase {"SizeMismatch", Answer::WrongValue, Answer::Correct, true, 2,
            "Upload incomplete \u2014 the stored file size does not match the source"},
        VerifyCase {"HashMismatch", Answer::Correct, Answer::WrongValue, true, 2,
            "Upload verification failed (checksum mismatch)"}),
    [](const ::testing::TestParamInfo<VerifyCase> &info) { return std::string(info.param.name); });

TEST_F(JNetworkManagerUpload, AFileTheCardDoesNotHaveFailsTheUpload)
{
    // The transfer itself runs through, but the card does not keep the file.
    controller.setDropsUploads(true);
    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);
    QSignalSpy completed(&manager, &JNetworkManager::uploadCompleted);
    manager.requestUploadFromMap({{"sourcePath", sourceFile(QStringLiteral("gone.nc"), 40)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, kUploadWaitMs));

    const QString reason = QStringLiteral("The plotter reports the file is not on its card after the upload");
    EXPECT_EQ(finished.at(0).at(1).toInt(), 2);
    EXPECT_EQ(finished.at(0).at(2).toString(), reason);
    ASSERT_EQ(completed.size(), 1);
    EXPECT_FALSE(completed.at(0).at(0).toBool());
    EXPECT_FALSE(manager.uploadSucceeded());
    // A missing file is a definite failure, not an unverified upload.
    EXPECT_FALSE(manager.uploadUnverified());
    EXPECT_EQ(manager.lastUploadError(), reason);
    EXPECT_EQ(trimmedSimLines().count("$SD/Size=/sd/gone.nc"), 3) << "asked again before believing it";
}

TEST_F(JNetworkManagerUpload, HashingStopsAboveTenMebibytes)
{
    // 10 x 1024 x 1024 is 10485760: a file of that size is still hashed, one byte more is skipped.
    for (const auto &[size, skipped] :
        {std::pair {qint64(10485760), false}, std::pair {qint64(10485761), true}}) {
        const QString path = supportDir.path() + QStringLiteral("/big-%1.gcode").arg(size);
        QFile file(path);
        // resize sets the length without writing ten mebibytes of data.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size));
        file.close();
        QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);
        // The flag is settled inside the request, so it can be read at once and the upload
        // cancelled before it gets anywhere.
        const quint64 id = manager.requestUploadFromMap({{"sourcePath", path}, {"origin", "userSingle"}});
        EXPECT_EQ(manager.uploadVerifySkippedForSize(), skipped) << size;
        manager.cancelUploadRequest(id);
        ASSERT_EQ(finished.size(), 1);
    }
}

TEST_F(JNetworkManagerUpload, NoCardReportsTheSeatingTextAsAFailedUpload)
{
    receiver.setFault(Fault::Error160);
    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);
    QSignalSpy completed(&manager, &JNetworkManager::uploadCompleted);
    manager.requestUploadFromMap({{"sourcePath", sourceFile(QStringLiteral("c.gcode"), 300)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, kUploadWaitMs));
    const QString text = QStringLiteral("Upload canceled; microSD card may not be present or fully seated.");
    EXPECT_EQ(finished.at(0).at(1).toInt(), 2);
    EXPECT_EQ(finished.at(0).at(2).toString(), text);
    EXPECT_EQ(manager.lastConnectionErrorCode(), 304);
    EXPECT_EQ(manager.lastUploadError(), text);
    ASSERT_FALSE(completed.isEmpty());
    EXPECT_FALSE(completed.last().at(0).toBool());
    EXPECT_FALSE(controller.card().contains(QStringLiteral("c.gcode")));
}

TEST_F(JNetworkManagerUpload, UserCancelSendsCancelBytesAndClosesTheLink)
{
    // At 1024 bytes a block, 5000 bytes need five. The receiver falls silent at the second, so the
    // transfer hangs with data left and the cancel meets it running.
    receiver.setFault(Fault::SilentAt, 2);
    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);
    const quint64 id
        = manager.requestUploadFromMap({{"sourcePath", sourceFile(QStringLiteral("d.gcode"), 5000)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.blocksSeen() >= 2; }, kUploadWaitMs));
    EXPECT_TRUE(LinkProbe::connectionState(manager).transferInProgress());
    QSignalSpy refused(&manager, &JNetworkManager::uploadRequestRefused);
    manager.requestUploadFromMap({{"sourcePath", sourceFile(QStringLiteral("other.gcode"), 10)}});
    ASSERT_TRUE(refused.wait(2000));
    EXPECT_EQ(
        refused.at(0).at(1).toString(), "Still uploading d.gcode. Wait for it to finish, then try again.");

    manager.cancelUploadRequest(id);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(1).toInt(), 3);
    EXPECT_EQ(finished.at(0).at(2).toString(), "Upload cancelled");
    EXPECT_EQ(manager.uploadStateMessage(), "Upload cancelled");
    EXPECT_TRUE(manager.isUsbLinkOpen()) << "the link closes a moment later";
    // 0x18 is XMODEM's cancel byte. The link must outlive the sending of these bytes, or the
    // receiver would not learn of the cancel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.received().contains("\x18\x18\x18"); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.isUsbLinkOpen(); }, 5000));
    // A close that the user caused is not recorded as an error.
    EXPECT_EQ(manager.lastConnectionErrorCode(), 0);
}

TEST_F(JNetworkManagerUpload, LineCutMidTransferFailsTheUpload)
{
    receiver.setFault(Fault::SilentAt, 3);
    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);
    manager.requestUploadFromMap({{"sourcePath", sourceFile(QStringLiteral("e.gcode"), 8000)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.blocksSeen() >= 3; }, kUploadWaitMs));

    // Takes the line away in the middle: 8000 bytes make eight blocks and the receiver went silent
    // at the third.
    pty.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 15000));
    EXPECT_EQ(finished.at(0).at(1).toInt(), 2);
    // The ending tells this from a port that was closed before the upload began, which gives just
    // USB connection lost.
    EXPECT_EQ(finished.at(0).at(2).toString(), "USB connection lost during transfer");
    EXPECT_FALSE(manager.uploadSucceeded());
    EXPECT_FALSE(LinkProbe::connectionState(manager).transferInProgress());
}

TEST_F(JNetworkManagerUpload, ResetAndRetryParksTheUploadAndSendsItAgainOnTheReopenedLink)
{
    JNetworkManager::Tuning tuning = LinkProbe::tuning(manager);
    tuning.resetPulseMs = 50;
    tuning.resetRetryReopenMs = 100;
    LinkProbe::setTuning(manager, tuning);
    receiver.setFault(Fault::SilentAt, 2);
    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);
    QSignalSpy resent(&manager, &JNetworkManager::uploadRequestResent);
    // The connections end with listener, so the fixture's manager cannot append to heard after the
    // test body returns.
    QObject listener;
    QStringList heard;
    QObject::connect(&manager, &JNetworkManager::uploadSessionStarted, &listener, [&] { heard << "started"; });
    QObject::connect(&manager, &JNetworkManager::uploadRequestResent, &listener, [&] { heard << "resent"; });
    const QString source = sourceFile(QStringLiteral("r.gcode"), 4000);
    const quint64 first = manager.requestUploadFromMap({{"sourcePath", source}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.blocksSeen() >= 2; }, kUploadWaitMs));

    manager.setAutoUploadRequested(true);
    manager.resetAndRetryUpload();
    // The first session ends within the call; the parked upload later runs as a new session with
    // its own id.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).toULongLong(), first);
    EXPECT_EQ(finished.at(0).at(1).toInt(), 3);
    EXPECT_EQ(finished.at(0).at(2).toString(), "Restarting the plotter to retry the upload.");
    EXPECT_FALSE(LinkProbe::connectionState(manager).transferInProgress());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.isUsbLinkOpen(); }, 5000));
    // The link reconnects for the upload; the pty is not a listed port, so
    // the test opens it as the port watcher would.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.isConnecting(); }, 5000));
    EXPECT_EQ(manager.uploadStateMessage(), "Connecting to plotter...");
    // Cleared before the port opens again, or the resent upload would stall at the second block
    // too.
    receiver.setFault(Fault::None);
    ASSERT_TRUE(LinkProbe::attachUsb(manager, QStringLiteral("SIM-0001"), pty.endA()));
    frame(rv::plottersim::SimStatus {});

    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, kUploadWaitMs));
    EXPECT_GT(finished.at(1).at(0).toULongLong(), first);
    ASSERT_EQ(resent.size(), 1) << "whoever followed the first upload is told its new id";
    EXPECT_EQ(resent.at(0).at(0).toULongLong(), first);
    EXPECT_EQ(resent.at(0).at(1).toULongLong(), finished.at(1).at(0).toULongLong());
    // The first started belongs to the original request. resent comes before the second, so a
    // follower can switch to the new id in time to catch that session's signals.
    EXPECT_EQ(heard, QStringList({"started", "resent", "started"}))
        << "told before the new session's first signal";
    EXPECT_EQ(finished.at(1).at(1).toInt(), 0);
    EXPECT_EQ(controller.card().fileData(QStringLiteral("r.gcode")), contents(source));
}
