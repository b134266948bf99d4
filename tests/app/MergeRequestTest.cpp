#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/ActionUrl.h"
#include "app/MergeRequest.h"
#include "app/MergeTempFiles.h"
#include "rvtest/QtPrinters.h"
#include "rvtest/TestFiles.h"

namespace {

using rv::app::MergeRequest;

// Holds both a comma and line breaks, so it counts as CSV; a payload with neither is refused as
// NotCsv.
const QByteArray kCsv = "name,city\nAda,London\n";

// The URL alphabet without padding leaves no "+", "/" or "=" in the value, so it can go into a
// query without escaping.
QString mergeBase64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The query is appended as written, so a caller must percent-escape an "&" that belongs to a
// value, as "A%26B" does further down.
QUrl mergeUrl(const QString &query)
{
    return QUrl(QStringLiteral("rivvel://merge?") + query);
}

QString dataQuery(const QByteArray &csv = kCsv)
{
    return QStringLiteral("data=") + mergeBase64Url(csv);
}

TEST(DecodeBase64Url, AcceptsUrlAndStandardAlphabetsWithOrWithoutPadding)
{
    // "a,b\n" is "YSxiCg==", and 0xFB 0xFF is "+/8=" ("-_8" in base64url).
    EXPECT_EQ(rv::app::decodeBase64Url(QStringLiteral("YSxiCg")), QByteArray("a,b\n"));
    EXPECT_EQ(rv::app::decodeBase64Url(QStringLiteral("YSxiCg==")), QByteArray("a,b\n"));
    // The bits of FB FF split into 62, 63 and 60, the last one filled up with two zero bits, which
    // gives "-", "_" and "8".
    EXPECT_EQ(rv::app::decodeBase64Url(QStringLiteral("-_8")), QByteArray("\xFB\xFF"));
    EXPECT_EQ(rv::app::decodeBase64Url(QStringLiteral("+/8=")), QByteArray("\xFB\xFF"));
    // QByteArray compares null and empty as equal, so this accepts either.
    EXPECT_EQ(rv::app::decodeBase64Url(QString()), QByteArray());
}

TEST(ParseActionUrl, HostIsTheActionAndDataIsFullyDecoded)
{
    QString action;
    QString data;
    // Scheme and host match in any case and the path "/x" is ignored. In the data "%2B" becomes
    // "+", "%20" becomes a space and a bare "+" stays a plus.
    ASSERT_TRUE(
        rv::app::parseActionUrl(QUrl(QStringLiteral("RIVVEL://Open/x?data=a%2Bb+c%20d")), action, data));
    EXPECT_EQ(action, QStringLiteral("open"));
    EXPECT_EQ(data, QStringLiteral("a+b+c d"));

    // A link without data still succeeds. Since data holds "a+b+c d" from the call before, the
    // empty result also shows that the old value is cleared.
    ASSERT_TRUE(rv::app::parseActionUrl(QUrl(QStringLiteral("rivvel://ping")), action, data));
    EXPECT_EQ(action, QStringLiteral("ping"));
    EXPECT_EQ(data, QString());

    // In order: no host, a foreign scheme, a space that makes the host invalid, and an empty URL.
    for (const char *bad : {"rivvel:///no-host?data=x", "https://merge?data=x", "rivvel://exa mple", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(rv::app::parseActionUrl(QUrl(QString::fromUtf8(bad)), action, data));
    }
}

TEST(ParseMergeRequest, CsvOnlyWithDefaults)
{
    const MergeRequest request
        = rv::app::parseMergeRequest(mergeUrl(dataQuery()), rv::app::kMergePayloadLimit);
    EXPECT_EQ(request.kind, MergeRequest::CsvOnly);
    EXPECT_EQ(request.error, MergeRequest::NoError);
    EXPECT_EQ(request.csv, kCsv);
    EXPECT_TRUE(request.templateSvg.isEmpty());
    // Paper sizes default to 0 but margins to -1, because a margin of 0 is a real request and must
    // differ from one that was not given.
    EXPECT_EQ(request.paperW, 0);
    EXPECT_EQ(request.paperH, 0);
    EXPECT_EQ(request.marginTop, -1);
    EXPECT_EQ(request.marginLeft, -1);
    EXPECT_FALSE(request.autoProcess);
    EXPECT_FALSE(request.templateTooLarge);
    EXPECT_EQ(request.requestedFont, QString());
    EXPECT_EQ(request.jobName, QString());
}

TEST(ParseMergeRequest, LayoutKeysDecideBetweenCsvAndPackage)
{
    // One margin of 0 or more, or a positive paper size, makes a package. Text that is no finite
    // number reads as 0, so "mLeft=abc" gives a margin of 0 and a package, while an infinite paper
    // width counts as not given.
    const struct
    {
        const char *extra;
        int kind;
        // The margins run clockwise from the top, unlike the order of the keys in a link.
        double paperW, paperH, top, right, bottom, left;
    } cases[] = {
        {"&mTop=0", MergeRequest::Package, 0, 0, 0, -1, -1, -1},
        {"&paperW=0", MergeRequest::CsvOnly, 0, 0, -1, -1, -1, -1},
        {"&paperH=0&mRight=-1", MergeRequest::CsvOnly, 0, 0, -1, -1, -1, -1},
        {"&mLeft=abc", MergeRequest::Package, 0, 0, -1, -1, -1, 0},
        {"&paperW=inf&mTop=nan", MergeRequest::Package, 0, 0, 0, -1, -1, -1},
        {"&paperW=210.5&paperH=297&mBottom=12.25", MergeRequest::Package, 210.5, 297, -1, -1, 12.25, -1},
        {"&PaperW=210", MergeRequest::CsvOnly, 0, 0, -1, -1, -1, -1},  // keys are case-sensitive
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.extra);
        const MergeRequest request = rv::app::parseMergeRequest(
            mergeUrl(dataQuery() + QString::fromUtf8(c.extra)), rv::app::kMergePayloadLimit);
        EXPECT_EQ(request.kind, c.kind);
        EXPECT_EQ(request.paperW, c.paperW);
        EXPECT_EQ(request.paperH, c.paperH);
        EXPECT_EQ(request.marginTop, c.top);
        EXPECT_EQ(request.marginRight, c.right);
        EXPECT_EQ(request.marginBottom, c.bottom);
        EXPECT_EQ(request.marginLeft, c.left);
    }
}

TEST(ParseMergeRequest, FlagsAndTexts)
{
    // Only the exact lower-case "true" switches autoProcess on. Texts lose white space at both
    // ends, including an escaped tab or line break, and escapes are decoded after the query is
    // split, so "A%26B" stays one value.
    const struct
    {
        const char *extra;
        bool autoProcess;
        const char *font;
        const char *jobName;
    } cases[] = {
        {"&autoProcess=true", true, "", ""},
        {"&autoProcess=TRUE", false, "", ""},
        {"&autoProcess=1", false, "", ""},
        {"&font=%20Hershey+Sans%20&jobName=%09Cards%20for%20May%0A", false, "Hershey+Sans", "Cards for May"},
        {"&font=A%26B", false, "A&B", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.extra);
        const MergeRequest request = rv::app::parseMergeRequest(
            mergeUrl(dataQuery() + QString::fromUtf8(c.extra)), rv::app::kMergePayloadLimit);
        EXPECT_EQ(request.kind, MergeRequest::CsvOnly);
        EXPECT_EQ(request.autoProcess, c.autoProcess);
        EXPECT_EQ(request.requestedFont, QString::fromUtf8(c.font));
        EXPECT_EQ(request.jobName, QString::fromUtf8(c.jobName));
    }
}

TEST(ParseMergeRequest, StandardBase64DataKeepsItsPlusSigns)
{
    // Standard Base64 of these bytes holds "+" and "/"; a "+" in a query is not a space here.
    const QByteArray csv = "a,\n\xFB\xFF";
    // Gives "YSwK+/8="; turning the "+" into a space would change the decoded bytes.
    const QString standard = QString::fromLatin1(csv.toBase64());
    // Guards the test itself: without both characters in the input it would pass without trying
    // anything.
    ASSERT_TRUE(standard.contains('+') && standard.contains('/'));
    const MergeRequest request = rv::app::parseMergeRequest(
        mergeUrl(QStringLiteral("data=") + standard), rv::app::kMergePayloadLimit);
    EXPECT_EQ(request.kind, MergeRequest::CsvOnly);
    EXPECT_EQ(request.csv, csv);
}

TEST(ParseMergeRequest, NothingToDoAndErrors)
{
    // Absent or empty data is nothing to do and no error, but data that decodes to no CSV is an
    // error. The limit counts decoded bytes and is inclusive: ten commas take 14 characters in the
    // link and still pass a limit of 10, while eleven do not.
    const struct
    {
        QUrl url;
        qint64 maxBytes;
        int kind;
        int error;
    } cases[] = {
        {mergeUrl(QStringLiteral("font=x")), 100, MergeRequest::Nothing, MergeRequest::NoError},
        {mergeUrl(QStringLiteral("data=")), 100, MergeRequest::Nothing, MergeRequest::NoError},
        {QUrl(QStringLiteral("rivvel://open?") + dataQuery()), 100, MergeRequest::Nothing,
            MergeRequest::NotMergeUrl},
        {QUrl(QStringLiteral("https://merge?") + dataQuery()), 100, MergeRequest::Nothing,
            MergeRequest::NotMergeUrl},
        {mergeUrl(QStringLiteral("data=!!!")), 100, MergeRequest::Nothing, MergeRequest::NotCsv},
        {mergeUrl(dataQuery("word")), 100, MergeRequest::Nothing, MergeRequest::NotCsv},
        // Not CSV wins over too large: a single word is refused whatever its length.
        {mergeUrl(dataQuery(QByteArray(40, 'w'))), 10, MergeRequest::Nothing, MergeRequest::NotCsv},
        {mergeUrl(dataQuery(QByteArray(10, ','))), 10, MergeRequest::CsvOnly, MergeRequest::NoError},
        {mergeUrl(dataQuery(QByteArray(11, ','))), 10, MergeRequest::Nothing, MergeRequest::CsvTooLarge},
        {mergeUrl(dataQuery(QByteArray(11, '\n'))), 10, MergeRequest::Nothing, MergeRequest::CsvTooLarge},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        const MergeRequest request = rv::app::parseMergeRequest(c.url, c.maxBytes);
        EXPECT_EQ(request.kind, c.kind);
        EXPECT_EQ(request.error, c.error);
    }
}

TEST(ParseMergeRequest, TemplateWithinAndOverTheLimit)
{
    const QByteArray svg = "<svg/>";
    // The template is 6 bytes long, so it just fits a limit of 6. The CSV takes 4 bytes and fits
    // in both calls, which leaves the template alone to decide the outcome.
    MergeRequest request = rv::app::parseMergeRequest(
        mergeUrl(dataQuery("a,b\n") + QStringLiteral("&template=") + mergeBase64Url(svg)), 6);
    EXPECT_EQ(request.kind, MergeRequest::Package);
    EXPECT_EQ(request.templateSvg, svg);
    EXPECT_FALSE(request.templateTooLarge);

    // Dropped for its size: the request goes on as CSV only.
    request = rv::app::parseMergeRequest(
        mergeUrl(dataQuery("a,b\n") + QStringLiteral("&template=") + mergeBase64Url(svg)), 5);
    EXPECT_EQ(request.kind, MergeRequest::CsvOnly);
    EXPECT_TRUE(request.templateSvg.isEmpty());
    EXPECT_TRUE(request.templateTooLarge);
}

TEST(ParseMergeRequest, FullSizeLimitIsFiftyMebibytes)
{
    // One byte more is refused by the handler's test of its message.
    QByteArray csv(rv::app::kMergePayloadLimit, 'x');
    // One comma is enough to make the payload CSV; a run of "x" alone would be refused as a single
    // word before its size mattered.
    csv[0] = ',';
    EXPECT_EQ(rv::app::parseMergeRequest(mergeUrl(dataQuery(csv)), rv::app::kMergePayloadLimit).kind,
        MergeRequest::CsvOnly);
}

TEST(MergeTempFiles, StaleNamesByTheirStamp)
{
    // Puts the stamp 1700000000000 exactly at the maximum age, which is not yet stale; a stamp one
    // millisecond earlier is.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + rv::app::kMergeTempMaxAgeMs);
    // A name needs the exact lower-case prefix with its own extension, .csv for merge and .svg for
    // template, and a numeric stamp, with or without a random part before it. Other names are
    // never stale, however old.
    const struct
    {
        const char *name;
        bool stale;
    } cases[] = {
        {"rivvel-merge-1700000000000.csv", false},  // exactly a day old
        {"rivvel-merge-1699999999999.csv", true},
        {"rivvel-template-1699999999999.svg", true},
        {"rivvel-merge-Ab12Cd-1699999999999.csv", true},
        {"rivvel-template-Zz9Yx8-1699999999999.svg", true},
        {"rivvel-merge-x.csv", false},
        {"rivvel-merge-.csv", false},
        {"rivvel-merge-99999999999999.csv", false},  // in the future
        {"rivvel-merge-1699999999999.txt", false},
        {"rivvel-template-1699999999999.csv", false},
        {"Rivvel-merge-1699999999999.csv", false},
        {"rivvel-merge-1699999999999.CSV", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rv::app::isStaleMergeTempFile(QString::fromUtf8(c.name), now, rv::app::kMergeTempMaxAgeMs),
            c.stale);
    }
}

TEST(MergeTempFiles, SweepRemovesOnlyStaleMergeFiles)
{
    QTemporaryDir dir;
    // The sweep is given no time, so this stamp comes from the real clock, one second back and far
    // from the maximum age. The fixed stamps below are long past it, so the .txt and "other-"
    // files survive by their names alone.
    const QString fresh = QString::number(QDateTime::currentMSecsSinceEpoch() - 1000);
    const QStringList kept {
        "rivvel-merge-x.csv",
        "rivvel-merge-aB3dE5-" + fresh + ".csv",
        "rivvel-template-aB3dE5-" + fresh + ".svg",
        "rivvel-merge-1700000000000.txt",
        "other-1700000000000.csv",
    };
    const QStringList removed {"rivvel-merge-1700000000000.csv", "rivvel-template-Qw3rTy-1700000000000.svg"};
    for (const QString &name : kept + removed)
        rv::test::writeFileBytes(dir.filePath(name), "x");

    rv::app::sweepStaleMergeTempFiles(dir.path());

    // The folder listing comes sorted by name, so the expected list must be too. Comparing whole
    // lists catches a stale file left behind as well as a kept one deleted.
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);
}

}  // namespace
