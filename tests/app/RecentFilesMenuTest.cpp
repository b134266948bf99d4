/*
 * Checks the recent files list as a menu sees it: documents newest first, then a separator and a
 * clear item that take up rows but are not documents. The list is kept in the settings store under
 * one key, which the tests share, so the fixture empties it before each test. Tests that watch
 * signals attach the log after any preparing additions, so that it holds only the changes under
 * test.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/RecentFilesMenu.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/SignalLog.h"
#include "settings/JSettings.h"

namespace {

using rv::app::RecentFilesMenu;

class RecentFilesMenuTest : public testing::Test
{
protected:
    // Runs before the test body builds its menu, so no entries left by an earlier test are read
    // back.
    void SetUp() override { rv::settings::JSettings().remove(RecentFilesMenu::storeKey()); }
};

// With no documents there is no separator either, so the clear item moves up to row 0, where it
// counts as special and has no path.
TEST_F(RecentFilesMenuTest, EmptyListHasOnlyTheClearItem)
{
    const RecentFilesMenu menu;
    EXPECT_EQ(menu.recentFileNames(), QStringList {"__CLEAR__"});
    EXPECT_EQ(menu.recentFilesCount(), 0);
    EXPECT_EQ(menu.getRecentFilePath(0), QString());
    EXPECT_EQ(menu.getRecentFileUrl(0), QUrl());
    EXPECT_TRUE(menu.isClearMenu(0));
    EXPECT_TRUE(menu.isSpecialItem(0));
    EXPECT_FALSE(menu.isSeparator(0));
}

TEST_F(RecentFilesMenuTest, DocumentsNewestFirstWithThePseudoItems)
{
    RecentFilesMenu menu;
    rv::test::SignalLog log(&menu);
    menu.addRecentFile("/docs/first.svg");
    // A file URL is decoded and stored as a local path, so "%20" becomes a space in both name and
    // path.
    menu.addRecentFile("file:///docs/My%20Letter.rtf");
    EXPECT_EQ(log.entries(),
        (QStringList {"recentFileNamesChanged()", "recentFilesCountChanged()", "recentFileNamesChanged()",
            "recentFilesCountChanged()"}));

    EXPECT_EQ(
        menu.recentFileNames(), (QStringList {"My Letter.rtf", "first.svg", "__SEPARATOR__", "__CLEAR__"}));
    // The count covers documents only: 2 here, although the menu has four rows.
    EXPECT_EQ(menu.recentFilesCount(), 2);
    EXPECT_EQ(menu.getRecentFilePath(0), QStringLiteral("/docs/My Letter.rtf"));
    EXPECT_EQ(menu.getRecentFileUrl(0), QUrl::fromLocalFile("/docs/My Letter.rtf"));
    EXPECT_EQ(menu.getRecentFilePath(1), QStringLiteral("/docs/first.svg"));
    EXPECT_FALSE(menu.isSpecialItem(1));
    EXPECT_TRUE(menu.isSpecialItem(2));
    EXPECT_TRUE(menu.isSeparator(2));
    EXPECT_TRUE(menu.isSpecialItem(3));
    EXPECT_EQ(menu.getRecentFilePath(2), QString());
    // The rows run from 0 to 3, so these are the nearest indexes outside on either side.
    for (int outside : {-1, 4}) {
        EXPECT_FALSE(menu.isSpecialItem(outside));
        EXPECT_FALSE(menu.isSeparator(outside));
        EXPECT_FALSE(menu.isClearMenu(outside));
        EXPECT_EQ(menu.getRecentFilePath(outside), QString());
    }

    // The list lives in the settings store, so a new menu reads it back.
    EXPECT_EQ(RecentFilesMenu().recentFileNames(), menu.recentFileNames());
}

TEST_F(RecentFilesMenuTest, UnchangedListEmitsNothing)
{
    RecentFilesMenu menu;
    menu.addRecentFile("/docs/a.svg");
    menu.addRecentFile("/docs/b.png");
    rv::test::SignalLog log(&menu);
    // The first two are not taken into the list, and the other two name the file already on top,
    // once as a path and once as a URL.
    menu.addRecentFile("/docs/rows.csv");
    menu.addRecentFile("/docs/Makefile");
    menu.addRecentFile("/docs/b.png");
    menu.addRecentFile("file:///docs/b.png");
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_EQ(menu.recentFileNames(), (QStringList {"b.png", "a.svg", "__SEPARATOR__", "__CLEAR__"}));

    // Moving an older entry to the top emits both signals, even though the count stays at 2.
    menu.addRecentFile("/docs/a.svg");
    EXPECT_EQ(log.entries(), (QStringList {"recentFileNamesChanged()", "recentFilesCountChanged()"}));
    EXPECT_EQ(menu.recentFileNames(), (QStringList {"a.svg", "b.png", "__SEPARATOR__", "__CLEAR__"}));
}

// Paths are cleaned before they are compared, so the first three stored spellings all become
// "/docs/a.svg" and four entries read as two. The folder is added to a name only where two entries
// share it, which is why "b.svg" stays bare.
TEST_F(RecentFilesMenuTest, OneEntryPerFileAndSameNamesToldApart)
{
    // A list stored with repeats and odd spellings reads once per file.
    rv::settings::JSettings().setValue(RecentFilesMenu::storeKey(),
        QStringList {"/docs/a.svg", "/docs//a.svg", "/docs/old/../a.svg", "/other/a.svg"});
    RecentFilesMenu menu;
    EXPECT_EQ(menu.recentFilesCount(), 2);
    menu.addRecentFile("file:///docs/./a.svg");
    menu.addRecentFile("/other//b.svg");
    EXPECT_EQ(menu.recentFileNames(),
        (QStringList {"b.svg", "a.svg (/docs)", "a.svg (/other)", "__SEPARATOR__", "__CLEAR__"}));
    EXPECT_EQ(menu.getRecentFilePath(0), QStringLiteral("/other/b.svg"));
    EXPECT_EQ(menu.getRecentFilePath(1), QStringLiteral("/docs/a.svg"));
}

TEST_F(RecentFilesMenuTest, KeepsTheTenNewestAndClears)
{
    RecentFilesMenu menu;
    for (int i = 1; i <= 12; ++i)
        menu.addRecentFile(QStringLiteral("/docs/%1.txt").arg(i));
    EXPECT_EQ(menu.recentFilesCount(), RecentFilesMenu::kMaxRecentFiles);
    EXPECT_EQ(menu.recentFileNames().first(), QStringLiteral("12.txt"));
    // Of twelve additions, 12 down to 3 remain; row 9 is the last, and files 1 and 2 have dropped
    // out.
    EXPECT_EQ(menu.getRecentFilePath(9), QStringLiteral("/docs/3.txt"));

    rv::test::SignalLog log(&menu);
    menu.clearRecentFiles();
    EXPECT_EQ(menu.recentFileNames(), QStringList {"__CLEAR__"});
    EXPECT_EQ(menu.recentFilesCount(), 0);
    EXPECT_EQ(log.entries(), (QStringList {"recentFileNamesChanged()", "recentFilesCountChanged()"}));
}

}  // namespace
