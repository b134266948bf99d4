// The loading dialog and the main window's QML, run on the test command's display.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "MainWindowFixture.h"
#include "app/AppContext.h"
#include "app/AppServices.h"
#include "app/FileOpenEventHandler.h"
#include "app/JUrlOpener.h"
#include "app/JVersionUpdater.h"
#include "app/RecentFilesMenu.h"
#include "app/RvClipboardOpener.h"
#include "app/RvModalRegistry.h"
#include "app/RvQuitIntent.h"
#include "app/RvRelaunchRequest.h"
#include "app/SessionLogger.h"
#include "app/ShortcutText.h"
#include "document/LoadProgressHelper.h"
#include "document/svgConverter.h"
#include "plotter/RvUploadTransportManager.h"
#include "project/ProjectFileManager.h"
#include "renderer/BezierGrouping.h"
#include "renderer/BezierRenderer.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/RefusingFolder.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfigManager.h"
#include "tools/ColorMap.h"
#include "tools/RvToolLibrary.h"
#include "tools/ToolPaths.h"
#include "tools/profiles/RvProfileManager.h"

using rv::document::svgConverter;

namespace {

// Drives the QML interface from C++ and checks what a user would see. The tests emit a C++
// object's signal, call a QML function or change a shared helper, then read properties of items
// found by object name. What follows directly from a signal is checked at once, while transitions,
// timers and window exposure are polled with qWaitFor and a generous timeout. MainWindowTest runs
// against the fixture's whole main window; the plain TEST cases build small inline QML with their
// own engine. Objects handed to an engine are declared before it, so they outlive the bindings
// that read them.
const QString kQmlDir = QStringLiteral(RV_QML_DIR);

// Builds one root object from inline QML. The base URL gives the source a location for resolving
// relative names, and the text comes from the byte array, not from that file. A source that
// doesn't compile or can't be instantiated records a failure with the engine's error text and
// returns null, so callers assert on the result before using it. The caller owns the object and
// must destroy it before the engine.
std::unique_ptr<QObject> create(QQmlEngine &engine, const QByteArray &source, const QUrl &base)
{
    QQmlComponent component(&engine);
    component.setData(source, base);
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << component.errorString().toStdString();
    return object;
}

// Searches the whole object tree below root by objectName, not by QML id. A missing item fails the
// test here and yields an empty string, so a renamed item is reported by name instead of crashing
// the caller.
QString text(QObject *root, const char *name)
{
    QObject *item = root->findChild<QObject *>(QLatin1String(name));
    EXPECT_TRUE(item) << name;
    return item ? item->property("text").toString() : QString();
}

// For a visual item, QML's visible property also reflects its parents, so true means the item is
// really shown. A missing item returns false but records a failure as well, so an EXPECT_FALSE on
// the result can't pass just because the name was wrong.
bool isVisible(QObject *root, const char *name)
{
    QObject *item = root->findChild<QObject *>(QLatin1String(name));
    EXPECT_TRUE(item) << name;
    return item && item->property("visible").toBool();
}

}  // namespace

TEST(LoadingProgressDialog, FollowsTheLoadWithPercentageAndStageClock)
{
    // Declared ahead of the engine because the context property below is a bare pointer that the
    // engine doesn't own; reverse destruction order keeps it valid until the QML is gone.
    rv::document::LoadProgressHelper progress;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("testProgress", &progress);
    // The dialog is a popup and needs a visible window to open in. The alias makes it readable
    // from C++, where a QML id can't be looked up.
    auto window = create(engine,
        "import QtQuick\nimport QtQuick.Controls\nimport RivvelVantorUi\n"
        "ApplicationWindow { width: 800; height: 600; visible: true\n"
        "  property alias dialog: dialog\n"
        "  LoadingProgressDialog { id: dialog; progress: testProgress } }",
        QUrl::fromLocalFile(kQmlDir + "/Harness.qml"));
    ASSERT_TRUE(window);
    QObject *dialog = window->property("dialog").value<QObject *>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->property("title").toString(), "Loading Progress");
    // With no stage begun the dialog stays closed; it is the progress calls below that open it.
    EXPECT_FALSE(dialog->property("visible").toBool());

    progress.setStages(
        {QVariantMap {{"name", "parse"}, {"weight", 1}}, QVariantMap {{"name", "render"}, {"weight", 3}}});
    // Stage indexes start at 0, so beginning stage 1 counts the whole of "parse" as done.
    progress.beginStage(1, "Rendering pages");
    progress.setSubProgress(0.5);
    // The batch position is set to prove that it leaves the percentage alone: being at index 1 of
    // 4 must not shift the figure checked below.
    progress.configureBatch(4);
    progress.setBatchIndex(1);
    EXPECT_EQ(text(dialog, "loadingStageText"), "Rendering pages") << "no time shown before half a second";
    // opened turns true after the enter transition, later than visible, so the size is read once
    // the popup has settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 10000));
    EXPECT_DOUBLE_EQ(dialog->property("width").toDouble(), 400.0);
    EXPECT_DOUBLE_EQ(dialog->property("height").toDouble(), 150.0);

    EXPECT_FALSE(isVisible(dialog, "loadingHeading")) << "an empty heading is hidden";
    // Parse gives 1 and half of render gives 0.5 x 3 = 1.5, so 2.5 of a total weight of 4 is
    // 62.5%, shown rounded up as 63%.
    EXPECT_EQ(text(dialog, "loadingPercent"), "63%") << "(1 + 0.5 x 3) / 4, without the batch term";

    progress.setHeading("Generating: a.gcode (file 2 of 4)");
    EXPECT_TRUE(isVisible(dialog, "loadingHeading"));
    EXPECT_EQ(text(dialog, "loadingHeading"), "Generating: a.gcode (file 2 of 4)");

    // The group captures the seconds with one decimal, as in "Rendering pages (0.5s)". The anchors
    // reject any other text around the stage name and clock.
    const QRegularExpression timed(QStringLiteral(R"(^Rendering pages \((\d+\.\d)s\)$)"));
    // The label is read again on each poll, because the clock appears through the dialog's own
    // timing and not through a further progress call.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return timed.match(text(dialog, "loadingStageText")).hasMatch(); }, 10000))
        << text(dialog, "loadingStageText").toStdString();
    EXPECT_GE(timed.match(text(dialog, "loadingStageText")).captured(1).toDouble(), 0.5);

    // A negative sub-progress means "unknown", which swaps the measured bar for the sweep; the
    // next value in range has to bring the measured state back.
    progress.setSubProgress(-1.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return isVisible(dialog, "loadingSweep"); }, 10000))
        << "the sweep runs while the stage can't tell its progress";
    progress.setSubProgress(0.25);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isVisible(dialog, "loadingSweep"); }, 10000));

    // Finishing closes the dialog without a call on the dialog itself. The wait covers its exit
    // transition, during which visible is still true.
    progress.finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 10000));
}

// Adds toast readers to the fixture, which supplies the loaded window as root together with the
// context, updater, registry and other objects whose signals the tests emit.
class MainWindowTest : public MainWindowFixture
{
protected:
    // Returns an empty string while the toast is hidden, so comparing with a message checks in one
    // step that the toast is showing and what it says. Text left over from an earlier toast
    // doesn't count.
    QString toast() const
    {
        return isVisible(root.get(), "toast") ? text(root.get(), "toastText") : QString();
    }
    // Reads the timer's configured interval, not the time left, so the result doesn't depend on
    // how quickly the test runs.
    int toastMs() const { return root->findChild<QObject *>("toastTimer")->property("interval").toInt(); }
};

TEST_F(MainWindowTest, PlacesTheLoadingDialogAndTheUpdateWindow)
{
    EXPECT_EQ(root->property("title").toString(), "Rivvel Vantor");
    EXPECT_EQ(root->property("machineCanHome").toBool(), context->plotterConfigManager()->canHome());

    QObject *dialog = root->findChild<QObject *>("loadingProgressDialog");
    ASSERT_TRUE(dialog);
    // Compares pointers: the dialog has to watch the very helper that loading code reports to,
    // since another instance would leave it closed during a load.
    EXPECT_EQ(dialog->property("progress").value<QObject *>(), context->loadProgress());

    QObject *updateWindow = root->findChild<QObject *>("updateWindow");
    ASSERT_TRUE(updateWindow);
    EXPECT_FALSE(updateWindow->property("visible").toBool());
    EXPECT_EQ(text(updateWindow, "checkForNewVersionButton"), "Check for new version");

    // Emitting the updater's signals directly covers the window's reaction without asking a
    // server. The checks follow at once, so the handlers must run within the emit.
    emit updater.newVersionFound();
    EXPECT_TRUE(updateWindow->property("visible").toBool()) << "a new version shows the window";
    EXPECT_TRUE(text(updateWindow, "updateStatus").startsWith("New Version Available!<br>Last check: "));
    EXPECT_TRUE(isVisible(updateWindow, "updateDownloadLink"));

    // The window is still open from the previous result, so this also checks that a later outcome
    // replaces the status and takes the download link away again.
    emit updater.newVersionNotFound();
    EXPECT_TRUE(text(updateWindow, "updateStatus").startsWith("Your version is up to date.<br>Last check: "));
    EXPECT_FALSE(isVisible(updateWindow, "updateDownloadLink"));
    emit updater.newVersionError();
    EXPECT_TRUE(
        text(updateWindow, "updateStatus").startsWith("Couldn't check for new version.<br>Last check: "));
}

TEST_F(MainWindowTest, ToastsTakeTheirDurationOrFourSeconds)
{
    // One call as QML would write it, with the timer interval it must produce.
    struct Case
    {
        const char *call;
        int expectedMs;
    };
    // A missing, zero or negative duration falls back to 4000 ms; a positive one is used as given.
    const Case cases[] = {
        {"showToast('Hello')", 4000},
        {"showToast('Hello', 0)", 4000},
        {"showToast('Hello', -5)", 4000},
        {"showToast('Hello', 1500)", 1500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        // Evaluating in the window's own context resolves showToast just as the window's QML does.
        // Errors in the expression don't throw, which is why hasError is asserted before the toast
        // is read.
        QQmlExpression call(qmlContext(root.get()), root.get(), QString::fromLatin1(c.call));
        call.evaluate();
        ASSERT_FALSE(call.hasError()) << call.error().toString().toStdString();
        EXPECT_EQ(toast(), "Hello");
        EXPECT_EQ(toastMs(), c.expectedMs);
    }
}

TEST_F(MainWindowTest, UploadFallbackBecomesAToast)
{
    // The text comes from the transport manager's own function, while the expectation spells it
    // out, so a change of wording there shows up here.
    emit context->uploadTransportManager()->fallbackToastRequested(
        rv::plotter::RvUploadTransportManager::wifiFallbackMessage());
    EXPECT_EQ(toast(), "Upload falling back to WiFi — no USB connection.");
    EXPECT_EQ(toastMs(), 4000);
}

TEST_F(MainWindowTest, ShellSignalsBecomeToastsAndDialogs)
{
    emit fileOpenHandler.urlError("A link from another app was too large to open.");
    EXPECT_EQ(toast(), "A link from another app was too large to open.");

    QObject *clipboard = rv::app::AppServices::of(engine).clipboardOpener();
    ASSERT_TRUE(clipboard);
    // The opener is held as a plain QObject, so its signals are raised by name through the
    // meta-object, which works for signals as for slots.
    QMetaObject::invokeMethod(clipboard, "clipboardEmpty");
    EXPECT_EQ(toast(), "No openable content on clipboard.");
    EXPECT_EQ(toastMs(), 4000);

    // The argument counts the files that were dropped, not those sent: 2 dropped plus the 1 that
    // was opened gives the 3 in the message.
    emit registry.deferredLoadsDropped(2);
    EXPECT_EQ(toast(),
        "While the Template Editor was open, 3 files were sent to Vantor. Only the last one was opened.");
    // This longer message asks for 6000 ms in place of the 4000 ms default.
    EXPECT_EQ(toastMs(), 6000);

    QObject *messages = root->findChild<QObject *>("messageDialog");
    ASSERT_TRUE(messages);
    QMetaObject::invokeMethod(clipboard, "parseFailed", Q_ARG(QString, "Couldn't write SVG to temp folder."));
    EXPECT_TRUE(messages->property("visible").toBool());
    EXPECT_EQ(messages->property("text").toString(), "Couldn't write SVG to temp folder.");
    // Closed so that visible being true below can only come from the next signal and not from this
    // failure.
    QMetaObject::invokeMethod(messages, "close");

    emit fileOpenHandler.mixedFileTypesDropped();
    EXPECT_TRUE(messages->property("visible").toBool());
    EXPECT_EQ(messages->property("title").toString(), "Mixed File Types");
}

// The project manager's outcome reaches the user: a toast for a save, the
// message dialog with the manager's text for a failure.
TEST_F(MainWindowTest, ProjectSavesBecomeAToastOrTheirMessage)
{
    // Only the signals are emitted, so no project is written. The toast shortens the path
    // /tmp/work/cards.rvsp to its file name.
    rv::project::ProjectFileManager *projects = context->projectManager();
    emit projects->projectSaved("/tmp/work/cards.rvsp");
    EXPECT_EQ(toast(), "Project saved to cards.rvsp");

    QObject *messages = root->findChild<QObject *>("messageDialog");
    ASSERT_TRUE(messages);
    // The window picks the title for a failed save, while the third argument reaches the dialog's
    // text unchanged.
    emit projects->saveError(QUrl("file:///tmp/x"),
        rv::project::ProjectFileManager::LoadErrorCategory::MissingFile,
        "SVG file does not exist: /tmp/a.svg");
    EXPECT_TRUE(messages->property("visible").toBool());
    EXPECT_EQ(messages->property("title").toString(), "Can't Save Project");
    EXPECT_EQ(messages->property("text").toString(), "SVG file does not exist: /tmp/a.svg");
}

// Saves refused by a full disk reach the user in the window's message dialog,
// titled by the operation and naming the file.
TEST_F(MainWindowTest, FailedSavesShowTheirMessage)
{
    rv::test::RefusingFolder disk(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    // Where the folder can't be made to refuse writes, the failures below can't be provoked, so
    // the test is skipped instead of failing.
    if (!disk.isReady())
        GTEST_SKIP() << disk.skipReason().toStdString();
    // Creating the grouping and the folders has to come before the disk refuses writes. Otherwise
    // the setup itself would fail, or a save would stop at a missing folder instead of at the full
    // disk.
    ASSERT_TRUE(context->toolLibrary()->createNewGrouping("Mine"));
    for (const QString &folder : {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
             rv::tools::ToolPaths::toolsetFolder(), rv::tools::RvProfileManager::profileFolder()})
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(disk.refuse(rv::test::RefusingFolder::Refusal::Full));
    QObject *messages = root->findChild<QObject *>("messageDialog");
    ASSERT_TRUE(messages);
    rv::test::MessageCapture quiet;

    // A save to attempt with the dialog title it must lead to. The file member is a fragment
    // looked for inside the message, so it may be a folder or the start of a name where the full
    // path isn't fixed.
    struct Case
    {
        const char *title;
        std::function<bool()> save;
        QString file;
    };
    // The saves are wrapped in lambdas so that each runs in its own turn of the loop, and the
    // dialog read there belongs to that save.
    const Case cases[] = {
        {"Save Colour Name", [this] { return context->colorMap()->addCustomName("#123456", "Harbour"); },
            "/customColors.dat"},
        {"Save Tool Library", [this] { return context->toolLibrary()->saveAllToDisk(); }, "/ToolGroupings/{"},
        {"Save Profile",
            [this] { return context->profileManager()->saveCurrentAsProfileForCurrentMachine("Fast"); },
            "/Profiles/"},
        {"Save Support Bundle", [&] { return logger.saveSupportBundleTo(disk.path() + "/bundle.zip"); },
            disk.path() + "/bundle.zip"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // A refused save has to do both: return false to its caller and report itself to the user.
        EXPECT_FALSE(c.save());
        EXPECT_TRUE(messages->property("visible").toBool());
        EXPECT_EQ(messages->property("title").toString(), c.title);
        const QString message = messages->property("text").toString();
        EXPECT_TRUE(message.startsWith("Couldn't ") && message.contains(c.file)) << message.toStdString();
        // Without closing, a later save that reported nothing would still find the dialog visible.
        QMetaObject::invokeMethod(messages, "close");
    }
}

TEST_F(MainWindowTest, SupportBundleDialogProposesTodaysBundleAndCountsAsUserReview)
{
    QMetaObject::invokeMethod(root.get(), "openSupportBundleDialog");
    QObject *dialog = root->findChild<QObject *>("supportBundleDialog");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->property("visible").toBool());
    EXPECT_EQ(dialog->property("title").toString(), "Save Support Bundle");
    EXPECT_EQ(dialog->property("nameFilters").toStringList(), QStringList {"Support bundle (*.zip)"});
    EXPECT_EQ(dialog->property("defaultSuffix").toString(), "zip");
    // The proposed name carries the UTC date, which can differ from the local one. The comparison
    // is made on URL strings because the dialog's selectedFile is a URL.
    const QString proposed = QUrl::fromLocalFile(logger.defaultSavePath()).toString()
        + "/RivvelVantor-support-" + QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd") + ".zip";
    EXPECT_EQ(dialog->property("selectedFile").toUrl().toString(), proposed);
    EXPECT_TRUE(registry.hasUserReviewModal());

    // The registry's request has to close the dialog, and closing has to take it off the registry;
    // the next two checks cover these halves separately.
    emit registry.dismissUserReviewModalsRequested();
    EXPECT_FALSE(dialog->property("visible").toBool());
    EXPECT_FALSE(registry.hasUserReviewModal());

    // The default folder must exist before accepting; mkpath also succeeds when it is already
    // there.
    ASSERT_TRUE(QDir().mkpath(logger.defaultSavePath()));
    QMetaObject::invokeMethod(root.get(), "openSupportBundleDialog");
    QMetaObject::invokeMethod(dialog, "accept");
    // QFileInfo reports size 0 for a missing file, so one comparison covers both a bundle that
    // wasn't written and an empty one.
    EXPECT_GT(QFileInfo(QUrl(proposed).toLocalFile()).size(), 0) << "accepting writes the bundle";
    EXPECT_FALSE(registry.hasUserReviewModal());
}

TEST_F(MainWindowTest, OpenRecentListsDocumentsThenSeparatorAndClearMenu)
{
    QTemporaryDir folder;
    auto *recent = root->findChild<rv::app::RecentFilesMenu *>("recentFiles");
    ASSERT_TRUE(recent);
    EXPECT_EQ(evaluate("mainMenuBar.recentMenu.title").toString(), "Open &Recent");
    // Real files are created before being added. The second one added must come first in the menu,
    // as the newest entry leads.
    for (const char *name : {"first.svg", "second.svg"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<svg/>");
        file.close();
        recent->addRecentFile(file.fileName());
    }
    // Two documents, the separator and "Clear Menu" make 4 rows.
    ASSERT_EQ(evaluate("mainMenuBar.recentMenu.count").toInt(), 4);
    EXPECT_EQ(evaluate("mainMenuBar.recentMenu.itemAt(0).text").toString(), "second.svg");
    EXPECT_EQ(evaluate("mainMenuBar.recentMenu.itemAt(1).text").toString(), "first.svg");
    // A separator has no text property, so the expression gives undefined, which arrives as an
    // invalid QVariant; an empty string would be valid and fail here.
    EXPECT_FALSE(evaluate("mainMenuBar.recentMenu.itemAt(2).text").isValid()) << "a separator row";
    EXPECT_EQ(evaluate("mainMenuBar.recentMenu.itemAt(3).text").toString(), "Clear Menu");

    // Calling the signal as a function stands in for a click. Clearing removes the documents and
    // leaves a single row in the menu.
    evaluate("mainMenuBar.recentMenu.itemAt(3).triggered()");
    EXPECT_EQ(recent->recentFilesCount(), 0);
    EXPECT_EQ(evaluate("mainMenuBar.recentMenu.count").toInt(), 1);
}

TEST_F(MainWindowTest, AFailedRestartExplainsItself)
{
    QMetaObject::invokeMethod(root.get(), "relaunchForNewScale");
    // A restart that can't go ahead must leave the request unarmed, or the process would still ask
    // for a relaunch when it exits.
    EXPECT_FALSE(relaunch.armed());
    QObject *dialog = root->findChild<QObject *>("cantRestartDialog");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->property("visible").toBool());
    EXPECT_EQ(dialog->property("title").toString(), "Can't Restart Vantor");
}

// The preview host: the renderer draws the kind the live grouping addresses,
// and one placement change (up to three signals) is read once, after the last.
TEST_F(MainWindowTest, PreviewFollowsTheGroupingAndReadsPlacementAfterTheLastSignal)
{
    auto *preview = root->findChild<rv::renderer::BezierRenderer *>("pagePreview");
    ASSERT_TRUE(preview);
    rv::renderer::BezierGrouping *grouping = context->bezierGrouping();
    EXPECT_EQ(preview->bezierGrouping(), grouping);
    // Each value differs from the one before it, so a preview that ignored a change would keep the
    // old kind and fail.
    for (unsigned kind : {2u, 1u, 0u}) {
        grouping->setRenderGroup(kind);
        EXPECT_EQ(preview->renderGroup(), kind);
    }

    // The settings are read only once the scene graph made the renderer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->paperWidth() > 0.0f; }, 10000));
    QObject *timer = root->findChild<QObject *>("resizeTimer");
    ASSERT_TRUE(timer);
    // The settings are written before the signals because the preview takes its values from them.
    // The signals carry numbers a hundred times larger, such as 250 for a scale of 2.5 and 1250
    // for an offset of 12.5.
    rv::settings::JSettings settings;
    settings.setSvgScale(2.5f);
    settings.setSvgXoffset(12.5f);
    settings.setSvgYoffset(7.25f);
    svgConverter *converter = context->converter();
    emit converter->scaleUpdated(250.0f);
    emit converter->xOffsetUpdated(1250.0f);
    emit converter->yOffsetUpdated(725.0f);
    // No event loop runs between the emits and these checks, so the timer can't have fired yet: it
    // must be pending and the offset still the old one.
    EXPECT_TRUE(timer->property("running").toBool());
    EXPECT_NE(preview->xOffset(), 12.5f) << "nothing is read before the signals settle";
    // Once the timer stops, all three settings must have been taken over together.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !timer->property("running").toBool(); }, 15000));
    EXPECT_FLOAT_EQ(preview->svgScale(), 2.5f);
    EXPECT_FLOAT_EQ(preview->xOffset(), 12.5f);
    EXPECT_FLOAT_EQ(preview->yOffset(), 7.25f);
}

// The Text view is made only once the window shows, but a stored signature
// the first render refuses is still reported: the view is made then, and
// its card shows the refusal.
TEST_F(MainWindowTest, ASignatureRefusedBeforeTheTextViewIsMadeIsShown)
{
    // Checked before the test lets the event loop run, since a first frame would make the view and
    // leave nothing to prove.
    EXPECT_FALSE(findNamed(root.get(), "signatureCard")) << "the Text view waits for the first frame";
    emit context->converter()->signatureRejected(QStringLiteral("Signature file is missing"));

    // Looked up straight after the emit, without a wait, so the view has to be made while the
    // signal is being handled. Only the dialog's opening is given time.
    QObject *dialog = findNamed(root.get(), "signatureRejectedDialog");
    ASSERT_TRUE(dialog) << "the refusal makes the Text view";
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 10000));
    EXPECT_EQ(dialog->property("text").toString(), "Signature file rejected: Signature file is missing");
}

// The Plotter menu opens the setup wizard; its toast shows in the main
// window, and closing it closes the main window's rich tooltips too.
TEST_F(MainWindowTest, OpensThePlotterSetupWizard)
{
    evaluate("openPlotterSetupWizard()");
    auto *wizard = root->findChild<QQuickWindow *>("plotterSetupWizard");
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard, kWindowWaitMs));
    EXPECT_EQ(wizard->title(), "Set Up Your Plotter");
    // Polled because the name may arrive after the window is exposed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return wizard->property("plotterName") == "RivvelPlotter"; }, 15000))
        << "opening starts from the default name";
    // As a transient child, the wizard is kept by the window system with the main window it
    // belongs to.
    EXPECT_EQ(wizard->transientParent(), root.get());

    QMetaObject::invokeMethod(
        wizard, "toastRequested", Q_ARG(QString, "Switched to USB. Connect the USB cable to continue."));
    EXPECT_EQ(toast(), "Switched to USB. Connect the USB cable to continue.");

    // The spy must exist before the wizard is rejected or it would miss the signal. The SIGNAL
    // macro finds it by name at run time, so no C++ declaration is needed. Exactly one emission is
    // expected.
    QSignalSpy tooltipsClosed(root.get(), SIGNAL(closeRichToolTips()));
    QMetaObject::invokeMethod(wizard, "reject");
    EXPECT_TRUE(QTest::qWaitFor([&] { return tooltipsClosed.count() == 1; }, 15000));
    EXPECT_FALSE(wizard->isVisible());
}

TEST(ShellQmlTypes, QmlRegistersModalKindsAndReadsShortcutTexts)
{
    // The types have to be registered before any QML that imports RivvelVantor is compiled.
    rv::app::AppContext::registerQmlTypes();
    rv::app::RvModalRegistry registry;
    QQmlEngine engine;
    // Services belong to an engine: App in this engine's QML resolves to the registry set here, so
    // it must be set before the item is created and registers itself.
    rv::app::AppServices::of(engine).setModalRegistry(&registry);
    auto item = create(engine,
        "import QtQuick\nimport RivvelVantor\n"
        "Item { id: editor\n"
        "  property string saveAs: ShortcutText.text(\"Ctrl+Shift+S\")\n"
        "  Component.onCompleted: App.modalRegistry.registerModal(editor,"
        " RvModalRegistry.ModalKind.EditorSession) }",
        QUrl::fromLocalFile(kQmlDir + "/Harness.qml"));
    ASSERT_TRUE(item);
    // An editor session is counted apart from blocking modals, so registering one must not make
    // hasBlocking true.
    EXPECT_TRUE(registry.hasEditorSession());
    EXPECT_FALSE(registry.hasBlocking());
    EXPECT_EQ(item->property("saveAs").toString(), rv::app::ShortcutText().text("Ctrl+Shift+S"));
    // Nothing in the QML unregisters the item; destroying it has to be enough for the registry to
    // forget it.
    item.reset();
    EXPECT_FALSE(registry.hasEditorSession()) << "a destroyed window leaves the registry";
}

TEST(ShellQmlTypes, ModalRegistryIsNotCreatableFromQml)
{
    rv::app::AppContext::registerQmlTypes();
    QQmlEngine engine;
    // The error appears when the source is compiled, so the component is never asked to create an
    // object.
    QQmlComponent component(&engine);
    component.setData(
        "import RivvelVantor\nRvModalRegistry {}", QUrl::fromLocalFile(kQmlDir + "/Harness.qml"));
    EXPECT_TRUE(component.isError());
    EXPECT_TRUE(
        component.errorString().contains("RvModalRegistry is uncreatable; access via App.modalRegistry"))
        << component.errorString().toStdString();
}

// QML reads the quit intent and the relaunch request the process entry made
// and arms the one it reads, which outlives the engine; an engine given none
// sees no quit and arms nothing.
TEST(ShellQmlTypes, QuitIntentAndRelaunchRequestAreTheEntrysObjects)
{
    rv::app::AppContext::registerQmlTypes();
    // One source serves both engines. The null checks let it load where no services were set, and
    // arming happens during creation, so it is complete once create returns.
    const QByteArray source
        = "import QtQml\nimport RivvelVantor\n"
          "QtObject { property QtObject quit: App.quitIntent\n"
          "  property bool quitting: App.quitIntent !== null && App.quitIntent.quitRequested\n"
          "  property QtObject relaunch: App.relaunchRequest\n"
          "  Component.onCompleted: if (App.relaunchRequest) App.relaunchRequest.arm() }";
    rv::app::RvQuitIntent intent;
    rv::app::RvRelaunchRequest relaunch(QCoreApplication::applicationFilePath());
    {
        // The inner scope destroys the object and its engine before the request is read again,
        // while intent and relaunch live on outside it.
        QQmlEngine engine;
        rv::app::AppServices &app = rv::app::AppServices::of(engine);
        app.setQuitIntent(&intent);
        app.setRelaunchRequest(&relaunch);
        auto object = create(engine, source, QUrl::fromLocalFile(kQmlDir + "/Harness.qml"));
        ASSERT_TRUE(object);
        EXPECT_EQ(object->property("quit").value<QObject *>(), &intent);
        EXPECT_EQ(object->property("relaunch").value<QObject *>(), &relaunch);
        EXPECT_TRUE(relaunch.armed());
    }
    EXPECT_TRUE(relaunch.armed()) << "the entry reads the request after the engine has gone";
    // Reset so that the last check can tell whether the second engine armed the request.
    relaunch.disarm();

    // No services are set on this engine, so both App properties must read as null and not carry
    // over the first engine's objects.
    QQmlEngine engine;
    auto object = create(engine, source, QUrl::fromLocalFile(kQmlDir + "/Harness.qml"));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->property("quit").value<QObject *>(), nullptr);
    EXPECT_FALSE(object->property("quitting").toBool());
    EXPECT_EQ(object->property("relaunch").value<QObject *>(), nullptr);
    EXPECT_FALSE(relaunch.armed());
}

// A batch save never replaces programs on disk unasked: the question comes
// before any page is generated, and declining leaves the files and the view.
TEST_F(MainWindowTest, ABatchSaveAsksBeforeReplacingPrograms)
{
    QTemporaryDir folder;
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50mm\" height=\"50mm\">"
                           "<path d=\"M1 1 H40\" stroke=\"#000\"/></svg>";
    QStringList sources;
    for (const char *name : {"first.svg", "second.svg"}) {
        sources << folder.filePath(name);
        QFile file(sources.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(svg);
    }
    svgConverter *converter = context->converter();
    converter->loadDocuments(sources);
    ASSERT_EQ(converter->fileCount(), 2);
    // Starting from the second page matters: a visit to the pages that ended on the first would go
    // unnoticed if index 0 were active.
    converter->setActiveFileIndex(1);
    const QString out = folder.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    // Just one of the two programs exists beforehand, so the question has to name second.gcode
    // alone. The known content shows later whether the file was touched.
    QFile old(out + "/second.gcode");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    evaluate(QStringLiteral("generationDialogs.gcodeBatch.folder = '%1'").arg(out));
    evaluate("generationDialogs.gcodeBatch.prepare()");
    QObject *question = root->findChild<QObject *>("gcodeBatchReplaceDialog");
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->property("visible").toBool());
    EXPECT_EQ(
        question->property("text").toString(), "second.gcode already exists in this folder. Replace it?");
    EXPECT_EQ(converter->activeFileIndex(), 1) << "naming the pages' files visits them and comes back";

    // Raises the dialog's rejected signal, as a user's refusal would.
    QMetaObject::invokeMethod(question, "rejected");
    EXPECT_FALSE(evaluate("generationDialogs.gcodeBatch.running").toBool());
    // Something that must not happen can't be polled for, so this gives a wrongly started
    // generation time to write its first file.
    QTest::qWait(1500);
    EXPECT_FALSE(QFileInfo::exists(out + "/first.gcode")) << "nothing generated";
    QFile kept(out + "/second.gcode");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
}

// The setup sheet follows a manual generation: the job's sheet for one page,
// the batch's for several; a refused export becomes the export's toast.
TEST_F(MainWindowTest, TheSetupSheetFollowsAGenerationAndExportsReportFailure)
{
    QTemporaryDir folder;
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50mm\" height=\"50mm\">"
                           "<path d=\"M1 1 H40\" stroke=\"#000\"/></svg>";
    const QString first = folder.filePath("first.svg");
    const QString second = folder.filePath("second.svg");
    for (const QString &path : {first, second}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(svg);
    }
    svgConverter *converter = context->converter();
    // loadDocument is given a URL string here, whereas loadDocuments further down gets plain
    // paths.
    ASSERT_TRUE(converter->loadDocument(QUrl::fromLocalFile(first).toString()));

    QObject *sheet = root->findChild<QObject *>("setupSheet");
    ASSERT_TRUE(sheet);
    evaluate("generationDialogs.setupSheet.openAfterGeneration()");
    EXPECT_TRUE(sheet->property("visible").toBool());
    // The title names the program and not the drawing: first.svg becomes first.gcode.
    EXPECT_EQ(sheet->property("title").toString(), "Setup Sheet: first.gcode");
    QMetaObject::invokeMethod(sheet, "close");
    // Closing may take a transition, so the test waits until the sheet is gone; the next visible
    // check then proves a new opening.
    EXPECT_TRUE(QTest::qWaitFor([sheet] { return !sheet->property("visible").toBool(); }, 15000));

    converter->loadDocuments(QStringList {first, second});
    // Two files and not three: loading the list replaces the document that was open.
    ASSERT_EQ(converter->fileCount(), 2);
    // Passing true asks for the batch's sheet, which is titled as a batch instead of after one
    // program.
    evaluate("generationDialogs.setupSheet.openAfterGeneration(true)");
    EXPECT_TRUE(sheet->property("visible").toBool());
    EXPECT_EQ(sheet->property("title").toString(), "Batch Setup Sheet");
    EXPECT_TRUE(registry.hasUserReviewModal());
    emit registry.dismissUserReviewModalsRequested();
    EXPECT_TRUE(QTest::qWaitFor([sheet] { return !sheet->property("visible").toBool(); }, 15000));
    EXPECT_FALSE(registry.hasUserReviewModal());

    // Both formats write to the same path, so the toast must name /proc/out.svg in the "plob" case
    // too.
    for (const char *format : {"svg", "plob"}) {
        SCOPED_TRACE(format);
        evaluate(QStringLiteral("generationDialogs.renderedExportDialog.format = '%1'").arg(format));
        // A folder that takes no files: the write itself fails.
        evaluate(QStringLiteral("generationDialogs.renderedExportDialog.selectedFile = '%1'")
                     .arg(QUrl::fromLocalFile(QStringLiteral("/proc/out.svg")).toString()));
        // Raising accepted by name runs the export as if the user had confirmed the dialog, using
        // the format and file set just above.
        QMetaObject::invokeMethod(root->findChild<QObject *>("renderedExportDialog"), "accepted");
        // The saver's reason, not a guess at a full disk.
        EXPECT_TRUE(toast().startsWith(QStringLiteral("Couldn't save \"/proc/out.svg\": ")))
            << toast().toStdString();
    }
}
