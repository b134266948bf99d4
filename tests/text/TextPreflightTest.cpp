// The merge, CSV and styled-text checks: the code rule of the document check,
// the conversion of styled text, and real checks through the shared engine.
#include "BridgeFixture.h"

#include "text/SharedEngine.h"
#include "text/TextPreflight.h"

#include "rvtest/MessageCapture.h"
#include "rvtest/TestFiles.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

using text_engine::RenderWarning;
using Strings = std::vector<std::string>;

// Gives the text of a test document, since the checks take the SVG itself and not a path.
std::string preflightFixture(const char *name)
{
    return rv::test::readFileBytes(RV_TEST_DATA(name)).toStdString();
}

// Builds the smallest styled text: one paragraph with one run, and no font family, size or
// alignment set. Tests can compare a whole result against it with ==.
rv::text::TextContent oneParagraph(const std::string &text)
{
    rv::text::TextContent content;
    content.paragraphs.push_back({{{text, std::nullopt, std::nullopt, false}}, std::nullopt});
    return content;
}

TEST(DocumentPreflightRule, WarningCodesDecideFlagsAndText)
{
    struct Case
    {
        const char *name;
        std::vector<RenderWarning> warnings;
        bool hasErrors;
        bool softOnly;
        std::string error;
    };
    // Codes 21 to 24 are soft here, and 0 and 100 upwards are notices. When soft problems are the
    // only errors, their messages are joined by a space and notices are dropped: 21 "P", 150 "N",
    // 22 "Q" gives "P Q". Otherwise every message is listed with "; " between, notices too. A soft
    // warning with no message leaves the error empty while hasErrors is true, so callers must test
    // the flag and not the text.
    const Case cases[] = {
        {"none", {}, false, false, ""},
        {"notices are listed but no error", {{0, "N", ""}, {150, "M", ""}}, false, false, "N; M"},
        {"soft beside a notice", {{24, "X", ""}, {300, "Y", ""}}, true, true, "X"},
        {"soft messages together", {{21, "P", ""}, {150, "N", ""}, {22, "Q", ""}}, true, true, "P Q"},
        {"hard beside soft", {{2, "A", ""}, {24, "B", ""}}, true, false, "A; B"},
        {"soft without a message", {{23, "", ""}, {150, "N", ""}}, true, true, ""},
        {"tolerated row code is hard here", {{12, "R", ""}, {25, "S", ""}}, true, false, "R; S"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The figures after the warnings come back as serviceCount 3, rowsNeeded 2 and serviceOk
        // false. ran is true even beside hard errors, because it says that the check took place
        // and not that it passed.
        const rv::text::DocumentPreflight result = rv::text::documentPreflightFrom({c.warnings, 3, 2, false});
        EXPECT_TRUE(result.ran);
        EXPECT_EQ(result.hasErrors, c.hasErrors);
        EXPECT_EQ(result.softOnly, c.softOnly);
        EXPECT_EQ(result.error, c.error);
        EXPECT_FALSE(result.serviceOk);
        EXPECT_EQ(result.serviceCount, 3);
        EXPECT_EQ(result.rowsNeeded, 2);
    }
}

TEST(StyledTextConversion, EveryFieldCrossesBothWays)
{
    // The sample mixes set and unset fonts, sizes and alignments, so an optional value that is
    // lost or filled in on the way shows up.
    rv::text::TextContent content;
    content.paragraphs.push_back(
        {{{"Hello ", "Helvetica", 12.0, false}, {"world", std::nullopt, 18.5, true}}, "center"});
    // A paragraph without runs is content too: dropping it would leave two paragraphs and shift
    // the one after it.
    content.paragraphs.push_back({{}, std::nullopt});
    content.paragraphs.push_back({{{"Bye", "Courier", std::nullopt, false}}, "right"});
    content.gaps = {1.0, 2.5};
    content.fontFamily = "Helvetica";
    content.fontSize = 12.0;

    const text_engine::TextContent engine = rv::text::toEngineContent(content);
    ASSERT_EQ(engine.paragraphs.size(), 3u);
    EXPECT_EQ(engine.paragraphGaps, content.gaps);
    EXPECT_EQ(engine.paragraphs[0].alignment, "center");
    // The run has no family of its own and must stay that way, not take on the "Helvetica" of the
    // whole text.
    EXPECT_EQ(engine.paragraphs[0].runs[1].fontFamily, std::nullopt);
    EXPECT_EQ(engine.paragraphs[0].runs[1].fontSize, 18.5);
    EXPECT_TRUE(engine.paragraphs[0].runs[1].underline);
    EXPECT_TRUE(engine.paragraphs[1].runs.empty());
    // The comparison of the whole content covers the fields that are not checked one by one above.
    EXPECT_EQ(rv::text::fromEngineContent(engine), content);

    // Content read from bytes may carry any number of gaps: they cross as they are.
    rv::text::TextContent fewGaps = content;
    // Three paragraphs now have no gaps at all, and the conversion must not pad the list to two.
    fewGaps.gaps.clear();
    fewGaps.fontSize.reset();
    EXPECT_EQ(rv::text::fromEngineContent(rv::text::toEngineContent(fewGaps)), fewGaps);
}

using TextPreflightTest = BridgeTest;

TEST_F(TextPreflightTest, DocumentPreflightResolvesFieldsFromTheSelectedRow)
{
    const rv::text::TextContent content = oneParagraph("Dear {{Name}} of {{City}}");
    const std::string csv = RV_TEST_DATA("people.csv").toStdString();

    // Row 2 is Bob of Rome. The content that comes back has the values written in, so it equals a
    // paragraph typed that way.
    const rv::text::DocumentPreflight row2 = rv::text::preflightDocument(
        content, rv::text::TextRenderRequest {}, rv::text::CsvSelection {csv, 2, true});
    ASSERT_TRUE(row2.ran) << row2.error;
    EXPECT_FALSE(row2.hasErrors) << row2.error;
    EXPECT_EQ(row2.rowsNeeded, 0);
    rv::text::TextContent expected = oneParagraph("Dear Bob of Rome");
    EXPECT_EQ(row2.content, expected);

    // This file is never written, so the path leads nowhere.
    const std::string absent = scratch("absent.csv").toStdString();
    const rv::text::DocumentPreflight missing = rv::text::preflightDocument(
        content, rv::text::TextRenderRequest {}, rv::text::CsvSelection {absent, 1, true});
    // A missing CSV is a finding of the check and not a failure to run it: ran stays true, the
    // error is a hard one, and the content comes back with its fields unresolved.
    EXPECT_TRUE(missing.ran);
    EXPECT_TRUE(missing.hasErrors);
    EXPECT_FALSE(missing.softOnly);
    EXPECT_EQ(missing.error, "CSV file not found: " + absent);
    EXPECT_EQ(missing.content, content);
}

TEST_F(TextPreflightTest, MergePreflightReportsFieldsAndTheCsv)
{
    const std::string svg = preflightFixture("greeting.svg");
    // The header says Town where the document asks for City, so that field has no column to fill
    // it.
    writeFile("partial.csv", "Name,Town\nAnn,Oslo\n");
    // Taken first so that the final check counts only the calls made here. Both entry points add
    // one each.
    const int before = rv::text::mergePreflightCount();

    const rv::text::MergePreflightFacts full = rv::text::preflightMergeWithFonts(
        svg, RV_TEST_DATA("people.csv").toStdString(), rv::text::TextRenderRequest {});
    ASSERT_TRUE(full.completed) << full.error;
    EXPECT_TRUE(full.hasFields);
    // Field names come back in lower case and not in document order, while column names keep the
    // spelling and order of the file. Matching therefore ignores case: {{City}} finds the column
    // City although the field is listed as "city".
    EXPECT_EQ(full.fieldNames, (Strings {"city", "name"}));
    EXPECT_TRUE(full.csvValid);
    EXPECT_EQ(full.csvRowCount, 5);
    EXPECT_EQ(full.csvColumns, (Strings {"Name", "City"}));
    EXPECT_TRUE(full.missingFields.empty());
    EXPECT_EQ(full.maxRowOffset, 0);
    EXPECT_FALSE(full.hasSignatureFields);
    // Only the form of the hash is checked: eight lower-case hex digits.
    EXPECT_TRUE(
        QRegularExpression("^[0-9a-f]{8}$").match(QString::fromStdString(full.csvContentHash)).hasMatch())
        << full.csvContentHash;

    const rv::text::MergePreflightFacts partial
        = rv::text::preflightMergeFor(svg, scratch("partial.csv").toStdString(), "HersheySans1", "");
    ASSERT_TRUE(partial.completed) << partial.error;
    EXPECT_EQ(partial.missingFields, (Strings {"city"}));
    EXPECT_EQ(partial.csvRowCount, 1);
    // Files with different contents must give different hashes, or a changed CSV would look like
    // the one already checked.
    EXPECT_NE(partial.csvContentHash, full.csvContentHash);
    EXPECT_EQ(rv::text::mergePreflightCount(), before + 2);
}

TEST_F(TextPreflightTest, MergePreflightGathersSoftProblems)
{
    // The fallback font has no signature glyph: a soft problem, not a failure.
    rv::text::TextRenderRequest request;
    request.fontSelection = "HersheySans1";
    const rv::text::MergePreflightFacts facts
        = rv::text::preflightMergeWithFonts(preflightFixture("signed.svg"), "", request);
    // A soft problem leaves completed true, so a caller that looks at this flag alone would miss
    // it; hasSoftWarnings and its text must be read too.
    ASSERT_TRUE(facts.completed) << facts.error;
    EXPECT_TRUE(facts.hasSignatureFields);
    EXPECT_TRUE(facts.hasSoftWarnings);
    EXPECT_NE(facts.softWarnings.find("{{sigalt}} needs an alternate signature glyph"), std::string::npos)
        << facts.softWarnings;
}

TEST_F(TextPreflightTest, CsvHeaderReloadReadsAFileChangedOnDisk)
{
    const QString path = scratch("live.csv");
    // Both versions carry one modification time: only a reload notices the new bytes.
    const auto writeStamped = [&](const QByteArray &bytes) {
        writeFile("live.csv", bytes);
        QFile file(path);
        // ReadWrite keeps the bytes just written, where WriteOnly alone would empty the file. The
        // time is set last because writing the file changes it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(
            QDateTime::fromSecsSinceEpoch(1'600'000'000), QFileDevice::FileModificationTime));
    };
    writeStamped("a,b\n1,2\n");
    EXPECT_EQ(rv::text::readCsvHeader(path.toStdString(), false).columns, (Strings {"a", "b"}));

    writeStamped("x,y,z\n1,2,3\n");
    // The file now holds x,y,z, but a plain read still answers a,b: the earlier result is kept,
    // and the unchanged time gives no sign that it is stale.
    EXPECT_EQ(rv::text::readCsvHeader(path.toStdString(), false).columns, (Strings {"a", "b"}));
    const rv::text::CsvHeaderResult reloaded = rv::text::readCsvHeader(path.toStdString(), true);
    EXPECT_TRUE(reloaded.ok);
    EXPECT_EQ(reloaded.columns, (Strings {"x", "y", "z"}));

    const rv::text::CsvHeaderResult absent
        = rv::text::readCsvHeader(scratch("absent.csv").toStdString(), false);
    EXPECT_FALSE(absent.ok);
    EXPECT_FALSE(absent.error.empty());
    EXPECT_TRUE(absent.columns.empty());
}

TEST_F(TextPreflightTest, FirstColumnOfARow)
{
    const std::string csv = RV_TEST_DATA("people.csv").toStdString();
    rv::test::MessageCapture log;
    // Row 1 is the first row below the header.
    EXPECT_EQ(rv::text::readCsvFirstColumn(csv, 1), "Ann");
    EXPECT_EQ(rv::text::readCsvFirstColumn(csv, 5), "Eve");
    // A row past the end and a file that isn't there both give an empty string and log nothing.
    // The caller can't tell them from an empty cell.
    EXPECT_EQ(rv::text::readCsvFirstColumn(csv, 6), "");
    EXPECT_EQ(rv::text::readCsvFirstColumn(scratch("absent.csv").toStdString(), 1), "");
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST_F(TextPreflightTest, MergeTokensInDocumentOrder)
{
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><text id=\"a\">Hi {{Name}}!</text>"
                            "<text id=\"b\">{{nextrow}}{{sig}}{{}}</text></svg>";
    const std::vector<rv::text::MergeTokenInfo> tokens = rv::text::mergeTokens(svg);
    // Must stop the test on a mismatch, because the loop below uses the index of each token in a
    // table of four entries.
    ASSERT_EQ(tokens.size(), 4u);
    struct Expected
    {
        std::string elementId;
        std::int64_t offset;
        std::int64_t length;
        std::int32_t kind;
    };
    // Offsets count from the start of the element's own text and lengths include the braces. "Hi "
    // puts the first token at 3 with length 8. In b, {{nextrow}} fills 0 to 10, {{sig}} starts at
    // 11 with length 7, and {{}} follows at 18.
    const Expected expected[] = {
        {"a", 3, 8, rv::text::MergeTokenInfo::CsvField},
        {"b", 0, 11, rv::text::MergeTokenInfo::NextRow},
        {"b", 11, 7, rv::text::MergeTokenInfo::SignatureField},
        {"b", 18, 4, rv::text::MergeTokenInfo::EmptyName},
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tokens[i].elementId, expected[i].elementId);
        EXPECT_EQ(tokens[i].offset, expected[i].offset);
        EXPECT_EQ(tokens[i].length, expected[i].length);
        EXPECT_EQ(tokens[i].kind, expected[i].kind);
    }
    // The name comes without braces and in lower case, like the field names of the merge check.
    EXPECT_EQ(tokens[0].fieldName, "name");
}

TEST_F(TextPreflightTest, EngineFailuresComeBackAsRecords)
{
    {
        rv::test::MessageCapture log;
        // The unclosed document can't be parsed. The empty list looks the same as that of a
        // document without tokens, so only the log tells the two apart.
        EXPECT_TRUE(rv::text::mergeTokens("<svg><text>{{a}}").empty());
        EXPECT_TRUE(log.contains("mergeTokens failed:"));
    }

    // Takes the fonts away only now, since the parse failure above needed an engine that works.
    resetBridge(QString());
    const std::string noFonts = "No font directories found for text-engine";
    rv::test::MessageCapture log;

    const rv::text::MergePreflightFacts facts = rv::text::preflightMergeWithFonts(
        preflightFixture("greeting.svg"), "", rv::text::TextRenderRequest {});
    EXPECT_FALSE(facts.completed);
    EXPECT_EQ(facts.error, noFonts);
    EXPECT_TRUE(log.contains("Merge preflight failed: " + QString::fromStdString(noFonts)));

    const rv::text::CsvHeaderResult header = rv::text::readCsvHeader("x.csv", true);
    EXPECT_FALSE(header.ok);
    EXPECT_EQ(header.error, noFonts);
    EXPECT_TRUE(log.contains("readCsvHeader failed:"));

    // The same empty string as for a row past the end, but a failing engine is logged.
    EXPECT_EQ(rv::text::readCsvFirstColumn("x.csv", 1), "");
    EXPECT_TRUE(log.contains("readCsvFirstColumn failed:"));

    const rv::text::TextContent content = oneParagraph("{{Name}}");
    const rv::text::DocumentPreflight document
        = rv::text::preflightDocument(content, rv::text::TextRenderRequest {}, std::nullopt);
    // Here the check could not run at all, unlike the missing CSV with its ran flag true. The
    // content still comes back as it was given.
    EXPECT_FALSE(document.ran);
    EXPECT_EQ(document.error, noFonts);
    EXPECT_EQ(document.content, content);
}

}  // namespace
