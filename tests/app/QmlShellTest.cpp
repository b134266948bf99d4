// The loading dialog and the main window's QML, run on the test command's display.
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

#include "app/JUrlOpener.h"
#include "app/JVersionUpdater.h"
#include "app/LoadProgressHelper.h"
#include "app/RvModalRegistry.h"
#include "app/ShellQmlTypes.h"

namespace {

const QString kQmlDir = QStringLiteral(RV_QML_DIR);

std::unique_ptr<QObject> create(QQmlEngine &engine, const QByteArray &source, const QUrl &base)
{
    QQmlComponent component(&engine);
    component.setData(source, base);
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << component.errorString().toStdString();
    return object;
}

QString text(QObject *root, const char *name)
{
    QObject *item = root->findChild<QObject *>(QLatin1String(name));
    EXPECT_TRUE(item) << name;
    return item ? item->property("text").toString() : QString();
}

bool isVisible(QObject *root, const char *name)
{
    QObject *item = root->findChild<QObject *>(QLatin1String(name));
    EXPECT_TRUE(item) << name;
    return item && item->property("visible").toBool();
}

}  // namespace

TEST(LoadingProgressDialog, FollowsTheLoadWithPercentageAndStageClock)
{
    rv::LoadProgressHelper progress;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("testProgress", &progress);
    auto window = create(engine,
        "import QtQuick\nimport QtQuick.Controls\n"
        "ApplicationWindow { width: 800; height: 600; visible: true\n"
        "  property alias dialog: dialog\n"
        "  LoadingProgressDialog { id: dialog; progress: testProgress } }",
        QUrl::fromLocalFile(kQmlDir + "/components/Harness.qml"));
    ASSERT_TRUE(window);
    QObject *dialog = window->property("dialog").value<QObject *>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->property("title").toString(), "Loading Progress");
    EXPECT_FALSE(dialog->property("visible").toBool());

    progress.setStages(
        {QVariantMap {{"name", "parse"}, {"weight", 1}}, QVariantMap {{"name", "render"}, {"weight", 3}}});
    progress.beginStage(1, "Rendering pages");
    progress.setSubProgress(0.5);
    progress.configureBatch(4);
    progress.setBatchIndex(1);
    EXPECT_EQ(text(dialog, "loadingStageText"), "Rendering pages") << "no time shown before half a second";
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 10000));
    EXPECT_DOUBLE_EQ(dialog->property("width").toDouble(), 400.0);
    EXPECT_DOUBLE_EQ(dialog->property("height").toDouble(), 150.0);

    EXPECT_FALSE(isVisible(dialog, "loadingHeading")) << "an empty heading is hidden";
    EXPECT_EQ(text(dialog, "loadingPercent"), "63%") << "(1 + 0.5 x 3) / 4, without the batch term";

    progress.setHeading("Generating: a.gcode (file 2 of 4)");
    EXPECT_TRUE(isVisible(dialog, "loadingHeading"));
    EXPECT_EQ(text(dialog, "loadingHeading"), "Generating: a.gcode (file 2 of 4)");

    const QRegularExpression timed(QStringLiteral(R"(^Rendering pages \((\d+\.\d)s\)$)"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return timed.match(text(dialog, "loadingStageText")).hasMatch(); }, 10000))
        << text(dialog, "loadingStageText").toStdString();
    EXPECT_GE(timed.match(text(dialog, "loadingStageText")).captured(1).toDouble(), 0.5);

    progress.setSubProgress(-1.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return isVisible(dialog, "loadingSweep"); }, 10000))
        << "the sweep runs while the stage can't tell its progress";
    progress.setSubProgress(0.25);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isVisible(dialog, "loadingSweep"); }, 10000));

    progress.finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 10000));
}

TEST(MainWindow, PlacesTheLoadingDialogAndTheUpdateWindow)
{
    rv::LoadProgressHelper progress;
    rv::JVersionUpdater updater("4.1.91");
    rv::JUrlOpener opener;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("loadProgress", &progress);
    engine.rootContext()->setContextProperty("VersionUpdater", &updater);
    engine.rootContext()->setContextProperty("urlOpener", &opener);
    QQmlComponent component(&engine, QUrl::fromLocalFile(kQmlDir + "/main.qml"));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    EXPECT_EQ(root->property("title").toString(), "Rivvel Vantor");

    QObject *dialog = root->findChild<QObject *>("loadingProgressDialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->property("progress").value<QObject *>(), &progress);

    QObject *updateWindow = root->findChild<QObject *>("updateWindow");
    ASSERT_TRUE(updateWindow);
    EXPECT_FALSE(updateWindow->property("visible").toBool());
    EXPECT_EQ(text(updateWindow, "checkForNewVersionButton"), "Check for new version");

    emit updater.newVersionFound();
    EXPECT_TRUE(updateWindow->property("visible").toBool()) << "a new version shows the window";
    EXPECT_TRUE(text(updateWindow, "updateStatus").startsWith("New Version Available!<br>Last check: "));
    EXPECT_TRUE(isVisible(updateWindow, "updateDownloadLink"));

    emit updater.newVersionNotFound();
    EXPECT_TRUE(text(updateWindow, "updateStatus").startsWith("Your version is up to date.<br>Last check: "));
    EXPECT_FALSE(isVisible(updateWindow, "updateDownloadLink"));
    emit updater.newVersionError();
    EXPECT_TRUE(
        text(updateWindow, "updateStatus").startsWith("Couldn't check for new version.<br>Last check: "));
}

TEST(ShellQmlTypes, QmlRegistersModalKindsAndReadsShortcutTexts)
{
    rv::registerShellQmlTypes();
    rv::RvModalRegistry registry;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("modalRegistry", &registry);
    auto item = create(engine,
        "import QtQuick\nimport Rivvel.Vantor 1.0\nimport ShortcutText 1.0\n"
        "Item { id: editor\n"
        "  property string saveAs: ShortcutText.text(\"Ctrl+Shift+S\")\n"
        "  Component.onCompleted: modalRegistry.registerModal(editor,"
        " RvModalRegistry.ModalKind.EditorSession) }",
        QUrl::fromLocalFile(kQmlDir + "/Harness.qml"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(registry.hasEditorSession());
    EXPECT_FALSE(registry.hasBlocking());
    EXPECT_EQ(item->property("saveAs").toString(), QString::fromUtf8("⇧⌘S"));
    item.reset();
    EXPECT_FALSE(registry.hasEditorSession()) << "a destroyed window leaves the registry";
}
