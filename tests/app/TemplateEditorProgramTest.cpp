// The template editor's entry points and host wiring in the real main
// window, with the editor offered and with it switched off; then the real
// program under a private X server, used as a new user would: open a
// drawing, Text tab, EDIT TEMPLATE, add a box, type, export, apply.
#include <cmath>
#include <functional>

#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "RunningProgramFixture.h"
#include "document/svgConverter.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "templateeditor/TemplateEditController.h"
#include "templateeditor/TemplateEditSession.h"

using rv::templateeditor::TemplateEditController;
using rv::templateeditor::TemplateEditSession;

namespace {

class TemplateEditorHostTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        controller = context->templateEditController();
        ASSERT_TRUE(controller);
    }

    QObject *editorWindow() const
    {
        return evaluate(QStringLiteral("templateEditorWindow")).value<QObject *>();
    }
    QString toast() const
    {
        return evaluate(QStringLiteral("toast.visible ? toast.toastText.text : ''")).toString();
    }
    bool hasMenuItem() const
    {
        return evaluate(
            QStringLiteral(
                "(() => { for (let i = 0; i < mainMenuBar.fileMenu.count; ++i) "
                "if (mainMenuBar.fileMenu.itemAt(i).objectName === 'templateEditorMenuItem') return true; "
                "return false })()"))
            .toBool();
    }

    // On a loaded machine a click can come before the editor lays out or
    // enables what is under it, so each click is repeated until it is seen.
    static bool clickInEditorUntil(
        QQuickWindow *editor, QQuickItem *target, const std::function<bool()> &reacted)
    {
        if (!target || !target->isVisible() || !target->isEnabled())
            return false;
        for (int attempt = 0; attempt < 5; ++attempt) {
            QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier,
                target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
            if (QTest::qWaitFor(reacted, 3000))
                return true;
        }
        return false;
    }

    // The editor, open on a drawing of one short line on A4 and no text box.
    void openEditorOnALine()
    {
        ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
        ASSERT_TRUE(drawingFolder.isValid());
        const QString drawing = drawingFolder.filePath(QStringLiteral("drawing.svg"));
        rv::test::writeFileBytes(drawing,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 "
            "297\">"
            "<path d=\"M30 30 H60\" stroke=\"#000\" fill=\"none\"/></svg>");
        QSignalSpy opened(context->converter(), SIGNAL(documentOpened()));
        evaluate(QStringLiteral("openDocument('%1', false)").arg(drawing));
        ASSERT_TRUE(opened.count() > 0 || opened.wait(30000));
        evaluate(QStringLiteral("openTemplateEditor()"));
        ASSERT_TRUE(controller->sessionOpen()) << toast().toStdString();
    }

    TemplateEditController *controller = nullptr;
    QTemporaryDir drawingFolder;
};

// With the editor switched off nothing of it is made, and a request to open
// it returns before reaching the controller.
TEST_F(TemplateEditorHostTest, SwitchedOffTheEntryPointsAreAbsent)
{
    ASSERT_TRUE(editorWindow());
    ASSERT_TRUE(hasMenuItem());
    QObject *panel = evaluate(QStringLiteral("mainViews.viewItem('text')")).value<QObject *>();
    ASSERT_TRUE(panel);
    QObject *entryLoader = findNamed(panel, QStringLiteral("templateEditorEntryLoader"));
    ASSERT_TRUE(entryLoader);
    EXPECT_TRUE(entryLoader->property("active").toBool());
    EXPECT_TRUE(findNamed(entryLoader, QStringLiteral("templateEditorEntryButton")));

    evaluate(QStringLiteral("templateEditorAvailable = false"));
    panel->setProperty("templateEditorAvailable", false);
    EXPECT_FALSE(entryLoader->property("active").toBool());
    EXPECT_FALSE(entryLoader->property("item").value<QObject *>());
    EXPECT_FALSE(editorWindow());
    EXPECT_FALSE(hasMenuItem());

    QSignalSpy opened(controller, &TemplateEditController::sessionChanged);
    evaluate(QStringLiteral("openTemplateEditor()"));
    EXPECT_EQ(opened.count(), 0);
    EXPECT_FALSE(controller->sessionOpen());
    EXPECT_EQ(toast(), QString());
    EXPECT_TRUE(context->converter()->loadedFileString().isEmpty()) << "no blank template was loaded";
}

// Nothing loaded: a blank template is loaded and the editor opens on it,
// registered as an editor session while shown.
TEST_F(TemplateEditorHostTest, OpensOnABlankTemplateAndRegistersWhileShown)
{
    ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
    ASSERT_TRUE(context->converter()->loadedFileString().isEmpty());
    evaluate(QStringLiteral("openTemplateEditor()"));
    ASSERT_TRUE(controller->sessionOpen()) << toast().toStdString();
    QObject *editor = editorWindow();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->property("visible").toBool());
    EXPECT_TRUE(editor->property("title").toString().startsWith(QStringLiteral("Template Editor — ")));
    EXPECT_TRUE(registry.hasEditorSession());

    // Asked again while open: the reason shows and nothing else happens.
    TemplateEditSession *first = controller->session();
    evaluate(QStringLiteral("openTemplateEditor()"));
    EXPECT_EQ(toast(), controller->quickUnavailableReason());
    EXPECT_EQ(controller->session(), first);

    QMetaObject::invokeMethod(editor, "requestClose");
    EXPECT_FALSE(editor->property("visible").toBool());
    EXPECT_FALSE(registry.hasEditorSession());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller->sessionOpen(); }, 15000));
}

// A quit with unapplied changes: the main close is vetoed and deferred loads
// wait; Keep editing resumes them; Discard closes the main window.
TEST_F(TemplateEditorHostTest, AQuitWithChangesWaitsForTheEditorsAnswer)
{
    ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
    evaluate(QStringLiteral("openTemplateEditor()"));
    ASSERT_TRUE(controller->sessionOpen());
    TemplateEditSession *session = controller->session();
    ASSERT_FALSE(session->addDefaultTextBox().isEmpty());
    ASSERT_TRUE(session->hasUnappliedChanges());
    QObject *editor = editorWindow();

    window->close();
    EXPECT_TRUE(window->isVisible()) << "the main close is vetoed";
    EXPECT_TRUE(editor->property("promptOpen").toBool()
        || QTest::qWaitFor([&] { return editor->property("promptOpen").toBool(); }, 15000));
    EXPECT_TRUE(registry.replaySuspended());

    QObject *prompt = editor->property("prompt").value<QObject *>();
    ASSERT_TRUE(prompt);
    QMetaObject::invokeMethod(prompt, "reject");
    EXPECT_FALSE(registry.replaySuspended()) << "Keep editing resumes the deferred loads";
    EXPECT_TRUE(editor->property("visible").toBool());
    EXPECT_TRUE(window->isVisible());

    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->property("promptOpen").toBool(); }, 15000));
    QMetaObject::invokeMethod(prompt, "discarded");
    EXPECT_FALSE(editor->property("visible").toBool());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 15000)) << "the quit goes on";
}

// A text document's template has a box over its text area. "+ New Text Box"
// puts the new box where it covers nothing; a Y typed past the page's foot is
// limited, and the inspector says why under the fields.
TEST_F(TemplateEditorHostTest, NewBoxCoversNothingAndALimitedValueSaysWhy)
{
    // Letter paper with the margins a new user found: the text area is
    // (20.05, 6) 177.8 x 245.4 mm.
    rv::settings::JSettings &settings = *context->settings();
    settings.setUnitsInMM(true);
    settings.setPaperX(215.9f);
    settings.setPaperY(279.4f);
    settings.setXMargin(20.05f);
    settings.setYMargin(6.0f);
    settings.setXMarginRight(18.05f);
    settings.setYMarginBottom(28.0f);
    ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
    QTemporaryDir folder;
    const QString letter = folder.filePath(QStringLiteral("letter.txt"));
    rv::test::writeFileBytes(letter, "Dear reader,\n\nthe text fills the page's text area.\n");
    QSignalSpy opened(context->converter(), SIGNAL(documentOpened()));
    evaluate(QStringLiteral("openDocument('%1', false)").arg(letter));
    ASSERT_TRUE(opened.count() > 0 || opened.wait(30000)) << "the text document did not open";
    evaluate(QStringLiteral("openTemplateEditor()"));
    ASSERT_TRUE(controller->sessionOpen()) << toast().toStdString();
    TemplateEditSession *session = controller->session();
    const QStringList before = session->itemIds();
    ASSERT_EQ(before.size(), 1) << "the text area's box";
    const QString textArea = before.first();
    EXPECT_NEAR(session->itemRectMm(textArea).y(), 6.0, 0.01);
    EXPECT_NEAR(session->itemRectMm(textArea).height(), 245.4, 0.01);
    auto *editor = qobject_cast<QQuickWindow *>(editorWindow());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor, kWindowWaitMs));
    ASSERT_TRUE(clickInEditorUntil(editor,
        qobject_cast<QQuickItem *>(findNamed(editor, QStringLiteral("newTextBoxButton"))),
        [&] { return session->itemIds().size() == 2; }))
        << "+ New Text Box added no box";
    const QString added = session->selectedId();
    ASSERT_NE(added, textArea);
    EXPECT_FALSE(session->itemRectMm(added).intersects(session->itemRectMm(textArea)))
        << "the new box lies over the text";
    QTest::keyClick(editor, Qt::Key_Escape);

    session->select(textArea);
    const QRectF area = session->itemRectMm(textArea);
    QObject *yField = findNamed(editor, QStringLiteral("yMmField"));
    ASSERT_TRUE(yField);
    auto *yText = qobject_cast<QQuickItem *>(findNamed(yField, QStringLiteral("sizeField")));
    ASSERT_TRUE(yText);
    // The inspector shows the selected box a moment later on a loaded machine.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return yText->isVisible()
                && yText->property("text").toString() == QString::number(area.y(), 'f', 2);
        },
        15000))
        << yText->property("text").toString().toStdString();
    ASSERT_TRUE(clickInEditorUntil(editor, yText, [&] { return yText->hasActiveFocus(); }))
        << "the Y field did not take the keyboard";
    // On a loaded machine the inspector's late refresh after the selection
    // can take the keyboard from the field (ending that edit): take it back
    // and type again until the field shows "60" before the edit ends.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!yText->hasActiveFocus()
                && !clickInEditorUntil(editor, yText, [&] { return yText->hasActiveFocus(); }))
                return false;
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            for (const char digit : {'6', '0'})
                QTest::keyClick(editor, digit);
            return QTest::qWaitFor([&] { return yText->property("text").toString() == "60"; }, 500);
        },
        15000))
        << yText->property("text").toString().toStdString();
    QTest::keyClick(editor, Qt::Key_Return);
    const double lowest = session->pageHeightMm() - area.height();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return std::abs(session->itemRectMm(textArea).y() - lowest) < 1e-6; }, 15000))
        << session->itemRectMm(textArea).y();
    EXPECT_EQ(yText->property("text").toString(), QString::number(lowest, 'f', 2));
    auto *note = qobject_cast<QQuickItem *>(findNamed(editor, QStringLiteral("sizeLimitNote")));
    ASSERT_TRUE(note);
    const QString limited
        = QStringLiteral("Y was limited to 34.00 mm: the box is 245.40 mm high on a page 279.40 mm high.");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->property("text").toString(), limited);
    // Leaving the field hands back what it shows, which is no edit: the note stays.
    QTest::keyClick(editor, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !yText->hasActiveFocus(); }, 5000));
    QTest::qWait(200);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->property("text").toString(), limited);
}

// A drawing without a text box: the page's hint to add one reads clearly
// against the page, as a user sees it (contrast of its darkest pixel at least 4.5).
TEST_F(TemplateEditorHostTest, TheEmptyPageHintReadsAgainstThePage)
{
    ASSERT_NO_FATAL_FAILURE(openEditorOnALine());
    auto *editor = qobject_cast<QQuickWindow *>(editorWindow());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor, kWindowWaitMs));
    auto *hint = qobject_cast<QQuickItem *>(findNamed(editor, QStringLiteral("emptyPageHint")));
    ASSERT_TRUE(hint);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hint->isVisible() && hint->height() > 0; }, 15000));
    QTest::qWait(200);

    const auto luminance = [](QRgb pixel) {
        const auto linear = [](int channel) {
            const double c = channel / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) + 0.0722 * linear(qBlue(pixel));
    };
    const QImage shot = editor->grabWindow();
    const qreal ratio = shot.devicePixelRatio();
    // Inside the page's dashed edge, which runs along the hint's sides.
    const QRect area = QRectF(hint->mapRectToScene(QRectF(0, 0, hint->width(), hint->height())))
                           .toAlignedRect()
                           .adjusted(8, 0, -8, 0);
    double page = -1.0, darkest = 2.0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const double l = luminance(shot.pixel(QPoint(qRound(x * ratio), qRound(y * ratio))));
            page = std::max(page, l);
            darkest = std::min(darkest, l);
        }
    }
    EXPECT_GE((page + 0.05) / (darkest + 0.05), 4.5) << "page " << page << ", text " << darkest;
}

// A drawing's template has no margins of its own: "+ New Text Box" keeps
// the box inside the main window's margins, where the machine draws.
TEST_F(TemplateEditorHostTest, NewBoxStaysInsideTheMainWindowsMargins)
{
    rv::settings::JSettings &settings = *context->settings();
    settings.setPaperX(210.0f);
    settings.setPaperY(297.0f);
    settings.setXMargin(15.0f);
    settings.setYMargin(12.0f);
    settings.setXMarginRight(16.0f);
    settings.setYMarginBottom(20.0f);
    ASSERT_NO_FATAL_FAILURE(openEditorOnALine());
    TemplateEditSession *session = controller->session();
    auto *editor = qobject_cast<QQuickWindow *>(editorWindow());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor, kWindowWaitMs));
    const qsizetype before = session->itemIds().size();
    ASSERT_TRUE(clickInEditorUntil(editor,
        qobject_cast<QQuickItem *>(findNamed(editor, QStringLiteral("newTextBoxButton"))),
        [&] { return session->itemIds().size() == before + 1; }));
    const QRectF box = session->itemRectMm(session->selectedId());
    EXPECT_GE(box.left(), 15.0 - 1e-6);
    EXPECT_GE(box.top(), 12.0 - 1e-6);
    EXPECT_LE(box.right(), 210.0 - 16.0 + 1e-6);
    EXPECT_LE(box.bottom(), 297.0 - 20.0 + 1e-6);
    EXPECT_LT(box.width(), 210.0 - 31.0 + 1e-6) << "not the whole page";
}

// Placement left by earlier work that would put the applied template off
// the paper: the applied page is brought onto it and the user is told.
TEST_F(TemplateEditorHostTest, AnAppliedTemplateOffThePaperIsBroughtOntoIt)
{
    rv::settings::JSettings &settings = *context->settings();
    settings.setCenterOnMaterial(false);
    settings.setScaleToMaterial(false);
    settings.setSvgScale(1.0f);
    settings.setSvgXoffset(40.0f);
    settings.setSvgYoffset(100.0f);
    context->converter()->userSetStandardPaperSize(210.0f, 297.0f);
    ASSERT_NO_FATAL_FAILURE(waitForWindowShown());
    evaluate(QStringLiteral("openTemplateEditor()"));
    ASSERT_TRUE(controller->sessionOpen()) << toast().toStdString();
    TemplateEditSession *session = controller->session();
    auto *editor = qobject_cast<QQuickWindow *>(editorWindow());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor, kWindowWaitMs));
    auto *add = qobject_cast<QQuickItem *>(findNamed(editor, QStringLiteral("newTextBoxButton")));
    ASSERT_TRUE(add);
    for (int attempt = 0; attempt < 5 && session->itemIds().isEmpty(); ++attempt) {
        QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier,
            add->mapToScene(QPointF(add->width() / 2, add->height() / 2)).toPoint());
        (void)QTest::qWaitFor([&] { return !session->itemIds().isEmpty(); }, 3000);
    }
    ASSERT_FALSE(session->itemIds().isEmpty()) << "+ New Text Box added no box";
    // The new box takes the typing.
    for (const char c : {'H', 'e', 'l', 'l', 'o'})
        QTest::keyClick(editor, c);
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(session->apply()) << session->lastError().toStdString();
    EXPECT_TRUE(context->converter()->hasPlottableContent());
    EXPECT_NE(settings.svgYoffset(), 100.0f) << "moved onto the paper";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return toast() == QStringLiteral("The artwork lay off the paper, so it was centered on it."); },
        10000))
        << toast().toStdString();
}

// ---- The real program ----

// Where things are in a fresh 1280 x 800 main window on the Text view, and
// in the editor window (from its top-left corner, or from its bottom-right
// for the inspector's pinned buttons).
constexpr int kEntryButtonX = 472;
constexpr int kEntryButtonY = 115;
constexpr int kNewTextBoxX = 165;
constexpr int kNewTextBoxY = 264;
constexpr int kExportFromRight = 156;
constexpr int kExportFromBottom = 91;
constexpr int kApplyFromRight = 92;
constexpr int kApplyFromBottom = 49;
// The main window's preview column.
constexpr int kPreviewLeft = 566;
constexpr int kPreviewTop = 135;

constexpr char kDrawingSvg[]
    = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200mm" height="150mm" viewBox="0 0 200 150">
<rect x="10" y="10" width="40" height="30" fill="none" stroke="#000000" stroke-width="0.5"/>
</svg>)";

class TemplateEditorProgramTest : public RunningProgramFixture
{
protected:
    void clickIn(const QString &window, int x, int y)
    {
        xdotool({"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "1"});
    }

    // Pixels of the main window's preview column that differ between two grabs.
    static int changedPixels(const QImage &a, const QImage &b, const QRect &area)
    {
        int changed = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (a.pixel(x, y) != b.pixel(x, y))
                    ++changed;
            }
        }
        return changed;
    }
};

TEST_F(TemplateEditorProgramTest, EditTemplateAddTypeExportAndApply)
{
    {
        rv::settings::JSettings settings;
        settings.setAutoSwitchToTextTabOnOpen(false);
        settings.setTextPanelCurrentTab(QStringLiteral("text"));
        settings.setExportFilesDialogPath(QUrl::fromLocalFile(folder.path()));
        settings.setTemplateEditorGeometry(QRect());
    }
    const QString path = folder.filePath(QStringLiteral("card.svg"));
    rv::test::writeFileBytes(path, kDrawingSvg);

    QProcess program;
    ASSERT_NO_FATAL_FAILURE(startProgram(program, {path}));
    ASSERT_TRUE(rv::test::waitFor([] { return rv::test::sessionLog().contains("Document opened: "); }))
        << rv::test::sessionLog().toStdString();
    ASSERT_TRUE(rv::test::waitFor([] { return rv::test::sessionLog().contains("preview: uploaded"); }));

    ASSERT_TRUE(
        pressUntil("ctrl+2", [] { return rv::test::sessionLog().contains("Main window view: text"); }));
    const QString mainWindow = windowOf(m_pid);
    const QRect mainRect = windowGeometry(mainWindow);
    xdotool({"sleep", "1"});
    const QImage before = xServer.grabWindow(mainWindow);

    // EDIT TEMPLATE sits at the right end of the Text tab's header row.
    // The window system adds the application's name after the title.
    const QString editorTitle = QStringLiteral("^Template Editor — card\\.svg");
    // The window found is kept: a second search may briefly find none while
    // the window system is still settling the new window.
    QString editor;
    for (int attempt = 0; attempt < 5 && editor.isEmpty(); ++attempt) {
        clickAt(kEntryButtonX, kEntryButtonY);
        rv::test::waitFor(
            [&] {
                const QStringList named = xServer.windowsNamed(editorTitle);
                if (!named.isEmpty())
                    editor = named.first();
                return !editor.isEmpty();
            },
            6000);
    }
    ASSERT_FALSE(editor.isEmpty()) << "no editor window";
    xdotool({"sleep", "1.5"});
    const QRect editorRect = windowGeometry(editor);
    ASSERT_GT(editorRect.width(), 700);

    // "+ New Text Box" opens a box in edit; the typing goes into it.
    clickIn(editor, kNewTextBoxX, kNewTextBoxY);
    xdotool({"sleep", "1"});
    xdotool({"type", "--delay", "80", "Hello"});
    xdotool({"sleep", "1"});

    // Export… writes the template beside the document.
    const QString exported = folder.filePath(QStringLiteral("card-template.svg"));
    clickIn(editor, editorRect.width() - kExportFromRight, editorRect.height() - kExportFromBottom);
    xdotool({"sleep", "2.5"});
    // The name field has the keyboard, and Return there saves as the Save button does.
    xdotool({"key", "Return"});
    ASSERT_TRUE(rv::test::waitFor([&] { return QFileInfo::exists(exported); }, 20000))
        << "no exported template";
    EXPECT_TRUE(rv::test::readFileBytes(exported).contains("<svg"));

    // Apply closes the editor, and the preview draws the text.
    xdotool({"sleep", "1"});
    clickIn(editor, editorRect.width() - kApplyFromRight, editorRect.height() - kApplyFromBottom);
    ASSERT_TRUE(rv::test::waitFor([&] { return xServer.windowsNamed(editorTitle).isEmpty(); }, 20000))
        << "the editor stayed open";
    xdotool({"sleep", "3"});
    const QImage after = xServer.grabWindow(mainWindow);
    ASSERT_EQ(before.size(), after.size());
    const QRect preview(kPreviewLeft, kPreviewTop, mainRect.width() - kPreviewLeft - 20,
        mainRect.height() - kPreviewTop - 60);
    EXPECT_GT(changedPixels(before, after, preview), 20) << "the preview shows no strokes of the text";

    // An applied template is unsaved work: the program asks before it quits,
    // which is not this test's business.
    program.kill();
    EXPECT_TRUE(program.waitForFinished(10000));
}

}  // namespace
