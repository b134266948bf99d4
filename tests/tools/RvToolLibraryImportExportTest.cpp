// Export files of tools and toolsets, and their import as new items, over a
// user toolset, or from a project.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <gtest/gtest.h>

#include "ToolLibraryHarness.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolModel.h"
#include "tools/ToolPaths.h"

using rv::test::MessageCapture;
using rv::test::ToolLibraryHarness;
using rv::test::toolObject;
using rv::test::toolsetObject;

namespace {

// Sends tools and toolsets through JSON files and project objects and checks what the library
// holds afterwards. The tests either export from the library or write a file by hand, then import
// it and compare IDs, names and counts. What an import does depends on the call and on the UUID in
// the data: a plain import makes a new toolset, an overwrite merges into the one with that UUID,
// and a project import reuses a match or installs a copy and returns a map from project tool IDs
// to library ones.
class ToolLibraryImportExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        harness.start();
        library = harness.library.get();
        // QFile does not create folders, so without this the exports and hand-written files would
        // fail to open.
        QDir().mkpath(folder());
    }

    static QString folder() { return QDir::tempPath() + QStringLiteral("/exports"); }
    static QString path(const char *name) { return folder() + QLatin1Char('/') + QLatin1String(name); }
    // Returns an empty object when the file is missing or holds no JSON object, so a failed read
    // shows up as a wrong value in the caller's check.
    static QJsonObject read(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(in.readAll()).object() : QJsonObject();
    }
    // Returns void because ASSERT_TRUE needs that. A failed assertion leaves this helper only, and
    // the test itself goes on. The file is closed when the QFile goes out of scope, so its content
    // is complete once the call returns.
    static void write(const QString &file, const QJsonObject &object)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(object).toJson());
    }
    // Takes the ID as the string that the imports return. It searches the user toolsets only, so a
    // built-in toolset's ID gives null.
    rv::tools::RvToolGrouping *userToolset(const QString &id) const
    {
        return library->groupingModel()->getGroupingByID(QUuid::fromString(id));
    }

    ToolLibraryHarness harness {rv::settings::Machine::Canvero1824};
    rv::tools::RvToolLibrary *library = nullptr;
};

TEST_F(ToolLibraryImportExport, AnExportedToolComesBackAsANewTool)
{
    ASSERT_TRUE(library->createNewTool(QStringLiteral("Exported")));
    rv::tools::RvTool *tool = library->model()->getTool(library->numTools() - 1);
    tool->setToolWidth(0.7f);
    tool->setVersionNumber(QStringLiteral("v2"));
    const QString file = path("tool.json");
    // The three numbers are the version written to the file, in place of the tool's own text "v2".
    ASSERT_TRUE(library->exportToolToFile(tool, file, 3, 4, 5));
    const QJsonObject version = read(file).value(QStringLiteral("versionNumber")).toObject();
    EXPECT_EQ(version,
        (QJsonObject {{QStringLiteral("versionMajor"), 3}, {QStringLiteral("versionMinor"), 4},
            {QStringLiteral("versionPatch"), 5}}));

    // Cleared on the original after the export, so the flags checked on the imported tool cannot
    // be mistaken for those of the source object.
    tool->setIsEdited(false);
    tool->setIsCustom(false);
    ASSERT_TRUE(library->importToolFromFile(file));
    rv::tools::RvTool *imported = library->model()->getTool(library->numTools() - 1);
    EXPECT_NE(imported, tool);
    EXPECT_NE(imported->uniqueID(), tool->uniqueID());
    EXPECT_EQ(imported->name(), QStringLiteral("Exported"));
    EXPECT_FLOAT_EQ(imported->toolWidth(), 0.7f);
    EXPECT_TRUE(imported->isCustom());
    EXPECT_TRUE(imported->isEdited());
    // The version object from the file does not become the tool's version text, which stays empty.
    EXPECT_EQ(imported->versionNumber(), QString());
}

TEST_F(ToolLibraryImportExport, FailedExportsAndImportsChangeNothing)
{
    MessageCapture messages;
    EXPECT_FALSE(library->exportToolToFile(nullptr, path("x.json"), 1, 0, 0));
    EXPECT_FALSE(library->exportGroupingToFile(nullptr, path("x.json"), 1, 0, 0));
    // The folder "missing" does not exist and the export does not create it, so the file cannot be
    // opened. The call has to report this and leave nothing behind.
    const QString unwritable = folder() + QStringLiteral("/missing/x.json");
    EXPECT_FALSE(library->exportGroupingToFile(library->getDefaultGrouping(0), unwritable, 1, 0, 0));
    EXPECT_FALSE(QFile::exists(unwritable));
    EXPECT_TRUE(messages.contains(QStringLiteral("Export Toolset: Couldn't save \"%1\"").arg(unwritable)));

    const int tools = library->numTools();
    const QString notJson = path("bad.json");
    QFile bad(notJson);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // An array cut off before its closing bracket, so the parser rejects the whole file. It is
    // closed before the import to make sure that the bytes are on disk.
    bad.write("[1, 2");
    bad.close();
    EXPECT_FALSE(library->importToolFromFile(notJson));
    EXPECT_TRUE(messages.contains(QStringLiteral("Invalid JSON format in file: \"%1\"").arg(notJson)));
    EXPECT_FALSE(library->importToolFromFile(path("none.json")));
    EXPECT_EQ(library->numTools(), tools);
    const int toolsets = library->groupingModel()->numGroupings();
    // This import returns the new toolset's ID, and an empty string is its sign of failure.
    EXPECT_EQ(library->importGroupingFromFile(notJson), QString());
    EXPECT_EQ(library->groupingModel()->numGroupings(), toolsets);
}

TEST_F(ToolLibraryImportExport, CollisionCodes)
{
    ASSERT_TRUE(library->createNewGrouping(QStringLiteral("Live")));
    rv::tools::RvToolGrouping *live = library->getGroupingByName(QStringLiteral("Live"));
    const QString file = path("live.json");
    ASSERT_TRUE(library->exportGroupingToFile(live, file, 1, 2, 3));
    // The file carries the UUID of the live toolset. 1 means that the UUID and the name both
    // match, 2 that the UUID matches under another name, and 0 that no user toolset has the UUID.
    EXPECT_EQ(library->checkImportCollision(file), 1);
    live->setName(QStringLiteral("Renamed"));
    EXPECT_EQ(library->checkImportCollision(file), 2);
    // Removal goes by row, so the position is looked up first. live must not be used after this
    // line.
    library->groupingModel()->removeGrouping(library->getGroupingsForImport().indexOf(live));
    EXPECT_EQ(library->checkImportCollision(file), 0);

    const QString builtIn = path("builtin.json");
    ASSERT_TRUE(library->exportGroupingToFile(library->getDefaultGrouping(0), builtIn, 1, 2, 3));
    // A built-in toolset with the same UUID does not count as a collision.
    EXPECT_EQ(library->checkImportCollision(builtIn), 0);
    const QString noUuid = path("nouuid.json");
    // Without a UUID there is nothing to match, so the answer is 0.
    write(noUuid, {{QStringLiteral("name"), QStringLiteral("Renamed")}});
    EXPECT_EQ(library->checkImportCollision(noUuid), 0);
}

TEST_F(ToolLibraryImportExport, PlainImportsAreNewToolsetsThroughout)
{
    const QString file = path("set.json");
    const QString fileId = QUuid::createUuid().toString();
    const QJsonObject one = toolObject(QStringLiteral("One"));
    const QJsonObject two = toolObject(QStringLiteral("Two"));
    write(file, toolsetObject(QStringLiteral("Set"), fileId, {one, two}));
    const QString first = library->importGroupingFromFile(file);
    // The same file again: the second import must not find and reuse the first, since each one
    // gets a UUID of its own.
    const QString second = library->importGroupingFromFile(file);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_NE(first, fileId);

    // Starts with the two tool IDs from the file. Each import should add two new ones, 2 + 2 + 2 =
    // 6, and a reused ID would leave the set smaller.
    QSet<QString> ids {
        one.value(QStringLiteral("uniqueID")).toString(), two.value(QStringLiteral("uniqueID")).toString()};
    for (const QString &id : {first, second}) {
        rv::tools::RvToolGrouping *toolset = userToolset(id);
        ASSERT_TRUE(toolset);
        EXPECT_EQ(toolset->name(), QStringLiteral("Set"));
        EXPECT_TRUE(toolset->isCustom());
        // A plain import saves the new toolset at once.
        EXPECT_TRUE(QFile::exists(toolset->fileName()));
        ASSERT_EQ(toolset->toolCount(), 2);
        for (int row = 0; row < 2; ++row) {
            const QString toolId = toolset->getToolIDByIndex(row);
            // Lookup by ID and lookup by row must give the same object, which would fail if a tool
            // got its new ID without the toolset knowing of it.
            EXPECT_EQ(toolset->getToolByID(toolId), toolset->toolModel()->getTool(row));
            ids.insert(toolId);
        }
    }
    EXPECT_EQ(ids.size(), 6);
}

TEST_F(ToolLibraryImportExport, OverwriteUpdatesByNameAndAddsTheRest)
{
    ASSERT_TRUE(library->createNewGrouping(QStringLiteral("Old")));
    rv::tools::RvToolGrouping *existing = library->getGroupingByName(QStringLiteral("Old"));
    // size() turns the returned ID into a condition, as a QString does not convert to bool. An
    // empty ID means that the tool was not made.
    ASSERT_TRUE(
        library->createToolFromDefaultGrouping(0, QStringLiteral("A"), existing->uuid().toString()).size());
    ASSERT_TRUE(
        library->createToolFromDefaultGrouping(0, QStringLiteral("B"), existing->uuid().toString()).size());
    rv::tools::RvTool *a = existing->toolModel()->getTool(0);
    const QString aId = a->uniqueID();
    // Cleared so that the check below can tell that the overwrite sets it again.
    a->setIsEdited(false);

    QJsonObject newA = toolObject(QStringLiteral("A"));
    newA.insert(QStringLiteral("toolWidth"), 2.5);
    const QString file = path("over.json");
    // The file has the UUID of the existing toolset but another name, a changed A, no B, and a C
    // that the toolset lacks.
    write(file,
        toolsetObject(QStringLiteral("New name"), existing->uuid().toString(),
            {newA, toolObject(QStringLiteral("C"))}));
    EXPECT_EQ(library->checkImportCollision(file), 2);
    EXPECT_EQ(library->importGroupingFromFileWithOverwrite(file, true), existing->uuid().toString());
    EXPECT_EQ(existing->name(), QStringLiteral("New name"));
    ASSERT_EQ(existing->toolCount(), 3);
    // A is matched by name and updated in place: it keeps its object, row and library ID, and the
    // file's ID for it is not taken over. Assignments made to the tool by ID therefore still hold.
    EXPECT_EQ(existing->getToolIDByIndex(0), aId);
    EXPECT_FLOAT_EQ(a->toolWidth(), 2.5f);
    EXPECT_TRUE(a->isEdited());
    // B is not in the file and stays all the same. Overwriting merges and does not delete, so C is
    // added after it in row 2.
    EXPECT_EQ(existing->toolModel()->getTool(1)->name(), QStringLiteral("B"));
    EXPECT_EQ(existing->toolModel()->getTool(2)->name(), QStringLiteral("C"));
    EXPECT_NE(existing->getToolIDByIndex(2), newA.value(QStringLiteral("uniqueID")).toString());
    EXPECT_EQ(
        read(existing->fileName()).value(QStringLiteral("name")).toString(), QStringLiteral("New name"));

    // The toolset is gone: the file arrives as a new one.
    const int toolsets = library->groupingModel()->numGroupings();
    // One toolset goes and the import brings one, so the count ends where it was: 3, then 2, then
    // 3 again.
    library->groupingModel()->removeGrouping(library->getGroupingsForImport().indexOf(existing));
    const QString fresh = library->importGroupingFromFileWithOverwrite(file, true);
    EXPECT_FALSE(fresh.isEmpty());
    // The new toolset does not take the UUID from the file, even though that UUID is free again.
    EXPECT_NE(fresh, read(file).value(QStringLiteral("uuid")).toString());
    EXPECT_EQ(library->groupingModel()->numGroupings(), toolsets);
}

TEST_F(ToolLibraryImportExport, AProjectToolsetEqualToABuiltInOneInstallsNothing)
{
    rv::tools::RvToolGrouping *builtIn = library->getDefaultGrouping(0);
    const int toolsets = library->groupingModel()->numGroupings();
    // The project holds exactly what the built-in toolset holds, so the import answers with the
    // built-in one's ID. The tool IDs are the same on both sides, which leaves nothing to map.
    const rv::tools::GroupingImportResult result = library->importGroupingFromProjectJson(builtIn->toJson());
    EXPECT_EQ(result.groupingId, builtIn->uuid().toString());
    EXPECT_TRUE(result.toolIdMap.isEmpty());
    EXPECT_EQ(library->groupingModel()->numGroupings(), toolsets);
    EXPECT_TRUE(QDir(rv::tools::ToolPaths::toolsetFolder()).entryList({QStringLiteral("*.json")}).isEmpty());
    // An object without toolset data gives an empty ID, the sign of failure here too.
    EXPECT_TRUE(library->importGroupingFromProjectJson(QJsonObject()).groupingId.isEmpty());
}

// A project bundle's toolset installs with its overlong names cut, its own
// and its tools', and the project's tool still maps to the installed one.
TEST_F(ToolLibraryImportExport, AProjectToolsetsOverlongNamesInstallCut)
{
    // Both names have 10,000 characters and are cut to their first 200 on import.
    const QJsonObject pen = toolObject(QString(10'000, u'P'));
    const QJsonObject project = toolsetObject(QString(10'000, u'T'), QUuid::createUuid().toString(), {pen});
    const rv::tools::GroupingImportResult installed = library->importGroupingFromProjectJson(project);
    rv::tools::RvToolGrouping *toolset = userToolset(installed.groupingId);
    ASSERT_TRUE(toolset);
    EXPECT_EQ(toolset->name(), QString(200, u'T'));
    ASSERT_EQ(toolset->toolCount(), 1);
    EXPECT_EQ(toolset->toolModel()->getTool(0)->name(), QString(200, u'P'));
    // The map leads from the tool's ID in the project to its ID in the library. It must have an
    // entry even though the two names no longer agree once one of them is cut.
    EXPECT_EQ(installed.toolIdMap.value(QUuid::fromString(pen.value(QStringLiteral("uniqueID")).toString())),
        QUuid::fromString(toolset->getToolIDByIndex(0)));
}

TEST_F(ToolLibraryImportExport, ProjectToolsAreMappedByNameBeforePosition)
{
    const QJsonObject pen = toolObject(QStringLiteral("Pen"));
    const QJsonObject brush = toolObject(QStringLiteral("Brush"));
    const QString projectId = QUuid::createUuid().toString();
    const QJsonObject project = toolsetObject(QStringLiteral("Project"), projectId, {pen, brush});

    // No toolset with this UUID exists yet, so a new one is installed. Its tools get new IDs, and
    // the map holds one entry for each of the two.
    const rv::tools::GroupingImportResult installed = library->importGroupingFromProjectJson(project);
    rv::tools::RvToolGrouping *toolset = userToolset(installed.groupingId);
    ASSERT_TRUE(toolset);
    const QUuid penId = QUuid::fromString(pen.value(QStringLiteral("uniqueID")).toString());
    const QUuid brushId = QUuid::fromString(brush.value(QStringLiteral("uniqueID")).toString());
    ASSERT_EQ(installed.toolIdMap.size(), 2);
    EXPECT_EQ(installed.toolIdMap.value(penId), QUuid::fromString(toolset->getToolIDByIndex(0)));
    EXPECT_EQ(installed.toolIdMap.value(brushId), QUuid::fromString(toolset->getToolIDByIndex(1)));

    // The toolset as installed maps nothing.
    const rv::tools::GroupingImportResult again = library->importGroupingFromProjectJson(toolset->toJson());
    // The UUID and the content now match the installed toolset, so it is reused and not installed
    // a second time.
    EXPECT_EQ(again.groupingId, installed.groupingId);
    EXPECT_TRUE(again.toolIdMap.isEmpty());

    // With the installed tools swapped, each project tool still finds its pen.
    QJsonObject swapped = toolset->toJson();
    QJsonArray tools = swapped.value(QStringLiteral("tools")).toArray();
    swapped.insert(QStringLiteral("tools"), QJsonArray {tools.at(1), tools.at(0)});
    const QString swappedFile = path("swapped.json");
    write(swappedFile, swapped);
    // An overwrite matches tools by name and leaves their rows alone, so it does not bring the
    // swapped order into the library. The plain import on the next line does: its new toolset
    // follows the file, with Brush in row 0 and Pen in row 1.
    ASSERT_TRUE(library->importGroupingFromFileWithOverwrite(swappedFile, true).size());
    rv::tools::RvToolGrouping *fresh = userToolset(library->importGroupingFromFile(swappedFile));
    ASSERT_TRUE(fresh);
    QJsonObject sameId = project;
    // With this UUID the import finds the swapped toolset. The tool IDs in the project are still
    // its own and do not occur there, so a tool can be matched by name or by position only.
    sameId.insert(QStringLiteral("uuid"), fresh->uuid().toString());
    const rv::tools::GroupingImportResult byName = library->importGroupingFromProjectJson(sameId);
    // By position the project's Pen, in row 0, would map to Brush. By name it maps to row 1, and
    // that must win, or drawings would come out with the wrong pen.
    EXPECT_EQ(byName.toolIdMap.value(penId),
        QUuid::fromString(fresh->getToolByID(fresh->getToolIDByIndex(1))->uniqueID()));
    EXPECT_EQ(fresh->toolModel()->getTool(1)->name(), QStringLiteral("Pen"));
    EXPECT_EQ(byName.toolIdMap.value(brushId), QUuid::fromString(fresh->getToolIDByIndex(0)));
}

TEST_F(ToolLibraryImportExport, AnAmbiguousNameWithUnequalCountsMapsNothing)
{
    const QString id = QUuid::createUuid().toString();
    // Installs two tools of the same name, so a name alone no longer points to one tool.
    const rv::tools::GroupingImportResult installed
        = library->importGroupingFromProjectJson(toolsetObject(QStringLiteral("Twins"), id,
            {toolObject(QStringLiteral("Twin")), toolObject(QStringLiteral("Twin"))}));
    ASSERT_FALSE(installed.groupingId.isEmpty());
    QJsonObject project
        = toolsetObject(QStringLiteral("Twins"), installed.groupingId, {toolObject(QStringLiteral("Twin"))});
    // The project has one Twin and the toolset has two. The name fits both, and with counts of 1
    // and 2 the rows cannot be paired either. The toolset is still found and returned, but the map
    // stays empty instead of holding a guess.
    const rv::tools::GroupingImportResult result = library->importGroupingFromProjectJson(project);
    EXPECT_EQ(result.groupingId, installed.groupingId);
    EXPECT_TRUE(result.toolIdMap.isEmpty());
}

}  // namespace
