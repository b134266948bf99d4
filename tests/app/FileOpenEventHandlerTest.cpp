#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/FileOpenEventHandler.h"
#include "app/MergeRequest.h"
#include "document/PrivateTempFiles.h"
#include "rvtest/FileSizeLimit.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/SignalLog.h"
#include "rvtest/TestFiles.h"

namespace {

using rv::app::FileOpenEventHandler;

// Encodes with the URL alphabet and without trailing "=", so the payload can stand in a query as
// it is: no "+", "/" or "=" that would need percent-encoding.
QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The extra text is appended unchanged, so it has to start with "&" and be percent-encoded
// already, as "&mTop=0" is.
QString mergeUrlText(const QByteArray &csv, const QString &extra = {})
{
    return QStringLiteral("rivvel://merge?data=") + base64Url(csv) + extra;
}

// Names, not paths, of the plain files in the temp folder, sorted by name. A missing folder gives
// an empty list, so "nothing was written" holds whether or not the folder exists.
QStringList mergeFiles()
{
    return QDir(rv::document::privateTempFolder()).entryList(QDir::Files, QDir::Name);
}

// The handler works as an event filter on the application object, so a test can send events the
// way the platform would. No teardown is needed for it: Qt drops a filter object when it is
// destroyed.
class FileOpenEventHandlerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Files left by an earlier test or run would break the exact counts and name lists taken
        // from mergeFiles().
        QDir(rv::document::privateTempFolder()).removeRecursively();
        qApp->installEventFilter(&handler);
    }

    // sendEvent delivers synchronously, so anything the handler emits directly is already recorded
    // when this returns. The result is true when the event was taken.
    bool sendOpenEvent(const QString &path)
    {
        QFileOpenEvent event(path);
        return QCoreApplication::sendEvent(qApp, &event);
    }

    // Writes the file on every call, since the handler tells existing paths from missing ones.
    // Asking for the same name again just gives the same path with fresh bytes.
    QString file(const QString &name, const QByteArray &bytes = "x")
    {
        const QString path = dir.filePath(name);
        rv::test::writeFileBytes(path, bytes);
        return path;
    }

    // Declared before the handler so that it is destroyed after it: the folder and its files
    // outlive the object that may still hold their paths.
    QTemporaryDir dir;
    FileOpenEventHandler handler;
};

// The paths are deliberately out of alphabetical order: files dropped one by one keep their order
// of arrival, unlike the files of a dropped folder, which are sorted.
TEST_F(FileOpenEventHandlerTest, DroppedFilesFormOneRequestEndingAfterTheLastOne)
{
    QSignalSpy folderSpy(&handler, &FileOpenEventHandler::folderOpenRequested);
    QSignalSpy fileSpy(&handler, &FileOpenEventHandler::fileOpenRequested);
    const QStringList paths {file("c.svg"), file("a.svg"), file("b.svg")};

    QElapsedTimer sinceLast;
    for (const QString &path : paths) {
        EXPECT_TRUE(sendOpenEvent(path));
        // Restarted for every file, so after the loop it measures from the last one. The files
        // come 30 ms apart, the last 60 ms after the first; a 140 ms delay counted from the first
        // would end only 80 ms after the last and fail the check below.
        sinceLast.start();
        QTest::qWait(30);
    }
    EXPECT_EQ(folderSpy.count(), 0);
    ASSERT_TRUE(folderSpy.wait(2000));
    EXPECT_GE(sinceLast.elapsed(), 140);
    EXPECT_EQ(folderSpy.at(0).at(0).toStringList(), paths);
    EXPECT_EQ(fileSpy.count(), 0);

    // One more file after the delivery comes alone through fileOpenRequested, which shows that the
    // gathered list was emptied and the earlier three are not sent again.
    EXPECT_TRUE(sendOpenEvent(paths.at(1)));
    ASSERT_TRUE(fileSpy.wait(2000));
    EXPECT_EQ(fileSpy.at(0).at(0).toString(), paths.at(1));
    EXPECT_EQ(folderSpy.count(), 1);
}

TEST_F(FileOpenEventHandlerTest, SvgWithTextIsMixedWhileTextDocumentsGoTogether)
{
    rv::test::SignalLog log(&handler);
    sendOpenEvent(file("a.svg"));
    sendOpenEvent(file("b.txt"));
    // The wait has to be longer than the gathering delay. Comparing the whole log afterwards also
    // proves that neither file was opened besides the refusal.
    QTest::qWait(250);
    EXPECT_EQ(log.entries(), (QStringList {"deliveryDue()", "mixedFileTypesDropped()"}));

    // Created only after the mixed drop, so index 0 is the delivery of the three texts. Different
    // suffixes are fine here because all of them are text documents.
    QSignalSpy folderSpy(&handler, &FileOpenEventHandler::folderOpenRequested);
    const QStringList texts {file("b.txt"), file("c.rtf"), file("d.html")};
    for (const QString &path : texts)
        sendOpenEvent(path);
    ASSERT_TRUE(folderSpy.wait(2000));
    EXPECT_EQ(folderSpy.at(0).at(0).toStringList(), texts);
}

// The window hands a single image to the image tool and refuses several.
TEST_F(FileOpenEventHandlerTest, DroppedImagesAreGatheredButNotWithDrawings)
{
    QSignalSpy fileSpy(&handler, &FileOpenEventHandler::fileOpenRequested);
    EXPECT_TRUE(sendOpenEvent(file("photo.png")));
    ASSERT_TRUE(fileSpy.wait(2000));
    EXPECT_EQ(fileSpy.at(0).at(0).toString(), dir.filePath("photo.png"));

    QSignalSpy folderSpy(&handler, &FileOpenEventHandler::folderOpenRequested);
    const QStringList photos {file("a.jpg"), file("b.gif")};
    for (const QString &path : photos)
        sendOpenEvent(path);
    ASSERT_TRUE(folderSpy.wait(2000));
    EXPECT_EQ(folderSpy.at(0).at(0).toStringList(), photos);

    // A fresh log, so that the deliveries of the photos above don't show up in the exact
    // comparison.
    rv::test::SignalLog log(&handler);
    sendOpenEvent(file("c.png"));
    sendOpenEvent(file("d.svg"));
    QTest::qWait(250);
    EXPECT_EQ(log.entries(), (QStringList {"deliveryDue()", "mixedFileTypesDropped()"}));
}

TEST_F(FileOpenEventHandlerTest, DroppedFolderGivesItsSvgFilesSortedByName)
{
    // Three names match in any letter case. The text file, the hidden file, the folder named like
    // a drawing and the link made below must all be left out.
    const QStringList names {"b.svg", "C.Svg", "a.SVG", "notes.txt", ".hidden.svg"};
    for (const QString &name : names)
        file("drop/" + name);
    QDir(dir.path()).mkpath("drop/folder.svg");
    QFile::link(dir.filePath("drop/b.svg"), dir.filePath("drop/link.svg"));
    QDir(dir.path()).mkpath("empty");
    file("empty/readme.txt");

    QSignalSpy folderSpy(&handler, &FileOpenEventHandler::folderOpenRequested);
    rv::test::SignalLog log(&handler);
    // A folder without drawings is still taken, hence true, but adds nothing: the log at the end
    // holds a single delivery, that of the other folder.
    EXPECT_TRUE(sendOpenEvent(dir.filePath("empty")));
    EXPECT_TRUE(sendOpenEvent(dir.filePath("drop")));
    ASSERT_TRUE(folderSpy.wait(2000));
    const QString drop = dir.filePath("drop/");
    // The order is case-sensitive, so the capital "C.Svg" comes before "a.SVG".
    EXPECT_EQ(
        folderSpy.at(0).at(0).toStringList(), (QStringList {drop + "C.Svg", drop + "a.SVG", drop + "b.svg"}));
    EXPECT_EQ(log.names(), (QStringList {"deliveryDue", "folderOpenRequested"}));
}

TEST_F(FileOpenEventHandlerTest, OtherFilesAreLeftToTheApplication)
{
    // An unhandled suffix, an unknown one, a project that doesn't exist and an empty path. The
    // project suffix alone is not enough; the file has to be there.
    for (const QString &path :
        {file("rows.csv"), file("x.unknown"), dir.filePath("missing.rvsp"), QString()}) {
        SCOPED_TRACE(path.toStdString());
        QFileOpenEvent event(path);
        // The filter is called directly because sendEvent would return the application's own
        // answer, which doesn't tell whether the handler let the event pass.
        EXPECT_FALSE(handler.eventFilter(qApp, &event));
    }
}

TEST_F(FileOpenEventHandlerTest, KeptRequestsAreDrainedUrlsFirst)
{
    rv::test::SignalLog log(&handler);
    const QString project = file("job.rvsp");
    // The project is sent first yet comes out last below: the drain empties the URLs before the
    // project, whatever the order of arrival.
    EXPECT_TRUE(sendOpenEvent(project));
    handler.handleExternalUrl(QStringLiteral("rivvel://open?data=first"));
    // A URL inside an open event joins the same queue as one handed to handleExternalUrl.
    QFileOpenEvent urlEvent(QUrl(QStringLiteral("rivvel://show?data=second")));
    EXPECT_TRUE(QCoreApplication::sendEvent(qApp, &urlEvent));
    handler.handleExternalUrl(QStringLiteral("garbage that is no url"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.entries().isEmpty());
    // The unreadable text counts as pending too, since URLs are kept unparsed. On draining it
    // yields no signal, so three pending URLs give two urlSchemeReceived.
    EXPECT_EQ(handler.pendingUrlCount(), 3);

    handler.markQmlReadyAndDrain();
    // Each request goes out once the window has been told to take it.
    EXPECT_EQ(log.entries(),
        (QStringList {"deliveryDue()", "urlSchemeReceived(open, first)", "deliveryDue()",
            "urlSchemeReceived(show, second)", "deliveryDue()",
            "projectOpenRequested(" + QUrl::fromLocalFile(project).toString() + ")"}));
    EXPECT_EQ(handler.pendingUrlCount(), 0);

    log.clear();
    // Once the window is ready a project goes out within the event itself; the log is compared
    // without running the event loop, so no gathering delay applies.
    EXPECT_TRUE(sendOpenEvent(project));
    EXPECT_EQ(log.entries(),
        (QStringList {"deliveryDue()", "projectOpenRequested(" + QUrl::fromLocalFile(project).toString() + ")"}));
}

TEST_F(FileOpenEventHandlerTest, OtherActionsAndBadUrlsDoNothingMore)
{
    handler.markQmlReadyAndDrain();
    rv::test::SignalLog log(&handler);
    // "%2B" is decoded to a plus and a literal "+" stays one instead of becoming a space, giving
    // "a+b+c".
    handler.handleExternalUrl(QStringLiteral("rivvel://open?data=a%2Bb+c"));
    handler.handleExternalUrl(QStringLiteral("rivvel:///no-host?data=x"));
    handler.handleExternalUrl(QStringLiteral("https://merge?data=YSxi"));
    // Without data the merge action is only announced, with an empty payload, and no file is made.
    // The two URLs before it, one without a host and one of another scheme, leave no trace at all.
    handler.handleExternalUrl(QStringLiteral("rivvel://merge?font=x"));
    EXPECT_EQ(log.entries(),
        (QStringList {"deliveryDue()", "urlSchemeReceived(open, a+b+c)", "deliveryDue()", "urlSchemeReceived(merge, )"}));
    EXPECT_TRUE(mergeFiles().isEmpty());
}

TEST_F(FileOpenEventHandlerTest, MergeRequestBecomesOneCsvFile)
{
    const QByteArray csv = "name,city\nAda,London\n";
    QSignalSpy csvSpy(&handler, &FileOpenEventHandler::mergeCsvReady);
    QSignalSpy errorSpy(&handler, &FileOpenEventHandler::urlError);
    handler.handleExternalUrl(mergeUrlText(csv));
    EXPECT_EQ(csvSpy.count(), 0);
    handler.markQmlReadyAndDrain();

    ASSERT_EQ(csvSpy.count(), 1);
    const QString path = csvSpy.at(0).at(0).toString();
    // What follows the path when the URL carries nothing but data: false and two empty strings.
    EXPECT_EQ(csvSpy.at(0).mid(1), (QVariantList {false, QString(), QString()}));
    EXPECT_EQ(errorSpy.count(), 0);
    EXPECT_EQ(QFileInfo(path).absolutePath(), rv::document::privateTempFolder());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^rivvel-merge-[A-Za-z0-9]{6}-\\d+\\.csv$"))
                    .match(QFileInfo(path).fileName())
                    .hasMatch());
    EXPECT_EQ(rv::test::readFileBytes(path), csv);
    EXPECT_EQ(mergeFiles(), QStringList {QFileInfo(path).fileName()});
}

TEST_F(FileOpenEventHandlerTest, MergePackageCarriesLayoutAndTemplate)
{
    handler.markQmlReadyAndDrain();
    QSignalSpy packageSpy(&handler, &FileOpenEventHandler::mergePackageReady);
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    handler.handleExternalUrl(mergeUrlText("a,b\n1,2\n",
        "&template=" + base64Url(svg)
            + "&paperW=210&paperH=297&mTop=10&mLeft=abc&autoProcess=true&font=Script&jobName=%20May%20"));
    // A single layout value without a template is enough to get the package signal instead of
    // mergeCsvReady.
    handler.handleExternalUrl(mergeUrlText("a,b\n3,4\n", "&mTop=0"));

    ASSERT_EQ(packageSpy.count(), 2);
    const QVariantList first = packageSpy.at(0);
    const QString csvPath = first.at(0).toString();
    const QString templatePath = first.at(1).toString();
    // "%20May%20" arrives decoded and trimmed as "May". The -1 values stand where the URL gave no
    // usable number.
    EXPECT_EQ(first.mid(2),
        (QVariantList {
            210.0, 297.0, 10.0, -1.0, -1.0, 0.0, true, QStringLiteral("Script"), QStringLiteral("May")}));
    EXPECT_EQ(rv::test::readFileBytes(csvPath), QByteArray("a,b\n1,2\n"));
    EXPECT_EQ(rv::test::readFileBytes(templatePath), svg);
    // Cuts out the text between the last "-" and the first "." after it:
    // "rivvel-merge-AbC123-7.csv" gives "7". The CSV and the template of one request must share
    // it.
    const auto stampOf = [](const QString &path) {
        const QString name = QFileInfo(path).fileName();
        return name.mid(name.lastIndexOf('-') + 1).section('.', 0, 0);
    };
    EXPECT_TRUE(QFileInfo(templatePath).fileName().startsWith("rivvel-template-"));
    EXPECT_EQ(stampOf(csvPath), stampOf(templatePath));

    const QVariantList second = packageSpy.at(1);
    EXPECT_EQ(second.at(1).toString(), QString());
    // Index 4 is mTop. A given 0 has to stay 0 and not turn into the -1 of a value that wasn't
    // given.
    EXPECT_EQ(second.at(4).toDouble(), 0.0);
    EXPECT_EQ(rv::test::readFileBytes(second.at(0).toString()), QByteArray("a,b\n3,4\n"));
}

// All three requests are handled in one drain, in quick succession, so their file names must
// differ even then. Equal names would show as a wrong payload or fewer than three files.
TEST_F(FileOpenEventHandlerTest, RequestsOfOneDrainGetTheirOwnFiles)
{
    QSignalSpy csvSpy(&handler, &FileOpenEventHandler::mergeCsvReady);
    const QList<QByteArray> payloads {"n\n1\n", "n\n2\n", "n\n3\n"};
    for (const QByteArray &csv : payloads)
        handler.handleExternalUrl(mergeUrlText(csv));
    handler.markQmlReadyAndDrain();

    ASSERT_EQ(csvSpy.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rv::test::readFileBytes(csvSpy.at(i).at(0).toString()), payloads.at(i));
    EXPECT_EQ(mergeFiles().size(), 3);
}

TEST_F(FileOpenEventHandlerTest, BadDataIsReportedAndWritesNothing)
{
    handler.markQmlReadyAndDrain();
    QSignalSpy schemeSpy(&handler, &FileOpenEventHandler::urlSchemeReceived);
    QSignalSpy errorSpy(&handler, &FileOpenEventHandler::urlError);
    handler.handleExternalUrl(mergeUrlText("word"));
    // One byte past the limit, taken from the constant so that the case follows it when it
    // changes.
    handler.handleExternalUrl(mergeUrlText(QByteArray(rv::app::kMergePayloadLimit + 1, ',')));
    // Both requests are announced before their data is judged, so a refused merge still emits
    // urlSchemeReceived.
    EXPECT_EQ(schemeSpy.count(), 2);
    ASSERT_EQ(errorSpy.count(), 2);
    EXPECT_EQ(errorSpy.at(0).at(0).toString(), QStringLiteral("Received URL data is not valid CSV."));
    EXPECT_EQ(
        errorSpy.at(1).at(0).toString(), QStringLiteral("Received CSV file is too large (limit: 50 MB)."));
    EXPECT_TRUE(mergeFiles().isEmpty());

    // A request refused before it could be read is said where requests are.
    rv::test::SignalLog log(&handler);
    handler.reportUrlError(QStringLiteral("too large"));
    EXPECT_EQ(log.entries(), (QStringList {"deliveryDue()", "urlError(too large)"}));
}

TEST_F(FileOpenEventHandlerTest, OversizedTemplateIsDroppedAndTheMergeGoesOn)
{
    handler.markQmlReadyAndDrain();
    QSignalSpy errorSpy(&handler, &FileOpenEventHandler::urlError);
    QSignalSpy packageSpy(&handler, &FileOpenEventHandler::mergePackageReady);
    handler.handleExternalUrl(mergeUrlText(
        "a,b\n", "&paperW=100&template=" + base64Url(QByteArray(rv::app::kMergePayloadLimit + 1, '<'))));
    ASSERT_EQ(errorSpy.count(), 1);
    EXPECT_EQ(errorSpy.at(0).at(0).toString(),
        QStringLiteral("Template too large — merging without the layout template."));
    ASSERT_EQ(packageSpy.count(), 1);
    // The template path is empty, but the merge still goes out as a package and the CSV is the
    // only file written.
    EXPECT_EQ(packageSpy.at(0).at(1).toString(), QString());
    EXPECT_EQ(mergeFiles().size(), 1);
}

TEST_F(FileOpenEventHandlerTest, ShortWritesAreReportedAndRemoved)
{
    handler.markQmlReadyAndDrain();
    QSignalSpy errorSpy(&handler, &FileOpenEventHandler::urlError);
    QSignalSpy csvSpy(&handler, &FileOpenEventHandler::mergeCsvReady);
    QSignalSpy packageSpy(&handler, &FileOpenEventHandler::mergePackageReady);
    const QByteArray bigCsv = "a,b\n" + QByteArray(64 * 1024, 'x');
    const QByteArray bigSvg = "<svg>" + QByteArray(64 * 1024, ' ') + "</svg>";
    {
        // The limit lies between the sizes: the 64 KB CSV and template can't be written whole, the
        // four-byte CSV can. The block lifts it again before the checks run.
        const rv::test::FileSizeLimit limit(16 * 1024);
        handler.handleExternalUrl(mergeUrlText(bigCsv));
        handler.handleExternalUrl(mergeUrlText("a,b\n", "&template=" + base64Url(bigSvg)));
    }
    ASSERT_EQ(errorSpy.count(), 2);
    EXPECT_EQ(errorSpy.at(0).at(0).toString(),
        QStringLiteral("Could not write temporary CSV file. Check disk space."));
    EXPECT_EQ(errorSpy.at(1).at(0).toString(),
        QStringLiteral("Could not write temporary template SVG. Check disk space."));
    EXPECT_EQ(csvSpy.count(), 0);
    // The second request stays a package although its template failed: asking for a template
    // decides the signal, not whether it could be saved.
    ASSERT_EQ(packageSpy.count(), 1);
    EXPECT_EQ(packageSpy.at(0).at(1).toString(), QString());
    // Only the small CSV is left, so the cut-off files of both failed writes were removed.
    EXPECT_EQ(mergeFiles(), QStringList {QFileInfo(packageSpy.at(0).at(0).toString()).fileName()});
}

TEST_F(FileOpenEventHandlerTest, UnsafeTemporaryFolderRefusesTheMerge)
{
    handler.markQmlReadyAndDrain();
    const QString folder = rv::document::privateTempFolder();
    QDir(folder).removeRecursively();
    // The temp folder's place is taken by a link to the test's own folder. The handler must not
    // write through it, which the empty folder at the end shows.
    ASSERT_TRUE(QFile::link(dir.path(), folder));
    QSignalSpy errorSpy(&handler, &FileOpenEventHandler::urlError);
    handler.handleExternalUrl(mergeUrlText("a,b\n"));
    // Removes the link, not the folder it points to, and does so before the ASSERT that could
    // leave the test early with the link still in place.
    QFile::remove(folder);
    ASSERT_EQ(errorSpy.count(), 1);
    EXPECT_EQ(errorSpy.at(0).at(0).toString(),
        QStringLiteral("Could not write temporary CSV file. Check disk space."));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

}  // namespace
