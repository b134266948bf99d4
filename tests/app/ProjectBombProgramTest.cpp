// The real program given a ZIP bomb for a project on its command line:
// it refuses the bundle with the reason and goes on running.
#include "../project/HandMadeBundle.h"
#include "RunningProgramFixture.h"
#include "rvtest/TestFiles.h"

using namespace rv::test;

namespace {

class ProjectBombProgramTest : public RunningProgramFixture
{
protected:
    QProcess program;
};

TEST_F(ProjectBombProgramTest, ABundleDeclaringGigabytesIsRefusedWithTheLimit)
{
    const QString bundle = folder.filePath("bomb.rvsp");
    writeFileBytes(bundle, handmade::zipBomb(QList<quint32>(8, 480'000'000u)));
    startProgram(program, {bundle});
    const QString refused = "Project not opened: The project file would unpack to 3662 MB, more than the "
                            "1024 MB a project may hold; it was not opened.";
    ASSERT_TRUE(waitFor([&] { return sessionLog().contains(refused); }, 30000)) << sessionLog().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    terminate(program);
}

}  // namespace
