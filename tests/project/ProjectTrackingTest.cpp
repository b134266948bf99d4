// Unsaved work over a real document controller: what marks the project,
// what an apply or a busy manager leaves alone, and the replace, reload and
// clipboard questions.
#include <QFile>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "HandMadeBundle.h"

#include "document/DocumentTemplates.h"
#include "document/SessionCache.h"
#include "document/svgConverter.h"
#include "project/ProjectFileManager.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "tools/RvToolLibrary.h"

using rv::document::SessionCache;
using rv::document::svgConverter;

namespace {

using Prompt = rv::project::ProjectFileManager::ReplacePrompt;

const QByteArray kProjectTrackingSvg
    = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"80mm\" height=\"30mm\">"
      "<path d=\"M10 10 L90 10\" stroke=\"#000\"/></svg>";

// Lets the test count the connections made to one signal.
struct CountedSettings : rv::settings::JSettings
{
    // QObject::receivers is protected, so it takes a derived type to make it callable from a test.
    int receiversOf(const char *signal) const { return receivers(signal); }
};

class ProjectTracking : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        converter.setSettings(&settings);
        converter.setToolLibrary(&library);
        manager.setSettings(&settings);
        manager.setConverter(&converter);
        manager.setToolLibrary(&library);
        // Comes after the setters, because tracking connects to the objects they hand over.
        manager.connectStateTracking();
    }
    void TearDown() override { SessionCache::shutdown(); }

    QString openDocument(const QString &name)
    {
        const QString path = folder.filePath(name);
        rv::test::writeFileBytes(path, kProjectTrackingSvg);
        EXPECT_TRUE(converter.loadDocument(path));
        return path;
    }

    // The manager is declared last and so destroyed first, while the settings, library and
    // converter it is connected to still exist.
    QTemporaryDir folder;
    rv::renderer::BezierGrouping live;
    CountedSettings settings;
    rv::tools::RvToolLibrary library;
    svgConverter converter {&live};
    rv::project::ProjectFileManager manager;
};

TEST_F(ProjectTracking, ATrackedChangeMarksOnceAndTrackingConnectsOnce)
{
    // SetUp has already connected the tracking, so this count includes that connection and the
    // second call must add nothing to it.
    const int before = settings.receiversOf(SIGNAL(xyFeedrateChanged(int)));
    manager.connectStateTracking();
    EXPECT_EQ(settings.receiversOf(SIGNAL(xyFeedrateChanged(int))), before);

    QSignalSpy changed(&manager, &rv::project::ProjectFileManager::unsavedChangesChanged);
    // Adding to the current value makes both calls real changes, whatever the settings start with.
    // The second finds the flag already set and emits nothing more.
    settings.setXYFeedrate(settings.xyFeedrate() + 100);
    settings.setXYFeedrate(settings.xyFeedrate() + 100);
    EXPECT_TRUE(manager.hasUnsavedChanges());
    EXPECT_EQ(changed.size(), 1);

    manager.clearUnsaved();
    library.setSelectedPaletteID(QString());
    emit converter.layoutRestored();
    EXPECT_TRUE(manager.hasUnsavedChanges());
    // One signal came from the feedrate, clearUnsaved made the second and the next mark the third.
    // Further changes on a marked project add none.
    EXPECT_EQ(changed.size(), 3);
}

TEST_F(ProjectTracking, AuthoredWorkIsSetByATemplateAndClearedByOpens)
{
    QSignalSpy authored(&manager, &rv::project::ProjectFileManager::hasUnsavedAuthoredWorkChanged);
    // Emitting the converter's signal directly stands for a template run, so no data source or
    // real template is needed.
    emit converter.templateApplied(0, "doc");
    EXPECT_TRUE(manager.hasUnsavedAuthoredWork());
    EXPECT_TRUE(manager.hasUnsavedChanges());

    // An SVG load keeps it while template models remain.
    converter.documentTemplates().restore("doc", rv::tmpl::TemplateModel {});
    emit converter.newSvgOpened();
    EXPECT_TRUE(manager.hasUnsavedAuthoredWork());
    // Replacing with an empty set removes the last model, so the same newSvgOpened signal that
    // kept the flag a moment ago now clears it.
    converter.documentTemplates().replace({});
    emit converter.newSvgOpened();
    EXPECT_FALSE(manager.hasUnsavedAuthoredWork());

    emit converter.templateApplied(0, "doc");
    emit converter.documentOpened();
    EXPECT_FALSE(manager.hasUnsavedAuthoredWork());
    // The flag is set, cleared, set and cleared again, which makes four. The SVG load that kept it
    // emitted nothing.
    EXPECT_EQ(authored.size(), 4);
}

TEST_F(ProjectTracking, ReplacingAsksForALoadedFileUnlessSkippedAndAlwaysForAuthoredWork)
{
    settings.setSkipPictorineLoadConfirmation(false);
    EXPECT_FALSE(manager.replaceNeedsConfirmation()) << "nothing loaded";
    openDocument("a.svg");
    EXPECT_TRUE(manager.replaceNeedsConfirmation());
    // The skip setting silences the question for a file that is merely loaded; authored work,
    // added next, brings the question back in spite of it.
    settings.setSkipPictorineLoadConfirmation(true);
    EXPECT_FALSE(manager.replaceNeedsConfirmation());
    manager.onTemplateApplied();
    EXPECT_TRUE(manager.replaceNeedsConfirmation());
}

TEST_F(ProjectTracking, ReloadPromptsRefuseAGoneOriginalAndConfirmOnlyForAllFiles)
{
    const QString path = openDocument("a.svg");
    EXPECT_EQ(manager.reloadPrompt(true), Prompt::None);
    EXPECT_EQ(manager.reloadPrompt(false), Prompt::None);

    // With authored work present, reloading all files (true) asks first, while reloading with
    // false still goes ahead without a question.
    manager.onTemplateApplied();
    EXPECT_EQ(manager.reloadPrompt(true), Prompt::ReplaceConfirm);
    EXPECT_EQ(manager.reloadPrompt(false), Prompt::None);

    // The authored work is still there, yet the answer is Refused and not ReplaceConfirm: a
    // missing original is decided before the question of replacing.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(manager.reloadPrompt(true), Prompt::Refused);
    EXPECT_EQ(manager.reloadPrompt(false), Prompt::Refused);
}

TEST_F(ProjectTracking, AClipboardConfirmationIsUsedOnce)
{
    manager.onTemplateApplied();
    EXPECT_EQ(manager.clipboardOpenPrompt(), Prompt::None);
    manager.confirmClipboardOpen();
    // This query changes state: it uses up the confirmation, so the same call on the next line
    // answers differently. Call it once for each replace and keep the result.
    EXPECT_FALSE(manager.clipboardReplaceNeedsConfirmation());
    EXPECT_TRUE(manager.clipboardReplaceNeedsConfirmation());

    manager.confirmClipboardOpen();
    // Called for its side effect, since asking for the prompt drops a confirmation left over from
    // before.
    manager.clipboardOpenPrompt();
    EXPECT_TRUE(manager.clipboardReplaceNeedsConfirmation()) << "each prompt starts unconfirmed";
}

TEST_F(ProjectTracking, TrackedChangesMarkNothingWhileAnOpenIsPending)
{
    // The smallest bundle that can be opened here: a lone meta.json, already at format 9, with no
    // drawings.
    const QJsonObject root {{"meta", QJsonObject {{"formatVersion", 9}}}, {"documentMode", "SingleFile"}};
    const QString bundle = folder.filePath("p.rvsp");
    rv::test::writeFileBytes(bundle, handmade::zip({{"meta.json", handmade::json(root)}}));
    manager.clearUnsaved();
    ASSERT_TRUE(manager.prepareProjectLoad(QUrl::fromLocalFile(bundle)));
    // The load finishes through the event loop, so the wait has to keep that loop running; it
    // gives up after 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !manager.isLoading(); }, 30000));
    // Loading is over, but the project stays pending until it is applied or cancelled. Tracked
    // changes must stay ignored through this phase too, not just while isLoading() is true.
    ASSERT_TRUE(manager.pendingProject().exists());

    settings.setXYFeedrate(settings.xyFeedrate() + 1);
    EXPECT_FALSE(manager.hasUnsavedChanges());
    manager.markUnsaved();
    EXPECT_TRUE(manager.hasUnsavedChanges()) << "marking works while busy";

    manager.cancelProjectLoad();
    // Clears the mark that markUnsaved left, so the last check proves that tracking works again
    // after the cancel.
    manager.clearUnsaved();
    settings.setXYFeedrate(settings.xyFeedrate() + 1);
    EXPECT_TRUE(manager.hasUnsavedChanges());
}

}  // namespace

// QML binds to hasUnsavedAuthoredWork; its notify signal is the authored
// work state's, which the job queue connects to.
TEST(ProjectAuthoredWork, NotifiesThroughTheAuthoredWorkStateSignal)
{
    // The static meta-object is enough here, so no manager is created. An unknown name gives index
    // -1 and an invalid property, which the assertion catches.
    const QMetaObject &meta = rv::project::ProjectFileManager::staticMetaObject;
    const QMetaProperty property = meta.property(meta.indexOfProperty("hasUnsavedAuthoredWork"));
    ASSERT_TRUE(property.isValid());
    // Methods are compared by identity, so a signal of the same name declared again in the manager
    // would not match.
    EXPECT_EQ(property.notifySignal(),
        QMetaMethod::fromSignal(&rv::document::AuthoredWorkState::hasUnsavedAuthoredWorkChanged));
}
