// The real program opens several drawings handed to it at once (as a file
// manager does when three are opened together) as one file batch.
#include <QProcess>

#include <gtest/gtest.h>

#include "LineDrawing.h"
#include "RunningProgramFixture.h"
#include "rvtest/PrivateXServer.h"
#include "rvtest/TestFiles.h"

using namespace rv::test;

namespace {

class FileBatchProgramTest : public RunningProgramFixture
{
};

TEST_F(FileBatchProgramTest, ThreeDrawingsHandedOverTogetherOpenAsOneBatch)
{
    QStringList paths;
    for (const char *colour : {"ff0000", "00ff00", "0000ff"}) {
        paths << folder.filePath(QStringLiteral("%1.svg").arg(QLatin1String(colour)));
        writeFileBytes(paths.last(), lineDrawing(QByteArray("#") + colour));
    }
    QProcess program;
    startProgram(program, {});
    ASSERT_TRUE(waitFor([] { return sessionLog().contains("preview: uploaded"); })) << "no first frame";

    QProcess second;
    second.setProcessEnvironment(xServer.environment());
    second.start(QStringLiteral(RV_APP_EXECUTABLE), paths);
    ASSERT_TRUE(second.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(second.exitCode(), 0);
    // The first drawing by name is shown; the batch holds all three.
    const QString expected = QStringLiteral("Document opened: %1 output: %2/<redacted>.gcode files: 3")
                                 .arg(paths.first(), folder.path());
    EXPECT_TRUE(waitFor([&] { return sessionLog().contains(expected); }, 20000))
        << sessionLog().toStdString();

    terminate(program);
}

}  // namespace
