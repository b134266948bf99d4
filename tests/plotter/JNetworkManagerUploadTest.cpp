#include "UploadFixture.h"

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
    const qsizetype before = trimmedSimLines().size();

    const quint64 id = manager.requestUploadFromMap({{"sourcePath", source}, {"origin", "userSingle"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 1; }, 15000));
    EXPECT_EQ(asked.at(0).at(0).toULongLong(), id);
    EXPECT_EQ(asked.at(0).at(1).toString(), "x.gcode");
    EXPECT_TRUE(asked.at(0).at(2).toBool());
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

    const qsizetype transfer = lineIndex("$Xmodem/Receive=/sd/x.gcode", before);
    ASSERT_GE(transfer, 0);
    const qsizetype size = lineIndex("$SD/Size=/sd/x.gcode", transfer);
    ASSERT_GT(size, transfer);
    const qsizetype checksum = lineIndex("$SD/Checksum=/sd/x.gcode", size);
    ASSERT_GT(checksum, size);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lineIndex("$SD/ListMenu", checksum) > checksum; }, 15000));
    EXPECT_TRUE(manager.uploadVerified());
    EXPECT_EQ(manager.uploadState(), JNetworkManager::UploadState::Completing);
}
