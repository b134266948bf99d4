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

class TextViewProgramTest : public RunningProgramFixture
{
protected:
    // Clicks a card's title until the card is open. A title toggles, so a
    // busy program that takes a click late would have it undone by a second
    // one: it is clicked again only once two view switches, pressed after
    // the click and handled after it, are in the session log.
    bool openCardByClicking(int x, int y, const std::function<bool()> &isOpen)
    {
        const auto switchesTo = [](const char *view) {
            return sessionLog().count(QStringLiteral("Main window view: ") + QLatin1String(view));
        };
        for (int attempt = 0; attempt < 5; ++attempt) {
            clickAt(x, y);
            const qsizetype toPrepare = switchesTo("prepare");
            const qsizetype toText = switchesTo("text");
            if (!pressUntil("ctrl+1", [&] { return switchesTo("prepare") > toPrepare; })
                || !pressUntil("ctrl+2", [&] { return switchesTo("text") > toText; }))
                return false;
            if (waitFor(isOpen, 6000))
                return true;
        }
        return false;
    }
};

TEST_F(TextViewProgramTest, ATextDocumentOpensOnTheTextViewWhoseChoicesAreKept)
{
    {
        rv::settings::JSettings settings;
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
    ASSERT_TRUE(clickUntil(kMergeTabX, kTabsY,
        [] { return rv::settings::JSettings().textPanelCurrentTab() == QStringLiteral("merge"); }));
    // The merge tab's first card is the Merge card; it may still be laid out
    // when the tab has switched.
    EXPECT_TRUE(openCardByClicking(
        kFirstCardX, kFirstCardTitleY, [] { return rv::settings::JSettings().cardTextMergeOpen(); }));

    terminate(program);
    EXPECT_EQ(rv::settings::JSettings().textPanelCurrentTab(), QStringLiteral("merge"));
    EXPECT_TRUE(rv::settings::JSettings().cardTextMergeOpen());
}

}  // namespace
