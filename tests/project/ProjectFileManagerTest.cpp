// The project file manager's save over a real document controller: the file
// name, the signals in order, the busy guard, failures that change nothing,
// the support slice and the machine fields.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "BundleFixture.h"
#include "ProjectSaveFixture.h"
#include "document/SessionCache.h"
#include "document/svgConverter.h"
#include "project/ProjectFileManager.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/RefusingFolder.h"
#include "rvtest/SignalLog.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"
#include "tools/RvToolLibrary.h"
#include "tools/profiles/RvProfileManager.h"

using rv::document::SessionCache;
using rv::document::svgConverter;

namespace {

using Category = rv::project::ProjectFileManager::LoadErrorCategory;

// The path asked for has no extension, so the manager appends .rvsp to "x"; the checks that follow
// use the finished path, not the URL that was passed.
TEST_F(ProjectSave, SavingAppendsTheExtensionAndSignalsInOrder)
{
    openDocument("a.svg");
    rv::test::SignalLog log(&manager);

    ASSERT_TRUE(manager.saveProject(url("x")));

    const QString path = folder.filePath("x.rvsp");
    // Both savingChanged signals come before the others: the busy flag has gone up and come down
    // again by the time listeners hear of the new path, the unsaved flag and projectSaved. A
    // listener may therefore start another save from those later signals.
    EXPECT_EQ(log.names(),
        (QStringList {"savingChanged", "savingChanged", "projectPathChanged", "unsavedChangesChanged",
            "projectSaved"}));
    EXPECT_EQ(log.entries().last(), "projectSaved(" + path + ")");
    EXPECT_EQ(manager.currentProjectPath(), path);
    EXPECT_FALSE(manager.isSaving());
    const WrittenBundle bundle = BundleFixture::readBundle(path);
    // The names keep the order of the archive. With meta.json written last, a bundle that lists it
    // also holds the entries that come before it.
    EXPECT_EQ(bundle.names.first(), "files/");
    EXPECT_TRUE(bundle.names.contains("files/0_a.svg")) << bundle.names.join(',').toStdString();
    EXPECT_EQ(bundle.names.last(), "meta.json");
    EXPECT_EQ(bundle.meta.value("meta").toObject().value("appVersion").toString(), "2.0.1");

    // A plain path, as the file dialog may hand over, names the file too; a
    // URL of another kind names none and writes nothing.
    ASSERT_TRUE(manager.saveProject(QUrl(folder.filePath("plain path"))));
    // A QUrl built from a bare path has no file scheme, and toLocalFile() gives an empty string
    // for it. The manager has to accept that form separately from real file URLs.
    EXPECT_TRUE(QFile::exists(folder.filePath("plain path.rvsp")));
    QSignalSpy errors(&manager, &rv::project::ProjectFileManager::saveError);
    EXPECT_FALSE(manager.saveProject(QUrl("https://example.com/x")));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(1).value<Category>(), Category::InternalError);
    // An empty path with the extension appended would be ".rvsp" in the working directory, so this
    // is where a wrongly accepted https URL would leave its file.
    EXPECT_FALSE(QFile::exists(".rvsp"));

    // Capital letters keep their extension; the next plain save overwrites.
    ASSERT_TRUE(manager.saveProject(url("y.RVSP")));
    EXPECT_TRUE(QFile::exists(folder.filePath("y.RVSP")));
    EXPECT_FALSE(QFile::exists(folder.filePath("y.RVSP.rvsp")));
    // The last successful save made y.RVSP the current path, which is the file saveCurrentProject
    // writes to. Its bytes are taken first, so that a difference afterwards proves a real rewrite.
    const QByteArray before = rv::test::readFileBytes(folder.filePath("y.RVSP"));
    ASSERT_TRUE(manager.saveCurrentProject());
    EXPECT_NE(rv::test::readFileBytes(folder.filePath("y.RVSP")), before) << "a new uuid and date";
}

// A project saves through the replacing write every file the user would miss
// uses: a killed save leaves a temporary of that one scheme, which the next
// save into the folder sweeps once it is old; a fresh one may be another
// process's save and stays.
TEST_F(ProjectSave, SavesSweepTheFoldersOldTemporaries)
{
    openDocument("a.svg");
    // Both names are the target's file name, ".tmp-" and six characters. They differ in those last
    // six, so age alone must decide which one goes.
    const QString old = folder.filePath("x.rvsp.tmp-Ab3dE9");
    const QString fresh = folder.filePath("x.rvsp.tmp-Fr3sh1");
    for (const QString &path : {old, fresh})
        rv::test::writeFileBytes(path, "half a bundle");
    // One hour back puts the first file past the age limit of the sweep, while the second keeps
    // the time it was written. encodeName gives the path in the encoding the file system expects.
    std::filesystem::last_write_time(QFile::encodeName(old).toStdString(),
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));

    ASSERT_TRUE(manager.saveProject(url("x")));
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_TRUE(BundleFixture::readBundle(folder.filePath("x.rvsp")).names.contains("meta.json"));
}

// The drawing is deleted after it was loaded, so the save fails because it needs the file on disk
// and not just the document in memory.
TEST_F(ProjectSave, AFailedSaveChangesNothing)
{
    const QString source = openDocument("a.svg");
    // This save has to succeed first: it sets the current path and the bytes that the failures are
    // compared with. The spies are created after it, so they count the failures alone.
    ASSERT_TRUE(manager.saveProject(url("kept")));
    const QString target = folder.filePath("kept.rvsp");
    const QByteArray saved = rv::test::readFileBytes(target);
    QFile::remove(source);
    QSignalSpy errors(&manager, &rv::project::ProjectFileManager::saveError);
    QSignalSpy paths(&manager, &rv::project::ProjectFileManager::projectPathChanged);

    // Two targets cover two kinds of damage: "other" must not appear as a new file, and "kept"
    // must not be emptied or replaced.
    EXPECT_FALSE(manager.saveProject(url("other")));
    EXPECT_FALSE(manager.saveProject(url("kept")));

    ASSERT_EQ(errors.size(), 2);
    // The reported URL has no .rvsp, unlike the path the manager would have written, so a caller
    // can match the error to its own request.
    EXPECT_EQ(errors.at(0).at(0).toUrl(), url("other")) << "the URL as passed";
    EXPECT_EQ(errors.at(0).at(1).value<Category>(), Category::MissingFile);
    EXPECT_EQ(errors.at(0).at(2).toString(), "SVG file does not exist: " + source);
    EXPECT_TRUE(paths.isEmpty());
    EXPECT_EQ(manager.currentProjectPath(), target);
    EXPECT_EQ(rv::test::readFileBytes(target), saved);
    EXPECT_FALSE(QFile::exists(folder.filePath("other.rvsp")));
    EXPECT_FALSE(manager.isSaving());
}

TEST_F(ProjectSave, ASaveDuringASaveIsRefusedAsBusy)
{
    openDocument("a.svg");
    QSignalSpy errors(&manager, &rv::project::ProjectFileManager::saveError);
    // Starts as true so that the test also fails when the handler does not reach the nested save.
    bool nested = true;
    QObject::connect(&manager, &rv::project::ProjectFileManager::savingChanged, &manager, [&] {
        // savingChanged fires again when the save ends. Without this check the second signal would
        // start a nested save that is no longer refused, and it would overwrite the result of the
        // first.
        if (manager.isSaving())
            nested = manager.saveProject(url("nested"));
    });

    EXPECT_TRUE(manager.saveProject(url("outer")));

    EXPECT_FALSE(nested);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(1).value<Category>(), Category::Busy);
    EXPECT_EQ(errors.at(0).at(2).toString(), "Another save or load is already in progress.");
    EXPECT_FALSE(QFile::exists(folder.filePath("nested.rvsp")));
}

TEST_F(ProjectSave, WithoutItsObjectsOrAPathNothingIsSaved)
{
    rv::test::SignalLog log(&manager);
    // Without a current path this returns false and emits nothing, not even saveError, so the
    // caller has to notice the result and ask for a name.
    EXPECT_FALSE(manager.saveCurrentProject());
    EXPECT_TRUE(log.entries().isEmpty());

    // A manager that was given none of its objects does report an error, even though the URL
    // itself is usable.
    rv::project::ProjectFileManager bare;
    QSignalSpy errors(&bare, &rv::project::ProjectFileManager::saveError);
    EXPECT_FALSE(bare.saveProject(url("x")));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(1).value<Category>(), Category::InternalError);
    EXPECT_EQ(errors.at(0).at(2).toString(), "Project manager not properly initialized");
}

TEST_F(ProjectSave, SupportSliceFollowsTheSettingAndMachineComesFromSettings)
{
    openDocument("a.svg");
    QVariantMap environment;
    QStringList files;
    // The source captures locals by reference, so it is valid just while this test body runs. It
    // records what the manager hands over and returns a single entry to look for in the bundle.
    manager.setSupportSliceSource([&](const QVariantMap &given, const QStringList &projectFiles) {
        environment = given;
        files = projectFiles;
        return rv::project::ProjectSupportSlice {{"support/manifest.json", "{}"}};
    });
    settings.setMachineSelection(7);

    // The disabled case runs first: an environment that is still empty then proves the source was
    // not called. In the other order the earlier call would have filled it.
    settings.setIncludeSupportInfo(false);
    ASSERT_TRUE(manager.saveProject(url("plain")));
    WrittenBundle bundle = BundleFixture::readBundle(folder.filePath("plain.rvsp"));
    EXPECT_FALSE(bundle.names.contains("support/"));
    EXPECT_TRUE(environment.isEmpty());
    const QJsonObject meta = bundle.meta.value("meta").toObject();
    EXPECT_EQ(meta.value("machineSelection").toInt(), 7);
    // The save stores the selection as machineSelection; machineId is a separate key, the one
    // bundleMachineId reads.
    EXPECT_FALSE(meta.contains("machineId"));
    EXPECT_EQ(manager.currentMachineId(), 7);

    settings.setIncludeSupportInfo(true);
    ASSERT_TRUE(manager.saveProject(url("support")));
    bundle = BundleFixture::readBundle(folder.filePath("support.rvsp"));
    EXPECT_TRUE(bundle.names.contains("support/manifest.json"));
    EXPECT_EQ(environment.value("appVersion").toString(), "2.0.1");
    EXPECT_EQ(environment.value("machine").toInt(), 7);
    for (const char *key : {"os", "arch", "qt"})
        EXPECT_FALSE(environment.value(key).toString().isEmpty()) << key;
    // The logs keep the paths of the project's own files: the bundle and its document.
    EXPECT_TRUE(files.contains(folder.filePath("support.rvsp"))) << files.join(',').toStdString();
    EXPECT_TRUE(files.contains(folder.filePath("a.svg"))) << files.join(',').toStdString();
}

// -1 means the bundle names no usable machine. 0 and 13 are outside the accepted numbers, the
// string "5" is not converted to a number, and a missing key counts as none.
TEST_F(ProjectSave, BundleMachineIdMustNameAMachine)
{
    const auto meta = [](const QJsonValue &value) { return QJsonObject {{"machineId", value}}; };
    EXPECT_EQ(manager.bundleMachineId(meta(5)), 5);
    EXPECT_EQ(manager.bundleMachineId(meta(0)), -1);
    EXPECT_EQ(manager.bundleMachineId(meta(13)), -1);
    EXPECT_EQ(manager.bundleMachineId(meta("5")), -1);
    EXPECT_EQ(manager.bundleMachineId(QJsonObject {}), -1);
}

TEST_F(ProjectSave, AFullDiskLeavesTheOldBundle)
{
    // Far larger than the full folder's free space, even deflated.
    QByteArray noise;
    // Each number is below 1000003 and takes at most four base 36 digits, so the text has up to
    // 800,000 characters. The quint64 cast keeps the product, up to about 5.3e14, from wrapping.
    for (int i = 0; i < 200'000; ++i)
        noise += QByteArray::number(quint64(i) * 2654435761u % 1000003u, 36);
    const QString path = folder.filePath("big.svg");
    // Base64 makes the noise a third longer and has no "-" in its alphabet, so the text can't end
    // the XML comment early. The drawing stays loadable.
    rv::test::writeFileBytes(
        path, QByteArray(kProjectFileManagerSvg).replace("</svg>", "<!--" + noise.toBase64() + "--></svg>"));
    ASSERT_TRUE(converter.loadDocument(QUrl::fromLocalFile(path).toString()));
    rv::test::RefusingFolder refusing(folder.filePath("full"));
    if (!refusing.isReady())
        GTEST_SKIP() << refusing.skipReason().toStdString();
    const QString target = refusing.path() + "/p.rvsp";
    // The old bundle must be in place before refuse() fills the folder, or there would be no room
    // to write it.
    rv::test::writeFileBytes(target, "old bundle");
    ASSERT_TRUE(refusing.refuse(rv::test::RefusingFolder::Refusal::Full));
    QSignalSpy errors(&manager, &rv::project::ProjectFileManager::saveError);

    EXPECT_FALSE(manager.saveProject(QUrl::fromLocalFile(target)));

    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(1).value<Category>(), Category::InternalError);
    const QString message = errors.at(0).at(2).toString();
    // Lack of space can show up at different steps of the write, so either message is accepted;
    // the category is the same for both.
    EXPECT_TRUE(
        message == "Could not save project file" || message.startsWith("Could not finalize archive: "))
        << message.toStdString();
    EXPECT_EQ(rv::test::readFileBytes(target), "old bundle");
    EXPECT_EQ(QDir(refusing.path()).entryList(QDir::Files), (QStringList {"p.rvsp"})) << "no temporary left";
    EXPECT_TRUE(manager.currentProjectPath().isEmpty());
}

}  // namespace
