/*
 * Checks the static functions that read card listings, using literal reply bodies: the line based
 * format, its validator and counters, the JSON format and the path helpers. No model object or
 * event loop is needed, and as each function works on its arguments alone, the tests can run in
 * any order. Most are tables whose label or body is added to the failure trace. Parsing,
 * validating and counting are separate steps, and several cases show one of them accepting what
 * another refuses.
 */
#include <gtest/gtest.h>

#include "plotter/SdFilesModel.h"

using rv::plotter::SdFileEntry;
using rv::plotter::SdFileEntryList;
using rv::plotter::sdFilesModel;

namespace {

// "path" plus "/" for a folder, "*" for a completed file.
QStringList describe(const SdFileEntryList &entries)
{
    QStringList out;
    for (const SdFileEntry &entry : entries)
        out.append(entry.fullPath + (entry.isDirectory ? "/" : "") + (entry.completed ? "*" : ""));
    return out;
}

// The terminator declares zero entries whatever the lines hold. The parser does not check the
// count; that is left to its caller.
QByteArray sdcache(const QByteArray &lines)
{
    return "SDCACHE-BEGIN\n" + lines + "SDCACHE-END n=0\nok\n";
}

}  // namespace

TEST(SdCacheListing, EntryLinesGiveNamesPathsAndMarks)
{
    const SdFileEntryList entries = sdFilesModel::parseSdCacheListing(sdcache("F|g|0|\u2713a.gcode\n"
                                                                              "D|d|0|\u2713old\n"
                                                                              "F|gcode|0|a|b.gcode\n"
                                                                              "F|t|0|notes.txt\n"
                                                                              "f|g|0|lower.gcode\n"
                                                                              "F|g|0\n"));
    // Three of the six lines give no entry: the one of kind t, the one with a lower case f and the
    // one without a name field.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].name, QString("a.gcode"));
    EXPECT_EQ(entries[0].fullPath, QString("\u2713a.gcode"));
    EXPECT_TRUE(entries[0].completed);
    // The line format has no size field, so the size stays empty.
    EXPECT_TRUE(entries[0].size.isEmpty());
    // Only files can be completed. On a folder the mark is an ordinary part of the name.
    EXPECT_EQ(entries[1].name, QString("\u2713old"));
    EXPECT_TRUE(entries[1].isDirectory);
    EXPECT_FALSE(entries[1].completed);
    // The line is split at the first three bars only, so a bar inside the name survives.
    EXPECT_EQ(entries[2].name, QString("a|b.gcode"));
    EXPECT_EQ(entries[2].fullPath, QString("a|b.gcode"));
}

TEST(SdCacheListing, TreeHiddenEntriesAndDepthFields)
{
    struct Case
    {
        const char *label;
        QByteArray lines;
        QStringList expected;
    };
    // A depth with no open folder above it falls back to the deepest one there is, so deep.gcode
    // at depth 2 goes into jobs. A hidden folder hides what follows until a named entry at its own
    // depth or higher: .trash at 1 swallows depths 2 and 3, and keep.gcode at 1 ends it. A depth
    // that is not a number or overflows reads as 0, while a negative one drops its line and leaves
    // the open folder as it was.
    const Case cases[] = {
        {"nested paths", "D|d|0|jobs\nD|d|1|a\nF|g|2|x.gcode\nF|g|1|y.gcode\n",
            {"jobs/", "jobs/a/", "jobs/a/x.gcode", "jobs/y.gcode"}},
        {"deeper than the stack", "D|d|0|jobs\nF|g|2|deep.gcode\n", {"jobs/", "jobs/deep.gcode"}},
        {"hidden folder hides its subtree",
            "D|d|0|jobs\nD|d|1|.trash\nD|d|2|in\nF|g|3|x.gcode\nF|g|1|keep.gcode\n",
            {"jobs/", "jobs/keep.gcode"}},
        {"empty name keeps the subtree hidden", "D|d|0|.trash\nF|g|0|\nF|g|1|x.gcode\nF|g|0|z.gcode\n",
            {"z.gcode"}},
        {"system folder hidden only at the root",
            "D|d|0|system volume information\nD|d|0|jobs\nD|d|1|System Volume Information\n",
            {"jobs/", "jobs/System Volume Information/"}},
        {"recycle bin at the root", "D|d|0|$recycle.bin\nF|g|1|x.gcode\n", {}},
        {"dot files at any depth", "F|g|0|.keep\nD|d|0|jobs\nF|g|1|.keep\n", {"jobs/"}},
        {"unreadable depths read as 0", "D|d|0|jobs\nF|g|abc|a.gcode\nD|d|0|more\nF|g|99999999999|b.gcode\n",
            {"jobs/", "a.gcode", "more/", "b.gcode"}},
        {"negative depth is left out", "D|d|0|jobs\nF|g|-1|a.gcode\nF|g|1|b.gcode\n",
            {"jobs/", "jobs/b.gcode"}},
        {"CRLF and indentation", "  D|d|0|jobs\r\n\tF|g|1|a.gcode \r\n", {"jobs/", "jobs/a.gcode"}},
        {"lone CR line ends", "D|d|0|jobs\rF|g|1|a.gcode\rF|g|0|b.gcode\r",
            {"jobs/", "jobs/a.gcode", "b.gcode"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(describe(sdFilesModel::parseSdCacheListing(sdcache(c.lines))), c.expected);
    }
}

TEST(SdCacheListing, NestingDeeperThanACardCanHoldIsLeftOut)
{
    // Each line opens a folder inside the one before, 1000 levels down.
    QByteArray lines;
    for (int depth = 0; depth < 1000; ++depth)
        lines += "D|d|" + QByteArray::number(depth) + "|f\n";
    const SdFileEntryList entries = sdFilesModel::parseSdCacheListing(sdcache(lines));
    ASSERT_EQ(entries.size(), 129);
    EXPECT_EQ(entries.last().depth, 128);
    // Depths 0 to 128 are kept, which makes 129 entries. The last path has 129 names of one letter
    // and 128 slashes, 257 characters.
    EXPECT_EQ(entries.last().fullPath.size(), 129 * 2 - 1);
}

TEST(SdCacheListing, CountedLinesIncludeWhatTheParserDrops)
{
    const QByteArray body = sdcache("F|t|0|notes.txt\nF|g|0|.keep\nF|g\nD|x\nX|g|0|a\nF-g|0|b\n");
    // Whatever starts with "F|" or "D|" is counted, even when cut short, so that the number can be
    // compared with the one the plotter declares. The X line and the "F-" line are not counted.
    EXPECT_EQ(sdFilesModel::countSdCacheEntryLines(body), 4);
    EXPECT_TRUE(sdFilesModel::parseSdCacheListing(body).isEmpty());
}

TEST(SdCacheListing, Validator)
{
    struct Case
    {
        QByteArray body;
        bool valid;
        QString error;
    };
    // Blank lines and spaces before the header are accepted, but its letters must be upper case.
    const Case cases[] = {
        {"\n\n  SDCACHE-BEGIN\nF|g|0|a.gcode\nSDCACHE-END\nok\n", true, {}},
        {"sdcache-begin\nSDCACHE-END\n", false, "missing sdcache header"},
        {"", false, "missing sdcache header"},
        {"SDCACHE-BEGIN\nF|g|0|a.gcode\n", false, "missing sdcache terminator"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        // Starting from a leftover text shows that success clears the error. The null check below
        // is stricter than the comparison, since a null QString equals an empty one.
        QString error = "stale";
        EXPECT_EQ(sdFilesModel::validateSdCacheReply(c.body, error), c.valid);
        EXPECT_EQ(error, c.error);
        if (c.valid)
            EXPECT_TRUE(error.isNull());
    }
}

TEST(SdCacheListing, CompletenessFlagAndDeclaredCount)
{
    struct Case
    {
        QByteArray body;
        bool complete;
        int declared;
    };
    // Only complete=0 makes a listing incomplete; a missing or empty field counts as complete. The
    // count comes from the terminator line alone, so n=5 above the header is ignored, and a
    // missing, unreadable or overflowing number gives -1. The last body has no terminator and
    // still reads as complete, so the frame has to be validated separately.
    const Case cases[] = {
        {"SDCACHE-BEGIN\nSDCACHE-END n=12 complete=0\n", false, 12},
        {"SDCACHE-BEGIN\nSDCACHE-END n=3 complete=1\n", true, 3},
        {"SDCACHE-BEGIN\nSDCACHE-END complete=", true, -1},
        {"SDCACHE-BEGIN\nSDCACHE-END\n", true, -1},
        {"SDCACHE-BEGIN\nSDCACHE-END n=x\n", true, -1},
        {"n=5\nSDCACHE-BEGIN\nSDCACHE-END\n", true, -1},
        {"SDCACHE-BEGIN\nSDCACHE-END n=99999999999\n", true, -1},
        {"SDCACHE-BEGIN\nF|g|0|a.gcode\n", true, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        EXPECT_EQ(sdFilesModel::sdCacheListingComplete(c.body), c.complete);
        EXPECT_EQ(sdFilesModel::sdCacheDeclaredCount(c.body), c.declared);
    }
}

TEST(JsonListing, FoldersFilesAndFilters)
{
    const QByteArray body = R"({"files":[
        {"name":"jobs","size":"-1","children":[{"name":"a.gcode","size":"1.2 KB"},{"name":".hidden.gcode","size":"1"}]},
        {"name":"box","size":"12","children":[]},
        {"name":"notes.txt","size":"3"},
        {"name":"A.GCODE","size":"3"},
        {"name":"\u2713done.nc","size":"4"},
        {"name":"","size":"-1","children":[{"name":"lost.gcode","size":"1"}]},
        {"name":"System Volume Information","size":"-1"},
        {"size":"5"},
        7
    ]})";
    const SdFileEntryList entries = sdFilesModel::parseJsonFileList(body);
    // Size "-1" or a children array makes a folder, so box is one despite its size of 12. An entry
    // without a name is dropped together with its children, and A.GCODE fails on its upper case
    // ending.
    EXPECT_EQ(describe(entries), QStringList({"jobs/", "jobs/a.gcode", "box/", "\u2713done.nc*"}));
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[1].depth, 1);
    EXPECT_EQ(entries[1].size, QString("1.2 KB"));
    EXPECT_TRUE(entries[2].size.isEmpty());
    EXPECT_EQ(entries[3].name, QString("done.nc"));
}

TEST(JsonListing, BodiesWithoutAFilesObjectGiveNothing)
{
    // In turn: an array at the top, broken JSON, files as an object and not an array, and an empty
    // body. Each gives an empty list and no error, so the caller cannot tell them from an empty
    // card.
    for (const QByteArray body : {QByteArray(R"([{"name":"a.gcode"}])"), QByteArray("{not json"),
             QByteArray(R"({"files":{"name":"a.gcode"}})"), QByteArray()}) {
        SCOPED_TRACE(body.toStdString());
        EXPECT_TRUE(sdFilesModel::parseJsonFileList(body).isEmpty());
    }
}

TEST(CardPaths, JoinAndParent)
{
    EXPECT_EQ(sdFilesModel::joinPath("", "a.gcode"), QString("a.gcode"));
    EXPECT_EQ(sdFilesModel::joinPath("jobs", "a.gcode"), QString("jobs/a.gcode"));
    // The slash is added to any folder that is not empty, with no tidying, so folder paths must
    // come without a trailing slash.
    EXPECT_EQ(sdFilesModel::joinPath("jobs/", "a.gcode"), QString("jobs//a.gcode"));
    EXPECT_EQ(sdFilesModel::parentPath("jobs/a/x.gcode"), QString("jobs/a"));
    // The parent of a top level file is the empty path, which is also how the root is written.
    EXPECT_EQ(sdFilesModel::parentPath("x.gcode"), QString());
}
