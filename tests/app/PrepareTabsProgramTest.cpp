// The real program's preparation area: with a document open, the tab bar
// below the tool settings switches between the tool assignment and the
// generation options, and the settings remember the tab.
#include "RunningProgramFixture.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"

using namespace rv::test;

namespace {

const QByteArray kFourColours
    = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
      "viewBox=\"0 0 100 100\">"
      "<rect x=\"10\" y=\"10\" width=\"30\" height=\"30\" stroke=\"#FF0000\" fill=\"none\"/>"
      "<rect x=\"60\" y=\"10\" width=\"30\" height=\"30\" stroke=\"#00AA00\" fill=\"none\"/>"
      "<circle cx=\"25\" cy=\"75\" r=\"15\" stroke=\"#0000FF\" fill=\"none\"/>"
      "<circle cx=\"75\" cy=\"75\" r=\"15\" stroke=\"#FFAA00\" fill=\"none\"/></svg>";

// The tabs' centres in the window in a fresh home: the tool settings, paper
// and artwork cards closed, the samples card open above them with its three
// entries (the image tool's picture is the third).
constexpr int kTabsY = 425;
constexpr int kSetupTabX = 97;
constexpr int kGenerationTabX = 267;

class PrepareTabsProgramTest : public RunningProgramFixture
{
protected:
    static QString storedTab() { return rv::settings::JSettings().preparePanelCurrentTab(); }
};

TEST_F(PrepareTabsProgramTest, TheTabsSwitchThePanelAndAreRemembered)
{
    const QString path = folder.filePath("four.svg");
    writeFileBytes(path, kFourColours);

    QProcess program;
    startProgram(program, {path});
    ASSERT_TRUE(waitFor([] { return sessionLog().contains("Document opened: "); }))
        << sessionLog().toStdString();
    ASSERT_TRUE(waitFor([] { return sessionLog().contains("preview: uploaded"); })) << "no first frame";
    EXPECT_EQ(storedTab(), QStringLiteral("setup"));

    EXPECT_TRUE(clickUntil(kGenerationTabX, kTabsY,
                           [] { return storedTab() == QStringLiteral("generation"); }));
    EXPECT_TRUE(clickUntil(kSetupTabX, kTabsY, [] { return storedTab() == QStringLiteral("setup"); }));

    terminate(program);
}

}  // namespace
