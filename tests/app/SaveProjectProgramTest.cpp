// The real program saves its project: File > Save Project As… asks for a
// name and writes the bundle there; File > Save Project then overwrites it.
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "LineDrawing.h"
#include "RunningProgramFixture.h"
#include "document/ZipArchiveReader.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"

using namespace rv::test;

namespace {

// One entry of a bundle; empty when it or the bundle doesn't open.
QByteArray bundleEntry(const QString &path, const QString &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    rv::document::ZipArchiveReader reader(&file);
    return reader.open() ? reader.extract(name) : QByteArray();
}

// The bundle's entry names and its "meta" object; empty when it doesn't open.
std::pair<QStringList, QJsonObject> readBundle(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    rv::document::ZipArchiveReader reader(&file);
    if (!reader.open())
        return {};
    const QJsonObject meta = QJsonDocument::fromJson(reader.extract("meta.json")).object();
    return {reader.fileNames(), meta.value("meta").toObject()};
}

class SaveProjectProgramTest : public RunningProgramFixture
{
protected:
    // The program started on a drawing written at `path`, shown once.
    void startOnDrawing(const QString &path)
    {
        writeFileBytes(path, lineDrawing());
        startProgram(program, {path});
        ASSERT_TRUE(waitFor([] { return sessionLog().contains("Document opened: "); }))
            << sessionLog().toStdString();
        ASSERT_TRUE(waitFor([] { return sessionLog().contains("preview: uploaded"); })) << "no first frame";
    }

    QProcess program;
};

TEST_F(SaveProjectProgramTest, SaveAsWritesTheTypedNameAndSaveOverwritesIt)
{
    const QString path = folder.filePath("drawing.svg");
    ASSERT_NO_FATAL_FAILURE(startOnDrawing(path));

    ASSERT_TRUE(pressUntil("ctrl+shift+s", [] { return sessionLog().contains("Project save dialog shown"); }))
        << sessionLog().toStdString();
    ASSERT_NO_FATAL_FAILURE(typeSaveDialogName("my project"));
    // The Save button comes after the filter.
    xdotool({"key", "--delay", "300", "Tab", "Tab", "space"});
    ASSERT_TRUE(waitFor([] { return sessionLog().count("Project saved:") == 1; }))
        << sessionLog().toStdString();

    const QString bundlePath = folder.filePath("my project.rvsp");
    const auto [names, first] = readBundle(bundlePath);
    ASSERT_FALSE(names.isEmpty()) << "the typed name holds the bundle";
    EXPECT_EQ(names.first(), "files/");
    EXPECT_TRUE(names.contains("files/0_drawing.svg")) << names.join(',').toStdString();
    EXPECT_EQ(names.last(), "meta.json");

    ASSERT_TRUE(pressUntil("ctrl+s", [] { return sessionLog().count("Project saved:") == 2; }))
        << sessionLog().toStdString();
    const auto [againNames, again] = readBundle(bundlePath);
    EXPECT_EQ(againNames, names);
    EXPECT_NE(again.value("uuid"), first.value("uuid")) << "the second save replaced the bundle";
    terminate(program);
}

// With support info on, the save dialog says so and the bundle carries the
// session logs, naming no file but the project's: the drawing an earlier
// session opened reads "<other file>".
TEST_F(SaveProjectProgramTest, TheCarriedSessionLogNamesOnlyTheProjectsFiles)
{
    rv::settings::JSettings().setIncludeSupportInfo(true);
    ASSERT_TRUE(QDir(folder.path()).mkpath("private"));
    const QString other = folder.filePath("private/taxes.svg");
    ASSERT_NO_FATAL_FAILURE(startOnDrawing(other));
    ASSERT_TRUE(sessionLog().contains(other)) << "the log names what it opened";
    terminate(program);

    const QString path = folder.filePath("drawing.svg");
    ASSERT_NO_FATAL_FAILURE(startOnDrawing(path));
    ASSERT_TRUE(pressUntil("ctrl+shift+s", [] {
        return sessionLog().contains(
            "Project save dialog shown: Save Project (includes support info: the session log)");
    })) << sessionLog().toStdString();
    ASSERT_NO_FATAL_FAILURE(typeSaveDialogName("with support"));
    xdotool({"key", "--delay", "300", "Tab", "Tab", "space"});
    ASSERT_TRUE(waitFor([] { return sessionLog().contains("Project saved:"); }))
        << sessionLog().toStdString();
    terminate(program);

    const QString bundle = folder.filePath("with support.rvsp");
    const QString current = QString::fromUtf8(bundleEntry(bundle, "support/session.log"));
    const QString previous = QString::fromUtf8(bundleEntry(bundle, "support/session.prev.log"));
    ASSERT_FALSE(current.isEmpty());
    ASSERT_FALSE(previous.isEmpty());
    EXPECT_TRUE(current.contains(path)) << "the project's own file stays named";
    EXPECT_FALSE(previous.contains("taxes")) << previous.toStdString();
    EXPECT_TRUE(previous.contains("<other file>")) << previous.toStdString();
}

}  // namespace
