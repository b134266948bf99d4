/*
 * Creates the application context in test mode and checks it from two sides: through its C++
 * getters, and through QML expressions that read the App object of an engine the context has
 * filled. The usual path is to create a context, call fillAppServices on a new engine, then
 * compare what QML reads with the object the context returns. The settings store outlives a
 * context, so tests whose result depends on stored values clear it, write their own and only then
 * create the context that reads them.
 */
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "app/AppContext.h"
#include "app/AppIdentity.h"
#include "document/ControllerConcerns.h"
#include "document/LoadProgressHelper.h"
#include "document/svgConverter.h"
#include "gcode/GCodeGenerator.h"
#include "plotter/RvUploadTransportManager.h"
#include "project/ProjectFileManager.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/QtPrinters.h"
#include "settings/FeatureLevel.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfigManager.h"
#include "settings/PlotterVersion.h"
#include "settings/VersionManager.h"
#include "templateeditor/TemplateEditController.h"
#include "templateeditor/TemplateEditHost.h"
#include "templateeditor/TemplateEditorSupport.h"
#include "tools/ColorMap.h"
#include "tools/RvToolLibrary.h"
#include "tools/profiles/RvProfileManager.h"

using rv::templateeditor::TemplateEditController;

using rv::document::ControllerConcerns;
using rv::document::svgConverter;

namespace {

using rv::app::AppContext;

// The default version is the one the expected texts are built from, such as "Rivvel Vantor
// 4.1.91"; changing it means changing those texts too.
std::unique_ptr<AppContext> createInTestMode(const QString &version = QStringLiteral("4.1.91"))
{
    return AppContext::create({.testMode = true, .version = version});
}

// A temporary JSettings is enough here, because the tests reach the same stored values through
// every other JSettings object they make.
void clearStore()
{
    rv::settings::JSettings().clear();
}

// The value of a QML expression in a file that imports the application's module.
QVariant evaluate(QQmlEngine &engine, const QString &expression)
{
    // The result stays a QVariant because the property is a var; the caller picks the type. An
    // expression that doesn't compile is reported here and gives an invalid QVariant, while one
    // that throws at run time still yields an object whose value is undefined, so only the
    // caller's comparison notices it. A QObject pointer in the result belongs to whoever published
    // it, not to the short-lived object made here.
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQml\nimport RivvelVantor\nQtObject { property var value: %1 }")
                          .arg(expression)
                          .toUtf8(),
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << expression.toStdString() << ": " << component.errorString().toStdString();
    return object ? object->property("value") : QVariant();
}

}  // namespace

TEST(AppContextVersion, SplitsTheVersionTextIntoThreeNumbers)
{
    // Each row shows one rule: a missing part counts as 0 ("5" gives 5, 0, 0), so does a part that
    // isn't a number or is empty ("4..2" gives 4, 0, 2, the 2 keeping its third place), and parts
    // after the third are dropped.
    struct Case
    {
        const char *version;
        std::array<int, 3> parts;
    };
    const Case cases[] = {
        {"4.1.91", {4, 1, 91}},
        {"5", {5, 0, 0}},
        {"4.x.1", {4, 0, 1}},
        {"4..2", {4, 0, 2}},
        {"", {0, 0, 0}},
        {"7.2.3.9", {7, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(rv::app::splitAppVersion(QString::fromLatin1(c.version)), c.parts);
    }
}

TEST(AppContext, PublishesTheUploadTransportChooserOverItsSettings)
{
    // The context is declared before the engine, here and in the other tests, so it is destroyed
    // after it: no QML binding outlives the services it reads.
    auto context = createInTestMode();
    QQmlEngine engine;
    context->fillAppServices(engine);
    rv::plotter::RvUploadTransportManager *chooser = context->uploadTransportManager();
    ASSERT_TRUE(chooser);
    // Compares object identity: QML must see the very chooser the context holds, not another with
    // equal values.
    EXPECT_EQ(evaluate(engine, "App.uploadTransportManager").value<QObject *>(), chooser);
    EXPECT_TRUE(evaluate(engine, "App.uploadTransportManager.waitingForTransport").toBool());

    // Sets 0 first, so that the 1 read back below can only come from the chooser's call and not
    // from a value left in the store.
    context->settings()->setPreferredUploadTransport(0);
    chooser->setPreferredTransport(rv::plotter::RvUploadTransportManager::WiFi);
    EXPECT_EQ(context->settings()->preferredUploadTransport(), 1);
    EXPECT_EQ(evaluate(engine, "App.uploadTransportManager.preferredTransport").toInt(), 1);
}

// The project manager is published with its enumerations; QML can't make one.
TEST(AppContext, PublishesTheProjectManager)
{
    auto context = createInTestMode();
    // The enumerations are read through the type's name, so the type has to be registered even
    // though QML gets the object itself through App.
    AppContext::registerQmlTypes();
    QQmlEngine engine;
    context->fillAppServices(engine);
    rv::project::ProjectFileManager *manager = context->projectManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(evaluate(engine, "App.projectManager").value<QObject *>(), manager);
    EXPECT_EQ(evaluate(engine, "App.projectManager.currentProjectPath").toString(), "");

    QQmlComponent component(&engine);
    // Reading ProjectFileManager.Busy needs no instance. The numbers 3 and 2 are pinned below, so
    // reordering the enumerators fails this test.
    component.setData("import QtQml\nimport RivvelVantor\n"
                      "QtObject { property int busy: ProjectFileManager.Busy;"
                      " property int confirm: ProjectFileManager.ReplaceConfirm }",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("busy").toInt(), 3);
    EXPECT_EQ(object->property("confirm").toInt(), 2);

    // The same component is used again: setData replaces the earlier document along with its
    // errors, so errorString below speaks of this attempt alone.
    component.setData("import QtQml\nimport RivvelVantor\nProjectFileManager {}", QUrl());
    EXPECT_FALSE(component.create());
    EXPECT_TRUE(
        component.errorString().contains("ProjectFileManager is uncreatable; access via App.projectManager"))
        << component.errorString().toStdString();

    // The whole save road through the context's real objects.
    QTemporaryDir dir;
    const QString svg = dir.filePath("a.svg");
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"10mm\">"
               "<path d=\"M1 1 L9 9\" stroke=\"#000\"/></svg>");
    // Closing writes out the buffered bytes; the converter opens the file by its path and would
    // otherwise find it short or empty.
    file.close();
    ASSERT_TRUE(context->converter()->loadDocument(QUrl::fromLocalFile(svg).toString()));
    // The target is given as "p" without a suffix; finding "p.rvsp" afterwards shows that saving
    // adds it.
    EXPECT_TRUE(manager->saveProject(QUrl::fromLocalFile(dir.filePath("p"))));
    EXPECT_TRUE(QFile::exists(dir.filePath("p.rvsp")));
}

TEST(AppContext, TestModeLeavesTheEntryObjectsNullAndPublishesItsOwnTexts)
{
    auto context = createInTestMode();
    // With Qt's test mode on, the standard data and settings locations point at separate test
    // folders instead of the user's own.
    EXPECT_TRUE(QStandardPaths::isTestModeEnabled());
    QQmlEngine engine;
    context->fillAppServices(engine);

    // The strict === null matters: a property that App doesn't have reads as undefined, which
    // would pass a loose comparison, so a renamed or misspelt service fails here.
    for (const char *name : {"networkManager", "plotterDiscovery", "vantorJobQueue", "sessionLogger",
             "fileOpenHandler", "versionUpdater", "modalRegistry", "urlOpener"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(evaluate(engine, QStringLiteral("App.%1 === null").arg(QLatin1String(name))).toBool());
    }
    // A fixed width for test mode. The started program publishes its screen's width instead, 1280
    // on the test display.
    EXPECT_EQ(evaluate(engine, "App.maxScreenWidth").toInt(), 3840);
    EXPECT_EQ(evaluate(engine, "App.aboutText").toString(), "Test mode");
    EXPECT_EQ(evaluate(engine, "App.tutorialText").toString(), "Test mode");
    EXPECT_EQ(evaluate(engine, "App.displayName").toString(), "Rivvel Vantor 4.1.91");
    EXPECT_EQ(evaluate(engine, "App.versionText").toString(), "Rivvel Vantor Software - 4.1.91");
    EXPECT_EQ(evaluate(engine, "App.versionNumber").toString(), "4.1.91");
    // Joining the three numbers checks their values and their order in one comparison.
    EXPECT_EQ(evaluate(engine, "[App.appVersionMajor, App.appVersionMinor, App.appVersionPatch].join('/')")
                  .toString(),
        "4/1/91");
    EXPECT_EQ(evaluate(engine, "App.qtVersion").toString(), QT_VERSION_STR);
    // The expected text ties this test to Linux; on another platform the flags would differ.
    EXPECT_EQ(
        evaluate(engine, "[App.isLinux, App.isMacOS, App.isWindows].join()").toString(), "true,false,false");
    EXPECT_EQ(evaluate(engine, "App.plotterConfig").value<QObject *>(), context->plotterConfigManager());
    EXPECT_EQ(evaluate(engine, "App.appContext").value<QObject *>(), context.get());
    // Called with parentheses: tempLocation has to be callable from QML, not just readable from
    // C++.
    EXPECT_EQ(evaluate(engine, "App.appContext.tempLocation()").toString(),
        QStandardPaths::writableLocation(QStandardPaths::TempLocation));
}

TEST(AppContext, ShowControlFollowsWhetherTheStoreIsAnOldInstall)
{
    // The key is asked for by its id, so the test writes to the same place the settings read from,
    // whatever the key's text is.
    const QString showControlKey = rv::settings::JSettings::settingKey(rv::settings::SettingId::showControl);
    struct Case
    {
        const char *name;
        QVariant storedShowControl;  // invalid: not stored
        bool otherVersionedKey;
        bool expected;
    };
    // A stored switch wins in either direction. Without one, another versioned key marks the store
    // as an old install: with "v0/view/gridVisible" present the controls come on, and with an
    // empty store they stay off. The third row has both a stored false and such a key, and the
    // false must hold.
    const Case cases[] = {
        {"fresh install", {}, false, false},
        {"old install without the switch", {}, true, true},
        {"switched off by the user", false, true, false},
        {"switched on by the user", true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearStore();
        {
            // The block ends the writing object's life before the context opens the store.
            rv::settings::JSettings store;
            if (c.storedShowControl.isValid())
                store.setValue(showControlKey, c.storedShowControl);
            if (c.otherVersionedKey)
                store.setValue(QStringLiteral("v0/view/gridVisible"), true);
        }
        // The temporary context lives until this statement ends, so its settings are valid for the
        // call. The next check runs after it is gone and therefore looks at what was really
        // stored.
        EXPECT_EQ(createInTestMode()->settings()->showControl(), c.expected);
        EXPECT_TRUE(rv::settings::JSettings().contains(showControlKey)) << "the decision is stored at once";
    }
}

// The first run writes the machine defaults under "v0/": the next start must
// still see the install it was, not an old one.
TEST(AppContext, SecondStartOfAFreshInstallKeepsTheControlsOff)
{
    clearStore();
    // The result is dropped on purpose: the first context is created and destroyed here, as in a
    // complete first run.
    createInTestMode();
    // This is the trap: the store now holds versioned keys, which on their own would mark an old
    // install. The second start still answers false because the first one stored its decision.
    EXPECT_TRUE(rv::settings::JSettings().hasVersionedSettingsKeys());
    EXPECT_FALSE(createInTestMode()->settings()->showControl());
}

// Test mode stands for a developer's run: what an internal build left in the
// store stays there.
TEST(AppContext, InternalOnlySettingsAreDroppedOnlyOutsideTestMode)
{
    // The key is put back for each pass, since the pass outside test mode is expected to remove
    // it. The final check reads as "kept exactly when testMode is true".
    const QString key = rv::settings::JSettings::settingKey(rv::settings::SettingId::vantorQueueAutoProcess);
    for (const bool testMode : {true, false}) {
        SCOPED_TRACE(testMode ? "test mode" : "normal run");
        clearStore();
        rv::settings::JSettings().setValue(key, true);
        // The context is discarded at once, so the removal has to happen while it is being created
        // or destroyed, without any further call.
        AppContext::create({.testMode = testMode, .version = QStringLiteral("4.1.91")});
        EXPECT_EQ(rv::settings::JSettings().contains(key), testMode);
    }
}

TEST(AppContext, AppliesTheSavedMachine)
{
    clearStore();
    // Saved before the context exists, because the machine is picked up during creation.
    rv::settings::savePlotterVersion(rv::settings::Machine::Ovoline);
    auto context = createInTestMode();
    EXPECT_EQ(context->plotterConfigManager()->machineType(), int(rv::settings::Machine::Ovoline));
}

TEST(AppContext, ProfilesFollowTheSavedAndEveryLaterMachine)
{
    clearStore();
    rv::settings::savePlotterVersion(rv::settings::Machine::Ovoline);
    auto context = createInTestMode();
    rv::tools::RvProfileManager *profiles = context->profileManager();
    ASSERT_NE(profiles, nullptr);
    EXPECT_EQ(profiles->selectedProfileUuid(), "00000000-0000-0000-0001-000000000004");

    // Changes the machine on a living context: the same profile manager must follow, without a new
    // context being made. The feed rate below shows that the switch reaches the settings as well.
    context->versionManager()->setSelectedMachine(rv::settings::Machine::Scriveno85);
    EXPECT_EQ(profiles->selectedProfileUuid(), "00000000-0000-0000-0001-000000000008");
    EXPECT_EQ(context->settings()->xyFeedrate(), 12000);

    QQmlEngine engine;
    context->fillAppServices(engine);
    EXPECT_EQ(evaluate(engine, "App.profileManager").value<QObject *>(), profiles);
}

TEST(AppContext, EnsureDirectoryCreatesParentsAndFailsBelowAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A plain file serves as the obstacle: no folder can be made below it.
    QFile file(dir.filePath("plain.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto context = createInTestMode();
    EXPECT_TRUE(context->ensureDirectory(dir.path())) << "an existing folder";
    // None of the three levels exists yet, so one call has to make a, then b, then c.
    EXPECT_TRUE(context->ensureDirectory(dir.filePath("a/b/c")));
    EXPECT_TRUE(QFileInfo(dir.filePath("a/b/c")).isDir());
    EXPECT_FALSE(context->ensureDirectory(dir.filePath("plain.txt/below")));
    // The path exists but isn't a folder, so a check for mere existence would wrongly answer true.
    EXPECT_FALSE(context->ensureDirectory(dir.filePath("plain.txt")));
}

TEST(AppContext, RegistersItsTypesAndSingletons)
{
    AppContext::registerQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // One unknown name is enough to make create() return null, with the name in the error text.
    // 'job.rvsp' is only a name here: no such file is made, so isProject has to judge by the text.
    component.setData("import QtQml\n"
                      "import RivvelVantor\n"
                      "QtObject {\n"
                      "  property QtObject preview: BezierRenderer {}\n"
                      "  property QtObject tool: RvTool {}\n"
                      "  property QtObject color: RvColor {}\n"
                      "  property QtObject model: RvToolModel {}\n"
                      "  property QtObject recent: RecentFilesMenu {}\n"
                      "  property int level: FeatureLevel.current\n"
                      "  property bool editor: FeatureLevel.templateEditor\n"
                      "  property bool project: RvOpenableTypes.isProject('job.rvsp')\n"
                      "  property bool sameSingleton: FeatureLevel === FeatureLevel\n"
                      "}",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    for (const char *name : {"tool", "color", "model", "recent", "preview"})
        EXPECT_TRUE(object->property(name).value<QObject *>()) << name;
    EXPECT_EQ(object->property("level").toInt(), 0);
    // Compared with the constant rather than a literal, so the test holds whether the editor is
    // switched on or off in the build.
    EXPECT_EQ(object->property("editor").toBool(), rv::settings::FeatureLevel::kTemplateEditor);
    EXPECT_TRUE(object->property("project").toBool());
}

TEST(AppContext, DocumentControllerIsWiredToTheShellAndPublished)
{
    clearStore();
    rv::settings::savePlotterVersion(rv::settings::Machine::Ovoline);
    auto context = createInTestMode(QStringLiteral("4.1.91"));
    svgConverter *converter = context->converter();
    ASSERT_NE(converter, nullptr);
    // These pointers have to be the context's own: a converter with a second settings object or
    // tool library would miss changes made elsewhere in the application.
    EXPECT_EQ(converter->grouping(), context->bezierGrouping());
    EXPECT_EQ(converter->settings(), context->settings());
    EXPECT_EQ(converter->colorMap(), context->colorMap());
    EXPECT_EQ(converter->versionManager(), context->versionManager());
    EXPECT_EQ(converter->toolLibrary(), context->toolLibrary());
    EXPECT_EQ(converter->plotterConfigManager(), context->plotterConfigManager());
    EXPECT_EQ(converter->loadProgress(), context->loadProgress());
    // Two numberings meet here: the plotter configuration reports the Machine value itself, while
    // the converter's known type is one lower. Mixing them up selects the neighbouring machine.
    EXPECT_EQ(ControllerConcerns::knownMachineType(*converter), int(rv::settings::Machine::Ovoline) - 1);
    EXPECT_EQ(ControllerConcerns::generator(*converter).versionText, "4.1.91");
    EXPECT_EQ(ControllerConcerns::generator(*converter).colorMap, context->colorMap());
    // The generator keeps the library by its interface, so the context's pointer is converted to
    // that type before the two are compared.
    EXPECT_EQ(ControllerConcerns::generator(*converter).toolLibrary,
        static_cast<rv::tools::IRvToolLibrary *>(context->toolLibrary()));

    // Sets the grouping on the converter and reads it from the library's assignment manager, which
    // shows that the choice is passed on.
    converter->setGroup(rv::tools::RvToolAssignmentManager::Layers);
    EXPECT_EQ(context->toolLibrary()->toolAssignmentManager()->getGroupingStrategy(),
        rv::tools::RvToolAssignmentManager::Layers);
    // The spy has to exist before the change, since it records only signals sent after its
    // creation.
    QSignalSpy paper(converter, &svgConverter::templatePaperChanged);
    // Adding to the present value guarantees a real change; a fixed number could equal the stored
    // width and then nothing might be signalled.
    context->settings()->setPaperX(context->settings()->paperX() + 10.0f);
    EXPECT_EQ(paper.size(), 1);

    QQmlEngine engine;
    context->fillAppServices(engine);
    EXPECT_EQ(evaluate(engine, "App.svgConverter").value<QObject *>(), converter);
    EXPECT_EQ(evaluate(engine, "App.bezierGrouping").value<QObject *>(), context->bezierGrouping());
}

TEST(AppContext, PublishesTheTemplateEditorEntryAndItsTypes)
{
    auto context = createInTestMode();
    TemplateEditController *controller = context->templateEditController();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(controller->host());
    // The host takes its paper from the settings, width first and height second.
    EXPECT_EQ(controller->host()->paperSizeMm(),
        QSizeF(context->settings()->paperX(), context->settings()->paperY()));
    EXPECT_EQ(controller->editorAvailable(), rv::settings::FeatureLevel::kTemplateEditor);

    AppContext::registerQmlTypes();
    QQmlEngine engine;
    context->fillAppServices(engine);
    EXPECT_EQ(evaluate(engine, "App.templateEditController").value<QObject *>(), controller);
    EXPECT_EQ(evaluate(engine, "App.templateEditController.sessionOpen").toBool(), false);
    // The support reads the attached settings.
    EXPECT_EQ(
        evaluate(engine, "App.templateEditorSupport").value<QObject *>(), context->templateEditorSupport());
    // Changed after the engine was filled, so the 2 read below proves that the support looks at
    // the settings and holds no copy from an earlier time.
    context->settings()->setTemplateAlignReference(2);
    EXPECT_EQ(evaluate(engine, "App.templateEditorSupport.alignReference").toInt(), 2);

    QQmlComponent component(&engine);
    // The view sits in a property and is reached by its name; the box is a child of the Item,
    // which is why findChild can find it by objectName.
    component.setData("import QtQuick\nimport RivvelVantor\n"
                      "Item { property QtObject view: TemplateCanvasView { viewportWidth: 848 }\n"
                      "  property int handleRight: TemplateCanvasView.HandleRight\n"
                      "  TemplateBoxItem { objectName: \"box\"; itemId: \"rv-background\" } }",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_TRUE(object->property("view").value<QObject *>());
    EXPECT_EQ(object->property("handleRight").toInt(), 3);
    EXPECT_TRUE(object->findChild<QObject *>("box"));

    struct Refusal
    {
        const char *type;
        const char *reason;
    };
    // QML must not make these two itself, and the reason it gets has to name the proper way in.
    // The texts are matched as parts of the error, which also carries the position.
    const Refusal refusals[] = {
        {"TemplateEditController", "Use App.templateEditController"},
        {"TemplateEditSession", "Sessions come from App.templateEditController.begin()"},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.type);
        component.setData(
            QStringLiteral("import QtQml\nimport RivvelVantor\n%1 {}").arg(r.type).toUtf8(), QUrl());
        EXPECT_FALSE(component.create());
        EXPECT_TRUE(component.errorString().contains(r.reason)) << component.errorString().toStdString();
    }
}
