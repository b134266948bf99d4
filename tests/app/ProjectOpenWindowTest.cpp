// The main window's project open: a bundle that changes settings asks with
// its change summary; "Load Files + Settings" and "Open Files Only" apply it,
// any other close cancels; unsaved project work holds the window's close and
// is confirmed before another project is read; a merge whose CSV is missing
// from the bundle is told, and so is a batch drawing that can't be read,
// also when a save then leaves its placeholder page out.
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include "../project/HandMadeBundle.h"
#include "MainWindowFixture.h"
#include "document/ZipArchiveWriter.h"
#include "document/svgConverter.h"
#include "project/ProjectFileManager.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"

namespace {

const QByteArray kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\">"
                        "<path d=\"M10 10 L90 40\" stroke=\"#ff0000\" fill=\"none\"/></svg>";

// Three pages and one governed setting.
QByteArray bundleWithFeedrate(int feedrate)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    rv::document::ZipArchiveWriter writer(&buffer);
    EXPECT_TRUE(writer.open());
    EXPECT_TRUE(writer.addDirectory("files/"));
    QJsonArray snapshots;
    for (int i = 0; i < 3; ++i) {
        const QString entry = QString("files/%1_p%1.svg").arg(i);
        EXPECT_TRUE(writer.addFile(entry, kSvg));
        snapshots.append(QJsonObject {{"zipEntry", entry}, {"docId", QString("doc-%1").arg(i)}});
    }
    const QJsonObject root {{"meta", QJsonObject {{"formatVersion", 9}}}, {"documentMode", "FileBatch"},
        {"snapshots", snapshots}, {"settings", QJsonObject {{"xyFeedrate", feedrate}}}};
    EXPECT_TRUE(writer.addFile("meta.json", QJsonDocument(root).toJson()));
    EXPECT_TRUE(writer.finalize());
    return buffer.data();
}

// A merge of one template whose manifest names a CSV the archive lacks.
QByteArray mergeWithoutItsCsv()
{
    const QJsonObject merge {{"csvOriginalPath", "/nowhere/guests.csv"}, {"csvZipEntry", "merge/guests.csv"},
        {"rowStart", 1}, {"rowEnd", 3}};
    const QJsonObject root {{"meta", QJsonObject {{"formatVersion", 9}}}, {"documentMode", "MergeBatch"},
        {"snapshots", QJsonArray {QJsonObject {{"zipEntry", "files/0_card.svg"}, {"docId", "doc-0"}}}},
        {"merge", merge}};
    return handmade::zip({{"files/", {}},
        {"files/0_card.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\">"
            "<text x=\"10\" y=\"20\" font-size=\"8\" fill=\"#ff0000\">Card {{name}}</text></svg>"},
        {"meta.json", handmade::json(root)}});
}

// Three pages of their own scales whose middle drawing, in the archive, is
// no UTF-8 text.
QByteArray batchWithAnUnreadableDrawing(
    const QByteArray &unreadable = QByteArray("<svg>\xe9</svg>"), int at = 1)
{
    handmade::Entries entries {{"files/", {}}};
    QJsonArray snapshots;
    const double scales[] = {1.0, 0.5, 0.25};
    for (int i = 0; i < 3; ++i) {
        const QString entry = QString("files/%1_p%1.svg").arg(i);
        entries.append({entry, i == at ? unreadable : kSvg});
        snapshots.append(
            QJsonObject {{"zipEntry", entry}, {"docId", QString("doc-%1").arg(i)}, {"svgScale", scales[i]}});
    }
    const QJsonObject root {{"meta", QJsonObject {{"formatVersion", 9}}}, {"documentMode", "FileBatch"},
        {"snapshots", snapshots}};
    entries.append({"meta.json", handmade::json(root)});
    return handmade::zip(entries);
}

class ProjectOpenWindow : public MainWindowFixture
{
protected:
    QObject *named(const QString &name) const { return findNamed(root.get(), name); }
    bool visible(const QString &name) const
    {
        return named(name) && named(name)->property("visible").toBool();
    }
    // The bundle is read on a worker; its answer comes through the event loop.
    void openProject(const QString &path) const
    {
        evaluate(QString("openProject(\"%1\")").arg(QUrl::fromLocalFile(path).toString()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !context->projectManager()->isLoading(); }, 30000));
    }
    void click(const QString &name) const
    {
        QObject *button = named(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QMetaObject::invokeMethod(button, "clicked");
    }
    // Opened with its files and settings, where the summary asks what to load.
    void openProjectLoadingAll(const QString &path) const
    {
        ASSERT_NO_FATAL_FAILURE(openProject(path));
        if (visible("projectChangesDialog")) {
            ASSERT_NO_FATAL_FAILURE(click("loadFilesAndSettingsButton"));
            ASSERT_TRUE(QTest::qWaitFor([this] { return !context->projectManager()->isLoading(); }, 30000));
        }
    }
    // The open ends on its warnings, which say `text`.
    void expectOpenedWithWarnings(const QString &text) const
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return visible("messageDialog"); }, 15000));
        EXPECT_EQ(named("messageDialog")->property("title").toString(), "Project Opened with Warnings");
        EXPECT_EQ(named("messageDialog")->property("text").toString().toStdString(), text.toStdString());
    }
    void closeMessage() const
    {
        QMetaObject::invokeMethod(named("messageDialog"), "close");
        ASSERT_TRUE(QTest::qWaitFor([this] { return !visible("messageDialog"); }, 15000));
    }

    QTemporaryDir folder;
};

TEST_F(ProjectOpenWindow, TheSummaryChoosesWhatLoadsAndEveryOtherCloseCancels)
{
    rv::project::ProjectFileManager *manager = context->projectManager();
    rv::settings::JSettings *settings = context->settings();
    settings->setXYFeedrate(8000);
    const QString bundle = folder.filePath("p.rvsp");
    rv::test::writeFileBytes(bundle, bundleWithFeedrate(2500));

    openProject(bundle);
    ASSERT_TRUE(visible("projectChangesDialog"));
    EXPECT_GT(named("projectChangesTable")->property("changeCount").toInt(), 0);
    QMetaObject::invokeMethod(named("projectChangesDialog"), "close");
    EXPECT_TRUE(manager->currentProjectPath().isEmpty());
    EXPECT_FALSE(manager->pendingProject().exists()) << "closing cancelled the open";

    openProject(bundle);
    ASSERT_TRUE(visible("projectChangesDialog"));
    click("openFilesOnlyButton");
    EXPECT_EQ(manager->currentProjectPath(), bundle);
    EXPECT_EQ(context->converter()->fileCount(), 3);
    EXPECT_EQ(settings->xyFeedrate(), 8000);

    openProject(bundle);
    click("loadFilesAndSettingsButton");
    EXPECT_EQ(settings->xyFeedrate(), 2500);
    EXPECT_FALSE(manager->hasUnsavedChanges());

    // Unsaved settings of an open project hold the close and ask before another project is read.
    EXPECT_FALSE(evaluate("holdQuitForUnsavedWork()").toBool());
    manager->markUnsaved();
    EXPECT_TRUE(evaluate("holdQuitForUnsavedWork()").toBool());
    EXPECT_TRUE(visible("quitConfirmDialog"));
    QMetaObject::invokeMethod(named("quitConfirmDialog"), "close");

    openProject(bundle);
    EXPECT_TRUE(visible("projectReplaceDialog"));
    EXPECT_FALSE(manager->pendingProject().exists());
    EXPECT_TRUE(manager->hasUnsavedChanges());
    // Nothing differs now, so accepting opens the project at once.
    QMetaObject::invokeMethod(named("projectReplaceDialog"), "accept");
    ASSERT_TRUE(QTest::qWaitFor([manager] { return !manager->isLoading(); }, 30000));
    EXPECT_FALSE(visible("projectChangesDialog"));
    EXPECT_FALSE(manager->hasUnsavedChanges()) << "accepting opened the project";
}

TEST_F(ProjectOpenWindow, AnOpenErrorIsShown)
{
    const QString bundle = folder.filePath("broken.rvsp");
    rv::test::writeFileBytes(bundle, "not a zip");
    openProject(bundle);
    EXPECT_TRUE(visible("messageDialog"));
    EXPECT_EQ(named("messageDialog")->property("title").toString(), "Can't Open Project");
}

// The merge opens without its rows: the window says so instead of opening
// the project as if whole.
TEST_F(ProjectOpenWindow, AMergeWhoseCsvIsMissingFromTheBundleIsTold)
{
    const QString bundle = folder.filePath("merge.rvsp");
    rv::test::writeFileBytes(bundle, mergeWithoutItsCsv());
    ASSERT_NO_FATAL_FAILURE(openProjectLoadingAll(bundle));
    EXPECT_EQ(context->projectManager()->currentProjectPath(), bundle);
    ASSERT_NO_FATAL_FAILURE(expectOpenedWithWarnings(
        "Project loaded with warnings:\nThe CSV file saved in this project (guests.csv) could not be read, "
        "so the merge has no data. Choose the CSV file again in the Text tab's Merge section."));
    EXPECT_EQ(context->settings()->textCsvFilePath(), QString());
}

// A drawing of a batch that can't be read stands as a placeholder and is
// told, and every other page keeps its own placement.
TEST_F(ProjectOpenWindow, ABatchDrawingThatCantBeReadIsAPlaceholder)
{
    const QString bundle = folder.filePath("batch.rvsp");
    rv::test::writeFileBytes(bundle, batchWithAnUnreadableDrawing());
    ASSERT_NO_FATAL_FAILURE(openProjectLoadingAll(bundle));
    EXPECT_EQ(context->projectManager()->currentProjectPath(), bundle);
    ASSERT_NO_FATAL_FAILURE(
        expectOpenedWithWarnings("1 of 3 files failed to load and are shown as placeholders."));
    const auto &pages = context->converter()->pages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_FLOAT_EQ(pages[0]->scale, 1.0f);
    EXPECT_TRUE(pages[1]->placeholder);
    EXPECT_FLOAT_EQ(pages[2]->scale, 0.25f);
}

// A batch file that is text but no drawing keeps its page, which stays
// empty: the window says so as the project opens, naming the file, and the
// other pages keep their own placements.
TEST_F(ProjectOpenWindow, ABatchFileThatIsNoDrawingIsToldAsTheProjectOpens)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        int at;
    } cases[] = {
        {"plain text", "just some notes, not a drawing\n", 1},
        {"plain text as the first page", "just some notes, not a drawing\n", 0},
    };
    int made = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString bundle = folder.filePath(QString("batch%1.rvsp").arg(made++));
        rv::test::writeFileBytes(bundle, batchWithAnUnreadableDrawing(c.bytes, c.at));
        ASSERT_NO_FATAL_FAILURE(openProjectLoadingAll(bundle));
        EXPECT_EQ(context->projectManager()->currentProjectPath(), bundle);
        ASSERT_NO_FATAL_FAILURE(expectOpenedWithWarnings(
            QString("Project loaded with warnings:\nThe drawing p%1.svg saved in this project could not be "
                    "read, so its page is empty.")
                .arg(c.at)));
        const auto &pages = context->converter()->pages();
        ASSERT_EQ(pages.size(), 3u);
        EXPECT_FLOAT_EQ(pages[2]->scale, 0.25f);
        ASSERT_NO_FATAL_FAILURE(closeMessage());
    }
}

// A placeholder page has no drawing to save: the project saved with one
// says which page it left out, as the reopened project has one page fewer.
TEST_F(ProjectOpenWindow, ASaveLeavingOutAPlaceholderPageSaysSo)
{
    const QString bundle = folder.filePath("batch.rvsp");
    rv::test::writeFileBytes(bundle, batchWithAnUnreadableDrawing());
    ASSERT_NO_FATAL_FAILURE(openProjectLoadingAll(bundle));
    ASSERT_NO_FATAL_FAILURE(
        expectOpenedWithWarnings("1 of 3 files failed to load and are shown as placeholders."));
    ASSERT_NO_FATAL_FAILURE(closeMessage());

    const QString saved = folder.filePath("saved.rvsp");
    ASSERT_TRUE(context->projectManager()->saveProject(QUrl::fromLocalFile(saved)));
    EXPECT_EQ(evaluate("toast.toastText.text").toString().toStdString(),
        "Project saved to saved.rvsp. Page 2 could not be loaded and was not saved.");

    ASSERT_NO_FATAL_FAILURE(openProjectLoadingAll(saved));
    EXPECT_EQ(context->projectManager()->currentProjectPath(), saved);
    EXPECT_EQ(context->converter()->fileCount(), 2);
}

}  // namespace
