// Saves on a disk that refuses them: every one says so, names the file and
// leaves the file that was there whole and loadable.
#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ToolLibraryHarness.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/RefusingFolder.h"
#include "rvtest/TestFiles.h"
#include "tools/ColorMap.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolModel.h"
#include "tools/ToolPaths.h"

namespace {

using rv::test::RefusingFolder;
using rv::test::ToolLibraryHarness;

// Runs one long scenario on a disk that starts refusing writes, once for each way of refusing.
// Earlier files are written and loaded by a library, a snapshot of their bytes is taken, and only
// then is the disk made to refuse. Each save must then fail, report through operationFailed and
// leave the snapshot unchanged. At the end a second library starts on the same folders to show
// that the earlier state still loads. The order matters: anything written after the snapshot would
// show up as a difference.
const QString kToolId = QStringLiteral("{5a000000-0000-0000-0000-000000000001}");
const QString kToolsetId = QStringLiteral("{5a000000-0000-0000-0000-000000000002}");
// No braces here, since this text is also the file name of the user palette. QUuid::fromString()
// accepts both forms.
const QString kPaletteId = QStringLiteral("5a000000-0000-0000-0000-000000000003");

// Every file below the folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    // Folders still to be read. Subfolders are appended as they are found, so the walk needs no
    // recursion.
    QStringList pending {folder};
    while (!pending.isEmpty()) {
        const QDir dir(pending.takeFirst());
        // Hidden entries are included, so a leftover temporary file whose name starts with a dot
        // is noticed too.
        for (const QFileInfo &entry :
            dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (entry.isDir())
                pending.append(entry.filePath());
            else if (entry.fileName() != QLatin1String(".filler"))
                files.insert(
                    root.relativeFilePath(entry.filePath()), rv::test::readFileBytes(entry.filePath()));
        }
    }
    return files;
}

class ToolLibrarySaveFailure : public ::testing::TestWithParam<RefusingFolder::Refusal>
{
protected:
    ToolLibrarySaveFailure()
        : disk(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
    { }

    // The user's files as an earlier run left them.
    void writeEarlierFiles()
    {
        rv::tools::RvTool tool;
        tool.setName(QStringLiteral("Fineliner"));
        QJsonObject object = tool.toJson();
        // Replaces the ID written by toJson() with a fixed one, so that the test can find the tool
        // after loading.
        object.insert(QStringLiteral("uniqueID"), kToolId);
        object.insert(QStringLiteral("isEdited"), true);
        object.insert(QStringLiteral("isCustom"), true);
        ToolLibraryHarness::writeJson(rv::tools::ToolPaths::toolFolder(), kToolId + ".json", object);
        ToolLibraryHarness::writeJson(rv::tools::ToolPaths::toolsetFolder(), kToolsetId + ".json",
            rv::test::toolsetObject(
                QStringLiteral("Mine"), kToolsetId, {rv::test::toolObject(QStringLiteral("Member"))}));
        rv::tools::RvPaletteWrapper palette;
        palette.setName(QStringLiteral("Wells"));
        palette.setUuid(QUuid::fromString(kPaletteId));
        palette.addLocation(1, 2);
        QDir().mkpath(rv::tools::ToolPaths::userPalettesFolder());
        // A failed ASSERT leaves only this function, not the test that called it. The test's own
        // check of the three loaded objects stops it in that case.
        ASSERT_TRUE(
            palette.saveToDisk(rv::tools::ToolPaths::userPalettesFolder() + "/" + kPaletteId + ".json"));
        rv::tools::ColorMap names;
        // Adding the name also stores it: the separate ColorMap made at the end of the test must
        // find it.
        ASSERT_TRUE(names.addCustomName(QStringLiteral("#123456"), QStringLiteral("Harbour")));
    }

    RefusingFolder disk;
};

TEST_P(ToolLibrarySaveFailure, EverySaveReportsFailureAndKeepsTheEarlierFile)
{
    if (!disk.isReady())
        GTEST_SKIP() << disk.skipReason().toStdString();
    ToolLibraryHarness harness;
    // Written before start(), so that the library finds these files when it loads.
    writeEarlierFiles();
    harness.start();
    rv::tools::RvToolLibrary &library = *harness.library;
    rv::tools::RvTool *tool = library.model()->getToolByID(kToolId);
    rv::tools::RvToolGrouping *toolset
        = library.groupingModel()->getGroupingByID(QUuid::fromString(kToolsetId));
    rv::tools::RvPaletteWrapper *palette = nullptr;
    for (int row = 0; row < library.userPalettesModel()->rowCount(); ++row) {
        if (library.userPalettesModel()->getPaletteAt(row)->uuid() == QUuid::fromString(kPaletteId))
            palette = library.userPalettesModel()->getPaletteAt(row);
    }
    ASSERT_TRUE(tool && toolset && palette);
    // The file to import lives outside the refused folder, so it stays readable and does not enter
    // the snapshot.
    QTemporaryDir outside;
    rv::tools::RvPaletteWrapper incoming;
    incoming.copyFrom(palette);
    // The UUID must equal that of the stored palette, or the overwrite would find nothing to
    // replace.
    incoming.setUuid(palette->uuid());
    incoming.setName(QStringLiteral("Renamed"));
    const QString incomingPath = outside.filePath("incoming.json");
    ASSERT_TRUE(incoming.saveToDisk(incomingPath, false));

    const QMap<QString, QByteArray> before = snapshot(disk.path());
    ASSERT_TRUE(disk.refuse(GetParam()));
    QSignalSpy failures(&library, &rv::tools::RvToolLibrary::operationFailed);
    // Checks the newest failure: argument 0 is the operation, argument 1 the message, which must
    // contain the file. takeLast() removes the entry, so a later check cannot match it again.
    const auto lastFailureNames = [&failures](const QString &operation, const QString &file) {
        if (failures.isEmpty())
            return ::testing::AssertionFailure() << "no operationFailed";
        const QList<QVariant> last = failures.takeLast();
        const QString message = last.at(1).toString();
        if (last.at(0).toString() != operation || !message.contains(file))
            return ::testing::AssertionFailure()
                << last.at(0).toString().toStdString() << ": " << message.toStdString();
        return ::testing::AssertionSuccess();
    };
    rv::test::MessageCapture quiet;

    tool->setToolWidth(0.9f);
    tool->setIsEdited(true);
    EXPECT_FALSE(library.saveToFile(tool));
    EXPECT_TRUE(lastFailureNames("Save Tool", tool->fileName()));

    // The toolset starts with one tool, "Member". The copy makes two in memory although the save
    // failed.
    EXPECT_FALSE(library.copyToolToGrouping(tool, toolset));
    EXPECT_TRUE(lastFailureNames("Save Toolset", toolset->fileName()));
    EXPECT_EQ(toolset->toolCount(), 2) << "the copy stays for the next save";

    EXPECT_FALSE(library.importPaletteFromFileWithOverwrite(incomingPath, true));
    EXPECT_TRUE(lastFailureNames("Import Palette", palette->sourcePath()));
    // The incoming name was "Renamed", so "Wells" shows that the change was undone.
    EXPECT_EQ(palette->name(), QStringLiteral("Wells"));
    EXPECT_EQ(library.duplicatePalette(palette), nullptr);
    EXPECT_TRUE(lastFailureNames("Duplicate Palette", rv::tools::ToolPaths::userPalettesFolder()));

    QString error;
    // Both files must appear in the error, so one failed save must not keep the next from being
    // tried and reported.
    EXPECT_FALSE(library.saveAllToDisk(&error));
    EXPECT_TRUE(error.contains(tool->fileName()) && error.contains(toolset->fileName()))
        << error.toStdString();
    EXPECT_TRUE(lastFailureNames("Save Tool Library", toolset->fileName()));

    rv::tools::ColorMap names;
    // ColorMap reports through its own signal, not the library's, and so needs its own spy.
    QSignalSpy colourFailures(&names, &rv::tools::ColorMap::operationFailed);
    EXPECT_FALSE(names.addCustomName(QStringLiteral("#654321"), QStringLiteral("Ember")));
    ASSERT_EQ(colourFailures.size(), 1);
    EXPECT_TRUE(colourFailures.at(0).at(1).toString().contains("customColors.dat"));
    EXPECT_EQ(names.getClosestColor(QStringLiteral("#654321")), QStringLiteral("Ember"))
        << "the name holds for this run";

    EXPECT_EQ(snapshot(disk.path()), before) << "every earlier file whole, no temporary file left";

    // KeepFolders lets this library load what the first one left on disk. Nothing has lifted the
    // refusal, so loading must work without writing.
    ToolLibraryHarness again(1, false, ToolLibraryHarness::KeepFolders);
    again.start();
    const rv::tools::RvTool *reloaded = again.library->model()->getToolByID(kToolId);
    ASSERT_TRUE(reloaded);
    // The 0.9 width and the copied tool existed only in memory. The reloaded tool has another
    // width and the toolset is back to one tool.
    EXPECT_NE(reloaded->toolWidth(), 0.9f);
    const rv::tools::RvToolGrouping *reloadedSet
        = again.library->groupingModel()->getGroupingByID(QUuid::fromString(kToolsetId));
    ASSERT_TRUE(reloadedSet);
    EXPECT_EQ(reloadedSet->toolCount(), 1);
    EXPECT_EQ(rv::tools::ColorMap().getClosestColor(QStringLiteral("#123456")), QStringLiteral("Harbour"));
}

INSTANTIATE_TEST_SUITE_P(Disks, ToolLibrarySaveFailure,
    ::testing::Values(RefusingFolder::Refusal::Full, RefusingFolder::Refusal::ReadOnly),
    [](const auto &info) {
        // gtest needs unique names for the parameters. A third kind of refusal needs a branch
        // here, or it would also be called "ReadOnly".
        return std::string(info.param == RefusingFolder::Refusal::Full ? "Full" : "ReadOnly");
    });

}  // namespace
