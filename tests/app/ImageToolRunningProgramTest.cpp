// The image tool in the real program on a private X server, as a new user
// meets it: a picture copied from another program and pasted with "Open from
// Clipboard" is offered to the image tool, and once the user has said not to
// ask again it opens there and converts.
#include <QImage>

#include "RunningProgramFixture.h"
#include "rvtest/TestFiles.h"
#include "settings/JSettings.h"

using namespace rv::test;

namespace {

const QString kClipboardOwner = QStringLiteral(RV_CLIPBOARD_OWNER);

class ImageToolRunningProgramTest : public RunningProgramFixture
{
protected:
    // A picture held on the clipboard by another process, as an image viewer copies it.
    void copyPicture()
    {
        const QString path = folder.filePath("copied.png");
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(QColor("#d04020"));
        ASSERT_TRUE(picture.save(path));
        owner.setProcessEnvironment(xServer.environment());
        owner.start(kClipboardOwner, {"--image", path});
        ASSERT_TRUE(owner.waitForReadyRead(10000));
    }

    void TearDown() override
    {
        owner.kill();
        owner.waitForFinished();
        terminate(program);
    }

    QProcess program;
    QProcess owner;
};

TEST_F(ImageToolRunningProgramTest, CopiedPictureIsOfferedThenOpensWhenNoLongerAsked)
{
    {
        rv::settings::JSettings settings;
        settings.setSkipImageOpenConfirmation(false);
    }
    ASSERT_NO_FATAL_FAILURE(copyPicture());
    ASSERT_NO_FATAL_FAILURE(startProgram(program, {}));
    EXPECT_TRUE(pressUntil("ctrl+shift+v", [] { return sessionLog().contains("Image Processor offered:"); }))
        << sessionLog().toStdString();
    EXPECT_TRUE(xServer.windowOf(m_pid, QStringLiteral("^Image Processor$")).isEmpty())
        << "nothing opens before the user answers";
    terminate(program);

    {
        rv::settings::JSettings settings;
        settings.setSkipImageOpenConfirmation(true);
    }
    ASSERT_NO_FATAL_FAILURE(startProgram(program, {}));
    EXPECT_TRUE(pressUntil("ctrl+shift+v", [&] {
        return !xServer.windowOf(m_pid, QStringLiteral("^Image Processor$")).isEmpty();
    })) << sessionLog().toStdString();
    EXPECT_TRUE(waitFor([] { return sessionLog().contains("Line Art complete!"); }, 60000))
        << sessionLog().toStdString();
    EXPECT_FALSE(sessionLog().contains("Image Processor offered:"));
}

}  // namespace
