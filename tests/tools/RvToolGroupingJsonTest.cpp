/*
 * Checks how a toolset reads from and writes to JSON, both in memory and in its file in the
 * toolset folder. Most cases start from a toolset filled through fromJson, then save, delete or
 * read again and compare members, flags, UUID and file bytes. A signal log attached after the
 * filling records just what the tested step announces. Cases that touch the disk first prepare or
 * remove the shared toolset folder, so they don't depend on files left by another case.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ToolsetFolder.h"
#include "rvtest/FileSizeLimit.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/SignalLog.h"
#include "rvtest/TestFiles.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/ToolPaths.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The JSON comes from a real tool, so it carries an identity besides name and width. Two calls
// therefore give two different tools, while using one returned object twice gives a duplicate.
QJsonObject toolJson(const QString &name, float width)
{
    rv::tools::RvTool tool;
    tool.setName(name);
    tool.setToolWidth(width);
    return tool.toJson();
}

// Two members, two machines and a version: every key carries a value.
void fill(rv::tools::RvToolGrouping &toolset)
{
    // There is no "isCustom" key here, so the filled toolset reads as not custom. The save tests
    // need that starting point to see the flag change.
    toolset.fromJson({
        {"name", "Fineliners"},
        {"description", "Black and blue"},
        {"uuid", "{00000003-0000-0000-0000-000000001000}"},
        {"tools", QJsonArray {toolJson("Black", 0.3f), toolJson("Blue", 0.5f)}},
        {"compatibleMachines", QJsonArray {1, 4}},
        {"toolsetVersion", QJsonObject {{"versionMajor", 1}, {"versionMinor", 2}, {"versionPatch", 3}}},
    });
}

// Names come in the order of the tool model, so comparing with ElementsAre also checks the member
// order.
QStringList memberNames(const rv::tools::RvToolGrouping &toolset)
{
    QStringList names;
    for (const rv::tools::RvTool *tool : toolset.toolModel()->getTools())
        names << tool->name();
    return names;
}

}  // namespace

TEST(RvToolGroupingJson, SaveWritesTheSevenKeysSortedAndReadsBackEqual)
{
    const QString folder = freshToolsetFolder();
    rv::tools::RvToolGrouping toolset;
    fill(toolset);
    // The flag must be false here, or the check after the save would prove nothing.
    ASSERT_FALSE(toolset.isCustom());
    rv::test::SignalLog log(&toolset);

    ASSERT_TRUE(toolset.saveToFile());
    EXPECT_TRUE(toolset.isCustom());
    // Saving turns isCustom from false to true without isCustomChanged(), unlike a call of
    // setIsCustom(true).
    EXPECT_THAT(log.entries(), IsEmpty());
    EXPECT_THAT(
        QDir(folder).entryList(QDir::Files), ElementsAre("{00000003-0000-0000-0000-000000001000}.json"));
    EXPECT_EQ(toolset.fileName(), folder + "/{00000003-0000-0000-0000-000000001000}.json");

    const QByteArray bytes = rv::test::readFileBytes(toolset.fileName());
    const QJsonObject written = QJsonDocument::fromJson(bytes).object();
    // QJsonObject sorts its keys itself, so this proves which keys exist but not their order in
    // the file. The loop over the raw bytes below checks that.
    EXPECT_THAT(written.keys(),
        ElementsAre(
            "compatibleMachines", "description", "isCustom", "name", "tools", "toolsetVersion", "uuid"));
    // The file already holds the new flag, although the toolset was not custom when the save
    // began.
    EXPECT_EQ(written["isCustom"], QJsonValue(true));
    EXPECT_EQ(written["uuid"], QJsonValue("{00000003-0000-0000-0000-000000001000}"));
    EXPECT_EQ(written["compatibleMachines"], QJsonValue(QJsonArray {1, 4}));
    // Indented by four spaces, top-level keys in name order.
    qsizetype previous = -1;
    for (const char *key :
        {"compatibleMachines", "description", "isCustom", "name", "tools", "toolsetVersion", "uuid"}) {
        // The line break and exactly four spaces match top-level keys only; the "name" of a member
        // tool is indented deeper. A missing key gives -1, which is never greater than the
        // previous position, so it fails as well.
        const qsizetype at = bytes.indexOf(QByteArray("\n    \"") + key + "\":");
        EXPECT_GT(at, previous) << key;
        previous = at;
    }

    rv::tools::RvToolGrouping reread;
    ASSERT_TRUE(reread.loadJsonFromFile(toolset.fileName()));
    EXPECT_EQ(reread.toJson(), toolset.toJson());
    EXPECT_EQ(reread.uuid(), toolset.uuid());
    EXPECT_THAT(memberNames(reread), ElementsAre("Black", "Blue"));
    // Members keep their identity through the file, not just their name and settings.
    EXPECT_EQ(reread.toolModel()->getToolIDByIndex(1), toolset.toolModel()->getToolIDByIndex(1));
    EXPECT_EQ(reread.toolsetVersion(), rv::tools::RvVersionNumber(1, 2, 3));
    EXPECT_TRUE(reread.isCustom());
}

TEST(RvToolGroupingJson, SaveFailsWithoutTheFolder)
{
    // The folder path is asked for again after the save, to show that a failed save doesn't create
    // the folder.
    QDir(rv::tools::ToolPaths::toolsetFolder()).removeRecursively();
    rv::tools::RvToolGrouping toolset;
    rv::test::SignalLog log(&toolset);
    EXPECT_FALSE(toolset.saveToFile());
    EXPECT_FALSE(toolset.isCustom());
    EXPECT_THAT(log.entries(), IsEmpty());
    EXPECT_FALSE(QDir(rv::tools::ToolPaths::toolsetFolder()).exists());
}

TEST(RvToolGroupingJson, FailedWriteLeavesTheOldFileIntact)
{
    const QString folder = freshToolsetFolder();
    rv::tools::RvToolGrouping toolset;
    fill(toolset);
    ASSERT_TRUE(toolset.saveToFile());
    const QByteArray before = rv::test::readFileBytes(toolset.fileName());
    // The old file must be well above the 1024 bytes allowed below. The second save differs only
    // in name and flag, so it is about as large and is sure to hit the limit.
    ASSERT_GT(before.size(), 2048);

    toolset.setName("Renamed");
    // The first save made the toolset custom. Resetting the flag lets the last check tell whether
    // the failed save set it again.
    toolset.setIsCustom(false);
    {
        // The limit lives only in this block, so it covers the save and not the checks that
        // follow.
        const rv::test::FileSizeLimit diskFull(1024);
        EXPECT_FALSE(toolset.saveToFile());
    }
    EXPECT_EQ(rv::test::readFileBytes(toolset.fileName()), before);
    // One file means that the failed attempt leaves no partial or temporary file beside the old
    // one.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    // Only a save that lands makes the toolset custom.
    EXPECT_FALSE(toolset.isCustom());
}

TEST(RvToolGroupingJson, DeleteFromDisk)
{
    freshToolsetFolder();
    rv::tools::RvToolGrouping toolset;
    // Nothing has been saved yet: deleting a file that doesn't exist counts as success.
    EXPECT_TRUE(toolset.deleteFromDisk());
    ASSERT_TRUE(toolset.saveToFile());
    ASSERT_TRUE(QFile::exists(toolset.fileName()));
    EXPECT_TRUE(toolset.deleteFromDisk());
    EXPECT_FALSE(QFile::exists(toolset.fileName()));
}

TEST(RvToolGroupingJson, UuidTexts)
{
    struct Case
    {
        // Held as a JSON value rather than a string, so that a number such as 42 can be tried too.
        QJsonValue uuid;
        const char *expected;
    };
    // Texts that are no usable UUID give their name-based (v5) UUID in the
    // namespace {9f7eab0e-7c2c-5f02-a6d2-f9c0b6d4b111}, worked out with an
    // independent RFC 4122 implementation.
    const Case cases[] = {
        {"{00000003-0000-0000-0000-000000001000}", "{00000003-0000-0000-0000-000000001000}"},
        {"00000003-0000-0000-0000-000000001000", "{00000003-0000-0000-0000-000000001000}"},
        {"{ABCDEF01-2345-6789-ABCD-EF0123456789}", "{abcdef01-2345-6789-abcd-ef0123456789}"},
        {"not a uuid", "{dc7da434-808b-5a6d-875b-8f6f58d8c696}"},
        {"{not a uuid}", "{dc7da434-808b-5a6d-875b-8f6f58d8c696}"},
        {"", "{2f06b3fc-7c82-5748-be9a-0f47532fedeb}"},
        {42, "{2f06b3fc-7c82-5748-be9a-0f47532fedeb}"},
        {"00000000-0000-0000-0000-000000000000", "{132ee802-695a-5556-b99e-c5d27d222594}"},
        {"{00000000-0000-0000-0000-000000000000}", "{132ee802-695a-5556-b99e-c5d27d222594}"},
        {"../../etc/passwd", "{4bebbf65-9dd8-5c25-88cc-103a76a8c7ea}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uuid.toVariant().toString().toStdString());
        // Each text is read into two fresh toolsets, because the replacement UUID must depend on
        // the text alone and be the same at every read.
        for (int read = 0; read < 2; ++read) {
            rv::tools::RvToolGrouping toolset;
            ASSERT_TRUE(toolset.fromJson({{"uuid", c.uuid}}));
            EXPECT_EQ(toolset.toJson()["uuid"].toString().toStdString(), c.expected);
            // The file name is built from the resulting UUID and not from the text read, so the
            // slashes and dots of "../../etc/passwd" never reach the path.
            EXPECT_EQ(toolset.fileName(), rv::tools::ToolPaths::toolsetFolder() + "/" + c.expected + ".json");
        }
    }
}

TEST(RvToolGroupingJson, EmptyObjectReadsTheDefaults)
{
    rv::tools::RvToolGrouping toolset;
    // Filling first makes sure that the defaults replace existing values instead of merely being
    // absent.
    fill(toolset);
    toolset.setIsCustom(true);
    const QUuid before = toolset.uuid();

    ASSERT_TRUE(toolset.fromJson({}));
    EXPECT_EQ(toolset.name(), QString());
    EXPECT_EQ(toolset.description(), QString());
    EXPECT_FALSE(toolset.uuid().isNull());
    // A missing "uuid" key gives the toolset a new identity; it neither keeps the former one nor
    // becomes null.
    EXPECT_NE(toolset.uuid(), before);
    EXPECT_FALSE(toolset.isCustom());
    EXPECT_EQ(toolset.toolCount(), 0);
    EXPECT_THAT(toolset.compatibleMachines(), IsEmpty());
    EXPECT_EQ(toolset.toolsetVersion(), rv::tools::RvVersionNumber(1, 2, 3));  // kept
}

TEST(RvToolGroupingJson, MistypedKeysReadAsDefaults)
{
    rv::tools::RvToolGrouping toolset;
    fill(toolset);
    // A value of the wrong type is not converted, so the string "true" doesn't make the toolset
    // custom. Reading still returns true, and the version is the one value that keeps its former
    // content.
    ASSERT_TRUE(toolset.fromJson({
        {"name", 5},
        {"description", QJsonArray {"x"}},
        {"isCustom", "true"},
        {"tools", QJsonObject {{"0", toolJson("Black", 0.3f)}}},
        {"compatibleMachines", "1,2"},
        {"toolsetVersion", "2.0.0"},
    }));
    EXPECT_EQ(toolset.name(), QString());
    EXPECT_EQ(toolset.description(), QString());
    EXPECT_FALSE(toolset.isCustom());
    EXPECT_EQ(toolset.toolCount(), 0);
    EXPECT_THAT(toolset.compatibleMachines(), IsEmpty());
    EXPECT_EQ(toolset.toolsetVersion(), rv::tools::RvVersionNumber(1, 2, 3));

    // Machines that are no whole int read as 0.
    toolset.fromJson({{"compatibleMachines", QJsonArray {1, 2, 2.5, 3e9, -4, "5", true}}});
    // 2.5 is not whole, 3e9 is above the largest 32-bit int (2147483647), and "5" and true are no
    // numbers. Each keeps its place as 0, so seven entries stay seven.
    EXPECT_THAT(toolset.compatibleMachines(), ElementsAre(1, 2, 0, 0, -4, 0, 0));
}

TEST(RvToolGroupingJson, MembersThatCantBeReadAreDropped)
{
    const QJsonObject black = toolJson("Black", 0.3f);
    rv::tools::RvToolGrouping toolset;
    // Of the seven entries, 5 and "Red" are no objects, the empty object and the one with just a
    // name don't make a tool, and the second black repeats an identity. Black and Blue remain, in
    // their order.
    ASSERT_TRUE(toolset.fromJson({{"tools",
        QJsonArray {
            5, black, "Red", toolJson("Blue", 0.5f), QJsonObject {}, black, QJsonObject {{"name", "x"}}}}}));
    EXPECT_THAT(memberNames(toolset), ElementsAre("Black", "Blue"));
    // No stray tool is left as a child: only the tool model and the members.
    EXPECT_EQ(toolset.children().size(), 3);
    for (const rv::tools::RvTool *tool : toolset.toolModel()->getTools())
        EXPECT_EQ(tool->parent(), &toolset);
}

TEST(RvToolGroupingJson, ReadingReplacesMembersAndAnnouncesOnlyTheTools)
{
    rv::tools::RvToolGrouping toolset;
    fill(toolset);
    QPointer<rv::tools::RvTool> former(toolset.toolModel()->getTool(0));
    rv::test::SignalLog log(&toolset);

    rv::tools::RvTool brush;
    brush.setType(rv::tools::RvTool::Paintbrush);
    ASSERT_TRUE(toolset.fromJson({{"name", "Brushes"}, {"description", "Round"}, {"isCustom", true},
        {"tools", QJsonArray {brush.toJson()}}}));
    // The former member is deleted during the read itself, so pointers to members must not be kept
    // across fromJson.
    EXPECT_TRUE(former.isNull());
    EXPECT_EQ(toolset.toolCount(), 1);
    EXPECT_TRUE(toolset.hasBrushTools());
    EXPECT_EQ(toolset.name(), "Brushes");
    // Name, description and isCustom change too, but without signals of their own. Anything
    // showing them must be refreshed in another way after a read.
    EXPECT_THAT(
        log.entries(), ElementsAre("toolCountChanged()", "toolModelChanged()", "hasBrushToolsChanged()"));

    // A member read from JSON is watched for becoming a brush or not.
    log.clear();
    toolset.toolModel()->getTool(0)->setType(rv::tools::RvTool::Felt);
    EXPECT_THAT(log.entries(), ElementsAre("hasBrushToolsChanged()"));
    EXPECT_FALSE(toolset.hasBrushTools());
}

TEST(RvToolGroupingJson, ReadingLeavesTheSignalBlockerAlone)
{
    rv::tools::RvToolGrouping toolset;
    // Reading must leave the blocker as it found it, in both directions: blocked stays blocked
    // here, and unblocked stays unblocked below.
    toolset.signalBlocker().reblock();
    toolset.fromJson({{"name", "Quiet"}});
    EXPECT_TRUE(toolset.signalsBlocked());
    toolset.signalBlocker().unblock();
    toolset.fromJson({{"name", "Loud"}});
    EXPECT_FALSE(toolset.signalsBlocked());
}
