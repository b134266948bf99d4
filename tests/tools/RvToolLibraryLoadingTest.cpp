// Loading the user's folders at construction, and saving.
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

#include "ToolLibraryHarness.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/TestFiles.h"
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

// The expected warnings below show paths in double quotes, and this builds the same form. It only
// wraps the text and escapes nothing, so it suits paths that hold no quote or backslash
// themselves.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A missing or malformed file gives a null document and so an empty object. Looking up a key then
// yields an empty string or false, and the caller's comparison fails instead of crashing.
QJsonObject readJsonFile(const QString &path)
{
    return QJsonDocument::fromJson(rv::test::readFileBytes(path)).object();
}

// Writes placeholder files first, so the contents can follow the listing
// order the library will see.
QStringList filesInListingOrder(const QString &folder, const QStringList &names)
{
    // The placeholder text never matters, because callers write over every file under the same
    // name. What counts is that all names exist before the order is read.
    for (const QString &name : names)
        ToolLibraryHarness::writeFile(folder, name, "{}");
    // Callers address files by position in this list, not by name: order[0] is whichever file is
    // listed first, which need not be "a.json". The entries are paths, so callers cut them back to
    // file names before writing.
    return ToolLibraryHarness::listingOrder(folder);
}

// The text keeps the braces that QUuid::toString() adds, the same form that the tests use for file
// names and for lookups by ID.
QString newId()
{
    return QUuid::createUuid().toString();
}

TEST(ToolLibraryLoading, EmptyFoldersWithTheSplashScreenOnGiveCustomToolsSavedAtShutdown)
{
    // The second argument is the splash-screen setting. The next test passes the same machine with
    // the setting off, so the differing outcomes come from that setting alone.
    ToolLibraryHarness harness(1, true);
    harness.start();
    rv::tools::RvToolLibrary &library = *harness.library;

    EXPECT_EQ(library.numTools(), 0);
    // The tool folder has to exist after the start even though this test put no file in it.
    EXPECT_TRUE(QFileInfo(rv::tools::ToolPaths::toolFolder()).isDir());
    EXPECT_EQ(library.templateModel()->numTools(), 3);
    // This is an assertion because getGrouping(0) is dereferenced just below and needs a row to be
    // there.
    ASSERT_EQ(library.groupingModel()->numGroupings(), 1);
    rv::tools::RvToolGrouping *custom = library.getGrouping(0);
    EXPECT_EQ(custom->name(), QStringLiteral("Custom tools"));
    EXPECT_TRUE(custom->isCustom());
    // The new toolset lives only in memory at this point. The same listing holds exactly one file
    // after saveAllToDisk(), which shows that the save is what writes it.
    EXPECT_TRUE(ToolLibraryHarness::listingOrder(library.groupingsPath()).isEmpty());

    EXPECT_TRUE(library.saveAllToDisk());
    const QStringList files = ToolLibraryHarness::listingOrder(library.groupingsPath());
    ASSERT_EQ(files.size(), 1);
    // The file is named after the toolset's UUID, braces included, and not after its display name,
    // so a rename does not change the name expected here.
    EXPECT_EQ(QFileInfo(files[0]).fileName(), custom->uuid().toString() + QStringLiteral(".json"));
    EXPECT_EQ(readJsonFile(files[0]).value("name").toString(), QStringLiteral("Custom tools"));
}

TEST(ToolLibraryLoading, WithTheSplashScreenOffNothingIsCreatedOrWritten)
{
    ToolLibraryHarness harness(1, false);
    harness.start();
    EXPECT_EQ(harness.library->groupingModel()->numGroupings(), 0);
    // Having nothing to save counts as success, so the return value is true although both folders
    // stay empty.
    EXPECT_TRUE(harness.library->saveAllToDisk());
    EXPECT_TRUE(ToolLibraryHarness::listingOrder(harness.library->groupingsPath()).isEmpty());
    EXPECT_TRUE(ToolLibraryHarness::listingOrder(rv::tools::ToolPaths::toolFolder()).isEmpty());
}

TEST(ToolLibraryLoading, TemplatesComeFromTheResources)
{
    ToolLibraryHarness harness;
    // construct() alone is enough here: the templates are there without the wiring step that hands
    // over the settings and the version manager.
    harness.construct();
    // A set leaves the order of the templates open. It would also hide a duplicate, but the first
    // test pins the count at 3.
    QSet<QString> names;
    for (rv::tools::RvTool *tool : harness.library->templateModel()->getTools())
        names.insert(tool->name());
    EXPECT_EQ(names,
        (QSet<QString> {QStringLiteral("Ballpoint Template"), QStringLiteral("Blank Template"),
            QStringLiteral("Watercolor Template")}));
}

TEST(ToolLibraryLoading, ABrokenToolFileStopsTheToolFolder)
{
    ToolLibraryHarness harness;
    const QString folder = rv::tools::ToolPaths::toolFolder();
    const QStringList order = filesInListingOrder(folder, {"a.json", "b.json", "c.json"});
    ASSERT_EQ(order.size(), 3);
    // The object is valid JSON that merely lacks its name, so this exercises a failure to build
    // the tool, not a failure to read JSON.
    QJsonObject broken = toolObject(QStringLiteral("B"));
    broken.remove(QStringLiteral("name"));
    ToolLibraryHarness::writeFile(
        folder, QFileInfo(order[0]).fileName(), QJsonDocument(toolObject(QStringLiteral("A"))).toJson());
    ToolLibraryHarness::writeFile(folder, QFileInfo(order[1]).fileName(), QJsonDocument(broken).toJson());
    ToolLibraryHarness::writeFile(
        folder, QFileInfo(order[2]).fileName(), QJsonDocument(toolObject(QStringLiteral("C"))).toJson());

    // The folders are read while the library is being constructed, so the capture has to be in
    // place before construct() or the warnings would be missed.
    MessageCapture messages;
    harness.construct();

    // The first listed file loads, the second fails and the third is never reached: one tool, "A".
    // What was loaded before the failure is kept, and "C" is absent although its file is good.
    ASSERT_EQ(harness.library->numTools(), 1);
    EXPECT_EQ(harness.library->getTool(0)->name(), QStringLiteral("A"));
    const QStringList texts = messages.messages();
    const qsizetype parse
        = texts.indexOf(QStringLiteral("Failed to parse tool from file: ") + quoted(order[1]));
    // indexOf() gives -1 for a text that is not there. With parse known to be at least 0,
    // requiring summary to be greater proves both that the summary was logged and that it came
    // after the message for the single file.
    const qsizetype summary = texts.indexOf(QStringLiteral("Failed to load tools from ") + quoted(folder));
    ASSERT_GE(parse, 0);
    EXPECT_GT(summary, parse);
}

TEST(ToolLibraryLoading, TwoToolFilesWithOneIdGiveTwoRowsAndTheLaterWins)
{
    ToolLibraryHarness harness;
    const QString folder = rv::tools::ToolPaths::toolFolder();
    // Which file counts as the later one depends on the listing, so the names "Earlier" and
    // "Later" are handed out by position.
    const QStringList order = filesInListingOrder(folder, {"one.json", "two.json"});
    const QString id = newId();
    ToolLibraryHarness::writeJson(
        folder, QFileInfo(order[0]).fileName(), toolObject(QStringLiteral("Earlier"), id));
    ToolLibraryHarness::writeJson(
        folder, QFileInfo(order[1]).fileName(), toolObject(QStringLiteral("Later"), id));
    harness.construct();
    // Both rows stay in the list, but a lookup by ID reaches just one of them, the tool read last.
    // Toolsets behave the other way round: there the first file wins and the second adds no row.
    EXPECT_EQ(harness.library->numTools(), 2);
    ASSERT_TRUE(harness.library->getToolByID(id));
    EXPECT_EQ(harness.library->getToolByID(id)->name(), QStringLiteral("Later"));
}

TEST(ToolLibraryLoading, AToolsetFileThatIsNoJsonStopsTheToolsetFolder)
{
    ToolLibraryHarness harness;
    const QString folder = rv::tools::ToolPaths::toolsetFolder();
    const QStringList order = filesInListingOrder(folder, {"a.json", "b.json", "c.json"});
    ToolLibraryHarness::writeJson(
        folder, QFileInfo(order[0]).fileName(), toolsetObject(QStringLiteral("First"), newId()));
    // This text fails at the JSON stage, before there is any object to inspect, unlike the broken
    // tool above.
    ToolLibraryHarness::writeFile(folder, QFileInfo(order[1]).fileName(), "not json");
    ToolLibraryHarness::writeJson(
        folder, QFileInfo(order[2]).fileName(), toolsetObject(QStringLiteral("Third"), newId()));

    MessageCapture messages;
    harness.construct();
    // As in the tool folder, loading ends at the bad file: "First" is kept and "Third" is never
    // read.
    ASSERT_EQ(harness.library->groupingModel()->numGroupings(), 1);
    EXPECT_EQ(harness.library->getGrouping(0)->name(), QStringLiteral("First"));
    EXPECT_TRUE(
        messages.contains(QtWarningMsg, QStringLiteral("Invalid JSON format in file: ") + quoted(order[1])));
    EXPECT_TRUE(
        messages.contains(QtWarningMsg, QStringLiteral("Failed to load groupings from ") + quoted(folder)));
}

TEST(ToolLibraryLoading, ToolsetFolderKeepsTheFirstOfOneUuidAndReadsOnlyPlainJsonFiles)
{
    ToolLibraryHarness harness;
    const QString folder = rv::tools::ToolPaths::toolsetFolder();
    const QStringList order = filesInListingOrder(folder, {"dup1.json", "dup2.json"});
    const QString shared = newId();
    ToolLibraryHarness::writeJson(
        folder, QFileInfo(order[0]).fileName(), toolsetObject(QStringLiteral("Kept"), shared));
    ToolLibraryHarness::writeJson(
        folder, QFileInfo(order[1]).fileName(), toolsetObject(QStringLiteral("Dropped"), shared));
    // The extension is matched without regard to case, so this toolset is expected to load. It has
    // an ID of its own and cannot clash with the pair above.
    ToolLibraryHarness::writeJson(
        folder, QStringLiteral("UPPER.JSON"), toolsetObject(QStringLiteral("Upper"), newId()));
    ToolLibraryHarness::writeJson(
        folder, QStringLiteral(".hidden.json"), toolsetObject(QStringLiteral("Hidden"), newId()));
    // A directory can carry the .json ending too. It must be passed over, because trying to read
    // it as a file would end the loading of the folder with a warning.
    QDir(folder).mkdir(QStringLiteral("folder.json"));

    MessageCapture messages;
    harness.construct();
    QSet<QString> names;
    for (int row = 0; row < harness.library->groupingModel()->numGroupings(); ++row)
        names.insert(harness.library->getGrouping(row)->name());
    EXPECT_EQ(names, (QSet<QString> {QStringLiteral("Kept"), QStringLiteral("Upper")}));
    // Duplicates, hidden files and directories are skipped silently. A warning here would mean
    // that one of them was treated as a broken file.
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.lines().join('\n').toStdString();
}

TEST(ToolLibraryLoading, SaveToFileWritesOnlyEditedTools)
{
    ToolLibraryHarness harness;
    const QString id = newId();
    const QString path = ToolLibraryHarness::writeJson(rv::tools::ToolPaths::toolFolder(),
        id + QStringLiteral(".json"), toolObject(QStringLiteral("Pen"), id));
    // The raw bytes are taken before the library exists and compared as bytes, so a rewrite that
    // only changed the formatting would show as well.
    const QByteArray original = rv::test::readFileBytes(path);
    harness.construct();
    rv::tools::RvTool *tool = harness.library->getToolByID(id);
    ASSERT_TRUE(tool);

    // False means that nothing was written, whether there is no tool or the tool has no edits.
    // Callers cannot read it as a disk error alone.
    EXPECT_FALSE(harness.library->saveToFile(nullptr));
    EXPECT_FALSE(harness.library->saveToFile(tool));
    EXPECT_EQ(rv::test::readFileBytes(path), original);

    // The setter marks the tool as edited, which is what lets the same saveToFile() call succeed
    // now. The file was named after the tool's ID, so the save lands on the path read below.
    tool->setName(QStringLiteral("Renamed"));
    EXPECT_TRUE(harness.library->saveToFile(tool));
    EXPECT_EQ(readJsonFile(path).value("name").toString(), QStringLiteral("Renamed"));
}

TEST(ToolLibraryLoading, SaveAllWritesEditedToolsAndEveryUserToolsetAsCustom)
{
    ToolLibraryHarness harness;
    const QString editedId = newId();
    const QString untouchedId = newId();
    const QString editedPath = ToolLibraryHarness::writeJson(rv::tools::ToolPaths::toolFolder(),
        editedId + QStringLiteral(".json"), toolObject(QStringLiteral("Edited"), editedId));
    const QString untouchedPath = ToolLibraryHarness::writeJson(rv::tools::ToolPaths::toolFolder(),
        untouchedId + QStringLiteral(".json"), toolObject(QStringLiteral("Untouched"), untouchedId));
    const QByteArray untouchedBytes = rv::test::readFileBytes(untouchedPath);
    const QString toolsetId = newId();
    const QString toolsetPath = ToolLibraryHarness::writeJson(rv::tools::ToolPaths::toolsetFolder(),
        toolsetId + QStringLiteral(".json"), toolsetObject(QStringLiteral("Mine"), toolsetId));
    harness.construct();
    rv::tools::RvToolGrouping *mine = harness.library->getGrouping(0);
    ASSERT_TRUE(mine);
    // The file just loaded does not make the toolset custom. This baseline shows that the later
    // change comes from saving.
    EXPECT_FALSE(mine->isCustom());

    harness.library->getToolByID(editedId)->setToolWidth(0.7f);
    EXPECT_TRUE(harness.library->saveAllToDisk());

    // The toolset was never edited, yet saving turns it custom both in memory and in its file.
    // Tools differ: the untouched one keeps its file byte for byte.
    EXPECT_TRUE(mine->isCustom());
    EXPECT_TRUE(readJsonFile(toolsetPath).value("isCustom").toBool());
    // The width is stored as a float, and 0.7f is about 0.69999999 as a double. That is roughly
    // 1e-8 away from 0.7, well inside the tolerance.
    EXPECT_NEAR(readJsonFile(editedPath).value("toolWidth").toDouble(), 0.7, 1e-6);
    EXPECT_EQ(rv::test::readFileBytes(untouchedPath), untouchedBytes);
}

// QML bindings read the models again when the library goes: by then each
// reads null, never a model half destroyed.
TEST(ToolLibraryLoading, AtTeardownEveryModelIsAnnouncedGoneAndReadsNull)
{
    ToolLibraryHarness harness;
    harness.start();
    // The raw pointer is for the lambdas, which use it while the library is announcing its
    // teardown. After the reset it dangles and must not be used.
    const rv::tools::RvToolLibrary *library = harness.library.get();
    const struct
    {
        void (rv::tools::RvToolLibrary::*signal)();
        const char *name;
        // The getters return different model types. Converting each to const void * lets one table
        // hold them all, since only null or not null matters.
        std::function<const void *()> read;
    } watches[] = {
        {&rv::tools::RvToolLibrary::modelChanged, "model", [library] { return library->model(); }},
        {&rv::tools::RvToolLibrary::groupingModelChanged, "groupingModel",
            [library] { return library->groupingModel(); }},
        {&rv::tools::RvToolLibrary::defaultGroupingModelChanged, "defaultGroupingModel",
            [library] { return library->defaultGroupingModel(); }},
        {&rv::tools::RvToolLibrary::templateModelChanged, "templateModel",
            [library] { return library->templateModel(); }},
        {&rv::tools::RvToolLibrary::combinedGroupingModelChanged, "combinedGroupingModel",
            [library] { return library->combinedGroupingModel(); }},
    };
    QStringList announced;
    for (const auto &watch : watches) {
        // Each model must exist beforehand, or reading null at teardown would prove nothing.
        ASSERT_NE(watch.read(), nullptr) << watch.name;
        // The lambda reads the getter at the moment of the signal, which is what a binding would
        // do. It holds references to the list and to an element of the array, so both must outlive
        // the library.
        QObject::connect(library, watch.signal, [&announced, &watch] {
            announced << QString::fromLatin1(watch.name) + (watch.read() ? " live" : " null");
        });
    }

    // The library is destroyed here by hand, while the list and the array are still in scope.
    // Leaving it to the harness, which was declared first and so is destroyed last, would run the
    // lambdas after both were gone.
    harness.library.reset();

    // Comparing the whole list also fixes the order of the announcements and that each comes
    // exactly once.
    EXPECT_EQ(announced,
        QStringList({"model null", "groupingModel null", "defaultGroupingModel null", "templateModel null",
            "combinedGroupingModel null"}));
}

}  // namespace
