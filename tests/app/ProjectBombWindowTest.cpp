// A project bundle whose directory declares gigabytes (a ZIP bomb) opened
// from the main window: the window hands the read to a worker and goes on at
// once, then tells the user why the project was refused; nothing of it is
// unpacked into the temporary folder.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "../project/HandMadeBundle.h"
#include "MainWindowFixture.h"
#include "project/ProjectFileManager.h"
#include "rvtest/TestFiles.h"

namespace {

class ProjectBombWindow : public MainWindowFixture
{
protected:
    QObject *named(const QString &name) const { return findNamed(root.get(), name); }
    bool visible(const QString &name) const
    {
        return named(name) && named(name)->property("visible").toBool();
    }
    static QStringList extractionFolders()
    {
        return QDir(QDir::tempPath()).entryList({"Rivvel Vantor-*"}, QDir::Dirs);
    }

    QTemporaryDir folder;
};

TEST_F(ProjectBombWindow, TheRefusalIsShownAndTheWindowRunsOnWhileTheBundleIsRead)
{
    rv::project::ProjectFileManager *manager = context->projectManager();
    const QString bundle = folder.filePath("bomb.rvsp");
    rv::test::writeFileBytes(bundle, handmade::zipBomb(QList<quint32>(8, 480'000'000u)));
    const QStringList foldersBefore = extractionFolders();

    evaluate(QString("openProject(\"%1\")").arg(QUrl::fromLocalFile(bundle).toString()));

    // The call came back before the answer: the read runs off the window's thread.
    EXPECT_TRUE(manager->isLoading());
    EXPECT_FALSE(visible("messageDialog"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("messageDialog"); }, 30000));
    EXPECT_FALSE(manager->isLoading());
    EXPECT_FALSE(visible("loadingProgressDialog"));
    EXPECT_EQ(named("messageDialog")->property("title").toString(), "Can't Open Project");
    EXPECT_EQ(named("messageDialog")->property("text").toString(),
        "The project file would unpack to 3662 MB, more than the 1024 MB a project may hold; it was not "
        "opened.");
    EXPECT_FALSE(manager->pendingProject().exists());
    EXPECT_EQ(extractionFolders(), foldersBefore);
}

}  // namespace
