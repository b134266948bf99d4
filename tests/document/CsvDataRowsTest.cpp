#include <gtest/gtest.h>

#include "document/CsvDataRows.h"
#include "rvtest/QtPrinters.h"
#include "settings/JSettings.h"

namespace {

TEST(CountCsvDataRows, CountsRecordsAfterTheHeader)
{
    const struct
    {
        const char *name;
        QByteArray csv;
        int rows;
    } cases[] = {
        {"header and row", "name,city\nAda,London\n", 1},
        {"no final line feed", "name,city\nAda,London", 1},
        {"header alone", "name,city\n", 0},
        {"header alone, no line feed", "name,city", 0},
        {"nothing", "", 0},
        {"only a BOM", "\xEF\xBB\xBF", 0},
        {"empty line counts", "name,city\n\nAda,London\n", 2},
        {"quoted line feed", "name,note\nAda,\"line one\nline two\"\n", 1},
        {"escaped quotes", "name,note\nAda,\"say \"\"hi\"\"\nthere\"\nBob,x\n", 2},
        {"semicolons", "name;note\nAda;\"a\nb\"\nBob;c\n", 2},
        {"BOM", "\xEF\xBB\xBFname,city\nAda,London\n", 1},
        {"CR LF", "name,city\r\nAda,London\r\n", 1},
        {"quote inside a field is text", "name,note\nAda,5\"\nBob,6\"\n", 2},
        // The line feeds decide once a quote stays open.
        {"unterminated quote", "name,note\nAda,\"open\nBob,x\n", 2},
        {"unterminated quote, no final line feed", "name,note\nAda,\"open\nBob,x", 2},
        // After a quoted first field, the next byte is the delimiter.
        {"quoted header with pipe", "\"h 1\"|\"h2\"\nx|\"y\nz\"\n", 1},
        {"single-quoted header", "'h1'|h2\nx|'y\nz'\n", 1},
        // Otherwise a comma wins over a pipe that comes earlier in the line, so
        // the quote below is in the middle of the field "x|" and does not open.
        {"delimiter by priority", "h1|h2,h3\nx|\"y\nz\"\n", 2},
        {"last record of one delimiter", "a;b\nc;d\n;", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rv::countCsvDataRows(c.csv), c.rows);
    }
}

TEST(SetMergeRowRangeToAllRows, CoversEveryDataRow)
{
    JSettings settings;
    settings.setTextDataRowStart(3);
    settings.setTextDataRowEnd(7);

    rv::setMergeRowRangeToAllRows(&settings, "name\nA\nB\nC\n");
    EXPECT_EQ(settings.textDataRowStart(), 1);
    EXPECT_EQ(settings.textDataRowEnd(), 3);

    rv::setMergeRowRangeToAllRows(&settings, "name,city\n");
    EXPECT_EQ(settings.textDataRowStart(), 1);
    EXPECT_EQ(settings.textDataRowEnd(), 1);

    rv::setMergeRowRangeToAllRows(nullptr, "name\nA\n");
}

}  // namespace
