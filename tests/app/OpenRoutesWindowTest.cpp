// Every way a document reaches the real main window takes one route: it
// waits while the template editor is open, asks before it replaces a page
// template no project holds yet, then opens. The File menu reloads changed
// files from disk, and files of different sizes opened together are noted.
#include <QClipboard>
#include <QFileOpenEvent>
#include <QGuiApplication>
#include <QMap>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

#include "LineDrawing.h"
#include "MainWindowFixture.h"
#include "app/RecentFilesMenu.h"
#include "document/PageSnapshot.h"
#include "document/TemplateEditorHost.h"
#include "document/svgConverter.h"
#include "project/ProjectFileManager.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "template/TemplateModel.h"

using rv::document::svgConverter;

namespace {

// Upper limit in milliseconds for one document open. The waits end as soon as their condition
// holds, so a passing run doesn't spend it.
constexpr int kOpenMs = 20000;

// An SVG whose viewBox has the same numbers as its size in mm, so one drawing unit is one
// millimetre. The reload tests read the width back through loadedFileWidth to learn which version
// of a file is loaded.
QByteArray drawingOfSize(int widthMm, int heightMm)
{
    // Each arg() fills every place of the lowest marker left, so %1 and %2 reach both the size and
    // the viewBox. For 60 by 40 the line runs from 1,1 to 59,39.
    return QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1mm\" height=\"%2mm\" "
        "viewBox=\"0 0 %1 %2\"><path d=\"M1 1 L%3 %4\" stroke=\"#000\" fill=\"none\"/></svg>")
        .arg(widthMm)
        .arg(heightMm)
        .arg(widthMm - 1)
        .arg(heightMm - 1)
        .toUtf8();
}

class OpenRoutesWindowTest : public MainWindowFixture
{
protected:
    // Both questions are switched on before the base SetUp runs, because tests in this file store
    // true for them and a value left behind would hide the dialogs another test waits for.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        {
            rv::settings::JSettings settings;
            settings.setSkipPictorineLoadConfirmation(false);
            settings.setSkipMixedFileSizesWarning(false);
        }
        MainWindowFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the wait below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
    }

    svgConverter &converter() const { return *context->converter(); }
    rv::project::ProjectFileManager &projects() const { return *context->projectManager(); }
    // Looked up by name at each call, so no pointer is kept from before the dialog is built.
    QObject *question() const { return findNamed(root.get(), QStringLiteral("replaceDocumentDialog")); }

    // Writes the file into the test's folder and returns its path; a name used twice overwrites
    // the first file. The paths are pasted into single-quoted script strings, so a name must hold
    // no apostrophe or backslash.
    QString drawing(const QString &name, const QByteArray &bytes = lineDrawing())
    {
        const QString path = folder.filePath(name);
        rv::test::writeFileBytes(path, bytes);
        return path;
    }

    // Opens straight away, past every route, and waits for it.
    void openDirectly(const QString &path)
    {
        // The spy has to exist before the open starts. wait() counts only a signal that arrives
        // during the wait, so this relies on the open ending from the event loop, after evaluate()
        // has returned.
        QSignalSpy opened(&converter(), SIGNAL(documentOpened()));
        evaluate(QStringLiteral("openDocument('%1', false)").arg(path));
        ASSERT_TRUE(opened.wait(kOpenMs));
        ASSERT_EQ(converter().loadedFileString(), path);
    }

    // A page template applied to the open document, as the editor's Apply does.
    void applyTemplate()
    {
        rv::tmpl::TemplateModel model;
        model.page = {210, 297, 10, 10, 10, 10};
        QString error;
        ASSERT_TRUE(converter().templateEditorHost().applyTemplate(0, model, &error)) << error.toStdString();
        // Makes sure the state that the template question depends on is really there; otherwise a
        // missing question later would be blamed on the route.
        ASSERT_TRUE(projects().hasUnsavedAuthoredWork());
    }

    // Presses a button as the user does, through the window and not by calling its handler. The
    // dialog must have finished opening, so callers wait for its `opened` property first.
    void click(QObject *in, const QString &name)
    {
        auto *button = qobject_cast<QQuickItem *>(findNamed(in, name));
        ASSERT_TRUE(button) << name.toStdString();
        // The click goes to a position, so with a hidden button it would land on whatever lies
        // there.
        ASSERT_TRUE(button->isVisible()) << name.toStdString();
        // The centre is turned from the button's own coordinates into the window's: for a button
        // of 80 by 30 the point 40,15 is mapped to the scene.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    }

    // The first question of a run builds its dialog: allow a loaded machine.
    bool waitForQuestion() const
    {
        // `opened` turns true only when the dialog's opening transition is over, so a click can
        // follow at once. Checks that no question is there use `visible`, which also catches a
        // dialog still on its way in.
        return QTest::qWaitFor([&] { return question()->property("opened").toBool(); }, 20000);
    }
    QString questionText() const { return findNamed(question(), "messageText")->property("text").toString(); }

    // Hands the event straight to the handler's filter, as if the desktop had sent it. The handler
    // gathers events that come close together, so the open itself follows later, from the event
    // loop.
    void sendOpenEvent(const QString &path)
    {
        QFileOpenEvent event(path);
        fileOpenHandler.eventFilter(qApp, &event);
    }

    // Each test gets its own fixture object and so an empty folder, which is deleted with it.
    QTemporaryDir folder;
};

// One way in: what the user does to open `paths` (a single file unless the route takes several).
struct OpenRoute
{
    // Ends the name of the generated test, so it must be unique and hold only letters, digits or
    // underscores. The test also compares it with "Clipboard" to choose its checks.
    const char *name;
    // How many paths the test passes to `open`, and the number of pages it expects afterwards.
    int fileCount;
    // Starts the open and leaves the waiting to the test. It takes the base fixture because
    // EachOpenRoute is declared further down and itself needs this type as its parameter.
    std::function<void(OpenRoutesWindowTest &, const QStringList &)> open;
};

// Runs one test body for every entry of kRoutes. The using-declarations make protected members
// public, since the table's lambdas are no members of the fixture.
class EachOpenRoute : public OpenRoutesWindowTest, public testing::WithParamInterface<OpenRoute>
{
public:
    // Exposed for the routes of the table.
    using OpenRoutesWindowTest::evaluate;
    using OpenRoutesWindowTest::sendOpenEvent;
    rv::app::FileOpenEventHandler &handler() { return fileOpenHandler; }
};

// The downcasts hold because `open` is called only from the EachOpenRoute test, which passes
// itself; calling a route from a plain OpenRoutesWindowTest would be undefined behaviour.
const OpenRoute kRoutes[] = {
    {"OpenDialog", 1,
        [](OpenRoutesWindowTest &t, const QStringList &paths) {
            // Passes the chosen file to the dialog's own function as a list of URLs, so nothing
            // has to be picked in a file dialog.
            static_cast<EachOpenRoute &>(t).evaluate(
                QStringLiteral("documentDialogs.openDocumentDialog.openChosen(['%1'])")
                    .arg(QUrl::fromLocalFile(paths.first()).toString()));
        }},
    {"RecentFiles", 1,
        [](OpenRoutesWindowTest &t, const QStringList &paths) {
            auto &route = static_cast<EachOpenRoute &>(t);
            // Adding the path first puts it at the top of the menu, which is why entry 0 is the
            // one triggered.
            route.evaluate(QStringLiteral("recentFiles.addRecentFile('%1')").arg(paths.first()));
            route.evaluate(QStringLiteral("mainMenuBar.recentMenu.itemAt(0).triggered()"));
        }},
    {"FileOpenEvent", 1,
        [](OpenRoutesWindowTest &t, const QStringList &paths) {
            static_cast<EachOpenRoute &>(t).sendOpenEvent(paths.first());
        }},
    {"Drop", 2,
        [](OpenRoutesWindowTest &t, const QStringList &paths) {
            // Both events are sent without returning to the event loop between them, so the
            // handler takes them as one drop and opens two pages.
            for (const QString &path : paths)
                static_cast<EachOpenRoute &>(t).sendOpenEvent(path);
        }},
    {"Clipboard", 1,
        [](OpenRoutesWindowTest &t, const QStringList &) {
            // The paths are ignored: what opens is the markup on the clipboard, so the test can't
            // expect the name "next.svg" or its path on this route.
            QGuiApplication::clipboard()->setText(QString::fromUtf8(lineDrawing("#00ff00")));
            static_cast<EachOpenRoute &>(t).evaluate(
                QStringLiteral("mainMenuBar.openFromClipboardAction.trigger()"));
        }},
};

// An applied template is asked about on every route: No keeps the document
// and its template; yes opens the new one, and asks only once.
TEST_P(EachOpenRoute, AskBeforeAnAppliedTemplateIsReplaced)
{
    // Runs the route twice over the same template: the first time the question is refused, the
    // second time it is accepted. The second round also shows that a refusal isn't remembered.
    const OpenRoute &route = GetParam();
    const QString first = drawing("first.svg");
    ASSERT_NO_FATAL_FAILURE(openDirectly(first));
    ASSERT_NO_FATAL_FAILURE(applyTemplate());
    // For the two-file route the question still names only "next.svg", the first path of the list.
    QStringList next {drawing("next.svg", lineDrawing("#0000ff"))};
    if (route.fileCount == 2)
        next << drawing("other.svg", lineDrawing("#00ffff"));

    route.open(*this, next);
    ASSERT_TRUE(waitForQuestion()) << "no question";
    // Markup from the clipboard has no file name to quote, so only the part of the sentence that
    // tells where it comes from is compared.
    if (QStringLiteral("Clipboard") == route.name)
        EXPECT_TRUE(questionText().contains("Opening from the clipboard replaces it"))
            << questionText().toStdString();
    else
        EXPECT_EQ(questionText(),
            "A page template you applied isn't saved in a project yet. Open \"next.svg\" anyway?");
    // "Don't show this again" is hidden here because that setting doesn't cover the template
    // question.
    EXPECT_FALSE(findNamed(question(), "skipPictorineLoadConfirmation")->property("visible").toBool());
    ASSERT_NO_FATAL_FAILURE(click(question(), "replaceDocumentCancelButton"));
    // A refused open sends no signal to wait for, so the test gives a wrongly started one a moment
    // to show itself before it checks that nothing changed.
    QTest::qWait(300);
    EXPECT_EQ(converter().loadedFileString(), first);
    EXPECT_TRUE(projects().hasUnsavedAuthoredWork());

    // Created after the refusal, so it counts only the open that the second round starts.
    QSignalSpy opened(&converter(), SIGNAL(documentOpened()));
    route.open(*this, next);
    ASSERT_TRUE(waitForQuestion());
    ASSERT_NO_FATAL_FAILURE(click(question(), "replaceDocumentAcceptButton"));
    // Checks the count instead of calling wait(), so a signal that came while the click was being
    // handled is accepted too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kOpenMs));
    EXPECT_FALSE(question()->property("visible").toBool()) << "one question per open";
    // For the clipboard the new path isn't known to the test; it can only be seen to differ from
    // the first.
    EXPECT_NE(converter().loadedFileString(), first);
    EXPECT_EQ(converter().fileCount(), route.fileCount);
    if (QStringLiteral("Clipboard") != route.name)
        EXPECT_EQ(converter().loadedFileString(), next.first());
    // The template went away with the replaced document, so nothing unsaved is left to ask about.
    EXPECT_FALSE(projects().hasUnsavedAuthoredWork());
}

// The route's name ends the test's name, as in
// Routes/EachOpenRoute.AskBeforeAnAppliedTemplateIsReplaced/Drop, which lets one route be run with
// a filter.
INSTANTIATE_TEST_SUITE_P(Routes, EachOpenRoute, testing::ValuesIn(kRoutes),
    [](const testing::TestParamInfo<OpenRoute> &info) { return std::string(info.param.name); });

// Replacing a plain document asks too, until "Don't show this again"; a
// template is asked about even then.
TEST_F(OpenRoutesWindowTest, ThePlainReplaceQuestionCanBeTurnedOffButNotTheTemplateOne)
{
    ASSERT_NO_FATAL_FAILURE(openDirectly(drawing("first.svg")));
    const QString second = drawing("second.svg");
    sendOpenEvent(second);
    ASSERT_TRUE(waitForQuestion());
    EXPECT_EQ(question()->property("title").toString(), "Load New File?");
    EXPECT_EQ(questionText(), "Open \"second.svg\"? It replaces the document that is open now.");
    // The box is ticked through its property, not with a click; the stored setting is read once
    // the document has opened.
    findNamed(question(), "skipPictorineLoadConfirmation")->setProperty("checked", true);
    QSignalSpy opened(&converter(), SIGNAL(documentOpened()));
    ASSERT_NO_FATAL_FAILURE(click(question(), "replaceDocumentAcceptButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kOpenMs));
    EXPECT_TRUE(rv::settings::JSettings().skipPictorineLoadConfirmation());

    opened.clear();
    const QString third = drawing("third.svg");
    sendOpenEvent(third);
    // No button is pressed this time, so the signal can come only if no question holds the open
    // back.
    ASSERT_TRUE(opened.wait(kOpenMs));
    EXPECT_EQ(converter().loadedFileString(), third);
    EXPECT_FALSE(question()->property("visible").toBool());

    // The setting stored above is still on here, so a question after this can come only from the
    // template.
    ASSERT_NO_FATAL_FAILURE(applyTemplate());
    sendOpenEvent(second);
    ASSERT_TRUE(waitForQuestion()) << "the template is asked about whatever the setting says";
}

// What every desktop does: the window is named after its document, Enter
// answers the question with its highlighted button, the menus show their
// keys, and a document opened twice, however its path is spelled, is one
// entry under Open Recent.
TEST_F(OpenRoutesWindowTest, TheDesktopsConventionsHold)
{
    auto *recent = root->findChild<rv::app::RecentFilesMenu *>("recentFiles");
    ASSERT_TRUE(recent);
    // Entries kept from earlier opens would spoil the count of one expected below.
    recent->clearRecentFiles();
    EXPECT_EQ(window->title(), "Rivvel Vantor");

    const QString first = drawing("first.svg");
    // The three spellings lead to the same file: the plain path, one with "/./" and one with a
    // double slash. The list has to recognise them as one.
    for (const QString &spelling : {first, folder.path() + "/./first.svg", folder.path() + "//first.svg"}) {
        QSignalSpy opened(&converter(), SIGNAL(documentOpened()));
        // openDocument() doesn't ask, so the second and third opens replace the open document with
        // no dialog to answer.
        evaluate(QStringLiteral("openDocument('%1', true)").arg(spelling));
        ASSERT_TRUE(opened.wait(kOpenMs));
    }
    EXPECT_EQ(window->title(), "first.svg — Rivvel Vantor");
    EXPECT_EQ(recent->recentFilesCount(), 1);
    EXPECT_EQ(evaluate("mainMenuBar.recentMenu.itemAt(0).text").toString(), "first.svg");

    sendOpenEvent(drawing("second.svg"));
    ASSERT_TRUE(waitForQuestion());
    // The key is sent to the window and not to a button, so the window must be active for the
    // dialog's focus to decide what Enter presses.
    ASSERT_NO_FATAL_FAILURE(activate(window));
    QSignalSpy opened(&converter(), SIGNAL(documentOpened()));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kOpenMs)) << "Enter presses \"Load\"";
    EXPECT_FALSE(question()->property("visible").toBool());
    EXPECT_EQ(window->title(), "second.svg — Rivvel Vantor");

    // Each File entry with a key shows it beside its name.
    QObject *fileMenu = evaluate("mainMenuBar.fileMenu").value<QObject *>();
    ASSERT_TRUE(fileMenu);
    // `shown` maps an entry's own text to the key drawn beside it, while `names` holds the labels
    // as they are drawn. Only the drawn label can tell whether a mnemonic mark is left in it.
    QMap<QString, QString> shown;
    QStringList names;
    const int count = fileMenu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QObject *item = evaluate(QStringLiteral("mainMenuBar.fileMenu.itemAt(%1)").arg(i)).value<QObject *>();
        if (QObject *name = findNamed(item, "nameText"))
            names.append(name->property("text").toString());
        if (QObject *key = findNamed(item, "shortcutText"))
            shown.insert(item->property("text").toString(), key->property("text").toString());
    }
    EXPECT_EQ(shown.value("Open..."), "Ctrl+O");
    EXPECT_EQ(shown.value("Open from Clipboard"), "Ctrl+Shift+V");
    EXPECT_EQ(shown.value("Save Project"), "Ctrl+S");
    EXPECT_EQ(shown.value("Save Project As…"), "Ctrl+Shift+S");
    EXPECT_EQ(shown.value("Quit"), "Ctrl+Q");
    // value() also gives an empty string for an entry that isn't in the map, so an entry without
    // any key label passes as well as one whose label is empty.
    EXPECT_EQ(shown.value("Open Project…"), "") << "an entry without a key shows none";
    EXPECT_TRUE(names.contains("Open Recent"))
        << "a submenu's mnemonic mark is not shown: " << names.join(", ").toStdString();
    // A standard key, as Edit's Undo has it, shows the platform's binding.
    QObject *undo = evaluate("mainMenuBar.menuAt(1).itemAt(0)").value<QObject *>();
    ASSERT_TRUE(undo);
    EXPECT_EQ(findNamed(undo, "shortcutText")->property("text").toString(), "Ctrl+Z");
}

// While the template editor is open every open waits; when it closes the
// last one runs (and asks, as any open does).
TEST_F(OpenRoutesWindowTest, OpensWaitForTheTemplateEditor)
{
    // Turns off the plain question, so the editor is the only thing that can hold the opens back
    // and the last one runs without an answer.
    rv::settings::JSettings().setSkipPictorineLoadConfirmation(true);
    const QString first = drawing("first.svg");
    ASSERT_NO_FATAL_FAILURE(openDirectly(first));
    evaluate(QStringLiteral("openTemplateEditor()"));
    QObject *editor = evaluate(QStringLiteral("templateEditorWindow")).value<QObject *>();
    ASSERT_TRUE(editor && editor->property("visible").toBool());
    // The registry has to know of the editor, since it is what keeps the opens waiting; a visible
    // window alone wouldn't prove that.
    ASSERT_TRUE(registry.hasEditorSession());

    QSignalSpy opened(&converter(), SIGNAL(documentOpened()));
    QSignalSpy dropped(&registry, &rv::app::RvModalRegistry::deferredLoadsDropped);
    const QStringList batch {drawing("a.svg"), drawing("b.svg")};
    // File-open events that come close together are one drop: let each settle.
    QSignalSpy singleOpened(&fileOpenHandler, &rv::app::FileOpenEventHandler::fileOpenRequested);
    QSignalSpy batchOpened(&fileOpenHandler, &rv::app::FileOpenEventHandler::folderOpenRequested);
    // First of four opens, each by another way: a single file, a file chosen in the dialog, a CSV
    // file for a merge and a dropped pair.
    sendOpenEvent(drawing("single.svg"));
    ASSERT_TRUE(singleOpened.wait(5000));
    evaluate(QStringLiteral("documentDialogs.openDocumentDialog.openChosen(['%1'])")
                 .arg(QUrl::fromLocalFile(drawing("chosen.svg")).toString()));
    // Emits the handler's signal directly, in place of an event for the CSV file, so this open is
    // requested at once.
    emit fileOpenHandler.mergeCsvReady(drawing("rows.csv", "name\nAda\n"), false, QString(), "order");
    for (const QString &path : batch)
        sendOpenEvent(path);
    // The pair is reported as one folder request, so it counts as one waiting open and not two.
    ASSERT_TRUE(batchOpened.wait(5000));
    EXPECT_EQ(opened.count(), 0) << "nothing opens while the editor is open";
    EXPECT_EQ(converter().loadedFileString(), first);
    // Only the newest open is kept: each later one takes the place of the one before it.
    EXPECT_EQ(registry.deferredLoadCount(), 1);

    QMetaObject::invokeMethod(editor, "requestClose");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kOpenMs));
    ASSERT_EQ(dropped.count(), 1);
    // Four opens were asked for and one is kept, so a single signal reports three dropped. It has
    // to be sent by the time the kept one has opened.
    EXPECT_EQ(dropped.at(0).at(0).toInt(), 3);
    EXPECT_EQ(converter().fileCount(), 2) << "the last open, the dropped pair, ran";
    EXPECT_EQ(converter().loadedFileString(), batch.first());
}

// File > Reload file from disk reads the changed file again; an applied
// template is named first, since the reload removes it.
TEST_F(OpenRoutesWindowTest, ReloadFromDiskReadsTheChangedFile)
{
    const QString path = drawing("changing.svg");
    ASSERT_NO_FATAL_FAILURE(openDirectly(path));
    QObject *reloadOne = findNamed(root.get(), "reloadFileMenuItem");
    QObject *reloadAll = findNamed(root.get(), "reloadAllFilesMenuItem");
    ASSERT_TRUE(reloadOne && reloadAll);
    EXPECT_TRUE(reloadOne->property("enabled").toBool());
    EXPECT_FALSE(evaluate("fileBatchOpen").toBool()) << "reload all is offered for a file batch only";
    // Only printed when the check after the reload fails, to tell an unchanged width from a wrong
    // one.
    const double widthBefore = converter().property("loadedFileWidth").toDouble();

    rv::test::writeFileBytes(path, drawingOfSize(60, 40));
    QSignalSpy opened(&converter(), SIGNAL(documentOpened()));
    // The end of a reload is seen by this signal. The spy is set up before the menu entry is
    // triggered, so an early signal isn't missed.
    QSignalSpy loadEnded(&converter(), SIGNAL(assignmentsReady(bool)));
    // Invoking the signal works whether or not the entry is enabled, which is why `enabled` is
    // checked separately above.
    QMetaObject::invokeMethod(reloadOne, "triggered");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loadEnded.isEmpty(); }, kOpenMs));
    EXPECT_NEAR(converter().property("loadedFileWidth").toDouble(), 60, 0.5) << "before: " << widthBefore;

    ASSERT_NO_FATAL_FAILURE(applyTemplate());
    rv::test::writeFileBytes(path, drawingOfSize(80, 40));
    // The reload has a question dialog of its own, apart from the one asked before a document is
    // replaced.
    QObject *ask = findNamed(root.get(), "reloadFromDiskDialog");
    QMetaObject::invokeMethod(reloadOne, "triggered");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ask->property("opened").toBool(); }, 15000));
    EXPECT_EQ(ask->property("text").toString(),
        "The page template applied to \"changing.svg\" is removed when it is reloaded from disk. Reload "
        "anyway?");
    // Without this the signal of the first reload would end the wait below at once, and the width
    // would be read too early.
    loadEnded.clear();
    ASSERT_NO_FATAL_FAILURE(click(ask, "reloadAcceptButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loadEnded.isEmpty(); }, kOpenMs));
    // The file went from 60 to 80 mm wide after the first reload, so 80 proves that it was read
    // once more.
    EXPECT_NEAR(converter().property("loadedFileWidth").toDouble(), 80, 0.5);
    EXPECT_FALSE(converter().activeDocumentHasTemplate());
}

// Reload all files from disk, offered for a batch, reads every changed page.
TEST_F(OpenRoutesWindowTest, ReloadAllFilesReadsEveryPageOfTheBatch)
{
    // After the reload the pages differ in size, 70 by 30 beside 100 by 50; the note about mixed
    // sizes is turned off so that it can't come up.
    rv::settings::JSettings().setSkipMixedFileSizesWarning(true);
    const QStringList paths {
        drawing("p1.svg", drawingOfSize(100, 50)), drawing("p2.svg", drawingOfSize(100, 50))};
    QSignalSpy opened(&converter(), SIGNAL(documentOpened()));
    // The separator closes one quoted string and opens the next, so two paths become
    // ['…/p1.svg','…/p2.svg'].
    evaluate(QStringLiteral("openDocuments(['%1'])").arg(paths.join("','")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kOpenMs));
    QObject *reloadAll = findNamed(root.get(), "reloadAllFilesMenuItem");
    ASSERT_TRUE(evaluate("fileBatchOpen").toBool());

    // Only the first file changes. It is also the page shown, so loadedFileWidth tells whether the
    // new version was read.
    rv::test::writeFileBytes(paths.at(0), drawingOfSize(70, 30));
    QSignalSpy loadEnded(&converter(), SIGNAL(assignmentsReady(bool)));
    QMetaObject::invokeMethod(reloadAll, "triggered");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loadEnded.isEmpty(); }, kOpenMs));
    EXPECT_EQ(converter().fileCount(), 2);
    EXPECT_EQ(converter().activeFileIndex(), 0);
    EXPECT_NEAR(converter().property("loadedFileWidth").toDouble(), 70, 0.5);
}

// A file saved since in an encoding the open can't read, or as XML that is
// no drawing, is refused before anything is reloaded: every page stays as it
// was, placement included.
TEST_F(OpenRoutesWindowTest, AReloadOfAFileTheOpenCantUseChangesNothing)
{
    // Every case opens its files over those of the case before, and only the refusal's own message
    // should come up, so both other dialogs are turned off.
    rv::settings::JSettings().setSkipMixedFileSizesWarning(true);
    rv::settings::JSettings().setSkipPictorineLoadConfirmation(true);
    struct Case
    {
        const char *menuItem;
        int pages;
        // Written over the last of the case's files after they have been opened.
        QByteArray savedSince;
        // The message after the quoted file name; the check below puts the name in front.
        const char *told;
    };
    const char *notUtf8
        = "could not be reloaded from disk. Cannot open file: unsupported text encoding. Please "
          "save as UTF-8.";
    // The byte E9 would have to start a sequence of three bytes in UTF-8, but "<" follows it, so
    // the text isn't valid UTF-8. The notes are valid XML whose root is no svg element.
    const Case cases[] = {
        {"reloadAllFilesMenuItem", 3, "<svg>\xe9</svg>", notUtf8},
        {"reloadFileMenuItem", 1, "<svg>\xe9</svg>", notUtf8},
        {"reloadAllFilesMenuItem", 2, "<notes><item>milk</item></notes>",
            "could not be reloaded from disk because it is not a valid SVG file."},
    };
    // Numbers the cases so that no file name is used twice: p0-0 to p0-2, then p1-0, then p2-0 and
    // p2-1.
    int opening = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.savedSince.toStdString());
        QStringList paths;
        for (int i = 0; i < c.pages; ++i)
            paths << drawing(QStringLiteral("p%1-%2.svg").arg(opening).arg(i), drawingOfSize(100, 50));
        ++opening;
        QSignalSpy opened(&converter(), SIGNAL(documentOpened()));
        evaluate(QStringLiteral("openDocuments(['%1'])").arg(paths.join("','")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kOpenMs));
        const int last = c.pages - 1;
        // Gives the page a scale of its own, 0.25, so that a page loaded afresh would show by
        // losing it.
        converter().setSnapshotDimensions(last, 0.25f, 3, 4, 0);

        // The bad file is the last one, so a reload that worked page by page would already have
        // gone through the pages before it.
        rv::test::writeFileBytes(paths.at(last), c.savedSince);
        QMetaObject::invokeMethod(findNamed(root.get(), c.menuItem), "triggered");
        QObject *message = findNamed(root.get(), QStringLiteral("messageDialog"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return message->property("opened").toBool(); }, 15000));
        EXPECT_EQ(message->property("title").toString(), "Can't Open Document");
        // For the first case this reads "p0-2.svg" followed by the reason. Both sides are compared
        // as std::string, so a failure prints them as plain text.
        EXPECT_EQ(message->property("text").toString().toStdString(),
            QStringLiteral("\"%1\" %2").arg(QFileInfo(paths.at(last)).fileName(), c.told).toStdString());
        ASSERT_EQ(converter().fileCount(), c.pages);
        EXPECT_EQ(converter().pages()[std::size_t(last)]->loadedFileString, paths.at(last));
        EXPECT_FLOAT_EQ(converter().pages()[std::size_t(last)]->scale, 0.25f);
        // The file on disk no longer holds a drawing, so a width of 100 can come only from the
        // content loaded before.
        EXPECT_NEAR(converter().property("loadedFileWidth").toDouble(), 100, 0.5);
        QMetaObject::invokeMethod(message, "close");
        // The next case waits for the same dialog to open; if it were still showing, that wait
        // would end at once on the old message.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !message->property("visible").toBool(); }, 15000));
    }
}

// Two files of different sizes opened together: the window says each page
// was fitted on its own, unless the user turned the note off.
TEST_F(OpenRoutesWindowTest, FilesOfDifferentSizesAreNotedUntilTurnedOff)
{
    QObject *note = findNamed(root.get(), "mixedFileSizesDialog");
    ASSERT_TRUE(note);
    // The sides are swapped, 210 by 297 and 297 by 210, which is enough to count as different
    // sizes.
    const QStringList paths {
        drawing("portrait.svg", drawingOfSize(210, 297)), drawing("landscape.svg", drawingOfSize(297, 210))};
    QSignalSpy opened(&converter(), SIGNAL(documentOpened()));
    sendOpenEvent(paths.at(0));
    sendOpenEvent(paths.at(1));
    // Nothing is open yet, so the drop replaces no document and no question has to be answered,
    // although the setting would allow one.
    ASSERT_TRUE(opened.wait(kOpenMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return note->property("opened").toBool(); }, 15000));
    EXPECT_EQ(note->property("title").toString(), "Files of Different Sizes");
    findNamed(note, "skipMixedFileSizesWarning")->setProperty("checked", true);
    ASSERT_NO_FATAL_FAILURE(click(note, "mixedFileSizesOkButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !note->property("visible").toBool(); }, 15000));
    EXPECT_TRUE(rv::settings::JSettings().skipMixedFileSizesWarning());

    // Same sizes: no note; different sizes again: none, as asked.
    rv::settings::JSettings().setSkipPictorineLoadConfirmation(true);
    opened.clear();
    // The same two files in the other order, so their sizes differ again and only the stored
    // setting can keep the note away.
    evaluate(QStringLiteral("openDocuments(['%1', '%2'])").arg(paths.at(1), paths.at(0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kOpenMs));
    // A note that stays away sends no signal, so a short fixed wait gives it the chance to appear.
    QTest::qWait(300);
    EXPECT_FALSE(note->property("visible").toBool());
}

// Files chosen together that can't be opened are all named, each with why,
// in one message over the batch of the rest: whether a file is left out at
// once, stays an empty page or was to be shown first.
TEST_F(OpenRoutesWindowTest, FilesOfABatchThatFailAreAllNamed)
{
    const QString good = drawing("good.svg");
    const QString garbage = drawing("garbage.svg", "this is not a drawing");
    const QString latin = drawing("latin.svg", "<svg>\xe9</svg>");
    // Only the path is made; no file is written there.
    const QString missing = folder.filePath("missing.svg");
    // Well-formed, but no drawing: it used to open as an empty page.
    const QString notes = drawing("notes.svg", "<notes><item>milk</item></notes>");
    struct Case
    {
        QStringList chosen;
        // Can be more than the number of good files, because a file that fails may keep its place
        // as an empty page. Not checked for a single file, which opens nothing.
        int pages;
        QString told;
    };
    // The count in the message is of the files that failed, not of the pages lost: good, garbage
    // and missing give "2 of the 3" and still two pages. The failures are listed in the order
    // chosen, and a single file's message has neither count nor name.
    const Case cases[] = {
        {{good, garbage, missing}, 2,
            QStringLiteral("2 of the 3 selected files could not be opened:\n\n"
                           "garbage.svg — Failed to parse SVG file\n"
                           "missing.svg — Cannot open file: %1")
                .arg(missing)},
        {{garbage, latin, good}, 2,
            "2 of the 3 selected files could not be opened:\n\n"
            "garbage.svg — Failed to parse SVG file\n"
            "latin.svg — Cannot open file: unsupported text encoding. Please save as UTF-8."},
        {{good, notes}, 2,
            "1 of the 2 selected files could not be opened:\n\nnotes.svg — Failed to parse SVG file"},
        {{notes, good}, 2,
            "1 of the 2 selected files could not be opened:\n\nnotes.svg — Failed to parse SVG file"},
        {{notes}, 0, "Failed to parse SVG file"},
    };
    QObject *message = findNamed(root.get(), QStringLiteral("messageDialog"));
    ASSERT_TRUE(message);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen.join(", ").toStdString());
        QStringList urls;
        for (const QString &path : c.chosen)
            urls << QUrl::fromLocalFile(path).toString();
        QSignalSpy opened(&converter(), SIGNAL(documentOpened()));
        evaluate(
            QStringLiteral("documentDialogs.openDocumentDialog.openChosen(['%1'])").arg(urls.join("','")));
        // A single file that can't be opened opens nothing.
        if (c.chosen.size() > 1) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kOpenMs));
            EXPECT_EQ(converter().fileCount(), c.pages);
        }
        // The message is awaited separately from the open, since for a single failed file it is
        // the only thing that happens.
        ASSERT_TRUE(QTest::qWaitFor([&] { return message->property("opened").toBool(); }, kOpenMs));
        EXPECT_EQ(message->property("title").toString(), "Can't Open Document");
        EXPECT_EQ(message->property("text").toString().toStdString(), c.told.toStdString());
        QMetaObject::invokeMethod(message, "close");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !message->property("visible").toBool(); }, 15000));
        // The first case finds no document open and needs no answer. From here on a batch is open,
        // and the question about replacing it would hold up the next case.
        rv::settings::JSettings().setSkipPictorineLoadConfirmation(true);
    }
}

}  // namespace
