// The second phase of opening a project over real controllers: a saved batch
// reopened in a fresh application, placeholders, refusals before and during
// the opens, the palette and toolset restore, the merge CSV and the routes.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

#include "HandMadeBundle.h"
#include "document/DocumentTemplates.h"
#include "document/FlowTexts.h"
#include "document/MergeRows.h"
#include "document/PageSnapshot.h"
#include "document/SessionCache.h"
#include "document/svgConverter.h"
#include "project/ProjectFileManager.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "template/TemplateJson.h"
#include "tools/RvCombinedPaletteProxyModel.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvToolAssignmentManager.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolLibrary.h"
#include "tools/RvUserPalettesModel.h"
#include "tools/profiles/RvProfileManager.h"

using rv::document::SessionCache;
using rv::document::svgConverter;

namespace {

using Category = rv::project::ProjectFileManager::LoadErrorCategory;

// One stroked line on an 80 by 30 mm page, enough for the converter to open it as a document. The
// refused open further down uses broken markup instead.
const QByteArray kProjectApplySvg
    = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"80mm\" height=\"30mm\">"
      "<path d=\"M10 10 L90 10\" stroke=\"#000\"/></svg>";

// One application's worth of the objects an open touches.
struct App
{
    // Settings reach the profile manager before loadProfiles(), and the project manager has all
    // its collaborators before connectStateTracking(), so tracking starts with everything in
    // place.
    App()
    {
        converter.setSettings(&settings);
        converter.setToolLibrary(&library);
        profiles.setSettings(&settings);
        profiles.loadProfiles();
        manager.setSettings(&settings);
        manager.setConverter(&converter);
        manager.setToolLibrary(&library);
        manager.setApplicationVersion("2.0.1");
        manager.setProfileManager(&profiles);
        manager.connectStateTracking();
    }

    // Declared ahead of converter, which is built with its address, and therefore destroyed after
    // it. manager stands last so that it goes first, while the objects it was given still exist.
    // Keep this order when adding members.
    rv::renderer::BezierGrouping live;
    rv::settings::JSettings settings;
    rv::tools::RvToolLibrary library;
    rv::tools::RvProfileManager profiles;
    svgConverter converter {&live};
    rv::project::ProjectFileManager manager;
};

// What one apply emitted, where each inner list holds the arguments of one signal. The tests read
// the path from argument 0 of projectLoaded, the category and message from 1 and 2 of loadError,
// and the URL, category, page indexes and message from 0 to 3 of loadCompletedWithWarnings.
struct Outcome
{
    bool applied = false;
    QList<QVariantList> loaded;
    QList<QVariantList> warnings;
    QList<QVariantList> errors;
};

// Splits an open into its two phases so that a test can act between them: prepare() reads the
// bundle and leaves it pending, apply() hands it to the controllers, and open() runs both. The App
// can be replaced in the middle of a test to stand for a restart, while the folder and its files
// stay.
class ProjectApply : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    void TearDown() override
    {
        // The application goes first, so none of its objects is left when the session cache shuts
        // down.
        app.reset();
        SessionCache::shutdown();
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        rv::test::writeFileBytes(path, bytes);
        return path;
    }

    // Adds meta.json as the last entry and writes the archive under a new name, hand1.rvsp, then
    // hand2.rvsp, so the bundles of one test don't overwrite each other. The entries are taken by
    // value, which lets a caller use the same list for several bundles.
    QUrl bundleOf(const QJsonObject &root, handmade::Entries entries = {})
    {
        entries.append({"meta.json", handmade::json(root)});
        return QUrl::fromLocalFile(write(QString("hand%1.rvsp").arg(++count), handmade::zip(entries)));
    }

    // Runs the first phase to its end. Loading may go on after prepareProjectLoad() returns, so
    // the event loop is run until isLoading() drops, for at most 30 seconds. A loadError counts as
    // a failure even when the loading itself came to an end, and the spy is set up before the call
    // so that an early error is caught too.
    bool prepare(const QUrl &url)
    {
        QSignalSpy errors(&app->manager, &rv::project::ProjectFileManager::loadError);
        const bool ok = app->manager.prepareProjectLoad(url)
            && QTest::qWaitFor([this] { return !app->manager.isLoading(); }, 30000) && errors.isEmpty();
        // A timeout or a plain refusal emits no error signal, and then the failure text is empty.
        EXPECT_TRUE(ok) << (errors.isEmpty() ? "" : errors.at(0).at(2).toString().toStdString());
        return ok;
    }

    // Runs the second phase on whatever prepare() left pending. The signals are copied out because
    // the spies end with this call. Nothing is awaited, so the outcome holds just what was emitted
    // before applyProjectLoad() returned.
    Outcome apply(bool filesOnly = false)
    {
        QSignalSpy loaded(&app->manager, &rv::project::ProjectFileManager::projectLoaded);
        QSignalSpy warnings(&app->manager, &rv::project::ProjectFileManager::loadCompletedWithWarnings);
        QSignalSpy errors(&app->manager, &rv::project::ProjectFileManager::loadError);
        Outcome outcome;
        outcome.applied = app->manager.applyProjectLoad(filesOnly);
        outcome.loaded = {loaded.begin(), loaded.end()};
        outcome.warnings = {warnings.begin(), warnings.end()};
        outcome.errors = {errors.begin(), errors.end()};
        return outcome;
    }

    Outcome open(const QUrl &url, bool filesOnly = false)
    {
        // prepare() has already recorded the test failure here; the empty outcome has applied
        // false, so a caller that asserts on it stops.
        if (!prepare(url))
            return {};
        return apply(filesOnly);
    }

    QTemporaryDir folder;
    std::unique_ptr<App> app = std::make_unique<App>();
    int count = 0;
};

// The root of a format-9 meta.json. Keys of extra go in last, so one that is already there, such
// as "meta", would be replaced.
QJsonObject applyRoot9(const char *mode, const QJsonObject &extra = {})
{
    QJsonObject root {{"meta", QJsonObject {{"formatVersion", 9}}}, {"documentMode", mode}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        root.insert(it.key(), it.value());
    return root;
}

QJsonObject applySnapshot(const QString &zipEntry, const QString &docId, double scale = 1.0)
{
    return {{"zipEntry", zipEntry}, {"docId", docId}, {"svgScale", scale}};
}

// n snapshots "files/<i>_p<i>.svg"; only the listed ones are in the archive.
std::pair<QJsonObject, handmade::Entries> batch(int n, const QList<int> &present)
{
    QJsonArray snapshots;
    handmade::Entries entries {{"files/", {}}};
    for (int i = 0; i < n; ++i) {
        const QString entry = QString("files/%1_p%1.svg").arg(i);
        // The scale 1 + i makes each page recognisable after the open: page 0 has 1.0 and page 2
        // has 3.0.
        snapshots.append(applySnapshot(entry, QString("doc-%1").arg(i), 1.0 + i));
        if (present.contains(i))
            entries.append({entry, kProjectApplySvg});
    }
    return {applyRoot9("FileBatch", {{"snapshots", snapshots}}), entries};
}

// Saves three changed pages, starts a second application and expects pages, settings and library
// selection to come back from the bundle.
TEST_F(ProjectApply, ASavedBatchReopensInAFreshApplication)
{
    QStringList paths;
    for (const char *name : {"a.svg", "b.svg", "c.svg"})
        paths.append(write(name, kProjectApplySvg));
    app->converter.loadDocuments(paths);
    ASSERT_EQ(app->converter.fileCount(), 3);
    // Page 1 gets a scale, offsets and a rotation, page 2 a seed of 4242. Since the pages differ,
    // a restore that mixed up their order would show.
    app->converter.setSnapshotDimensions(1, 1.5f, 7.0f, 9.0f, 1);
    app->converter.setSnapshotExtendedState(2, -1, 4242, 17, QString(), 0.0, -1);
    app->settings.setProperty("xyFeedrate", 4321);
    const QString toolset = app->library.selectedGroupingID();
    const QString palette = app->library.selectedPaletteID();
    const QString bundle = folder.filePath("three.rvsp");
    ASSERT_TRUE(app->manager.saveProject(QUrl::fromLocalFile(bundle)));
    // Changed after the save, so the 4321 expected after the reopen can come from the bundle
    // alone. The fresh application is first checked to start at 8000.
    app->settings.setProperty("xyFeedrate", 8000);

    // The new App is built before the assignment destroys the old one, so for a moment both exist.
    app = std::make_unique<App>();
    ASSERT_EQ(app->settings.xyFeedrate(), 8000);
    QSignalSpy unsaved(&app->manager, &rv::project::ProjectFileManager::unsavedChangesChanged);
    const Outcome outcome = open(QUrl::fromLocalFile(bundle));

    ASSERT_TRUE(outcome.applied) << (outcome.errors.isEmpty()
            ? ""
            : outcome.errors[0][2].toString().toStdString());
    EXPECT_TRUE(outcome.warnings.isEmpty());
    ASSERT_EQ(outcome.loaded.size(), 1);
    EXPECT_EQ(outcome.loaded[0][0].toString(), bundle);
    const svgConverter &converter = app->converter;
    ASSERT_EQ(converter.fileCount(), 3);
    EXPECT_EQ(converter.documentMode(), svgConverter::FileBatch);
    EXPECT_FLOAT_EQ(converter.pages()[1]->scale, 1.5f);
    EXPECT_FLOAT_EQ(converter.pages()[1]->xOffset, 7.0f);
    EXPECT_EQ(converter.pages()[1]->rotation, 1);
    EXPECT_EQ(converter.pages()[2]->randSeed, 4242);
    EXPECT_EQ(app->settings.xyFeedrate(), 4321);
    EXPECT_EQ(app->library.selectedGroupingID(), toolset);
    EXPECT_EQ(app->library.selectedPaletteID(), palette);
    EXPECT_EQ(app->manager.currentProjectPath(), bundle);
    // The apply's own setting changes mark nothing: only the end state is signalled.
    EXPECT_FALSE(app->manager.hasUnsavedChanges());
    EXPECT_EQ(unsaved.size(), 1);
    EXPECT_FALSE(app->manager.isLoading());
    EXPECT_TRUE(prepare(QUrl::fromLocalFile(bundle))) << "the manager is free again";
}

// A batch opens even when some of its files are missing, and the warning names the gaps by page
// index.
TEST_F(ProjectApply, PlaceholdersOfABatchAreReportedAsAPartialBatch)
{
    // Pages 1 and 3 are listed as snapshots but have no file in the archive, which gives the "2 of
    // 5" and the indexes {1, 3} below.
    const auto [root, entries] = batch(5, {0, 2, 4});
    const QUrl url = bundleOf(root, entries);
    const Outcome outcome = open(url);

    ASSERT_TRUE(outcome.applied);
    EXPECT_EQ(outcome.loaded.size(), 1);
    ASSERT_EQ(outcome.warnings.size(), 1);
    const QVariantList &args = outcome.warnings[0];
    EXPECT_EQ(args[0].toUrl(), url);
    EXPECT_EQ(args[1].value<Category>(), Category::PartialBatch);
    EXPECT_EQ(args[2].value<QList<int>>(), (QList<int> {1, 3}));
    EXPECT_TRUE(args[3].toString().startsWith("2 of 5 files failed to load and are shown as placeholders."))
        << args[3].toString().toStdString();
    // Placeholders keep their slots: the count stays 5, and page 2 still has its own scale of 1 +
    // 2 = 3 instead of that of a neighbour.
    ASSERT_EQ(app->converter.fileCount(), 5);
    EXPECT_FLOAT_EQ(app->converter.pages()[2]->scale, 3.0f);
}

// Both refusals come before the first document is opened, so the current project, its settings and
// its pages have to be exactly as they were.
TEST_F(ProjectApply, ABundleWithNothingToOpenIsRefusedAndChangesNothing)
{
    const QString current = folder.filePath("current.rvsp");
    app->converter.loadDocument(write("cur.svg", kProjectApplySvg));
    ASSERT_TRUE(app->manager.saveProject(QUrl::fromLocalFile(current)));

    // With no index listed as present, the archive has its files/ folder and no page in it.
    const auto [allGone, noFiles] = batch(2, {});
    // This bundle is complete; its document disappears later, between the two phases.
    const QUrl single = bundleOf(
        applyRoot9("SingleFile", {{"snapshots", QJsonArray {applySnapshot("files/0_one.svg", "doc-1")}}}),
        {{"files/", {}}, {"files/0_one.svg", kProjectApplySvg}});
    // With removeExtracted, prepare() succeeds and the apply is what finds the file gone. The
    // expected message then ends with the path of that file; otherwise extracted stays empty and
    // message is the entire text.
    struct Case
    {
        QUrl url;
        bool removeExtracted;
        QString message;
    };
    const Case cases[] = {
        {bundleOf(allGone, noFiles), false,
            "The project was not opened: none of its documents could be opened."},
        {single, true, "The project was not opened: its document could not be found.\n"},
    };
    const int pagesBefore = app->converter.fileCount();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        app->settings.setProperty("xyFeedrate", 5000);
        // The feedrate just set may itself mark unsaved changes. Clearing the mark after it, and
        // before the load, means that a mark found below was left by the refused open.
        app->manager.clearUnsaved();
        ASSERT_TRUE(prepare(c.url));
        QString extracted;
        if (c.removeExtracted) {
            extracted = app->manager.pendingProject().extractedSources.first().toLocalFile();
            ASSERT_TRUE(QFile::remove(extracted));
        }
        const Outcome outcome = apply();
        EXPECT_FALSE(outcome.applied);
        EXPECT_TRUE(outcome.loaded.isEmpty());
        ASSERT_EQ(outcome.errors.size(), 1);
        EXPECT_EQ(outcome.errors[0][1].value<Category>(), Category::MissingFile);
        EXPECT_EQ(outcome.errors[0][2].toString(), c.message + extracted);
        EXPECT_EQ(app->manager.currentProjectPath(), current);
        EXPECT_EQ(app->settings.xyFeedrate(), 5000);
        EXPECT_FALSE(app->manager.hasUnsavedChanges());
        EXPECT_FALSE(app->manager.pendingProject().exists());
        EXPECT_EQ(app->converter.fileCount(), pagesBefore);
        EXPECT_EQ(app->converter.inputFileName(), "cur.svg");
    }
    // Each refusal dropped its pending project, so this apply has nothing to work on and reports
    // InternalError instead of MissingFile.
    const Outcome nothing = apply();
    ASSERT_EQ(nothing.errors.size(), 1);
    EXPECT_EQ(nothing.errors[0][1].value<Category>(), Category::InternalError);
    EXPECT_EQ(nothing.errors[0][2].toString(), "No pending project to apply");
}

// The uuid is passed as plain text so that a test can also hand in something that is not a UUID.
QJsonObject paletteObject(const QString &uuid, const QString &name)
{
    return {{"uuid", uuid}, {"name", name}, {"svgFile", ""}, {"realWidthMM", 120.0}, {"realHeightMM", 80.0}};
}

// Three opens in a row on one library, each starting from the selection the one before it left: an
// installed palette, an unknown one and one with a bad identifier.
TEST_F(ProjectApply, APaletteIsSelectedWhenInstalledAndRecreatedWhenNot)
{
    auto *installed = new rv::tools::RvPaletteWrapper(&app->library);
    installed->setName("Mine");
    const QString folderPath = app->library.userPalettesPath();
    QDir().mkpath(folderPath);
    // The file is named by the UUID without braces, and the recreated palette is looked for under
    // the same pattern below.
    const QString installedFile
        = folderPath + "/" + installed->uuid().toString(QUuid::WithoutBraces) + ".json";
    ASSERT_TRUE(installed->saveToDisk(installedFile, true));
    app->library.userPalettesModel()->addPalette(installed);
    const QByteArray installedBytes = rv::test::readFileBytes(installedFile);
    const QUuid fresh = QUuid::createUuid();

    // The bundle has the installed palette's UUID but another name, "Theirs". The match goes by
    // UUID and selects the installed palette; its name and the bytes of its file must stay, so a
    // project cannot overwrite a palette the user already has.
    const QUrl same = bundleOf(
        applyRoot9("SingleFile", {{"palette", paletteObject(installed->uuid().toString(), "Theirs")}}));
    Outcome outcome = open(same);
    ASSERT_TRUE(outcome.applied);
    EXPECT_TRUE(outcome.warnings.isEmpty());
    EXPECT_EQ(QUuid::fromString(app->library.selectedPaletteID()), installed->uuid());
    EXPECT_EQ(installed->name(), "Mine");
    EXPECT_EQ(rv::test::readFileBytes(installedFile), installedBytes);

    // No installed palette has this UUID, so the open has to write a file for it, add it to the
    // combined model and select it.
    outcome = open(
        bundleOf(applyRoot9("SingleFile", {{"palette", paletteObject(fresh.toString(), "Recovered")}})));
    ASSERT_TRUE(outcome.applied);
    const QString written = folderPath + "/" + fresh.toString(QUuid::WithoutBraces) + ".json";
    EXPECT_TRUE(QFile::exists(written));
    rv::tools::RvPaletteWrapper *recovered = app->library.combinedPaletteModel()->findPaletteByUuid(fresh);
    ASSERT_NE(recovered, nullptr);
    EXPECT_EQ(recovered->name(), "Recovered");
    EXPECT_EQ(QUuid::fromString(app->library.selectedPaletteID()), fresh);

    // A "uuid" that is no UUID names no file, inside the folder or out of it.
    const QStringList before = QDir(folderPath + "/..").entryList(QDir::Files);
    outcome = open(bundleOf(applyRoot9("SingleFile", {{"palette", paletteObject("../../escaped", "Bad")}})));
    ASSERT_TRUE(outcome.applied);
    // A bad palette does not stop the open; it costs a warning.
    ASSERT_EQ(outcome.warnings.size(), 1);
    EXPECT_EQ(
        outcome.warnings[0][3].toString(), "Project loaded with warnings:\nPalette could not be applied");
    EXPECT_EQ(QDir(folderPath + "/..").entryList(QDir::Files), before);
    // The selection is still the palette recreated by the open before.
    EXPECT_EQ(QUuid::fromString(app->library.selectedPaletteID()), fresh);
}

// A bundle without snapshots brings no document, so the open file and the current project stay and
// the settings are all that can change.
TEST_F(ProjectApply, ASettingsOnlyProjectKeepsThePathAndMarksUnsavedUnlessFilesOnly)
{
    const QString current = folder.filePath("current.rvsp");
    app->converter.loadDocument(write("cur.svg", kProjectApplySvg));
    ASSERT_TRUE(app->manager.saveProject(QUrl::fromLocalFile(current)));
    const QJsonObject settings {{"settings", QJsonObject {{"xyFeedrate", 3000}}}};

    // The files-only open has to come first: once the second open has set 3000, the check that the
    // feedrate differs from 3000 would prove nothing.
    Outcome outcome = open(bundleOf(applyRoot9("SingleFile", settings)), true);
    ASSERT_TRUE(outcome.applied);
    EXPECT_EQ(outcome.loaded.size(), 1);
    EXPECT_FALSE(app->manager.hasUnsavedChanges());
    EXPECT_NE(app->settings.xyFeedrate(), 3000) << "files only leaves the settings";

    outcome = open(bundleOf(applyRoot9("SingleFile", settings)));
    ASSERT_TRUE(outcome.applied);
    EXPECT_EQ(app->settings.xyFeedrate(), 3000);
    // The settings came from another bundle while current.rvsp is still the current project, so
    // the change counts as unsaved work on it.
    EXPECT_TRUE(app->manager.hasUnsavedChanges());
    EXPECT_EQ(app->manager.currentProjectPath(), current);
    EXPECT_EQ(app->converter.inputFileName(), "cur.svg");
}

// Here the failure comes in the middle of the apply, after the library was changed. That differs
// from the refusals for missing files, which leave everything as it was.
TEST_F(ProjectApply, ARefusedOpenKeepsTheLibraryChangesAndLeavesNoCurrentProject)
{
    const QString current = folder.filePath("current.rvsp");
    app->converter.loadDocument(write("cur.svg", kProjectApplySvg));
    ASSERT_TRUE(app->manager.saveProject(QUrl::fromLocalFile(current)));
    const QUuid fresh = QUuid::createUuid();
    // The page is in the archive, so prepare() accepts the bundle; its markup cannot be parsed, so
    // the failure waits until the document is opened. The palette is there to show how far the
    // apply had got by then.
    const QUrl url = bundleOf(applyRoot9("SingleFile",
                                  {{"snapshots", QJsonArray {applySnapshot("files/0_bad.svg", "doc-1")}},
                                      {"palette", paletteObject(fresh.toString(), "Kept")}}),
        {{"files/", {}}, {"files/0_bad.svg", "<svg this is not"}});
    QSignalSpy pathChanged(&app->manager, &rv::project::ProjectFileManager::projectPathChanged);

    const Outcome outcome = open(url);

    EXPECT_FALSE(outcome.applied);
    EXPECT_TRUE(outcome.loaded.isEmpty());
    EXPECT_TRUE(outcome.warnings.isEmpty());
    // The palette restored before the failing open is not rolled back.
    EXPECT_EQ(QUuid::fromString(app->library.selectedPaletteID()), fresh);
    // The old path is cleared, with a single change signal, so current.rvsp no longer counts as
    // the open project.
    EXPECT_TRUE(app->manager.currentProjectPath().isEmpty());
    EXPECT_EQ(pathChanged.size(), 1);
    EXPECT_FALSE(app->manager.isLoading());
    EXPECT_FALSE(app->manager.hasUnsavedAuthoredWork());
    EXPECT_TRUE(prepare(url)) << "the manager is free again";
}

// The bundle names the CSV file it was made from and also carries a copy. The original path is
// used again only if that file still has the same bytes; otherwise the settings point at the
// extracted copy.
TEST_F(ProjectApply, TheMergeCsvIsTheBundlesCopyUnlessTheOriginalHoldsTheSameBytes)
{
    const QByteArray csv = "name\nAda\nGrace\n";
    const QString sameFile = write("same.csv", csv);
    const QString otherFile = write("other.csv", "secret\nlocal\n");
    // The first round finds identical bytes and expects same.csv itself. The second finds a file
    // with other contents at the recorded path, which must not stand in for the project's data.
    for (const QString &original : {sameFile, otherFile}) {
        SCOPED_TRACE(original.toStdString());
        const QJsonObject merge {{"csvOriginalPath", original}, {"csvZipEntry", "merge/data.csv"},
            {"rowStart", 1}, {"rowEnd", 2}, {"previewMerge", true}};
        const QUrl url = bundleOf(
            applyRoot9("MergeBatch",
                {{"merge", merge}, {"snapshots", QJsonArray {applySnapshot("files/0_t.svg", "doc-1")}}}),
            {{"files/", {}}, {"files/0_t.svg", kProjectApplySvg}, {"merge/", {}}, {"merge/data.csv", csv}});
        ASSERT_TRUE(prepare(url));
        // Taken before apply(), while the project is still pending.
        const QString extracted = app->manager.pendingProject().merge->extractedCsvPath;
        apply();
        EXPECT_EQ(app->settings.textCsvFilePath(), original == sameFile ? sameFile : extracted);
        EXPECT_EQ(app->settings.textDataRowEnd(), 2);
        EXPECT_TRUE(app->settings.textPreviewMerge());
    }
}

// When neither the archive nor the disk has the source, the saved editor template is enough to
// open the document, with a warning.
TEST_F(ProjectApply, ADocumentWhoseOriginalIsGoneOpensFromItsTemplate)
{
    rv::tmpl::TemplateModel model;
    model.page.widthMm = 100.0;
    model.page.heightMm = 150.0;
    // The snapshot names a files/ entry that is not in the archive and an original in a folder
    // that was never created. What remains is the editor entry, tied to the snapshot by the shared
    // docId "doc-1".
    const QJsonObject root = applyRoot9("SingleFile",
        {{"editorEntries", QJsonArray {QJsonObject {{"docId", "doc-1"}, {"entry", "editor/doc-1.json"}}}},
            {"snapshots",
                QJsonArray {QJsonObject {{"zipEntry", "files/0_card.svg"}, {"docId", "doc-1"},
                    {"originalFilePath", folder.filePath("gone/card.svg")}}}}});
    const Outcome outcome = open(bundleOf(root,
        {{"editor/", {}},
            {"editor/doc-1.json", QByteArray::fromStdString(rv::tmpl::templateModelToJson(model))}}));

    ASSERT_TRUE(outcome.applied) << (outcome.errors.isEmpty()
            ? ""
            : outcome.errors[0][2].toString().toStdString());
    ASSERT_EQ(outcome.warnings.size(), 1);
    EXPECT_EQ(outcome.warnings[0][3].toString(),
        "Project loaded with warnings:\nThe original file for \"card.svg\" was not found. "
        "Vantor opened it from its saved template.");
    EXPECT_EQ(app->converter.currentDocId(), "doc-1");
    // The template has to be registered under the document's own id, since that id is how it is
    // looked up.
    EXPECT_EQ(app->converter.documentTemplates().models().count("doc-1"), 1u);
}

// The project's toolset matches an installed one, but a tool in it has another id. The import
// keeps the installed id, so a colour assigned to the project's id has to be moved over to it.
TEST_F(ProjectApply, AToolsetImportThatRenumbersToolsRewritesTheAssignments)
{
    ASSERT_TRUE(app->library.createNewGrouping("Mine"));
    rv::tools::RvToolGrouping *mine = app->library.getGroupingByName("Mine");
    ASSERT_NE(mine, nullptr);
    ASSERT_FALSE(app->library.createNewToolInGrouping("Pen", mine->uuid().toString()).isEmpty());
    // Starting from the installed toolset's own JSON leaves the id of its first tool as the single
    // difference between the two.
    QJsonObject toolset = mine->toJson();
    QJsonArray tools = toolset.value("tools").toArray();
    ASSERT_FALSE(tools.isEmpty());
    QJsonObject first = tools.at(0).toObject();
    const QString installedId = first.value("uniqueID").toString();
    // The project knew the same tool under another id.
    const QString projectId = QUuid::createUuid().toString();
    // Qt's JSON values are copies, so the changed tool has to be put back into the array and the
    // array back into the toolset.
    first.insert("uniqueID", projectId);
    tools.replace(0, first);
    toolset.insert("tools", tools);
    // The assignment uses the project's id. Left as it is, #ff0000 would refer to an id that the
    // installed tool does not have.
    const QJsonObject assignments {
        {"assignments", QJsonObject {{"colors", QJsonObject {{"#ff0000", projectId}}}}}};
    const QUrl url = bundleOf(applyRoot9("SingleFile",
                                  {{"snapshots", QJsonArray {applySnapshot("files/0_a.svg", "doc-1")}},
                                      {"toolGrouping", toolset}, {"toolAssignments", assignments}}),
        {{"files/", {}}, {"files/0_a.svg", kProjectApplySvg}});
    ASSERT_TRUE(prepare(url));

    ASSERT_TRUE(apply().applied);
    const QJsonObject restored = app->library.toolAssignmentManager()->toJson();
    // Compared as UUIDs, so that braces or letter case in the stored text make no difference.
    EXPECT_EQ(
        QUuid::fromString(
            restored.value("assignments").toObject().value("colors").toObject().value("#ff0000").toString()),
        QUuid::fromString(installedId))
        << QJsonDocument(restored).toJson().toStdString();
}

// The same two pages are opened under different modes, and the number of pages, the seeds or the
// file name shows which route was taken.
TEST_F(ProjectApply, TheRouteFollowsTheModeAndTheSnapshots)
{
    const QJsonArray two {applySnapshot("files/0_a.svg", "doc-0"), applySnapshot("files/1_b.svg", "doc-1")};
    const handmade::Entries files {
        {"files/", {}}, {"files/0_a.svg", kProjectApplySvg}, {"files/1_b.svg", kProjectApplySvg}};
    struct Case
    {
        const char *mode;
        int pages;
    };
    // A merge batch without merge data opens as the batch it holds.
    for (const Case &c : {Case {"MergeBatch", 2}, Case {"FileBatch", 2}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(open(bundleOf(applyRoot9(c.mode, {{"snapshots", two}}), files)).applied);
        EXPECT_EQ(app->converter.fileCount(), c.pages);
    }
    // A flow merge takes its own route with or without merge data: its row seeds come back.
    const QJsonObject merge {{"csvZipEntry", "merge/rows.csv"}, {"rowStart", 1}, {"rowEnd", 1}};
    // The second seed entry has no row, so it belongs to no document and has to be dropped.
    const QJsonObject flowMerge {{"snapshots", two}, {"baseSeed", 5},
        {"documentSeeds", QJsonArray {QJsonObject {{"row", 2}, {"seed", 77}}, QJsonObject {{"seed", 9}}}}};
    for (const bool withMerge : {false, true}) {
        SCOPED_TRACE(withMerge);
        QJsonObject root = applyRoot9("FlowMerge", flowMerge);
        handmade::Entries entries = files;
        if (withMerge) {
            root.insert("merge", merge);
            entries.append(qMakePair(QString("merge/rows.csv"), QByteArray("name\nAda\n")));
        }
        ASSERT_TRUE(prepare(bundleOf(root, entries)));
        // Without merge data the expected path is empty; with it, the path is that of the
        // extracted copy, because this merge names no original file.
        const QString csv = withMerge ? app->manager.pendingProject().merge->extractedCsvPath : QString();
        // Emptied in each round so that a path left from earlier cannot pass for the result of
        // this apply.
        app->settings.setTextCsvFilePath(QString());
        ASSERT_TRUE(apply().applied);
        // Row 2 keeps its seed 77, and the seed 9 without a row leaves no trace.
        EXPECT_EQ(
            app->converter.flowTexts().seedOverrides(), (std::map<std::int32_t, std::int32_t> {{2, 77}}));
        EXPECT_EQ(app->converter.mergeRows().seedBase(), 5);
        EXPECT_EQ(app->settings.textCsvFilePath(), csv);
    }

    // A flow document opens its one document even with several snapshots.
    ASSERT_TRUE(open(bundleOf(applyRoot9("FlowDocument", {{"snapshots", two}}), files)).applied);
    // The bundle holds files/0_a.svg and files/1_b.svg; the name without its index prefix shows
    // that the first snapshot was the one opened.
    EXPECT_EQ(app->converter.inputFileName(), "a.svg");
}

}  // namespace
