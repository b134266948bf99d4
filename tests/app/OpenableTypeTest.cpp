/*
 * Checks how a path's suffix and a file's first bytes decide its document type, and how those
 * types decide what may be opened together. The first tests call the free functions in
 * rv::document directly: suffix lookup, content sniffing, the UTF-8 check, then the loader that
 * gives text, type and error in one result. The later ones pass lists of paths to the router and
 * to the map it becomes for QML, where no file needs to exist. Most tests are tables, and
 * SCOPED_TRACE names the row that failed.
 */
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/RvOpenRouter.h"
#include "app/RvOpenableTypes.h"
#include "document/OpenableType.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/TestFiles.h"

namespace {

using rv::document::OpenableType;

// The last suffix of the file name counts: "archive.tar.svg" is Svg, "drawing.svg.tar" is Unknown.
// A dot in a folder name does not count, and a trailing dot leaves no suffix to look up.
TEST(OpenableType, SuffixDecidesTheTypeIgnoringCase)
{
    const struct
    {
        const char *path;
        OpenableType type;
    } cases[] = {
        {"/d/Drawing.SVG", OpenableType::Svg},
        {"notes.TXT", OpenableType::Text},
        {"page.Htm", OpenableType::Html},
        {"page.html", OpenableType::Html},
        {"letter.rtf", OpenableType::Rtf},
        {"data.csv", OpenableType::Csv},
        {"job.rvsp", OpenableType::Project},
        {"photo.JPEG", OpenableType::Image},
        {"photo.gif", OpenableType::Image},
        {"archive.tar.svg", OpenableType::Svg},
        {"drawing.svg.tar", OpenableType::Unknown},
        {"name.", OpenableType::Unknown},
        {"README", OpenableType::Unknown},
        {"/folder.svg/README", OpenableType::Unknown},
        {"", OpenableType::Unknown},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(rv::document::openableTypeForPath(QString::fromUtf8(c.path)), c.type);
    }
}

// A .txt suffix stands even when the bytes are HTML, but .rtf has to be backed by its header, so
// the cut-off "{\\rt" gives Unknown. Without a suffix the bytes decide: an svg element outranks an
// HTML doctype before it, and an XML declaration is enough for Svg whatever the root element is.
TEST(OpenableType, ContentConfirmsRtfAndFindsTypesWithoutSuffix)
{
    const struct
    {
        const char *path;
        const char *bytes;
        OpenableType type;
    } cases[] = {
        {"page.txt", "<html><body>hi</body></html>", OpenableType::Text},
        {"letter.rtf", "{\\rtf1\\ansi hello}", OpenableType::Rtf},
        {"letter.RTF", "{\\rt", OpenableType::Unknown},
        {"plain", "{\\rtf1 x}", OpenableType::Rtf},
        {"plain", "<HTML><BODY>x</BODY></HTML>", OpenableType::Html},
        {"plain", "<!doctype html><p>x</p>", OpenableType::Html},
        {"plain", "<!DOCTYPE html><p>x</p>", OpenableType::Html},
        {"plain", "<?xml version=\"1.0\"?><root/>", OpenableType::Svg},
        {"plain", "<!doctype html><svg></svg>", OpenableType::Svg},
        {"plain", "just words", OpenableType::Unknown},
    };
    for (const auto &c : cases) {
        // The first operand must be a std::string, because two C strings cannot be joined with +.
        SCOPED_TRACE(std::string(c.path) + " / " + c.bytes);
        EXPECT_EQ(rv::document::sniffTextDocumentType(QString::fromUtf8(c.path), c.bytes), c.type);
    }
}

TEST(OpenableType, RtfWithoutHeaderIsLogged)
{
    // Has to exist before the call, since the warning is logged while the type is being worked
    // out.
    rv::test::MessageCapture capture;
    EXPECT_EQ(rv::document::sniffTextDocumentType(QStringLiteral("a.rtf"), "hello"), OpenableType::Unknown);
    EXPECT_TRUE(capture.contains(QStringLiteral("File has .rtf extension but missing RTF header")));
}

// The rows sit on both sides of the encoding's limits. E0 A0 80 is U+0800, the lowest three-byte
// character, so E0 9F BF is an overlong form and fails; F0 90 80 80 and F0 8F BF BF do the same
// for four bytes at U+10000. F4 8F BF BF is U+10FFFF, the last code point, and F4 90 80 80 lies
// one past it. The other failures are cut sequences, a stray continuation byte and a wrong second
// byte.
TEST(OpenableType, Utf8CheckIsStrict)
{
    const struct
    {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ascii", true},
        {"\xEF\xBB\xBF"
         "with BOM",
            true},
        {"caf\xC3\xA9", true},
        {"\xE0\xA0\x80", true},
        {"\xED\xA0\x80", true},  // an encoded surrogate passes
        {"\xF0\x90\x80\x80", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"ends in a lead \xC3", false},
        {"\xE2\x82", false},
        {"\x80", false},
        {"\xC0\x80", false},
        {"\xC1\xBF", false},
        {"\xE0\x9F\xBF", false},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xF4\x90\x80\x80", false},
        {"\xF5\x80\x80\x80", false},
        {"\xE2\x28\xA1", false},
    };
    for (const auto &c : cases) {
        // Prints the bytes escaped, so that a row of invalid UTF-8 can still be read in the
        // failure message.
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        // Fresh for each row, so the empty string expected after valid input cannot be confused
        // with text left by an earlier row.
        std::string error;
        EXPECT_EQ(rv::document::validateUtf8(c.bytes, error), c.valid);
        EXPECT_EQ(error, c.valid ? "" : "Cannot open file: unsupported text encoding. Please save as UTF-8.");
    }
}

TEST(OpenableType, LoadingTextDocuments)
{
    QTemporaryDir dir;
    // Writes the bytes under the temporary folder and returns the full path; the files last as
    // long as dir does.
    const auto file = [&dir](const char *name, const QByteArray &bytes) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        rv::test::writeFileBytes(path, bytes);
        return path;
    };

    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    rv::document::TextDocumentLoadResult result = rv::document::loadTextDocumentFile(missing);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Cannot open file: " + missing.toStdString());

    // C3 announces a second byte, but the file ends there.
    result = rv::document::loadTextDocumentFile(file("cut.txt", "abc\xC3"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Cannot open file: unsupported text encoding. Please save as UTF-8.");

    // The content is valid text, so it is the type that gets this file refused.
    result = rv::document::loadTextDocumentFile(file("rows.csv", "a,b\n1,2\n"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error,
        "CSV files cannot be opened as documents. Use the Text Panel to load CSV data for merge.");

    // The markup does not change the type given by .txt, and the text comes back as it was
    // written.
    result = rv::document::loadTextDocumentFile(file("page.txt", "<html>x</html>"));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.text, "<html>x</html>");
    EXPECT_EQ(result.type, OpenableType::Text);
    EXPECT_TRUE(result.isTextDocument);

    result = rv::document::loadTextDocumentFile(file("nosuffix", "{\\rtf1 hi}"));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.type, OpenableType::Rtf);
    EXPECT_TRUE(result.isTextDocument);

    // A successful load does not imply a text document: an SVG gives ok with isTextDocument false,
    // so a caller has to look at both.
    result = rv::document::loadTextDocumentFile(file("drawing.svg", "<svg/>"));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.type, OpenableType::Svg);
    EXPECT_FALSE(result.isTextDocument);
}

// A refusal covers the whole list: a project beside a drawing, or two projects, leaves paths and
// types empty rather than keeping the part that could be opened.
TEST(RvOpenRouter, ProjectsGoAlone)
{
    for (const QStringList &paths : {QStringList {"job.rvsp", "a.svg"}, QStringList {"a.rvsp", "b.rvsp"}}) {
        SCOPED_TRACE(paths.join(' ').toStdString());
        const rv::app::RouteResult result = rv::app::RvOpenRouter::route(paths);
        EXPECT_FALSE(result.accepted);
        EXPECT_EQ(result.refusalReason, QStringLiteral("Project files must be opened on their own."));
        EXPECT_TRUE(result.paths.isEmpty());
        EXPECT_TRUE(result.types.isEmpty());
    }
    // The unknown suffix is dropped before the project is judged to be alone, so this pair counts
    // as a single project.
    const rv::app::RouteResult single = rv::app::RvOpenRouter::route({"job.rvsp", "notes.xyz"});
    EXPECT_TRUE(single.accepted);
    EXPECT_EQ(single.paths, QStringList {"job.rvsp"});
}

// The flags describe the accepted paths, not the ones passed in. The two grouping flags are not
// opposites: a drawing with a text file is neither one bucket nor cross-category, while a drawing
// with a picture is cross-category. Two .txt files count as a text document, but a mix of txt, rtf
// and html does not, although it shares one bucket.
TEST(RvOpenableTypes, RouteAnswersForQml)
{
    const rv::app::RvOpenableTypes types;
    const struct
    {
        QStringList paths;
        bool accepted;
        QStringList acceptedPaths;
        bool sameOpenBucket;
        bool isCrossCategory;
        bool isProject, isCsv, isImage, isTextDocument;
    } cases[] = {
        {{"a.svg", "b.csv", "c.xyz"}, true, {"a.svg", "b.csv"}, false, true, false, false, false, false},
        {{"c.xyz", "README"}, false, {}, true, false, false, false, false, false},
        {{"a.txt", "b.rtf", "c.html"}, true, {"a.txt", "b.rtf", "c.html"}, true, false, false, false, false,
            false},
        {{"a.txt", "b.TXT"}, true, {"a.txt", "b.TXT"}, true, false, false, false, false, true},
        {{"a.svg", "b.txt"}, true, {"a.svg", "b.txt"}, false, false, false, false, false, false},
        {{"a.png", "b.png", "c.png"}, true, {"a.png", "b.png", "c.png"}, true, false, false, false, true,
            false},
        {{"a.png", "b.jpg"}, true, {"a.png", "b.jpg"}, true, false, false, false, true, false},
        {{"a.svg", "b.png"}, true, {"a.svg", "b.png"}, false, true, false, false, false, false},
        {{"job.rvsp"}, true, {"job.rvsp"}, true, false, true, false, false, false},
        {{"rows.csv"}, true, {"rows.csv"}, true, false, false, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.paths.join(' ').toStdString());
        const QVariantMap map = types.route(c.paths);
        EXPECT_EQ(map.value("accepted").toBool(), c.accepted);
        EXPECT_EQ(map.value("paths").toStringList(), c.acceptedPaths);
        // Empty in the rejected row too: a list with nothing openable is turned down without a
        // reason.
        EXPECT_EQ(map.value("refusalReason").toString(), QString());
        EXPECT_EQ(map.value("sameOpenBucket").toBool(), c.sameOpenBucket);
        EXPECT_EQ(map.value("isCrossCategory").toBool(), c.isCrossCategory);
        EXPECT_EQ(map.value("isProject").toBool(), c.isProject);
        EXPECT_EQ(map.value("isCsv").toBool(), c.isCsv);
        EXPECT_EQ(map.value("isImage").toBool(), c.isImage);
        EXPECT_EQ(map.value("isTextDocument").toBool(), c.isTextDocument);
    }
}

TEST(RvOpenableTypes, SinglePathTestsLookAtTheSuffixOnly)
{
    const rv::app::RvOpenableTypes types;
    EXPECT_TRUE(types.canOpen("/nowhere/a.SVG"));
    EXPECT_FALSE(types.canOpen("/nowhere/a.xyz"));
    EXPECT_TRUE(types.isImage("b.Gif"));
    EXPECT_TRUE(types.isCsv("c.CSV"));
    EXPECT_TRUE(types.isProject("d.rvsp"));
    EXPECT_TRUE(types.isTextDocument("e.htm"));
    EXPECT_FALSE(types.isTextDocument("f.svg"));
}

// The first filter of File > Open shows every drawing, text document and
// picture the window opens, and nothing it refuses as a document.
TEST(RvOpenableTypes, OpenDialogsFirstFilterListsEveryKindItOpens)
{
    const rv::app::RvOpenableTypes types;
    const QStringList filters = types.openDialogNameFilters();
    // Fatal on a mismatch, because the code below takes the first filter and walks the rest.
    ASSERT_EQ(filters.size(), 4);
    const auto globs = [](const QString &filter) {
        // Takes the patterns from between the last parentheses: for "X (*.a *.b)", 11 characters
        // with the parenthesis at 2, it keeps 7 from position 3, "*.a *.b", and splits them at the
        // space.
        const qsizetype open = filter.lastIndexOf('(');
        return filter.mid(open + 1, filter.size() - open - 2).split(' ');
    };
    const QStringList all = globs(filters.first());
    for (const char *name :
        {"a.svg", "a.txt", "a.rtf", "a.html", "a.htm", "a.png", "a.jpg", "a.jpeg", "a.bmp", "a.gif"})
        EXPECT_TRUE(all.contains("*." + QString(name).section('.', 1))) << name;
    QStringList kinds;
    for (qsizetype i = 1; i < filters.size(); ++i)
        kinds += globs(filters.at(i));
    // Compared as sets, so order and repeats do not matter: the first filter has to be the union
    // of the others.
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()), QSet<QString>(kinds.begin(), kinds.end()));
    for (const QString &glob : all) {
        // Dropping the star turns "*.svg" into the path "x.svg", which ties the dialog's patterns
        // to the suffix tests.
        const QString path = "x" + glob.mid(1);
        EXPECT_TRUE(types.canOpen(path) && !types.isCsv(path) && !types.isProject(path))
            << glob.toStdString();
    }
}

}  // namespace
