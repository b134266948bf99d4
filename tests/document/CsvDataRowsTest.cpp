/*
 * Holds countCsvDataRows, which works on bytes in memory, to the row count of a
 * text_engine::CsvTable read from a file with the same bytes. Hand-picked texts fix the expected
 * number for both sides, and a seeded random run then compares the two with each other. Texts
 * without a usable table are checked against plain numbers. The last test follows the count into
 * the settings, where it becomes the row range of the merge.
 */
#include <QFile>
#include <QTemporaryDir>

#include <random>

#include <gtest/gtest.h>

#include "document/CsvDataRows.h"
#include "rvtest/QtPrinters.h"
#include "settings/JSettings.h"
#include "text_engine/CsvTable.h"

namespace {

// The merge's table of the same bytes, read from a file as the merge reads it.
class MergeTable
{
public:
    // The counter gives each call its own file, data1.csv, then data2.csv, so no table reads bytes
    // of an earlier case. Closing the file before the table opens it makes sure the buffered bytes
    // are written.
    text_engine::CsvTable read(const QByteArray &csv)
    {
        const QString path = m_dir.filePath(QStringLiteral("data%1.csv").arg(++m_files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(csv);
        file.close();
        return text_engine::CsvTable(path.toStdString());
    }

private:
    QTemporaryDir m_dir;
    int m_files = 0;
};

TEST(CountCsvDataRows, CountsTheRowsTheMergeTableHas)
{
    const struct
    {
        const char *name;
        QByteArray csv;
        // The header isn't counted, an empty line is: "name,city\n\nAda,London\n" has three
        // records and gives 2.
        int rows;
    } cases[] = {
        {"quote left open swallows the rest", "name,city\n\"\n\n", 1},
        {"quote left open mid-file", "name,note\nAda,\"open\nBob,x\n", 1},
        {"header and row", "name,city\nAda,London\n", 1},
        {"no final line feed", "name,city\nAda,London", 1},
        {"header alone", "name,city\n", 0},
        {"header alone, no line feed", "name,city", 0},
        {"empty line counts", "name,city\n\nAda,London\n", 2},
        {"two final line feeds", "name,city\nAda,London\n\n", 2},
        {"quoted line feed", "name,note\nAda,\"line one\nline two\"\n", 1},
        {"escaped quotes", "name,note\nAda,\"say \"\"hi\"\"\nthere\"\nBob,x\n", 2},
        {"semicolons", "name;note\nAda;\"a\nb\"\nBob;c\n", 2},
        {"BOM and CR LF", "\xEF\xBB\xBFname,city\r\nAda,London\r\n", 1},
        {"carriage returns alone end nothing", "name,city\rAda,London\r", 0},
        {"quoted carriage return", "name,city\nAda,\"a\r\nb\"\n", 1},
        {"quote inside a field is text", "name,note\nAda,5\"\nBob,6\"\n", 2},
        {"quote after a quoted cell's text", "a,b\n\"x\"y,\"z\nw\"\n", 1},
        {"quoted header with pipe", "\"h 1\"|\"h2\"\nx|\"y\nz\"\n", 1},
        {"single-quoted header", "'h1'|'h2'\nx|'y\nz'\n", 1},
        {"quoted cells decide over earlier candidates", "\"a b\";\"c d\"\n1;\"x\ny\"\n", 1},
        {"delimiter by priority", "h1|h2,h3\nx|\"y\nz\"\n", 2},
        {"last record of one delimiter", "a;b\nc;d\n;", 2},
        {"comment line is a row", "a,b\n# note\n1,2\n", 2},
        {"empty quoted cells", "a,b\n\"\",\"\"\n", 1},
    };
    MergeTable merge;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const text_engine::CsvTable table = merge.read(c.csv);
        ASSERT_TRUE(table.isValid()) << table.problem();
        // Both sides are held to the written number, so a change that shifts the table and the
        // count alike still fails.
        EXPECT_EQ(table.rowCount(), c.rows);
        EXPECT_EQ(rv::document::countCsvDataRows(c.csv), c.rows);
    }
}

TEST(CountCsvDataRows, AgreesWithTheMergeTableOnRandomTexts)
{
    // Line feed stands twice among the twelve bytes, so about one byte in six ends a line or falls
    // inside a quote.
    constexpr std::string_view kBytes = "ab,;| \"'\n\n\r#";
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> pick(0, kBytes.size() - 1);
    std::uniform_int_distribution<int> length(0, 24);
    MergeTable merge;
    int compared = 0;
    for (int i = 0; i < 600; ++i) {
        QByteArray csv;
        for (int n = length(random); n > 0; --n)
            csv.append(kBytes[pick(random)]);
        const text_engine::CsvTable table = merge.read(csv);
        // A text the table refuses has no row count to compare with. The check after the loop
        // makes sure that enough of the 600 texts got past this.
        if (!table.isValid())
            continue;
        ++compared;
        EXPECT_EQ(rv::document::countCsvDataRows(csv), table.rowCount()) << csv.toStdString();
    }
    EXPECT_GT(compared, 100);
}

// Payloads the merge can't use still have their records counted.
TEST(CountCsvDataRows, CountsRecordsOfPayloadsWithoutATable)
{
    EXPECT_EQ(rv::document::countCsvDataRows(""), 0);
    EXPECT_EQ(rv::document::countCsvDataRows("\xEF\xBB\xBF"), 0);
    EXPECT_EQ(rv::document::countCsvDataRows("name"), 0);
    EXPECT_EQ(rv::document::countCsvDataRows("name\nA\n\nB"), 3);
}

TEST(SetMergeRowRangeToAllRows, CoversEveryDataRow)
{
    rv::settings::JSettings settings;
    settings.setTextDataRowStart(3);
    settings.setTextDataRowEnd(7);

    rv::document::setMergeRowRangeToAllRows(&settings, "name\nA\nB\nC\n");
    EXPECT_EQ(settings.textDataRowStart(), 1);
    EXPECT_EQ(settings.textDataRowEnd(), 3);

    // A header alone has no data rows, yet the end stays at 1, so the range never becomes 1 to 0.
    rv::document::setMergeRowRangeToAllRows(&settings, "name,city\n");
    EXPECT_EQ(settings.textDataRowStart(), 1);
    EXPECT_EQ(settings.textDataRowEnd(), 1);

    rv::document::setMergeRowRangeToAllRows(nullptr, "name\nA\n");
}

}  // namespace
