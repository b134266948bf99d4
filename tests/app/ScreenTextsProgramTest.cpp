// Texts and small controls of the real main window, as a user reads and
// uses them: the setup sheet and its DONE menu show every text whole, the
// menu goes with the sheet, shortcuts use the platform's key names, a CSV
// chosen in the Text view turns the merge on over all its rows, the folder
// picker picks a folder without subfolders, and File > Open shows pictures.
#include <QDir>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "ClippedTexts.h"
#include "LineDrawing.h"
#include "MainWindowFixture.h"
#include "app/ApplicationEntry.h"
#include "document/svgConverter.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"

using rv::document::svgConverter;

namespace {

class ScreenTextsProgramTest : public MainWindowFixture
{
protected:
    // Measured in the program's own font and size.
    static void SetUpTestSuite() { rv::app::applyApplicationLook(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        rv::settings::JSettings *settings = context->settings();
        settings->setShowControl(true);
        settings->setTextDataMergeEnabled(false);
        settings->setTextCsvFilePath(QString());
        settings->setTextDataRowStart(1);
        settings->setTextDataRowEnd(1);
        settings->setAutoSwitchToTextTabOnOpen(true);
        settings->setProperty("cardTextMergeOpen", true);
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        fileOpenHandler.markQmlReadyAndDrain();
        ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
    }

    svgConverter &converter() const { return *context->converter(); }

    // Lets the layouts place what was just shown, as the next frame does.
    void settle()
    {
        window->update();
        QSignalSpy drawn(window, &QQuickWindow::frameSwapped);
        drawn.wait(2000);
    }

    QQuickItem *named(QObject *within, const QString &name) const
    {
        return qobject_cast<QQuickItem *>(findNamed(within, name));
    }

    QObject *sheet() const
    {
        return evaluate(QStringLiteral("generationDialogs.setupSheet")).value<QObject *>();
    }
    QQuickItem *sheetContent() const
    {
        return evaluate(QStringLiteral("generationDialogs.setupSheet.contentItem")).value<QQuickItem *>();
    }

    // Every page of the drawings open, their tools assigned.
    void openDrawings(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names) {
            paths << QDir(drawings).filePath(name);
            rv::test::writeFileBytes(paths.constLast(), lineDrawing());
        }
        evaluate(QStringLiteral("openDocuments(['%1'])").arg(paths.join(QStringLiteral("','"))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return converter().fileCount() == paths.size(); }, 20000));
        converter().fillUnassignedKeys(true);
    }

    // Opens the sheet's DONE ▾ menu; returns its list of entries.
    QQuickItem *openActionMenu()
    {
        QQuickItem *button = named(sheetContent(), QStringLiteral("actionMenuButton"));
        click(button);
        QObject *menu = findNamed(sheetContent(), QStringLiteral("actionMenu"));
        EXPECT_TRUE(menu && QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 15000));
        settle();
        QQuickItem *entries = menu ? menu->property("contentItem").value<QQuickItem *>() : nullptr;
        // A loaded machine may show the menu a frame before its list has
        // placed the entries; texts that stay on top of each other fail below.
        if (entries)
            QTest::qWaitFor([&] { return bool(allTextsWhole(entries)); }, 5000);
        return entries;
    }

    QString entryText(QQuickItem *entries, int action) const
    {
        QQuickItem *entry = named(entries, QStringLiteral("action%1").arg(action));
        return entry ? entry->property("text").toString() : QString();
    }

    // The list of the built-in file dialog shown in the window, once it
    // lists `count` entries.
    QQuickItem *fileDialogList(int count)
    {
        // Looked for among the popups only: the whole window takes long to search.
        QQuickItem *overlay = nullptr;
        for (QQuickItem *item : window->contentItem()->childItems()) {
            if (item->inherits("QQuickOverlay"))
                overlay = item;
        }
        QQuickItem *list = nullptr;
        const bool listed = QTest::qWaitFor(
            [&] {
                list = named(overlay, QStringLiteral("fileDialogListView"));
                return list && list->isVisible() && list->property("count").toInt() == count;
            },
            10000);
        EXPECT_TRUE(listed) << (list ? list->property("count").toInt() : -1);
        return listed ? list : nullptr;
    }

    // The batch save, into the empty folder the picker shows (the one exports
    // went to last) with its Open; returns once the batch sheet is open.
    void saveBatchIntoTheFolderShown()
    {
        evaluate(QStringLiteral("generationDialogs.gcodeBatch.start()"));
        QObject *picker = findNamed(root.get(), QStringLiteral("gcodeBatchFolderDialog"));
        ASSERT_TRUE(picker);
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker->property("opened").toBool(); }, 15000));
        auto *pickerContent = picker->property("contentItem").value<QQuickItem *>();
        auto *list = named(pickerContent, QStringLiteral("folderList"));
        ASSERT_TRUE(list);
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->property("count").toInt() == 0; }, 15000))
            << "the picker shows the folder exports went to last";
        QQuickItem *open
            = named(picker->property("footer").value<QObject *>(), QStringLiteral("folderOpenButton"));
        ASSERT_TRUE(open);
        EXPECT_TRUE(open->isEnabled());
        click(open);

        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet()->property("opened").toBool(); }, 60000));
    }

    // A letter with a merge field open, and the Text view's Merge tab shown.
    void openLetterOnTheMergeTab(QQuickItem *&panel)
    {
        const QString letter = folder.filePath(QStringLiteral("letter.txt"));
        rv::test::writeFileBytes(letter, "Dear {{name}},\nthank you.\n");
        QSignalSpy opened(&converter(), SIGNAL(documentOpened()));
        evaluate(QStringLiteral("openDocument('%1', false)").arg(letter));
        ASSERT_TRUE(opened.wait(30000) || opened.count() > 0);
        panel = evaluate(QStringLiteral("mainViews.viewItem('text')")).value<QQuickItem *>();
        ASSERT_TRUE(panel);
        click(named(panel, QStringLiteral("textTab_merge")));
    }

    QTemporaryDir folder;
    // Deep enough that the single sheet's file path is wider than the sheet.
    const QString drawings = folder.filePath(
        QStringLiteral("customer-orders-for-the-spring-season/wedding-invitations-batch-two/"
                       "final-approved-artwork-folder"));
};

// One drawing saved: the sheet's texts fit, the long file path is elided in
// the middle with the whole path on hover, and the menu's entries are whole.
// The queue clearing the screen closes the sheet and its open menu with it.
TEST_F(ScreenTextsProgramTest, TheSingleSheetAndItsMenuShowEveryTextWhole)
{
    ASSERT_TRUE(QDir().mkpath(drawings));
    ASSERT_NO_FATAL_FAILURE(openDrawings({QStringLiteral("invitation.svg")}));
    const QString output = QDir(drawings).filePath(QStringLiteral("invitation-front-side-final.gcode"));
    QSignalSpy generated(&converter(), &svgConverter::gcodeGenerated);
    converter().setOutputFile(output);
    converter().convertSvgOnTimer();
    ASSERT_TRUE(generated.wait(60000));

    evaluate(QStringLiteral("generationDialogs.setupSheet.openAfterGeneration(false)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet()->property("opened").toBool(); }, 15000));
    settle();
    EXPECT_TRUE(allTextsWhole(sheetContent()));

    QQuickItem *path = named(sheetContent(), QStringLiteral("filePathLine"));
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->property("truncated").toBool()) << "the test's path must be wider than the sheet";
    QQmlExpression tip(qmlContext(path), path, QStringLiteral("[ToolTip.visible, ToolTip.text]"));
    // A hover that comes while the sheet still settles can be missed: the
    // pointer moves again, a pixel further, until the tip shows.
    const QPoint centre = path->mapToScene(QPointF(path->width() / 2, path->height() / 2)).toPoint();
    bool tipShown = false;
    for (int attempt = 0; attempt < 5 && !tipShown; ++attempt) {
        QTest::mouseMove(window, centre + QPoint(attempt % 2, 0));
        tipShown = QTest::qWaitFor([&] { return tip.evaluate().toList().value(0).toBool(); }, 3000);
    }
    EXPECT_TRUE(tipShown);
    EXPECT_EQ(tip.evaluate().toList().value(1).toString(), output);

    QQuickItem *entries = openActionMenu();
    ASSERT_TRUE(entries);
    EXPECT_EQ(entryText(entries, 4), QStringLiteral("UPLOAD VIA USB"));
    EXPECT_TRUE(allTextsWhole(entries));

    QObject *menu = findNamed(sheetContent(), QStringLiteral("actionMenu"));
    emit registry.dismissUserReviewModalsRequested();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet()->property("visible").toBool(); }, 15000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 15000))
        << "the menu goes with the sheet";
}

// Two drawings saved as a batch into a folder without subfolders: the
// folder picker's Open takes that folder, and the batch sheet's file table
// and menu ("UPLOAD ALL VIA USB" against "… VIA WIFI") are whole.
TEST_F(ScreenTextsProgramTest, TheFolderPickerTakesALeafFolderAndTheBatchSheetIsWhole)
{
    ASSERT_TRUE(QDir().mkpath(drawings));
    const QString out = folder.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    context->settings()->setExportFilesDialogPath(QUrl::fromLocalFile(out));
    // Names longer than the sheet's file column: the other columns keep their room.
    ASSERT_NO_FATAL_FAILURE(
        openDrawings({QStringLiteral("a-wedding-invitation-for-the-spring-season-with-gold-borders.svg"),
            QStringLiteral("b-wedding-invitation-for-the-spring-season-with-gold-borders.svg")}));

    ASSERT_NO_FATAL_FAILURE(saveBatchIntoTheFolderShown());
    EXPECT_TRUE(sheet()->property("batch").toBool());
    EXPECT_EQ(QDir(out).entryList({QStringLiteral("*.gcode")}, QDir::Files).size(), 2);
    QQuickItem *header = named(sheetContent(), QStringLiteral("batchFileHeader"));
    ASSERT_TRUE(header && header->isVisible());
    settle();
    EXPECT_TRUE(allTextsWhole(sheetContent()));

    QQuickItem *entries = openActionMenu();
    ASSERT_TRUE(entries);
    EXPECT_EQ(entryText(entries, 4), QStringLiteral("UPLOAD ALL VIA USB"));
    EXPECT_EQ(entryText(entries, 5), QStringLiteral("UPLOAD ALL VIA WIFI"));
    EXPECT_TRUE(allTextsWhole(entries));
}

// Realistic names on a batch sheet in a window with room: the output files
// and the tools' colours are shown whole, not elided.
TEST_F(ScreenTextsProgramTest, TheBatchSheetShowsRealisticNamesWhole)
{
    ASSERT_TRUE(QDir().mkpath(drawings));
    const QString out = folder.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    QStringList paths;
    for (const QString &name : {QStringLiteral("New template 1.svg"), QStringLiteral("New template 2.svg")}) {
        paths << QDir(drawings).filePath(name);
        rv::test::writeFileBytes(paths.constLast(), lineDrawing("#191970"));
    }
    evaluate(QStringLiteral("openDocuments(['%1'])").arg(paths.join(QStringLiteral("','"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return converter().fileCount() == paths.size(); }, 20000));
    converter().fillUnassignedKeys(true);
    context->settings()->setExportFilesDialogPath(QUrl::fromLocalFile(out));
    ASSERT_NO_FATAL_FAILURE(saveBatchIntoTheFolderShown());
    settle();
    EXPECT_TRUE(shortenedTexts(sheetContent()).isEmpty())
        << shortenedTexts(sheetContent()).join('\n').toStdString();
    EXPECT_TRUE(allTextsWhole(sheetContent()));
}

// On Linux every shortcut the window shows, in the shortcut overview, the
// tab tooltips and the preview's buttons, names Ctrl and Alt.
TEST_F(ScreenTextsProgramTest, ShortcutsNameTheKeysOfThisPlatform)
{
#ifdef Q_OS_MACOS
    GTEST_SKIP() << "the Mac shows glyphs";
#endif
    // The overview is made the first time the user opens it.
    QObject *overview = findNamed(root.get(), QStringLiteral("shortcutsPopup"));
    ASSERT_TRUE(overview);
    QMetaObject::invokeMethod(overview, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return overview->property("opened").toBool(); }, 15000));
    // Delegates and popups hang below items, not always below objects.
    QList<QObject *> objects {root.get()};
    for (qsizetype i = 0; i < objects.size(); ++i) {
        QObject *object = objects.at(i);
        for (QObject *child : object->children())
            objects.append(child);
        if (auto *item = qobject_cast<QQuickItem *>(object)) {
            for (QQuickItem *child : item->childItems()) {
                if (child->parent() != item)
                    objects.append(child);
            }
        }
    }
    QStringList shown;
    QStringList withMacGlyphs;
    for (QObject *object : std::as_const(objects)) {
        const QString text = object->property("text").toString();
        if (text.contains(QStringLiteral("Ctrl+")) || text.contains(QStringLiteral("Alt+")))
            shown << text;
        if (text.contains(QChar(0x2318)) || text.contains(QChar(0x2325)))
            withMacGlyphs << text;
    }
    EXPECT_TRUE(withMacGlyphs.isEmpty()) << withMacGlyphs.join('\n').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Prepare (Ctrl+1)"))) << "a view tab's tooltip";
    EXPECT_TRUE(shown.contains(QStringLiteral("Ctrl+Alt+1"))) << "the overview's actual size";
    EXPECT_TRUE(shown.contains(QStringLiteral("Zoom In (Ctrl++)"))) << "the preview's button";
}

// A CSV chosen with the Text view's button turns the merge on over all its
// data rows.
TEST_F(ScreenTextsProgramTest, ChoosingACsvTurnsTheMergeOnOverAllItsRows)
{
    // Alone in its folder: the dialog selects it as it lists the folder.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("data"))));
    const QString people = folder.filePath(QStringLiteral("data/people.csv"));
    rv::test::writeFileBytes(people, "name,city\nAnn,Oslo\nBo,Rome\n\"Cy, Jr\",Lima\nDee,Pune\n");
    QQuickItem *panel = nullptr;
    ASSERT_NO_FATAL_FAILURE(openLetterOnTheMergeTab(panel));
    QQuickItem *card = named(panel, QStringLiteral("mergeCard"));
    ASSERT_TRUE(card);
    QObject *dialog = findNamed(card, QStringLiteral("csvFileDialog"));
    ASSERT_TRUE(dialog);
    QQuickItem *choose = named(card, QStringLiteral("chooseCsv"));
    ASSERT_TRUE(choose);
    QObject *cards = named(panel, QStringLiteral("textCards"))->property("contentItem").value<QObject *>();
    cards->setProperty("contentY", choose->mapToItem(qobject_cast<QQuickItem *>(cards), QPointF()).y() - 20);
    settle();
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder.filePath(QStringLiteral("data"))));
    click(choose);
    QQuickItem *list = fileDialogList(1);
    ASSERT_TRUE(list);
    // The folder is listed a moment after the dialog shows.
    QQuickItem *first = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (first = named(list, QStringLiteral("fileDialogDelegate0"))) != nullptr; }, 15000));
    click(first);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog->property("selectedFile").toUrl() == QUrl::fromLocalFile(people); }, 15000))
        << dialog->property("selectedFile").toUrl().toString().toStdString() << " in "
        << dialog->property("currentFolder").toUrl().toString().toStdString();
    QMetaObject::invokeMethod(dialog, "accept");

    rv::settings::JSettings &settings = *converter().settings();
    EXPECT_TRUE(settings.textDataMergeEnabled());
    EXPECT_EQ(settings.textCsvFilePath(), people);
    EXPECT_EQ(settings.textDataRowStart(), 1);
    EXPECT_EQ(settings.textDataRowEnd(), 4);
    EXPECT_EQ(named(card, QStringLiteral("rowEnd"))->property("value").toInt(), 4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return converter().mergeDocumentCount() == 4; }, 30000))
        << converter().mergeDocumentCount();
}

// The tool assignment shows a colour's name and its tool whole.
TEST_F(ScreenTextsProgramTest, TheToolAssignmentShowsColourAndToolNamesWhole)
{
    ASSERT_TRUE(QDir().mkpath(drawings));
    const QString path = QDir(drawings).filePath(QStringLiteral("night.svg"));
    rv::test::writeFileBytes(path, lineDrawing("#191970"));
    evaluate(QStringLiteral("openDocuments(['%1'])").arg(path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return converter().fileCount() == 1; }, 20000));
    converter().fillUnassignedKeys(true);
    QQuickItem *rows = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (rows = named(root.get(), QStringLiteral("keyRows"))) && rows->isVisible(); }, 15000));
    settle();
    EXPECT_TRUE(shownTexts(rows).contains(QStringLiteral("Midnight blue")))
        << shownTexts(rows).join('|').toStdString();
    EXPECT_TRUE(shortenedTexts(rows).isEmpty()) << shortenedTexts(rows).join('\n').toStdString();
    EXPECT_TRUE(allTextsWhole(rows));
}

// With the CSV preview beside it, however wide the user dragged the preview,
// the merge card keeps the room its texts need.
TEST_F(ScreenTextsProgramTest, TheCsvPreviewLeavesTheMergeCardWhole)
{
    const QString people = folder.filePath(QStringLiteral("people.csv"));
    rv::test::writeFileBytes(people, "name,city\nAnn,Oslo\nBo,Rome\n");
    rv::settings::JSettings &settings = *converter().settings();
    settings.setTextCsvFilePath(people);
    settings.setTextDataMergeEnabled(true);
    settings.setProperty("csvPreviewPanelWidth", 2000);
    QQuickItem *panel = nullptr;
    ASSERT_NO_FATAL_FAILURE(openLetterOnTheMergeTab(panel));
    settings.setProperty("csvPreviewCardOpen", true);
    QQuickItem *card = named(panel, QStringLiteral("mergeCard"));
    ASSERT_TRUE(card);
    settle();
    EXPECT_TRUE(allTextsWhole(card));
    EXPECT_TRUE(shortenedTexts(card).isEmpty()) << shortenedTexts(card).join('\n').toStdString();
}

// File > Open offers every kind of file the window opens in its first
// filter: pictures too.
TEST_F(ScreenTextsProgramTest, FileOpensFirstFilterShowsPictures)
{
    const QStringList filters
        = evaluate(QStringLiteral("documentDialogs.openDocumentDialog.nameFilters")).toStringList();
    ASSERT_FALSE(filters.isEmpty());
    for (const char *glob : {"*.svg", "*.txt", "*.png", "*.jpg", "*.jpeg", "*.bmp", "*.gif"})
        EXPECT_TRUE(filters.first().contains(QLatin1String(glob)))
            << glob << " in " << filters.first().toStdString();
}

// The save dialogs of a project and of a support bundle show their name
// field wide enough to read a name, and their filter whole.
TEST_F(ScreenTextsProgramTest, SaveDialogsShowTheNameAndTheFilterWhole)
{
    for (const char *open : {"projectDialogs.saveProjectDialog.open()", "openSupportBundleDialog()"}) {
        SCOPED_TRACE(open);
        evaluate(QString::fromLatin1(open));
        QQuickItem *overlay = nullptr;
        for (QQuickItem *item : window->contentItem()->childItems()) {
            if (item->inherits("QQuickOverlay"))
                overlay = item;
        }
        QQuickItem *field = nullptr;
        QQuickItem *filter = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                field = named(overlay, QStringLiteral("fileNameTextField"));
                if (!field || !field->isVisible() || field->width() < 320)
                    return false;
                for (QQuickItem *sibling : field->parentItem()->childItems()) {
                    if (sibling->inherits("QQuickComboBox") && sibling->isVisible())
                        filter = sibling;
                }
                return filter != nullptr;
            },
            10000))
            << (field ? field->width() : -1);
        auto *shown = filter->property("contentItem").value<QQuickItem *>();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return shown->property("contentWidth").toDouble() <= shown->width() + 1; }, 5000))
            << filter->property("displayText").toString().toStdString() << " needs "
            << shown->property("contentWidth").toDouble() << ", has " << shown->width();
        QQuickItem *dialog = field;
        while (dialog->parentItem() && dialog->parentItem() != overlay)
            dialog = dialog->parentItem();
        EXPECT_LE(dialog->width(), window->width()) << "the dialog stays inside the window";
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !field->isVisible(); }, 5000));
    }
}

// The file dialog's rows keep a file's size and its date apart.
TEST_F(ScreenTextsProgramTest, FileDialogRowsKeepSizeAndDateApart)
{
    for (const char *name : {"a-drawing-with-a-rather-long-name.svg", "b.txt", "c.png"})
        rv::test::writeFileBytes(folder.filePath(QLatin1String(name)), QByteArray(4096, 'x'));
    evaluate(QStringLiteral("documentDialogs.openDocumentDialog.currentFolder = '%1'")
                 .arg(QUrl::fromLocalFile(folder.path()).toString()));
    evaluate(QStringLiteral("documentDialogs.openDocumentDialog.open()"));
    QQuickItem *list = fileDialogList(3);
    ASSERT_TRUE(list);
    QQuickItem *rows = list->property("contentItem").value<QQuickItem *>();
    int dates = 0;
    for (QQuickItem *row : rows->childItems()) {
        if (!row->isVisible())
            continue;
        dates += named(row, QStringLiteral("fileDialogRowDate")) ? 1 : 0;
        EXPECT_TRUE(allTextsWhole(row));
    }
    EXPECT_EQ(dates, 3) << "the dialog shows the application's rows";
    evaluate(QStringLiteral("documentDialogs.openDocumentDialog.close()"));
}

}  // namespace
