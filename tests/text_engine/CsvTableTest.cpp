/*
 * Reads small CSV files, some from fixtures and some written on the spot, and checks what CsvTable
 * makes of them. A table is either valid, with a header, rows and perhaps a reading note, or it
 * carries a problem text and is empty everywhere else. The header keeps the spelling of the file,
 * while rows are maps keyed by lower-case names and numbered from 1. The later tests cover the
 * limits: file size, very wide records, memory running out, and moved-from tables.
 */
#include "ScratchFolder.h"

#include "text_engine/CsvTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace text_engine;

namespace {

using Row = std::map<std::string, std::string>;
using Names = std::vector<std::string>;

// The leading blank is needed because this text is appended directly to a finished sentence.
const std::string kAddColumnAdvice
    = " CSV data files need at least two columns; if your data has only one, add a second column, such as a "
      "\"row\" column that numbers each row.";
// Built from kAddColumnAdvice, so it must stay below it: constants in one source file are
// initialized in the order they are written.
const std::string kOneColumnProblem
    = "CSV file problem: the first row appears to have only one column." + kAddColumnAdvice;

std::string fixture(const std::string &name)
{
    return std::string(RV_TEST_DATA_DIR) + "/csv/" + name;
}

// Rejection must leave nothing half read. Asking an invalid table for a row gives an empty map, so
// callers need no check before the lookup.
void expectInvalid(const CsvTable &table, const std::string &problem)
{
    EXPECT_FALSE(table.isValid());
    EXPECT_EQ(table.problem(), problem);
    EXPECT_TRUE(table.header().empty());
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_TRUE(table.row(1).empty());
}

// A table can be moved but not copied, and moving can't throw; a member that broke either rule
// would stop the build here.
static_assert(!std::is_copy_constructible_v<CsvTable> && !std::is_copy_assignable_v<CsvTable>);
static_assert(std::is_nothrow_move_constructible_v<CsvTable> && std::is_nothrow_move_assignable_v<CsvTable>);

TEST(CsvTableTest, ReadsByteOrderMarkAndCrLfFileLikeAPlainOne)
{
    ScratchFolder folder;
    const CsvTable plain(folder.write("plain.csv", "Name,City\nAnn,Paris\nBob,\"Rome, Italy\"\n"));
    const CsvTable marked(fixture("bom_crlf.csv"));
    // The loop goes over pointers because a braced list of tables would have to copy them.
    for (const CsvTable *table : {&plain, &marked}) {
        ASSERT_TRUE(table->isValid()) << table->problem();
        EXPECT_EQ(table->problem(), "");
        EXPECT_EQ(table->header(), (Names {"Name", "City"}));
        EXPECT_EQ(table->rowCount(), 2);
        // If the byte order mark stayed in the text, it would become part of the first column's
        // name and the key "name" would not be found.
        EXPECT_EQ(table->row(1), (Row {{"name", "Ann"}, {"city", "Paris"}}));
        EXPECT_EQ(table->row(2), (Row {{"name", "Bob"}, {"city", "Rome, Italy"}}));
    }
}

TEST(CsvTableTest, ReadsFixtures)
{
    struct Case
    {
        const char *file;
        Names header;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        // "#" lines are ordinary, an empty line is a row of empty cells, cells keep their blanks.
        {"semicolon.csv", {"Name", "City", "Note"},
            {{{"name", "Ann"}, {"city", "Paris"}, {"note", "# not a comment"}},
                {{"name", ""}, {"city", ""}, {"note", ""}},
                {{"name", "Bob"}, {"city", "Rome"}, {"note", " spaced "}}}},
        // Long records are cut and short ones padded, without a problem.
        {"bar.csv", {"Name", "City"},
            {{{"name", "Ann"}, {"city", "Paris"}}, {{"name", "Bob"}, {"city", "Rome"}},
                {{"name", "Cid"}, {"city", ""}}}},
        {"quoted_linefeed.csv", {"Name", "Address"},
            {{{"name", "Ann"}, {"address", "12 High St\nLondon"}},
                {{"name", "Bob"}, {"address", "He said \"hi\""}}}},
        {"header_only.csv", {"Name", "City", "Age"}, {}},
        // Carriage returns alone end nothing: the whole file is the header.
        {"cr_only.csv", {"Name", "CityAnn", "ParisBob", "Rome"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const CsvTable table(fixture(c.file));
        ASSERT_TRUE(table.isValid()) << table.problem();
        EXPECT_EQ(table.header(), c.header);
        ASSERT_EQ(table.rowCount(), static_cast<int>(c.rows.size()));
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(table.row(static_cast<int>(i) + 1), c.rows[i]) << "row " << i + 1;
    }
}

TEST(CsvTableTest, ReportsProblemsInWordsForUsers)
{
    ScratchFolder folder;
    struct Case
    {
        std::string path;
        std::string problem;
    };
    // Uneven rows are fatal here only for files split at spaces or colons; files split at commas
    // or semicolons accept them and mention them in the reading note. Data rows are counted after
    // the header, so "c:d:e" on the third line is data row 2. An empty file is reported like one
    // with a single column.
    const Case cases[] = {
        {folder.path("missing.csv"), "CSV file not found: " + folder.path("missing.csv")},
        {folder.path(""), "CSV file not found: " + folder.path("")},
        {fixture("one_column.csv"), kOneColumnProblem},
        {folder.write("empty.csv", ""), kOneColumnProblem},
        // Sniffed as comma, but the quoted cell is one column.
        {folder.write("quoted.csv", "\"a,b\"\n1\n"), kOneColumnProblem},
        {fixture("space_mismatch.csv"),
            "CSV file problem: the columns could not be read consistently. The first row has 2 columns when "
            "split at "
            "spaces, but data row 3 has 3."
                + kAddColumnAdvice},
        {folder.write("colon.csv", "key:value\na:b\nc:d:e\n"),
            "CSV file problem: the columns could not be read consistently. The first row has 2 columns when "
            "split at "
            "colons, but data row 2 has 3."
                + kAddColumnAdvice},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        expectInvalid(CsvTable(c.path), c.problem);
    }
}

TEST(CsvTableTest, NamesAreTrimmedAndFoldedAndTheLaterColumnWins)
{
    ScratchFolder folder;
    const CsvTable table(folder.write("names.csv", " First Name , Age ,NAME,name \n Ann , 7 ,x,y\n"));
    ASSERT_TRUE(table.isValid()) << table.problem();
    EXPECT_EQ(table.header(), (Names {"First Name", "Age", "NAME", "name"}));
    // Both "NAME" and "name" fold to the key "name", and y from the fourth column replaces x from
    // the third, which leaves three keys for four header entries. Names lose their outer blanks,
    // but cells keep theirs.
    EXPECT_EQ(table.row(1), (Row {{"first name", " Ann "}, {"age", " 7 "}, {"name", "y"}}));
}

TEST(CsvTableTest, QuotesCountOnlyInCellsThatBeginWithOne)
{
    ScratchFolder folder;
    const CsvTable table(folder.write(
        "quotes.csv", "a,b,c,d\n\"ab\"cd,x\"y\"z,\"p\"\"q\",\"\"\n\",\",\"1\n2\",\"\"\"\",\"open\n"));
    ASSERT_TRUE(table.isValid()) << table.problem();
    ASSERT_EQ(table.rowCount(), 2);
    // A cell whose closing quote is followed by more text keeps its quotes as written, as does a
    // quote in the middle of a cell. Only a fully quoted cell is unwrapped, and its doubled quotes
    // become one.
    EXPECT_EQ(table.row(1), (Row {{"a", "\"ab\"cd"}, {"b", "x\"y\"z"}, {"c", "p\"q"}, {"d", ""}}));
    // An unclosed quote runs to the end of the file.
    EXPECT_EQ(table.row(2), (Row {{"a", ","}, {"b", "1\n2"}, {"c", "\""}, {"d", "\"open\n"}}));
}

// What the reading changed is told, and only that: blank lines, empty
// trailing cells and closed quotes over several lines read cleanly.
TEST(CsvTableTest, NotesWhatTheReadingChanged)
{
    ScratchFolder folder;
    struct Case
    {
        std::string bytes;
        std::string note;
    };
    const Case cases[] = {
        {"a,b\n1,2\n\n3,4,,\n\"x\ny\",5\n", ""},
        {"a,b,c\n1,2\n1,2,3\n\n4\n",
            "Row 1 has 2 of the 3 columns, and 1 more row is short too; the missing ones are left blank."},
        {"a;b\n1;2;3\n1;2\n1;2;;4\n5;6;7\n",
            "Row 1 has 3 columns where the header has 2, and 2 more rows are long too; the extra ones are "
            "not merged."},
        {"a,b\n1\n2,3,4\n",
            "Row 1 has 1 of the 2 columns; the missing ones are left blank. Row 2 has 3 columns "
            "where the header has 2; the extra ones are not merged."},
        {"a,b\n1,2\n\"3,4\n5,6\n7,8\n",
            "A quote opened in row 2 is never closed: rows 2 to 4 were read as one row."},
        {"a,b\n1,2\n3,\"4\n5,6",
            "A quote opened in row 2 is never closed: rows 2 to 3 were read as one row."},
        {"a,b\n1,\"2\n",
            "A quote opened in row 1 is never closed: the rest of the file was read as one value."},
        {"a,b,\"c\n1,2\n",
            "A quote opened in the header is never closed: the rest of the file was read as column names."},
        // Names folded alike: the later column wins, and the note says so; empty names name nothing.
        {"a,B,,b,\n1,2,3,4,5\n", "Columns 2 and 4 are both read as \"b\"; its merge fields take column 4."},
        {"x,A,y,a,Y,a\n",
            "Columns 2, 4 and 6 are all read as \"a\"; its merge fields take column 6. 1 more name "
            "is repeated too; each takes its last column."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        const CsvTable table(folder.write("shape.csv", c.bytes));
        ASSERT_TRUE(table.isValid()) << table.problem();
        EXPECT_EQ(table.readingNote(), c.note);
    }
    // A table that isn't read has a problem, not a note.
    EXPECT_EQ(CsvTable(folder.write("spaces.csv", "a b\n1 2 3\n")).readingNote(), "");
}

TEST(CsvTableTest, CountsRecordsAtTheEndOfTheFile)
{
    ScratchFolder folder;
    struct Case
    {
        std::string bytes;
        int rows;
    };
    // One line break at the end closes the last record and adds nothing; a second one adds a blank
    // row. A lone carriage return after the last line break makes no row either.
    const Case cases[] = {
        {"a,b\n1,2", 1},
        {"a,b\n1,2\n", 1},
        {"a,b\n1,2\n\n", 2},
        {"a,b\r\n1,2\r\n\r\n", 2},
        {"a,b\n1,2\n\r", 1},
        {"a,b\n1,", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        const CsvTable table(folder.write("end.csv", c.bytes));
        ASSERT_TRUE(table.isValid()) << table.problem();
        EXPECT_EQ(table.rowCount(), c.rows);
        // Rows are padded to the header, so a blank or cut-off last line still has an entry for
        // both columns.
        EXPECT_EQ(table.row(table.rowCount()).size(), 2u);
    }
    const CsvTable blankLast(folder.write("blank.csv", "a,b\n1,2\n\n"));
    EXPECT_EQ(blankLast.row(2), (Row {{"a", ""}, {"b", ""}}));
}

TEST(CsvTableTest, SpaceFilesSkipBlankLinesInTheColumnCheck)
{
    ScratchFolder folder;
    // A blank line holds one empty cell, which would fail the check against two columns. It is
    // exempt from the check but still takes a row number, so Bob is row 3.
    const CsvTable table(folder.write("spaces.csv", "First Last\nAnn Lee\n\nBob Ray\n"));
    ASSERT_TRUE(table.isValid()) << table.problem();
    EXPECT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.row(2), (Row {{"first", ""}, {"last", ""}}));
    EXPECT_EQ(table.row(3), (Row {{"first", "Bob"}, {"last", "Ray"}}));
}

TEST(CsvTableTest, RowsCountFromOne)
{
    const CsvTable table(fixture("bar.csv"));
    ASSERT_EQ(table.rowCount(), 3);
    // Rows are numbered from 1, so 0, negative numbers and numbers past the end must all give an
    // empty map and never reach the storage.
    for (const int n : {0, -1, 4, 1 << 30})
        EXPECT_TRUE(table.row(n).empty()) << n;
    EXPECT_EQ(table.row(1).at("name"), "Ann");
}

TEST(CsvTableTest, RefusesFilesAboveTheSizeLimitBeforeReading)
{
    ScratchFolder folder;
    const std::string atLimit = folder.write("limit.csv", "a,b\n");
    // Growing the file fills it with zero bytes. They contain no comma or line break, so
    // everything after the 4 bytes of "a,b" and its line break is one cell in row 1, of limit - 4
    // bytes. A file of exactly the limit is accepted; one byte more is refused.
    std::filesystem::resize_file(atLimit, kCsvFileByteLimit);
    const CsvTable loaded(atLimit);
    ASSERT_TRUE(loaded.isValid()) << loaded.problem();
    EXPECT_EQ(loaded.rowCount(), 1);
    EXPECT_EQ(loaded.row(1).at("a").size(), static_cast<std::size_t>(kCsvFileByteLimit - 4));

    const std::string aboveLimit = folder.write("above.csv", "a,b\n");
    std::filesystem::resize_file(aboveLimit, kCsvFileByteLimit + 1);
    expectInvalid(CsvTable(aboveLimit), "CSV file problem: the file is too large (limit: 50 MB).");
}

TEST(CsvTableTest, LongRecordsCostNothingBeyondTheHeaderWidth)
{
    ScratchFolder folder;
    // The record has 10,000,001 cells, of which only the first two belong to the header.
    const CsvTable commas(folder.write("commas.csv", "a,b\n1" + std::string(10'000'000, ',') + "\n"));
    ASSERT_TRUE(commas.isValid()) << commas.problem();
    EXPECT_EQ(commas.row(1), (Row {{"a", "1"}, {"b", ""}}));

    const CsvTable spaces(folder.write("spaces.csv", "a b\n" + std::string(1'000'000, ' ') + "x\n"));
    // The width is still counted in full where it is needed for the message: a million spaces
    // followed by x make 1,000,001 columns.
    EXPECT_EQ(spaces.problem(),
        "CSV file problem: the columns could not be read consistently. The first row has 2 columns when "
        "split "
        "at spaces, but data row 1 has 1000001."
            + kAddColumnAdvice);
}

// Allows the process `extra` more bytes of address space than it uses now.
void limitAddressSpace(long extra)
{
    // The first number in statm is the total size of the process in pages, so multiplying by the
    // page size gives the bytes in use.
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const auto limit = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + extra);
    // The hard limit is lowered along with the soft one, so an ordinary process can't raise it
    // again. Call this only in a process that is about to end.
    const rlimit bound {limit, limit};
    setrlimit(RLIMIT_AS, &bound);
}

// The suite name ends in DeathTest so that GoogleTest runs it ahead of the other suites, before
// they can start threads that a fork would not carry over.
TEST(CsvTableDeathTest, FailuresWhileReadingBecomeParseErrors)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the test allows";
#endif
    ScratchFolder folder;
    const std::string path = folder.write("large.csv", "a,b\n");
    // 40 MiB stays below the file size limit, so the size check lets the file through, but it
    // exceeds the 16 MiB the child may still claim. The block below runs in a child process, which
    // keeps the lowered limit away from the other tests. The child prints the problem to stderr,
    // where it is matched, and exits with 0 only if the table is invalid.
    std::filesystem::resize_file(path, 40 * 1024 * 1024);
    // The child can't find room for the file's bytes.
    EXPECT_EXIT(
        {
            limitAddressSpace(16 * 1024 * 1024);
            const CsvTable table(path);
            std::fputs(table.problem().c_str(), stderr);
            std::exit(table.isValid() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "CSV parse error: std::bad_alloc");
}

TEST(CsvTableTest, MovingHandsOverTheTable)
{
    CsvTable table(fixture("bar.csv"));
    CsvTable moved(std::move(table));
    EXPECT_TRUE(moved.isValid());
    EXPECT_EQ(moved.rowCount(), 3);
    EXPECT_FALSE(table.isValid());  // NOLINT(bugprone-use-after-move): a moved-from table is empty
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_TRUE(table.row(1).empty());

    // A moved-from table can be assigned to and used again.
    table = CsvTable(fixture("one_column.csv"));
    // The target held three good rows; move assignment must replace them with the invalid state,
    // problem text included.
    moved = std::move(table);
    expectInvalid(moved, kOneColumnProblem);
}

}  // namespace
