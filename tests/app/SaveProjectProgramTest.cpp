// The real program saves its project: File > Save Project As… asks for a
// name and writes the bundle there; File > Save Project then overwrites it.
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "LineDrawing.h"
#include "RunningProgramFixture.h"
#include "document/ZipArchiveReader.h"
#include "rvtest/TestFiles.h"

using namespace rv::test;

namespace {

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
    QProcess program;
};

TEST_F(SaveProjectProgramTest, SaveAsWritesTheTypedNameAndSaveOverwritesIt)
{
    const QString path = folder.filePath("drawing.svg");
    writeFileBytes(path, lineDrawing());
    startProgram(program, {path});
    ASSERT_TRUE(waitFor([] { return sessionLog().contains("Document opened: "); }))
        << sessionLog().toStdString();
    ASSERT_TRUE(waitFor([] { return sessionLog().contains("preview: uploaded"); })) << "no first frame";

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

}  // namespace
