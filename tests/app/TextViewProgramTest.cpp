// The real program opens a text document on the Text view; its tabs and
// cards, clicked as a user clicks them, are remembered in the settings store.
#include "RunningProgramFixture.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"

using namespace rv::test;

namespace {

// Where the Text view's controls are in a fresh window, below the menu bar
// and the views' tab bar: its merge tab and the title of its first card.
constexpr int kMergeTabX = 192;
constexpr int kTabsY = 101;
constexpr int kFirstCardX = 200;
constexpr int kFirstCardTitleY = 152;

using TextViewProgramTest = RunningProgramFixture;

TEST_F(TextViewProgramTest, ATextDocumentOpensOnTheTextViewWhoseChoicesAreKept)
{
    {
        JSettings settings;
        settings.setAutoSwitchToTextTabOnOpen(true);
        settings.setTextPanelCurrentTab(QStringLiteral("text"));
        settings.setCardTextMergeOpen(false);
    }
    const QString path = folder.filePath("letter.txt");
    writeFileBytes(path, "Dear reader,\nthank you.\n");

    QProcess program;
    startProgram(program, {path});
    ASSERT_TRUE(waitFor([] { return sessionLog().contains("Document opened: "); }))
        << sessionLog().toStdString();
    EXPECT_TRUE(waitFor([] { return sessionLog().contains("Main window view: text"); }))
        << sessionLog().toStdString();
    ASSERT_TRUE(waitFor([] { return sessionLog().contains("preview: uploaded"); })) << "no first frame";

    // A tab can be clicked again until the busy program takes the click.
    bool merged = false;
    for (int attempt = 0; attempt < 5 && !merged; ++attempt) {
        clickAt(kMergeTabX, kTabsY);
        merged = waitFor([] { return JSettings().textPanelCurrentTab() == QStringLiteral("merge"); }, 6000);
    }
    ASSERT_TRUE(merged);
    // The merge tab's first card is the Merge card.
    clickAt(kFirstCardX, kFirstCardTitleY);
    EXPECT_TRUE(waitFor([] { return JSettings().cardTextMergeOpen(); }, 20000));

    terminate(program);
    EXPECT_EQ(JSettings().textPanelCurrentTab(), QStringLiteral("merge"));
    EXPECT_TRUE(JSettings().cardTextMergeOpen());
}

}  // namespace
