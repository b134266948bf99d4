/*
 * Checks the wording helpers for merge errors as plain functions, with no document or engine
 * behind them. Tables of inputs pin the clipping length, the phrases that mark an error as merge
 * data, and the sentences built for missing columns and bad CSV files.
 */
#include <gtest/gtest.h>

#include "document/MergeTexts.h"
#include "rvtest/QtPrinters.h"

namespace {

TEST(MergeTexts, FirstMessageIsClippedWithAnEllipsis)
{
    const QString seventy(70, QLatin1Char('x'));
    struct Case
    {
        QString text;
        int max;
        QString expected;
    };
    // The limit includes the ellipsis: 70 characters become 62 plus one, while a text of exactly
    // 63 is left alone. The cut at the semicolon comes first, so "second" never counts.
    const Case cases[] = {
        {"Signature missing; font missing", 63, "Signature missing"},
        {seventy + "; second", 63, QString(62, QLatin1Char('x')) + QChar(0x2026)},
        {QString(63, QLatin1Char('y')), 63, QString(63, QLatin1Char('y'))},
        {"", 63, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rv::document::firstMessageClipped(c.text, c.max), c.expected) << c.text.toStdString();
}

TEST(MergeTexts, MergeDataErrorsAreKnownByTheirWording)
{
    for (const char *text :
        {"CSV missing column: name", "Data merge error: CSV file could not be loaded", "No CSV path set",
            "CSV parse error at line 3", "row 9 out of range", "Malformed merge field {{x"})
        EXPECT_TRUE(rv::document::isMergeDataError(QString::fromUtf8(text))) << text;
    // Case matters here: the lowercase "csv file" is not recognised, and neither is an empty text.
    for (const char *text : {"Font not found", "csv file", ""})
        EXPECT_FALSE(rv::document::isMergeDataError(QString::fromUtf8(text))) << text;
}

TEST(MergeTexts, MissingFieldsNameOneColumnAndHintAtNesting)
{
    const QString hint = ". Merge fields can't be nested: write a prefix as {{[[ for ]]column}}";
    struct Case
    {
        QStringList fields;
        QString expected;
    };
    // A name with braces left in it points to nested fields, so it is named ahead of the first
    // one, as x}} is ahead of a, and brings the hint. The %2 case makes sure a field name is never
    // taken for a placeholder of QString::arg.
    const Case cases[] = {
        {{}, ""},
        {{"city"}, "Data merge error: CSV file missing column: city"},
        {{"Dear {{name"}, "Data merge error: CSV file missing column: Dear {{name" + hint},
        {{"a", "b", "c"}, "Data merge error: CSV file missing 3 columns, including a"},
        {{"a", "x}}", "c"}, "Data merge error: CSV file missing 3 columns, including x}}" + hint},
        {{"%2", "b"}, "Data merge error: CSV file missing 2 columns, including %2"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rv::document::missingFieldsMessage(c.fields), c.expected)
            << c.fields.join(',').toStdString();
}

TEST(MergeTexts, CsvProblemsReadAsOneSentenceAndNeverBlank)
{
    EXPECT_EQ(rv::document::csvErrorSummary("Row 4 has 3 cells. The header has 2."), "Row 4 has 3 cells.");
    EXPECT_EQ(rv::document::csvErrorSummary("  No header row  "), "No header row");
    // Blank text still has to give a readable message, so a stock sentence replaces it.
    EXPECT_EQ(rv::document::csvErrorSummary("   "), "CSV file could not be loaded");
    EXPECT_EQ(rv::document::csvLoadErrorMessage(" \t"), "Data merge error: CSV file could not be loaded");
    EXPECT_EQ(rv::document::csvLoadErrorMessage(" Bad quote. "), "Bad quote.");
}

}  // namespace
