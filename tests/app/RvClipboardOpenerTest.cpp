/*
 * Puts hand-built contents on the clipboard, lets RvClipboardOpener act on them and compares the
 * signals it sends, recorded as text by a SignalLog, with the expected list. The opening tests go
 * through openClipboard, which replaces the clipboard, empties the log, starts the run and waits,
 * because the signals come on a later turn of the event loop. Contents that are not files on disk
 * are expected to arrive as files in the private temporary folder, so those tests read the file
 * behind the signal's URL. SetUp clears that folder, which makes the counts of clip files exact.
 */
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/RvClipboardOpener.h"
#include "document/PrivateTempFiles.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/SignalLog.h"
#include "rvtest/TestFiles.h"

namespace {

using rv::app::RvClipboardOpener;

// Compared as a whole with the parseFailed entry, so a new wording in the opener has to be made
// here too.
const QString kCsvMessage = QStringLiteral(
    "CSV files cannot be opened as documents. Use the Text Panel to load CSV data for merge.");

QString fileUrl(const char *path)
{
    return QUrl::fromLocalFile(QString::fromUtf8(path)).toString();
}

// The text is set only when there is one, so a plain file copy carries URLs and no text of its
// own. The caller hands the result to the clipboard, which owns it from then on.
QMimeData *copiedFiles(const QStringList &paths, const QString &text = {})
{
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    mime->setUrls(urls);
    if (!text.isEmpty())
        mime->setText(text);
    return mime;
}

QMimeData *copiedText(const QString &text)
{
    auto *mime = new QMimeData;
    mime->setText(text);
    return mime;
}

// Gives bare file names, and an empty list when the folder does not exist, as is the case right
// after SetUp.
QStringList clipFiles()
{
    return QDir(rv::document::privateTempFolder()).entryList({QStringLiteral("rvsvg-clip-*")}, QDir::Files);
}

class RvClipboardOpenerTest : public testing::Test
{
protected:
    // Removes what earlier tests left, or their clip files would be counted in this one.
    void SetUp() override { QDir(rv::document::privateTempFolder()).removeRecursively(); }

    // The signals of one deferred run, after checking that none came at once.
    QStringList openClipboard(QMimeData *mime)
    {
        // The clipboard takes ownership and deletes the data it held before, so a test must build
        // new data for each run.
        QGuiApplication::clipboard()->setMimeData(mime);
        log.clear();
        opener.openFromClipboard();
        EXPECT_TRUE(log.entries().isEmpty());
        // The wait ends as soon as one entry is there. Expectations of two entries therefore hold
        // only when both signals come in the same round of event processing.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !log.entries().isEmpty(); }, 15000));
        return log.entries();
    }

    // The local file behind the URL of a signal entry such as "openSvgFile(file:///…)".
    static QString writtenFile(const QString &entry)
    {
        const QString url = entry.section('(', 1).chopped(1);
        return QUrl(url).toLocalFile();
    }

    // Declared before the log, which is built with its address and is destroyed first.
    RvClipboardOpener opener;
    rv::test::SignalLog log {&opener};
};

// None of the /art files is created here, so the choice of signal has to come from the names,
// whatever the case of their suffix.
TEST_F(RvClipboardOpenerTest, CopiedFilesOpenByTheirUrl)
{
    EXPECT_EQ(openClipboard(copiedFiles({"/art/Drawing.SVG"})),
        QStringList {"openSvgFile(" + fileUrl("/art/Drawing.SVG") + ")"});
    // The first file has no known kind and is passed over without a signal of its own.
    EXPECT_EQ(openClipboard(copiedFiles({"/art/readme.xyz", "/art/photo.png"})),
        QStringList {"openImageFile(" + fileUrl("/art/photo.png") + ")"});
    EXPECT_EQ(openClipboard(copiedFiles({"/art/letter.RTF"})),
        QStringList {"openTextFile(" + fileUrl("/art/letter.RTF") + ")"});
    // A kind that is no document still sends its own signal, followed by the reason it was
    // refused.
    EXPECT_EQ(openClipboard(copiedFiles({"/art/rows.csv"})),
        (QStringList {"openCsvFile(" + fileUrl("/art/rows.csv") + ")", "parseFailed(" + kCsvMessage + ")"}));
    EXPECT_EQ(openClipboard(copiedFiles({"/art/job.rvsp"})),
        (QStringList {"openProjectFile(" + fileUrl("/art/job.rvsp") + ")",
            "parseFailed(Project files are opened with File > Open Project, not as documents.)"}));
    // Copied files are opened where they are, without a temporary copy.
    EXPECT_TRUE(clipFiles().isEmpty());
}

TEST_F(RvClipboardOpenerTest, UnopenableFileWhoseTextIsItsUrlIsEmpty)
{
    EXPECT_EQ(openClipboard(copiedFiles({"/web/page.html"}, fileUrl("/web/page.html"))),
        QStringList {"clipboardEmpty()"});
    EXPECT_EQ(openClipboard(copiedFiles({"/web/page.html"})), QStringList {"clipboardEmpty()"});

    // Text that differs from the file's URL counts as content and is opened in the file's place.
    const QStringList entries = openClipboard(copiedFiles({"/web/page.html"}, "Dear Ada"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries.first().startsWith("openTextFile("));
    EXPECT_EQ(rv::test::readFileBytes(writtenFile(entries.first())), QByteArray("Dear Ada"));
}

TEST_F(RvClipboardOpenerTest, SvgMarkupOpensThroughATemporaryFile)
{
    // Blank lines, an XML declaration and an upper-case tag must not hide the markup, and the
    // non-ASCII letter shows that the file is written as UTF-8.
    const QString markup = "\n\n  <?xml version=\"1.0\"?>\n<SVG width=\"10\">é</SVG>";
    QStringList entries = openClipboard(copiedText(markup));
    ASSERT_EQ(entries.size(), 1);
    ASSERT_TRUE(entries.first().startsWith("openSvgFile("));
    const QString svgPath = writtenFile(entries.first());
    EXPECT_EQ(QFileInfo(svgPath).absolutePath(), rv::document::privateTempFolder());
    EXPECT_TRUE(QRegularExpression("^rvsvg-clip-[A-Za-z0-9]{6}-\\d+\\.svg$")
                    .match(QFileInfo(svgPath).fileName())
                    .hasMatch());
    EXPECT_EQ(rv::test::readFileBytes(svgPath), markup.toUtf8());

    // A comment in front of the tag is enough to have the markup taken as plain text.
    entries = openClipboard(copiedText("<!-- drawn by hand --><svg/>"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries.first().startsWith("openTextFile("));
    EXPECT_TRUE(writtenFile(entries.first()).endsWith(".txt"));
}

TEST_F(RvClipboardOpenerTest, PictureRichTextAndHtmlBecomeFiles)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    auto *mime = new QMimeData;
    mime->setImageData(picture);
    QStringList entries = openClipboard(mime);
    ASSERT_EQ(entries.size(), 1);
    ASSERT_TRUE(entries.first().startsWith("openImageFile("));
    const QImage written(writtenFile(entries.first()), "PNG");
    EXPECT_EQ(written.size(), QSize(4, 3));
    EXPECT_EQ(written.pixelColor(0, 0), QColor(Qt::red));

    // With both formats present the rich text wins, and the HTML is not opened as well.
    mime = new QMimeData;
    mime->setData("text/rtf", "{\\rtf1 hello}");
    mime->setHtml("<b>ignored</b>");
    entries = openClipboard(mime);
    ASSERT_EQ(entries.size(), 1);
    ASSERT_TRUE(entries.first().startsWith("openTextFile("));
    EXPECT_TRUE(writtenFile(entries.first()).endsWith(".rtf"));
    EXPECT_EQ(rv::test::readFileBytes(writtenFile(entries.first())), QByteArray("{\\rtf1 hello}"));

    mime = new QMimeData;
    mime->setHtml("<b>bold</b>");
    entries = openClipboard(mime);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(writtenFile(entries.first()).endsWith(".html"));
    EXPECT_EQ(rv::test::readFileBytes(writtenFile(entries.first())), QByteArray("<b>bold</b>"));

    EXPECT_EQ(openClipboard(new QMimeData), QStringList {"clipboardEmpty()"});
}

TEST_F(RvClipboardOpenerTest, UnwritableTemporaryFolderFails)
{
    const QString folder = rv::document::privateTempFolder();
    QDir(folder).removeRecursively();
    // Creating a file in the root folder fails for an ordinary user, which makes the write fail.
    // The real folder has to be gone first, since a link cannot replace an existing path.
    ASSERT_TRUE(QFile::link(QDir::rootPath(), folder));
    const QStringList entries = openClipboard(copiedText("plain words"));
    // Removes the link itself, not its target. It must go before another test starts: SetUp clears
    // this path recursively and would follow the link into the root folder.
    QFile::remove(folder);
    EXPECT_EQ(entries, QStringList {"parseFailed(Couldn't write text to temp folder.)"});
}

TEST_F(RvClipboardOpenerTest, TemporaryFilesGoWhenTheApplicationQuits)
{
    openClipboard(copiedText("one"));
    openClipboard(copiedText("<svg/>"));
    ASSERT_EQ(clipFiles().size(), 2);
    // Sends the signal by name without ending the test application; it is private to
    // QCoreApplication and cannot be emitted from here.
    QMetaObject::invokeMethod(qApp, "aboutToQuit");
    EXPECT_TRUE(clipFiles().isEmpty());
}

}  // namespace

namespace {

TEST_F(RvClipboardOpenerTest, CopyTextPutsPlainTextOnTheClipboard)
{
    // The angle brackets must come back unchanged, as text and not as markup. The copy is done
    // when the call returns, so there is no wait.
    opener.copyText("first warning\nsecond <warning>");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "first warning\nsecond <warning>");
}

}  // namespace
