/*
 * Checks how the main program and one file for each tool key are written to disk. openMain()
 * starts a run, write() adds text to temporaries and opens a key's file on its first use, then
 * commitAll() moves the temporaries over their targets or discardAll() drops them; after either,
 * the same object can start another run. The first failure sticks for the run and makes the commit
 * fail. Many tests compare whole folder listings, which also exposes temporaries left behind.
 */
#include "gcode/GCodeOutputFiles.h"

#include "GCodeTestFolder.h"
#include "rvtest/FileSizeLimit.h"
#include "rvtest/RefusingFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;
using rv::test::folderEntries;
using rv::test::readText;
using testing::ElementsAre;

namespace {

class GCodeOutputFilesTest : public testing::Test
{
protected:
    fs::path folder = rv::test::freshTestFolder();
    std::vector<std::string> warnings;
    // Declared after warnings because the callback writes to it: members are destroyed in reverse
    // order, so the vector still exists if files reports something while it is destroyed.
    rv::gcode::GCodeOutputFiles files {[this](const std::string &message) { warnings.push_back(message); }};

    // Opens the main file and sets up the split files, which come into being on the first write
    // for a key. A failed ASSERT leaves just this helper, not the calling test, and needs the void
    // return type.
    void startSplitRun(const fs::path &splitFolder)
    {
        ASSERT_TRUE(files.openMain((folder / "main.gcode").string()));
        files.splitMode = true;
        files.splitFolder = splitFolder.string();
        files.savedHeader = "(header)\n";
    }
};

TEST_F(GCodeOutputFilesTest, SplitFilesAreNumberedByFirstUseAndStartWithTheHeader)
{
    const fs::path split = folder / "F";
    startSplitRun(split);
    files.write("G1 X1\n", {"Pens"});
    files.write("G1 X2\n", {"Brushes"});
    files.write("G1 X3\n", {"Pens"});
    files.write("M2\n", {"Pens", "Brushes"});
    // The names are ordered by key, so Brushes comes first though its number is 2. Numbers follow
    // first use: Pens got 1 and keeps it when it is written again.
    EXPECT_THAT(files.fileNames(),
        ElementsAre(std::pair<const std::string, std::string>("Brushes", "2-Brushes"),
            std::pair<const std::string, std::string>("Pens", "1-Pens")));
    ASSERT_TRUE(files.commitAll());

    // The header opens the split files only. The main file holds just what was written, with M2
    // once although two keys were given.
    EXPECT_EQ(readText(split / "1-Pens.gcode"), "(header)\nG1 X1\nG1 X3\nM2\n");
    EXPECT_EQ(readText(split / "2-Brushes.gcode"), "(header)\nG1 X2\nM2\n");
    EXPECT_EQ(readText(folder / "main.gcode"), "G1 X1\nG1 X2\nG1 X3\nM2\n");
    EXPECT_THAT(folderEntries(split), ElementsAre("1-Pens.gcode", "2-Brushes.gcode"));
    EXPECT_TRUE(warnings.empty());
}

// Both a/b and a:b clean to a_b. The number in front is what keeps the second key from writing
// over the first key's file.
TEST_F(GCodeOutputFilesTest, KeysCleaningToOneNameGetTheirOwnNumbers)
{
    startSplitRun(folder);
    files.savedHeader.clear();
    files.write("a\n", {"a/b"});
    files.write("b\n", {"a:b"});
    ASSERT_TRUE(files.commitAll());
    EXPECT_EQ(readText(folder / "1-a_b.gcode"), "a\n");
    EXPECT_EQ(readText(folder / "2-a_b.gcode"), "b\n");
}

TEST_F(GCodeOutputFilesTest, NothingStandsAtTheTargetsBeforeTheCommit)
{
    const fs::path target = folder / "main.gcode";
    rv::test::writeText(target, "good old program\n");
    startSplitRun(folder / "split");
    files.write("G1 X1\n", {"Pens"});

    EXPECT_EQ(readText(target), "good old program\n");
    EXPECT_FALSE(fs::exists(folder / "split" / "1-Pens.gcode"));
    // The temporary holds everything written so far, flushed.
    EXPECT_EQ(readText(files.mainTemporaryPath()), "G1 X1\n");

    // Discarding removes the temporaries but not the folder made for them, so split stays behind
    // empty.
    files.discardAll();
    EXPECT_EQ(readText(target), "good old program\n");
    EXPECT_THAT(folderEntries(folder), ElementsAre("main.gcode", "split"));
    EXPECT_TRUE(folderEntries(folder / "split").empty());
}

TEST_F(GCodeOutputFilesTest, NumberingRestartsAfterEveryRun)
{
    startSplitRun(folder);
    files.write("1\n", {"Pens"});
    files.write("2\n", {"Brushes"});
    ASSERT_TRUE(files.commitAll());

    // The first run made 1-Pens and 2-Brushes. Here Brushes is the first key used and becomes
    // 1-Brushes, so the numbered files in one folder can come from different runs.
    startSplitRun(folder);
    files.write("3\n", {"Brushes"});
    ASSERT_TRUE(files.commitAll());
    EXPECT_EQ(readText(folder / "1-Brushes.gcode"), "(header)\n3\n");
    EXPECT_EQ(readText(folder / "1-Pens.gcode"), "(header)\n1\n");  // the earlier run's file, not reopened

    // Pens is number 1 again, which is the name of the first run's file, and yet discarding must
    // leave that file as it was.
    startSplitRun(folder);
    files.write("4\n", {"Pens"});
    files.discardAll();
    EXPECT_EQ(readText(folder / "1-Pens.gcode"), "(header)\n1\n");
}

// Beside this run's one tool file stand files of earlier saves: only the
// numbered ones whose header names this program count, by their numbers; the
// main program, numbered like one, does not.
TEST_F(GCodeOutputFilesTest, EarlierSplitFilesAreThoseWhoseHeaderNamesThisProgram)
{
    const std::string header = "; --- v 1 ---\n; G-Code file name: 7-main.gcode\n";
    const std::string other = "; --- v 1 ---\n; G-Code file name: other.gcode\n";
    // Only 10-Ink and 2-Brushes qualify. Each other name fails on one point: written by this run,
    // another program's header, no header, being the main program, no number, wrong extension, or
    // nothing before the dash.
    for (const auto &[name, text] :
        std::vector<std::pair<std::string, std::string>> {{"1-Pens.gcode", header},  // replaced by this run
            {"10-Ink.gcode", header}, {"2-Brushes.gcode", header},
            {"3-Felt.gcode", other},  // another program's
            {"4-notes.gcode", "G0 X0\n"},  // the user's own
            {"7-main.gcode", header},  // the program itself, replaced by this run
            {"Pens.gcode", header}, {"5-Pens.txt", header}, {"-Pens.gcode", header}})
        rv::test::writeText(folder / name, text);
    // The name has the right form, but a folder is not a split file and must not be listed.
    fs::create_directory(folder / "6-Felt.gcode");
    ASSERT_TRUE(files.openMain((folder / "7-main.gcode").string()));
    files.splitMode = true;
    files.splitFolder = folder.string();
    files.savedHeader = header;
    files.write("G0\n", {"Pens"});
    // The order is by number; sorting the names as text would put 10-Ink before 2-Brushes.
    EXPECT_THAT(files.earlierSplitFiles(), ElementsAre("2-Brushes.gcode", "10-Ink.gcode"));

    // With split mode off the list is empty, even though the files are still there.
    files.splitMode = false;
    EXPECT_THAT(files.earlierSplitFiles(), testing::IsEmpty());
}

// This run's tool files stand where files of earlier saves are: only those
// whose header names another program are told, with that program.
TEST_F(GCodeOutputFilesTest, ReplacedSplitFilesOfOthersNameTheirProgram)
{
    const std::string header = "; --- v 1 ---\n; G-Code file name: main.gcode\n";
    rv::test::writeText(folder / "1-Pens.gcode", "; --- v 1 ---\n; G-Code file name: first.gcode\n");
    rv::test::writeText(folder / "2-Brushes.gcode", header);  // this program's own
    rv::test::writeText(folder / "3-Ink.gcode", "G0 X0\n");  // not a program's tool file
    rv::test::writeText(folder / "4-Felt.gcode", "; --- v 1 ---\n; G-Code file name: other.gcode\n");
    startSplitRun(folder);
    files.savedHeader = header;
    // First use gives 1-Pens, 2-Brushes and 3-Ink. 4-Felt belongs to another program too, but this
    // run does not write it, so it is not told.
    for (const char *key : {"Pens", "Brushes", "Ink"})
        files.write("G0\n", {key});
    EXPECT_THAT(files.replacedSplitFilesOfOthers(), ElementsAre("1-Pens.gcode of first.gcode"));
}

TEST_F(GCodeOutputFilesTest, MissingFoldersAreCreatedWithTheirAncestors)
{
    // None of these folders exists yet. The split folder is set after openMain(), so it is made
    // when the first key is written. No header was set, so the split file holds the text alone.
    const fs::path deep = folder / "a" / "b" / "c";
    ASSERT_TRUE(files.openMain((deep / "main.gcode").string()));
    files.splitMode = true;
    files.splitFolder = (folder / "x" / "y").string();
    files.write("G0\n", {"Pens"});
    ASSERT_TRUE(files.commitAll());
    EXPECT_EQ(readText(deep / "main.gcode"), "G0\n");
    EXPECT_EQ(readText(folder / "x" / "y" / "1-Pens.gcode"), "G0\n");
}

// While splitMode is off, the split folder and the keys given to write() have no effect on disk.
TEST_F(GCodeOutputFilesTest, WithoutSplitModeOnlyTheMainFileIsWritten)
{
    ASSERT_TRUE(files.openMain((folder / "main.gcode").string()));
    files.splitFolder = folder.string();
    files.write("G0\n", {"Pens"});
    ASSERT_TRUE(files.commitAll());
    EXPECT_THAT(folderEntries(folder), ElementsAre("main.gcode"));
}

TEST_F(GCodeOutputFilesTest, AFolderThatCannotBeMadeIsAWarningAndAnUnopenedFile)
{
    rv::test::writeText(folder / "blocker", "a file, not a folder");
    const fs::path unreachable = folder / "blocker" / "sub" / "main.gcode";
    EXPECT_FALSE(files.openMain(unreachable.string()));
    // One call gives two warnings: making the folder fails first, then opening the file in it.
    // failure() keeps the second, which names the target.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].rfind("Filesystem error: ", 0), 0u) << warnings[0];
    EXPECT_EQ(warnings[1], "Could not write " + unreachable.string() + ": Not a directory");
    EXPECT_EQ(files.failure(), warnings[1]);

    // A split file that can't be opened fails the run: that key's program would be missing.
    ASSERT_TRUE(files.openMain((folder / "main.gcode").string()));
    files.splitMode = true;
    files.splitFolder = (folder / "blocker").string();
    files.write("lost\n", {"Pens"});
    EXPECT_TRUE(files.fileNames().empty());
    // The message is about the split file: the failure of the earlier openMain() does not carry
    // over into the run that the next one starts.
    EXPECT_EQ(files.failure(),
        "Could not write " + (folder / "blocker" / "1-Pens.gcode").string() + ": Not a directory");
    // A usable folder does not revive the run. The commit puts nothing in place, not even the main
    // file that did open, and its temporary goes as well.
    files.splitFolder = (folder / "split").string();
    files.write("not written\n", {"Pens"});
    EXPECT_FALSE(files.commitAll());
    EXPECT_THAT(folderEntries(folder), ElementsAre("blocker"));
}

TEST_F(GCodeOutputFilesTest, AFailedWriteLeavesTheTargetAlone)
{
    const fs::path target = folder / "main.gcode";
    rv::test::writeText(target, "good old program\n");
    ASSERT_TRUE(files.openMain(target.string()));
    const fs::path temporary = files.mainTemporaryPath();
    {
        rv::test::FileSizeLimit limit(64);
        // 1000 bytes against a limit of 64. The failure is known right after this call, not first
        // at the commit.
        files.write(std::string(1000, 'x'), {});
    }
    EXPECT_EQ(files.failure(), "Could not write " + target.string() + ": File too large");
    // Nothing is written after the first failure, though there is room again.
    const auto sizeAfterFailure = fs::file_size(temporary);
    files.write("G0\n", {});
    EXPECT_EQ(fs::file_size(temporary), sizeAfterFailure);

    EXPECT_FALSE(files.commitAll());
    EXPECT_EQ(readText(target), "good old program\n");
    EXPECT_THAT(folderEntries(folder), ElementsAre("main.gcode"));
    // The commit fails because of the earlier error and does not report it a second time.
    EXPECT_THAT(warnings, ElementsAre(files.failure()));
}

TEST_F(GCodeOutputFilesTest, AReadOnlyFolderIsNamedWithItsReason)
{
    rv::test::RefusingFolder disk(QString::fromStdString((folder / "disk").string()));
    if (!disk.isReady())
        GTEST_SKIP() << disk.skipReason().toStdString();
    ASSERT_TRUE(disk.refuse(rv::test::RefusingFolder::Refusal::ReadOnly));
    const fs::path target = folder / "disk" / "main.gcode";
    EXPECT_FALSE(files.openMain(target.string()));
    EXPECT_EQ(files.failure(), "Could not write " + target.string() + ": Read-only file system");
    // The folder exists, so there is no warning about making it, just the one about the file.
    EXPECT_THAT(warnings, ElementsAre(files.failure()));
}

// Temporaries that killed runs left go before a run writes into their folder;
// other files, like names, stay.
TEST_F(GCodeOutputFilesTest, StrayTemporariesGoBeforeTheFirstWriteIntoAFolder)
{
    // The strays set up below end in .tmp- and six letters or digits. main.gcode.tmp-abc has only
    // three, and notes.tmp-Qq1Qq1.txt goes on after them, so both have to stay.
    const std::vector<std::string> kept {"main.gcode", "main.gcode.tmp-abc", "notes.tmp-Qq1Qq1.txt"};
    for (const std::string &name : kept)
        rv::test::writeText(folder / name, "kept");
    rv::test::writeText(folder / "main.gcode.tmp-Ab3dE9", "left by a killed run");
    fs::create_directories(folder / "split");
    rv::test::writeText(folder / "split" / "1-Pens.gcode.tmp-Zz9Zz9", "left by a killed run");

    startSplitRun(folder / "split");
    // Starting the run leaves the split folder as it is; it is cleaned once a key's text is to be
    // written there.
    EXPECT_THAT(folderEntries(folder / "split"), ElementsAre("1-Pens.gcode.tmp-Zz9Zz9"));
    files.write("G0\n", {"Pens"});
    ASSERT_TRUE(files.commitAll());
    EXPECT_THAT(folderEntries(folder),
        ElementsAre("main.gcode", "main.gcode.tmp-abc", "notes.tmp-Qq1Qq1.txt", "split"));
    EXPECT_THAT(folderEntries(folder / "split"), ElementsAre("1-Pens.gcode"));
}

TEST_F(GCodeOutputFilesTest, ATargetThatCannotBeReplacedFailsTheCommit)
{
    // A folder where the file should go: the rename over it fails.
    fs::create_directories(folder / "main.gcode");
    // Opening succeeds because the text goes to a temporary first; the folder in the way matters
    // only at the commit.
    ASSERT_TRUE(files.openMain((folder / "main.gcode").string()));
    files.write("G0\n", {});
    EXPECT_FALSE(files.commitAll());
    EXPECT_TRUE(fs::is_directory(folder / "main.gcode"));
    EXPECT_THAT(folderEntries(folder), ElementsAre("main.gcode"));
    ASSERT_EQ(warnings.size(), 1u);
}

// The tools' files go in place in their numbers' order and the main program
// last: the second tool's can't, so the main program stays as it was and the
// failure names the file already replaced.
TEST_F(GCodeOutputFilesTest, AToolsFileThatCannotReplaceItsTargetLeavesTheMainProgram)
{
    rv::test::writeText(folder / "main.gcode", "good old program\n");
    fs::create_directories(folder / "2-Brushes.gcode");
    startSplitRun(folder);
    files.write("G1 X1\n", {"Pens"});
    files.write("G1 X2\n", {"Brushes"});
    EXPECT_FALSE(files.commitAll());

    EXPECT_EQ(readText(folder / "main.gcode"), "good old program\n");
    // A file already put in place is not rolled back, which is why the failure text has to list
    // it.
    EXPECT_EQ(readText(folder / "1-Pens.gcode"), "(header)\nG1 X1\n");
    EXPECT_EQ(files.failure(),
        "Could not replace " + (folder / "2-Brushes.gcode").string() + ": Is a directory. Already saved: "
            + (folder / "1-Pens.gcode").string() + ". The other files were not saved.");
    EXPECT_THAT(warnings, ElementsAre(files.failure()));
    // The temporaries of Brushes and of the main program are gone, though neither took its
    // target's place.
    EXPECT_THAT(folderEntries(folder), ElementsAre("1-Pens.gcode", "2-Brushes.gcode", "main.gcode"));
}

TEST_F(GCodeOutputFilesTest, ANewFileGetsOrdinaryPermissionsAndAReplacedOneKeepsItsOwn)
{
    // Nothing is written in this run, yet the commit still creates the file.
    ASSERT_TRUE(files.openMain((folder / "new.gcode").string()));
    ASSERT_TRUE(files.commitAll());
    EXPECT_EQ(fs::status(folder / "new.gcode").permissions(),
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

    const fs::path kept = folder / "kept.gcode";
    rv::test::writeText(kept, "old");
    // This is 0600, while a new file gets 0644. A rename puts a different file in place, which
    // brings its own mode, so the old mode has to be carried over to it.
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(files.openMain(kept.string()));
    ASSERT_TRUE(files.commitAll());
    EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(GCodeOutputFilesTest, AProgramSavedOverALinkReplacesTheFileItLeadsTo)
{
    fs::create_directories(folder / "card");
    const fs::path real = folder / "card" / "drawing.gcode";
    rv::test::writeText(real, "old program\n");
    const fs::path link = folder / "drawing.gcode";
    fs::create_symlink(real, link);

    // Renaming onto the link itself would replace the link and leave the file in card with its old
    // text, so the link has to be followed to its target first.
    ASSERT_TRUE(files.openMain(link.string()));
    files.write("G0 X1\n", {});
    ASSERT_TRUE(files.commitAll());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readText(real), "G0 X1\n");
    EXPECT_THAT(folderEntries(folder / "card"), ElementsAre("drawing.gcode"));
}

TEST(GCodeOutputFilesNames, Cleaning)
{
    struct Case
    {
        std::string key;
        std::string name;
    };
    // Reserved and control characters each become one underscore, spaces and dots at the ends are
    // dropped, and if nothing is left the name is Tool. The limit is 200 bytes: 198 letters and a
    // two-byte character fit exactly, while after 199 only half of it would, so it is left out
    // whole. The literal with \x7f is in two pieces because b is a hex digit and would be read as
    // part of the escape.
    const Case cases[] = {
        {"Pens", "Pens"},
        {"", "Tool"},
        {". . .", "Tool"},
        {" a/b. ", "a_b"},
        {"x:y", "x_y"},
        {"a..b", "a..b"},
        {"inner space", "inner space"},
        {"/\\:*?\"<>|\t\n\r", "____________"},
        {std::string("a\x01\x1f\x7f"
                     "b"),
            "a___b"},
        {"#1 (Rot+Blau) - Grün", "#1 (Rot+Blau) - Grün"},
        {std::string(250, 'k'), std::string(200, 'k')},
        // 199 ASCII bytes and a two-byte "ü": the cut may not split the character.
        {std::string(199, 'k') + "\xc3\xbc" + "zz", std::string(199, 'k')},
        {std::string(198, 'k') + "\xc3\xbc" + "zz", std::string(198, 'k') + "\xc3\xbc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(rv::gcode::GCodeOutputFiles::sanitizeFileName(c.key), c.name);
    }
}

}  // namespace
