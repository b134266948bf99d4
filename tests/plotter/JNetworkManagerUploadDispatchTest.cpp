#include "LinkProbe.h"
#include "UploadFixture.h"
#include "rvtest/MessageCapture.h"

using rv::plotter::JNetworkManager;

using JNetworkManagerUploadDispatch = UploadFixture;

// The next upload of a queue comes while the controller still closes the
// file before: its transfer start waits for the line instead of being
// dropped, so its session ends on its own and the upload after it finds
// nothing to reap.
TEST_F(JNetworkManagerUploadDispatch, AnUploadRightAfterAnotherStartsOnceTheLineIsFree)
{
    rv::test::MessageCapture log;
    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);
    manager.requestUploadFromMap({{"sourcePath", sourceFile(QStringLiteral("a.gcode"), 1500)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 30000));
    ASSERT_EQ(finished.at(0).at(1).toInt(), 0);

    const QString second = sourceFile(QStringLiteral("b.gcode"), 1500);
    const quint64 id = manager.requestUploadFromMap({{"sourcePath", second}});
    QTest::qWait(500);
    EXPECT_EQ(finished.size(), 1) << "the line is still held";
    clockMs += 3000;
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, 30000))
        << "the second session never ended";
    EXPECT_EQ(finished.at(1).at(0).toULongLong(), id);
    EXPECT_EQ(finished.at(1).at(1).toInt(), 0) << finished.at(1).at(2).toString().toStdString();
    EXPECT_EQ(controller.card().fileData(QStringLiteral("b.gcode")), contents(second));

    clockMs += 3000;
    manager.requestUploadFromMap({{"sourcePath", sourceFile(QStringLiteral("c.gcode"), 10)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 3; }, 30000));
    EXPECT_EQ(finished.at(2).at(1).toInt(), 0);
    EXPECT_FALSE(log.contains(QStringLiteral("outlived its upload")));
}

// A line that stays held past the wait fails the upload with a reason
// instead of leaving its session open.
TEST_F(JNetworkManagerUploadDispatch, ALineThatStaysHeldFailsTheUploadWithAReason)
{
    JNetworkManager::Tuning tuning = LinkProbe::tuning(manager);
    tuning.transferStartWaitMs = 300;
    LinkProbe::setTuning(manager, tuning);
    QSignalSpy finished(&manager, &JNetworkManager::uploadSessionFinished);
    manager.requestUploadFromMap({{"sourcePath", sourceFile(QStringLiteral("a.gcode"), 1500)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 30000));

    manager.requestUploadFromMap({{"sourcePath", sourceFile(QStringLiteral("b.gcode"), 10)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, 15000));
    EXPECT_EQ(finished.at(1).at(1).toInt(), 2);
    EXPECT_EQ(finished.at(1).at(2).toString(),
        "The plotter's USB line stayed busy, so the upload did not start. Try again.");
    EXPECT_EQ(manager.uploadState(), JNetworkManager::UploadState::Error);
    EXPECT_FALSE(controller.card().contains(QStringLiteral("b.gcode")));
}
