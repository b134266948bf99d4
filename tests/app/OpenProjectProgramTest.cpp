// The real program opens a project: a batch bundle named on the command line
// applies at once when it changes no setting, and the same bundle copied to
// the clipboard opens through "Open from Clipboard" without the refusal a
// document open would show.
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "LineDrawing.h"
#include "RunningProgramFixture.h"
#include "document/ZipArchiveWriter.h"
#include "rvtest/TestFiles.h"

using namespace rv::test;

namespace {

const QString kClipboardOwner = QStringLiteral(RV_CLIPBOARD_OWNER);

// A batch of three drawings with no settings, so nothing asks before it applies.
QByteArray threePageBundle()
{
    QJsonArray snapshots;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    rv::document::ZipArchiveWriter writer(&buffer);
    EXPECT_TRUE(writer.open());
    EXPECT_TRUE(writer.addDirectory("files/"));
    const char *colours[] = {"#ff0000", "#00ff00", "#0000ff"};
    for (int i = 0; i < 3; ++i) {
        const QString entry = QString("files/%1_page%1.svg").arg(i);
        EXPECT_TRUE(writer.addFile(entry, lineDrawing(colours[i])));
        snapshots.append(QJsonObject {{"zipEntry", entry}, {"docId", QString("doc-%1").arg(i)},
            {"svgScale", 0.5 + i}, {"originalFilePath", ""}});
    }
    const QJsonObject root {{"meta", QJsonObject {{"formatVersion", 9}}}, {"documentMode", "FileBatch"},
        {"snapshots", snapshots}};
    EXPECT_TRUE(writer.addFile("meta.json", QJsonDocument(root).toJson()));
    EXPECT_TRUE(writer.finalize());
    return buffer.data();
}

class OpenProjectProgramTest : public RunningProgramFixture
{
protected:
    QProcess program;
};

TEST_F(OpenProjectProgramTest, ABundleOpensFromTheCommandLineAndFromTheClipboard)
{
    const QString bundle = folder.filePath("three.rvsp");
    writeFileBytes(bundle, threePageBundle());
    startProgram(program, {bundle});
    const QString opened = "Project opened: " + bundle + " pages: 3";
    ASSERT_TRUE(waitFor([&] { return sessionLog().contains(opened); }, 30000)) << sessionLog().toStdString();
    ASSERT_TRUE(waitFor([] { return sessionLog().contains("preview: uploaded"); })) << "no first frame";
    EXPECT_FALSE(sessionLog().contains("Project not opened")) << sessionLog().toStdString();

    QProcess owner;
    owner.setProcessEnvironment(xServer.environment());
    owner.start(kClipboardOwner, {"--file", bundle});
    ASSERT_TRUE(owner.waitForReadyRead(20000));
    EXPECT_TRUE(pressUntil("ctrl+shift+v", [&] { return sessionLog().count(opened) == 2; }))
        << sessionLog().toStdString();
    EXPECT_FALSE(sessionLog().contains("Clipboard not opened")) << sessionLog().toStdString();
    owner.kill();
    owner.waitForFinished();
    terminate(program);
}

}  // namespace
