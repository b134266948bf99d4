// What one document's session leaves behind for the next, in the real main
// window over a test-mode context: a merge set up for a letter, the artwork's
// place on the paper, the tools of a machine change.
#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "DrawnOutput.h"
#include "LineDrawing.h"
#include "MainWindowFixture.h"
#include "base/LocalPath.h"
#include "document/LayoutHistory.h"
#include "document/svgConverter.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "settings/MachineID.h"
#include "tools/RvToolAssignmentManager.h"
#include "tools/RvToolLibrary.h"

using rv::document::svgConverter;

namespace {

const QByteArray kLetter = "Dear {{name}},\nthank you.\n";
const QByteArray kPeople = "name,city\nAnn,Oslo\nBo,Rome\nCy,Lima\nDee,Pune\n";
// A drawing with a caption but no merge field.
const QByteArray kCaptioned = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" "
                              "viewBox=\"0 0 100 50\"><path d=\"M10 10 L90 40\" stroke=\"#ff0000\" "
                              "fill=\"none\"/><text x=\"10\" y=\"45\" font-size=\"5\">Hello</text></svg>";

class DocumentStateProgramTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        {
            rv::settings::JSettings settings;
            settings.setAutoSwitchToTextTabOnOpen(true);
            settings.setTextDataMergeEnabled(false);
            settings.setTextCsvFilePath(QString());
            settings.setTextDataRowStart(1);
            settings.setTextDataRowEnd(1);
            settings.setTextOverflow(0);
            settings.setSvgXoffset(0);
            settings.setSvgYoffset(0);
            settings.setExportFilesDialogPath(QUrl::fromLocalFile(folder.path()));
        }
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
    }

    svgConverter &converter() const { return *context->converter(); }
    rv::settings::JSettings &settings() const { return *converter().settings(); }

    void openPath(const QString &path)
    {
        QSignalSpy opened(&converter(), SIGNAL(documentOpened()));
        evaluate(QStringLiteral("openDocument('%1', false)").arg(path));
        ASSERT_TRUE(opened.wait(30000) || opened.count() > 0) << path.toStdString();
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        rv::test::writeFileBytes(path, bytes);
        return path;
    }

    // The four-row CSV chosen in the Merge card; the open document has fields.
    void chooseMergeCsv()
    {
        QQuickItem *panel = evaluate(QStringLiteral("mainViews.viewItem('text')")).value<QQuickItem *>();
        ASSERT_TRUE(panel);
        QObject *card = findNamed(panel, QStringLiteral("mergeCard"));
        ASSERT_TRUE(card);
        QMetaObject::invokeMethod(
            card, "chooseCsv", Q_ARG(QVariant, write(QStringLiteral("people.csv"), kPeople)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return converter().fileCount() == 4; }, 30000))
            << "pages: " << converter().fileCount();
    }

    // A letter merged with a four-row CSV, as the Merge card sets it up.
    void mergeALetter()
    {
        ASSERT_NO_FATAL_FAILURE(openPath(write(QStringLiteral("letter.txt"), kLetter)));
        ASSERT_NO_FATAL_FAILURE(chooseMergeCsv());
    }

    QString toast() const
    {
        return evaluate(QStringLiteral("toast.visible ? toast.toastText.text : ''")).toString();
    }

    // The red strokes on the paper as the window shows them, once the renderer has drawn.
    QRect strokesOnPaper()
    {
        auto *view = evaluate(QStringLiteral("previewView")).value<QQuickItem *>();
        auto *paper = view ? qobject_cast<QQuickItem *>(findNamed(view, QStringLiteral("paper"))) : nullptr;
        if (!paper)
            return {};
        QRect found;
        (void)QTest::qWaitFor(
            [&] {
                const QRect onScreen
                    = paper->mapRectToScene(QRectF(0, 0, paper->width(), paper->height())).toRect();
                found = redBounds(window->grabWindow(), onScreen);
                return found.isValid();
            },
            10000);
        return found;
    }

    QTemporaryDir folder;
};

// A drawing opened after a merge session is one page and saves as one
// program through the save dialog, not as a merge batch into a folder; the
// Merge card says why the CSV does nothing to it.
TEST_F(DocumentStateProgramTest, ADrawingWithoutFieldsAfterAMergeIsOnePage)
{
    ASSERT_NO_FATAL_FAILURE(mergeALetter());
    for (const QByteArray &drawing : {lineDrawing(), kCaptioned}) {
        ASSERT_NO_FATAL_FAILURE(openPath(write(QStringLiteral("drawing.svg"), drawing)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return converter().hasPlottableContent(); }, 30000));
        EXPECT_TRUE(settings().textDataMergeEnabled()) << "the user's merge switch stays as it was";
        EXPECT_EQ(converter().fileCount(), 1);
        EXPECT_EQ(converter().documentMode(), svgConverter::SingleFile);
        EXPECT_EQ(converter().mergeDocumentCount(), 1);
    }
    QQuickItem *panel = evaluate(QStringLiteral("mainViews.viewItem('text')")).value<QQuickItem *>();
    QObject *summary = findNamed(panel, QStringLiteral("mergeSummary"));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->property("text").toString(), "No merge fields in this document: it stays one page");

    converter().fillUnassignedKeys(true);
    ASSERT_TRUE(evaluate(QStringLiteral("processAndSaveAction.enabled")).toBool());
    evaluate(QStringLiteral("processAndSaveAction.trigger()"));
    QObject *save = findNamed(root.get(), QStringLiteral("generateAndSaveGCode"));
    ASSERT_TRUE(save);
    EXPECT_TRUE(QTest::qWaitFor([&] { return save->property("visible").toBool(); }, 15000));
    QObject *picker = findNamed(root.get(), QStringLiteral("gcodeBatchFolderDialog"));
    ASSERT_TRUE(picker);
    EXPECT_FALSE(picker->property("visible").toBool());
    QMetaObject::invokeMethod(save, "close");
}

// A drawing whose caption has a merge field, placed by the user and then
// merged over four rows: every row's program is drawn where the user put
// the drawing, not only the first.
TEST_F(DocumentStateProgramTest, EveryPageOfABatchKeepsTheUsersPlacement)
{
    const QByteArray fielded = QByteArray(kCaptioned).replace("Hello", "Hello {{name}}");
    ASSERT_NO_FATAL_FAILURE(openPath(write(QStringLiteral("card.svg"), fielded)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return converter().hasPlottableContent(); }, 30000));
    evaluate(QStringLiteral("App.svgConverter.userFitAndCenter()"));
    const float scale = settings().svgScale();
    const float x = settings().svgXoffset();
    const float y = settings().svgYoffset();
    ASSERT_NE(scale, 1.0f) << "the fit changed the placement";

    ASSERT_NO_FATAL_FAILURE(chooseMergeCsv());
    converter().fillUnassignedKeys(true);

    const QDir out(folder.filePath(QStringLiteral("out")));
    ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
    evaluate(QStringLiteral("processAndSaveAction.trigger()"));
    QObject *batch = evaluate(QStringLiteral("generationDialogs.gcodeBatch")).value<QObject *>();
    QSignalSpy finished(batch, SIGNAL(finished(int, int)));
    ASSERT_NO_FATAL_FAILURE(pickBatchFolder(out.path()));
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_EQ(finished.front().front().toInt(), 4);
    EXPECT_EQ(out.entryList({QStringLiteral("*.gcode")}, QDir::Files).size(), 4);

    const QVariantList summaries = converter().getBatchSummaryData();
    ASSERT_EQ(summaries.size(), 4);
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(summaries[page].toMap().value("warningCount").toInt(), 0)
            << summaries[page].toMap().value("warnings").toStringList().join("; ").toStdString();
        converter().setActiveFileIndex(page);
        EXPECT_FLOAT_EQ(settings().svgScale(), scale);
        EXPECT_FLOAT_EQ(settings().svgXoffset(), x);
        EXPECT_FLOAT_EQ(settings().svgYoffset(), y);
    }
}

// The batch's folder picker names the folder it shows and takes a typed
// one; a start folder that doesn't exist starts it in the nearest one that
// does, a typed folder that doesn't exist is said and not taken, and no
// folder is ever made.
TEST_F(DocumentStateProgramTest, TheBatchFolderPickerShowsAndTakesTypedFolders)
{
    const QString missing = folder.filePath(QStringLiteral("gone/deeper"));
    settings().setExportFilesDialogPath(QUrl::fromLocalFile(missing));
    const QDir out(folder.filePath(QStringLiteral("out")));
    ASSERT_TRUE(out.mkpath(QStringLiteral(".")));
    evaluate(QStringLiteral("openDocuments(['%1', '%2'])")
                 .arg(write(QStringLiteral("a.svg"), lineDrawing()),
                     write(QStringLiteral("b.svg"), lineDrawing())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return converter().fileCount() == 2; }, 30000));

    evaluate(QStringLiteral("generationDialogs.gcodeBatch.start()"));
    QObject *picker = findNamed(root.get(), QStringLiteral("gcodeBatchFolderDialog"));
    ASSERT_TRUE(picker);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->property("opened").toBool(); }, 15000));
    auto *content = picker->property("contentItem").value<QQuickItem *>();
    auto *field = qobject_cast<QQuickItem *>(findNamed(content, QStringLiteral("folderPathField")));
    auto *up = qobject_cast<QQuickItem *>(findNamed(content, QStringLiteral("folderUpButton")));
    auto *problem = qobject_cast<QQuickItem *>(findNamed(content, QStringLiteral("folderProblemText")));
    ASSERT_TRUE(field && up && problem);
    const QString shown = QDir::cleanPath(folder.path());
    EXPECT_EQ(field->property("text").toString(), shown) << "the nearest folder that exists";
    EXPECT_TRUE(up->isEnabled());

    const auto type = [&](const QString &text) {
        click(field);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    };
    type(out.path());
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return picker->property("shownPath").toString() == out.path(); }, 5000))
        << picker->property("shownPath").toString().toStdString();

    QObject *footer = picker->property("footer").value<QObject *>();
    auto *open = qobject_cast<QQuickItem *>(findNamed(footer, QStringLiteral("folderOpenButton")));
    ASSERT_TRUE(open);
    type(missing);
    click(open);
    EXPECT_TRUE(QTest::qWaitFor([&] { return problem->isVisible(); }, 5000));
    EXPECT_TRUE(problem->property("text").toString().contains(QStringLiteral("does not exist")))
        << problem->property("text").toString().toStdString();
    EXPECT_TRUE(picker->property("opened").toBool()) << "a folder that doesn't exist is not taken";

    type(out.path());
    QTest::keyClick(window, Qt::Key_Return);
    click(up);
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->property("text").toString() == shown; }, 5000))
        << field->property("text").toString().toStdString();
    QObject *batch = evaluate(QStringLiteral("generationDialogs.gcodeBatch")).value<QObject *>();
    QSignalSpy finished(batch, SIGNAL(finished(int, int)));
    type(out.path());
    converter().fillUnassignedKeys(true);
    click(open);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(out.entryList({QStringLiteral("*.gcode")}, QDir::Files).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("gone")))) << "no folder is made";
}

// Artwork that an open or a smaller paper would leave off the paper is
// brought onto it, and the user is told.
TEST_F(DocumentStateProgramTest, ArtworkOffThePaperIsBroughtOntoIt)
{
    settings().setShowPlotter(false);
    settings().setCenterOnMaterial(false);
    settings().setScaleToMaterial(false);
    settings().setSvgScale(1.0f);
    converter().userSetStandardPaperSize(457.2f, 609.6f);
    ASSERT_FLOAT_EQ(settings().paperX(), 457.2f) << "Arch C fits the machine";

    // Offsets left by earlier work put the next drawing far to the right.
    settings().setSvgXoffset(1000.0f);
    settings().setSvgYoffset(100.0f);
    ASSERT_NO_FATAL_FAILURE(openPath(write(QStringLiteral("drawing.svg"), lineDrawing())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return converter().hasPlottableContent(); }, 30000));
    EXPECT_LT(settings().svgXoffset(), 457.2f - 50.0f);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return toast() == QStringLiteral("The artwork lay off the paper, so it was centered on it."); },
        10000))
        << toast().toStdString();
    EXPECT_TRUE(strokesOnPaper().isValid()) << "the drawing shows on the paper";

    // Fitted to Arch C and moved by hand, then the paper shrinks to A4.
    evaluate(QStringLiteral("App.svgConverter.userFitAndCenter()"));
    settings().setSvgXoffset(settings().svgXoffset() + 40.0f);
    converter().setArtWasJustCentered(false);
    ASSERT_GT(settings().svgScale() * 100.0f, 300.0f);
    converter().userSetStandardPaperSize(210.0f, 297.0f);
    // The line is 80 mm wide.
    EXPECT_LE(settings().svgScale() * 80.0f, 210.01f) << "fitted to the smaller paper";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return toast()
                == QStringLiteral("The artwork lay off the paper, so it was fitted and centered on it.");
        },
        10000))
        << toast().toStdString();
    EXPECT_TRUE(strokesOnPaper().isValid()) << "the drawing shows on the paper";
    EXPECT_EQ(converter().layoutHistory()->undoText(), QStringLiteral("Paper Size"))
        << "bringing it back is part of the paper change";
}

// After a change of machine the drawing's colours get the new machine's
// tools as AUTO-ASSIGN gives them, and so do the colours of the next
// drawing; where no colour has a tool the window says so.
TEST_F(DocumentStateProgramTest, AMachineChangeGivesTheColoursTools)
{
    const QByteArray twoColours
        = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" "
          "viewBox=\"0 0 100 50\"><path d=\"M10 10 L90 40\" stroke=\"#ff0000\" "
          "fill=\"none\"/><path d=\"M10 40 L90 10\" stroke=\"#0000ff\" fill=\"none\"/></svg>";
    ASSERT_NO_FATAL_FAILURE(openPath(write(QStringLiteral("two.svg"), twoColours)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return converter().hasPlottableContent(); }, 30000));
    rv::tools::RvToolAssignmentManager *manager = context->toolLibrary()->toolAssignmentManager();
    const auto assigned = [&] {
        int count = 0;
        for (const QString &key : {QStringLiteral("FF0000"), QStringLiteral("0000FF")})
            count += !manager->getToolAssignment(key).isNull();
        return count;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return assigned() == 2; }, 10000))
        << "an opened drawing's colours have tools";
    auto *note = qobject_cast<QQuickItem *>(findNamed(root.get(), QStringLiteral("noToolsNote")));
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->isVisible());
    // A machine without toolsets of its own has no tools to give.
    const struct
    {
        rv::settings::Machine::MachineID machine;
        int tools;
    } machines[] = {{rv::settings::Machine::Canvero2436, 2}, {rv::settings::Machine::Generic, 0},
        {rv::settings::Machine::Canvero1824, 2}};
    for (const auto &m : machines) {
        SCOPED_TRACE(int(m.machine));
        evaluate(
            QStringLiteral("App.versionManager.setSelectedMachine(%1); App.plotterConfig.setMachineType(%1)")
                .arg(int(m.machine)));
        QTest::qWait(300);
        EXPECT_TRUE(QTest::qWaitFor([&] { return assigned() == m.tools; }, 10000))
            << assigned() << " colours have tools";
        // Beside PROCESS AND SAVE the window says when nothing has a tool.
        EXPECT_TRUE(QTest::qWaitFor([&] { return note->isVisible() == (m.tools == 0); }, 10000));
    }
    // A drawing that arrives next (an image tool's result comes as one) has tools too.
    ASSERT_NO_FATAL_FAILURE(openPath(write(QStringLiteral("result.svg"), twoColours)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return assigned() == 2; }, 10000))
        << assigned() << " colours have tools";
    EXPECT_FALSE(note->isVisible());
}

// The folders a folder picker shows and takes, from what was typed.
TEST(FolderPickerPath, TypedFoldersAndTheirNearestExistingOne)
{
    const rv::base::LocalPath local;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = QDir::cleanPath(folder.path());
    rv::test::writeFileBytes(folder.filePath(QStringLiteral("a.txt")), "a");
    EXPECT_EQ(local.typedFolder(QStringLiteral(" ~/out ")), QDir::homePath() + QStringLiteral("/out"));
    EXPECT_EQ(local.typedFolder(QStringLiteral("out")), QDir::homePath() + QStringLiteral("/out"));
    EXPECT_EQ(local.typedFolder(QString()), QString());
    EXPECT_EQ(local.parentFolder(QStringLiteral("/")), QString());
    EXPECT_EQ(local.parentFolder(QStringLiteral("/work/in/")), QStringLiteral("/work"));
    EXPECT_EQ(local.nearestExistingFolder(root + QStringLiteral("/gone/deeper")), root);
    EXPECT_EQ(local.nearestExistingFolder(QString()), QDir::homePath());
    EXPECT_TRUE(local.folderProblem(root).isEmpty());
    EXPECT_TRUE(
        local.folderProblem(root + QStringLiteral("/gone")).contains(QStringLiteral("does not exist")));
    EXPECT_TRUE(local.folderProblem(folder.filePath(QStringLiteral("a.txt")))
                    .contains(QStringLiteral("is not a folder")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/gone"))) << "nothing is made";
}

}  // namespace
