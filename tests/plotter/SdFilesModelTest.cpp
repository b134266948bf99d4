/*
 * Feeds card listings to a tree model and compares its visible rows, roles, signals and status
 * text with literal expectations. The listings are short text lines which the model's own static
 * parser turns into entries, so these tests rely on that parser as well. A listing goes in through
 * setFiles, the open folder, sort mode and plotted filter choose the rows, and the helper that
 * reads them goes through rowCount and data as a view would. Each test builds its own model and
 * shares only constant input. The listing state test alone needs the event loop, for a timeout.
 */
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "plotter/SdFilesModel.h"

using rv::plotter::SdFileEntry;
using rv::plotter::SdFileEntryList;
using rv::plotter::sdFilesModel;

namespace {

// Every line passed in must end with a newline, or the terminator would run into the last entry's
// name.
SdFileEntryList listing(const QByteArray &lines)
{
    return sdFilesModel::parseSdCacheListing("SDCACHE-BEGIN\n" + lines + "SDCACHE-END\n");
}

// Gives the rows of the open folder only, after sorting and filtering. The names carry neither the
// parent path nor the completion mark.
QStringList rows(const sdFilesModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.append(model.data(model.index(row), sdFilesModel::FilenameRole).toString());
    return out;
}

// The third field is the depth, and an entry belongs to the folder still open one level above it.
// So x.gcode at depth 2 lands in jobs/a, and the two depth 1 files after it land in jobs. The root
// folders and the files in jobs are out of name order, which lets sorted and listed order be told
// apart.
const QByteArray cardLines = "F|g|0|b.gcode\n"
                             "D|d|0|jobs\n"
                             "D|d|1|a\n"
                             "F|g|2|x.gcode\n"
                             "F|g|1|\u2713z.gcode\n"
                             "F|g|1|A.gcode\n"
                             "F|g|0|c.gcode\n"
                             "D|d|0|archive\n";

}  // namespace

TEST(SdFilesModel, RolesAndFoldersFirst)
{
    sdFilesModel model;
    model.setFiles(listing(cardLines));
    // b.gcode is the first line of the listing, yet both folders precede it. Within folders and
    // within files the listed order holds, as no sort mode has been set.
    EXPECT_EQ(rows(model), QStringList({"jobs", "archive", "b.gcode", "c.gcode"}));
    const QModelIndex jobs = model.index(0);
    EXPECT_EQ(model.data(jobs, Qt::DisplayRole).toString(), QString("jobs"));
    EXPECT_TRUE(model.data(jobs, sdFilesModel::IsDirectoryRole).toBool());
    EXPECT_EQ(model.data(model.index(2), sdFilesModel::FullPathRole).toString(), QString("b.gcode"));
    // Row 9 lies past the four rows, and a role the model does not serve is answered the same way,
    // with an invalid QVariant.
    EXPECT_FALSE(model.data(model.index(9), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(jobs, Qt::DecorationRole).isValid());
    const QHash<int, QByteArray> roles = model.roleNames();
    // The literal numbers pin the role values, so reordering the enum fails here. 256 is
    // Qt::UserRole, the first value Qt leaves to applications.
    EXPECT_EQ(roles.value(262), QByteArray("selected"));
    EXPECT_EQ(roles.value(256), QByteArray("filename"));

    model.enterFolder("jobs");
    // x.gcode is absent because it sits one level deeper, in jobs/a. The check mark of z.gcode is
    // cut from the name and reported through CompletedRole instead.
    EXPECT_EQ(rows(model), QStringList({"a", "z.gcode", "A.gcode"}));
    EXPECT_TRUE(model.data(model.index(1), sdFilesModel::CompletedRole).toBool());
    model.goUp();
    EXPECT_EQ(model.currentPath(), QString());
}

TEST(SdFilesModel, SortModesPerLevelAndStable)
{
    sdFilesModel model;
    model.setFiles(listing(cardLines));
    struct Case
    {
        sdFilesModel::SortMode mode;
        QStringList root;
        QStringList jobs;
    };
    // Folders lead in both directions: with NameDesc the folder a still stands before z.gcode.
    // AsListed comes last, after two sorts of the same model, so it passes only if the listed
    // order was kept and not overwritten by sorting.
    const Case cases[] = {
        {sdFilesModel::SortMode::NameDesc, {"jobs", "archive", "c.gcode", "b.gcode"},
            {"a", "z.gcode", "A.gcode"}},
        {sdFilesModel::SortMode::NameAsc, {"archive", "jobs", "b.gcode", "c.gcode"},
            {"a", "A.gcode", "z.gcode"}},
        {sdFilesModel::SortMode::AsListed, {"jobs", "archive", "b.gcode", "c.gcode"},
            {"a", "z.gcode", "A.gcode"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        model.navigateTo("");
        model.setSortMode(c.mode);
        EXPECT_EQ(rows(model), c.root);
        // The mode was set while the root was open. It has to hold for a folder opened afterwards
        // too.
        model.navigateTo("jobs");
        EXPECT_EQ(rows(model), c.jobs);
    }
    // Children stay directly under their folder in the stored pre-order.
    model.setSortMode(sdFilesModel::SortMode::NameAsc);
    QStringList order;
    for (const SdFileEntry &entry : model.entries())
        order.append(entry.fullPath);
    // Siblings are sorted within their folder and a folder moves with its whole subtree, so
    // jobs/a/x.gcode comes before jobs/A.gcode. Full paths keep the check mark, unlike the
    // displayed names.
    EXPECT_EQ(order,
        QStringList({"archive", "b.gcode", "c.gcode", "jobs", "jobs/a", "jobs/a/x.gcode", "jobs/A.gcode",
            "jobs/\u2713z.gcode"}));
}

TEST(SdFilesModel, DateModes)
{
    sdFilesModel model;
    model.setFiles(listing("F|g|0|notes.gcode\nF|g|0|2024-13-40 x.gcode\nF|g|0|2023-12-31 b.gcode\n"
                           "F|g|0|2024-05-01 plot.gcode\nF|g|0|2024-05-01 a.gcode\n"));
    model.setSortMode(sdFilesModel::SortMode::DateNewest);
    // The date is the one that leads the file name. The two files of 2024-05-01 keep their listed
    // order, plot before a. 2024-13-40 is no calendar date, so that file joins the undated ones at
    // the end, which are ordered by name: it was listed after notes.gcode but comes before it.
    EXPECT_EQ(rows(model),
        QStringList({"2024-05-01 plot.gcode", "2024-05-01 a.gcode", "2023-12-31 b.gcode",
            "2024-13-40 x.gcode", "notes.gcode"}));
    model.setSortMode(sdFilesModel::SortMode::DateOldest);
    // Only the dated files turn round. Undated files stay last, and files of equal date keep their
    // listed order.
    EXPECT_EQ(rows(model),
        QStringList({"2023-12-31 b.gcode", "2024-05-01 plot.gcode", "2024-05-01 a.gcode",
            "2024-13-40 x.gcode", "notes.gcode"}));
}

TEST(SdFilesModel, SameRowsGiveDataChangedElseReset)
{
    sdFilesModel model;
    model.setFiles(listing(cardLines));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The same text is parsed into new entries, so the model has to compare contents. A reset
    // would make attached views drop their current item and scroll position.
    model.setFiles(listing(cardLines));
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 3);
    // By Qt's convention an empty role list means that any role may have changed.
    EXPECT_TRUE(changed[0][2].value<QList<int>>().isEmpty());
    model.setFiles(listing(cardLines + "F|g|0|new.gcode\n"));
    EXPECT_EQ(reset.count(), 1);
}

TEST(SdFilesModel, MissingOpenFolderClimbs)
{
    sdFilesModel model;
    model.setFiles(listing(cardLines));
    model.navigateTo("jobs/a");
    QSignalSpy pathChanged(&model, &sdFilesModel::currentPathChanged);
    // jobs/a is gone but jobs is still there, so the open path stops at the nearest folder that
    // exists.
    model.setFiles(listing("D|d|0|jobs\nF|g|1|y.gcode\n"));
    EXPECT_EQ(model.currentPath(), QString("jobs"));
    EXPECT_EQ(pathChanged.count(), 1);
    model.navigateTo("jobs/a");
    pathChanged.clear();
    model.setFiles(listing("F|g|0|y.gcode\n"));
    EXPECT_EQ(model.currentPath(), QString());
    // navigateTo accepted jobs/a although the listing lacks it. The climb then signals at each
    // level: jobs/a to jobs, and jobs to the root, which makes two.
    EXPECT_EQ(pathChanged.count(), 2);
    pathChanged.clear();
    model.navigateTo("");
    EXPECT_EQ(pathChanged.count(), 0);
}

TEST(SdFilesModel, Selection)
{
    sdFilesModel model;
    // Rows: 0 jobs, 1 archive, then files f2..f7.
    model.setFiles(listing("D|d|0|jobs\nD|d|0|archive\nF|g|0|f2.gcode\nF|g|0|f3.gcode\nF|g|0|f4.gcode\n"
                           "F|g|0|f5.gcode\nF|g|0|\u2713f6.gcode\nF|g|0|f7.gcode\n"));
    QSignalSpy selection(&model, &sdFilesModel::selectionChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    model.extendSelectionTo(3);  // no anchor: like setSelection
    EXPECT_EQ(model.selectedPaths(), QStringList({"f3.gcode"}));
    model.setSelection(5);
    // Toggling a row on adds it to the selection and makes it the anchor for the next extension.
    model.toggleSelection(7);
    EXPECT_EQ(model.selectedPaths(), QStringList({"f5.gcode", "f7.gcode"}));
    model.toggleSelection(5);  // anchor stays at f7
    changed.clear();
    model.extendSelectionTo(4);
    // The range runs from row 4 to the anchor at row 7 and comes back in row order, whichever end
    // was chosen first. Paths keep the check mark of f6.
    EXPECT_EQ(model.selectedPaths(), QStringList({"f4.gcode", "f5.gcode", "\u2713f6.gcode", "f7.gcode"}));
    EXPECT_EQ(changed.count(), 3);  // rows 4, 5 and 6 changed; row 7 was already selected
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>({sdFilesModel::SelectedRole}));

    model.setSelection(5);
    // Rows 0 and 1 lie inside the range but are folders, which are never selected.
    model.extendSelectionTo(0);  // from anchor 5 up across the folders: files 2-5
    EXPECT_EQ(model.selectedPaths(), QStringList({"f2.gcode", "f3.gcode", "f4.gcode", "f5.gcode"}));
    EXPECT_EQ(model.selectionCount(), 4);

    // A folder, a negative row and a row past the end must each leave the selection alone and send
    // no signal.
    const int before = int(selection.count());
    model.toggleSelection(0);
    model.toggleSelection(-1);
    model.extendSelectionTo(99);
    EXPECT_EQ(selection.count(), before);
    // Unlike a toggle, setting the selection to a folder row clears what was selected.
    model.setSelection(1);
    EXPECT_EQ(model.selectionCount(), 0);

    // Hiding plotted files drops them from the selection and from the anchor.
    model.setSelection(6);
    model.setShowPlottedFiles(false);
    EXPECT_EQ(model.selectionCount(), 0);
    // Had the anchor survived at row 6, this would select a range. With the anchor gone it selects
    // the single row.
    model.extendSelectionTo(2);
    EXPECT_EQ(model.selectedPaths(), QStringList({"f2.gcode"}));

    model.selectPath("f7.gcode");
    EXPECT_TRUE(model.isSelectedPath("f7.gcode"));
    // The selection is kept by path, so a new listing without f7.gcode drops it.
    model.setFiles(listing("F|g|0|f2.gcode\n"));
    EXPECT_EQ(model.selectionCount(), 0);
}

TEST(SdFilesModel, PathQueries)
{
    sdFilesModel model;
    model.setFiles(
        listing("D|d|0|jobs\nF|g|1|\u2713a.gcode\nF|g|0|b.gcode\nF|g|0|\u2713b.gcode\nF|g|0|c.GCODE\n"
                "F|g|0|d.nc\nF|g|0|\u2713e.gcode\nF|g|0|f.gcode\n"));
    EXPECT_TRUE(model.containsPath("jobs"));
    // containsPath compares the stored path, mark included, and this file is stored with its mark.
    EXPECT_FALSE(model.containsPath("jobs/a.gcode"));
    EXPECT_TRUE(model.containsPathIgnoringCompletionMark("jobs/a.gcode"));
    // The mark is ignored on both sides: here the query carries it and the listed file does not.
    EXPECT_TRUE(model.containsPathIgnoringCompletionMark("\u2713f.gcode"));
    EXPECT_FALSE(model.containsPathIgnoringCompletionMark(""));
    EXPECT_FALSE(model.containsPathIgnoringCompletionMark("jobs/"));
    // A bare name is enough to find the completed file inside jobs. b.gcode is on the card both
    // with and without the mark and counts as not completed.
    EXPECT_TRUE(model.isCompleted("a.gcode"));
    EXPECT_FALSE(model.isCompleted("b.gcode"));
    EXPECT_FALSE(model.isCompleted("nothing.gcode"));
    // Marked files, the file inside jobs and c.GCODE with its upper case ending are all missing
    // from the result.
    EXPECT_EQ(model.rootLevelPlotCandidates(), QStringList({"b.gcode", "d.nc", "f.gcode"}));
    EXPECT_EQ(model.findFileByName("f.gcode"), model.findFileByPath("f.gcode"));
    EXPECT_EQ(model.findFileByName("a.gcode"), -1);
}

TEST(SdFilesModel, ListingStates)
{
    sdFilesModel model;
    // Shortens the wait after which an unanswered load turns stale, so the test can sit through
    // it.
    model.setStaleTimeoutMs(50);
    QSignalSpy stateChanged(&model, &sdFilesModel::listingStateChanged);
    EXPECT_EQ(model.listingStateText(), QString("File list not loaded yet."));

    model.beginLoading(1);
    EXPECT_EQ(model.listingStateText(), QString("Loading the file list..."));
    // The token must match the one given to beginLoading. With no earlier list to fall back on, a
    // failure gives Unavailable and not Stale.
    model.finishLoading(1, false, false);
    EXPECT_EQ(model.listingState(), sdFilesModel::ListingState::Unavailable);
    EXPECT_EQ(model.listingStateText(), QString("Could not load the file list."));
    EXPECT_TRUE(model.listingStateIsWarning());

    model.beginLoading(2);
    // Entries that arrive during a load settle the state by themselves, before any finishLoading.
    model.setFiles(listing("F|g|0|a.gcode\n"));
    EXPECT_EQ(model.listingStateText(), QString());
    model.beginLoading(3);
    model.finishLoading(2, true, false);  // an older token
    EXPECT_EQ(model.listingState(), sdFilesModel::ListingState::Loading);
    model.finishLoading(3, false, true);
    EXPECT_EQ(model.listingStateText(), QString("The file list refreshes when the plotter is idle."));
    EXPECT_FALSE(model.listingStateIsWarning());

    // Nobody finishes this load, so the timeout ends it. An earlier list exists, hence Stale.
    model.beginLoading(4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.listingState() == sdFilesModel::ListingState::Stale; }));
    EXPECT_EQ(model.listingStateText(), QString("Could not refresh. Showing the last file list."));
    model.finishLoading(4, true, false);  // late, same token
    EXPECT_EQ(model.listingState(), sdFilesModel::ListingState::Ready);

    model.setFiles({});
    EXPECT_EQ(model.listingStateText(), QString("The card is empty."));

    model.setFiles(listing("D|d|0|jobs\nF|g|1|\u2713a.gcode\nD|d|1|sub\nD|d|0|empty\n"));
    model.setShowPlottedFiles(false);
    model.navigateTo("jobs");
    // The folder sub is still a visible row here; the text speaks of files only. The folder empty
    // has no files to hide and so gets no text.
    EXPECT_EQ(model.listingStateText(),
        QString("All files here are plotted. Turn on Show Plotted Files to see them."));
    model.navigateTo("empty");
    EXPECT_EQ(model.listingStateText(), QString());

    const SdFileEntryList json
        = sdFilesModel::parseJsonFileList(R"({"files":[{"name":"jobs","size":"-1"}]})");
    // The flags say that the listing is not complete and that its depth is limited. The limit
    // matters only below the root, so the root shows no warning while jobs does.
    model.setFiles(json, false, true);
    model.navigateTo("");
    EXPECT_EQ(model.listingStateText(), QString());
    EXPECT_FALSE(model.listingStateIsWarning());
    model.enterFolder("jobs");
    EXPECT_EQ(model.listingStateText(),
        QString("Folder contents are unavailable. This plotter's firmware can only list the top level of the "
                "card."));
    EXPECT_TRUE(model.listingStateIsWarning());

    stateChanged.clear();
    QSignalSpy complete(&model, &sdFilesModel::listingCompleteChanged);
    QSignalSpy limited(&model, &sdFilesModel::treeDepthLimitedChanged);
    model.clear();
    EXPECT_EQ(model.listingState(), sdFilesModel::ListingState::NeverLoaded);
    EXPECT_EQ(model.currentPath(), QString());
    EXPECT_EQ(complete.count(), 1);
    EXPECT_EQ(limited.count(), 1);
    // Clearing resets several properties, yet the state signal is sent once.
    EXPECT_EQ(stateChanged.count(), 1);
    EXPECT_FALSE(model.showPlottedFiles());  // survives a clear

    // A listing without a preceding request leaves the state alone.
    model.setFiles(listing("F|g|0|a.gcode\n"));
    EXPECT_EQ(model.listingStateText(), QString("File list not loaded yet."));
}
