/*
 * Checks how merge fields get their values from table rows, from the level of several rows down to
 * a single cell. A field table maps each token to a column, a prefix, a suffix and a row offset;
 * gatherRowValues walks the offsets from a starting row, while rowValuesAt fills the fields of one
 * offset from one row. CsvTable::tokenValues is the shorter way for plain column names, with no
 * field table.
 */
#include "ScratchFolder.h"

#include "text_engine/CsvRowValues.h"
#include "text_engine/CsvTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace text_engine;

namespace {

using Values = std::map<std::string, std::string>;

TEST(CsvRowValuesTest, GathersRowsUntilTheFirstMissingOne)
{
    ScratchFolder folder;
    const CsvTable table(folder.write("rows.csv", "name,n\nr1,1\nr2,2\nr3,3\nr4,4\nr5,5\n"));
    ASSERT_EQ(table.rowCount(), 5);
    const CanonicalFieldTable fields {
        {"{{name}}", {"name", "", "", 0}},
        {"{{name++1}}", {"name", "", "", 1}},
        {"{{name++2}}", {"name", "", "", 2}},
    };

    // The fourth argument is the highest offset to look up. From row 4, offsets 0 and 1 give rows
    // 4 and 5, and offset 2 asks for row 6 of 5, which ends the walk and is reported; the values
    // found so far are kept.
    const RowValues fromRow4 = gatherRowValues(fields, table, 4, 2, false);
    EXPECT_EQ(fromRow4.values, (Values {{"{{name}}", "r4"}, {"{{name++1}}", "r5"}}));
    EXPECT_EQ(fromRow4.missingRow, 6);

    const RowValues fromRow1 = gatherRowValues(fields, table, 1, 2, false);
    EXPECT_EQ(fromRow1.values, (Values {{"{{name}}", "r1"}, {"{{name++1}}", "r2"}, {"{{name++2}}", "r3"}}));
    // A missingRow of 0 means that no row ran out.
    EXPECT_EQ(fromRow1.missingRow, 0);

    // With a highest offset of -1 there is no offset to visit, so not even the starting row is
    // read.
    EXPECT_EQ(gatherRowValues(fields, table, 1, -1, false).values, Values {});
    EXPECT_EQ(gatherRowValues(fields, table, 9, 0, false).missingRow, 9);
    // Rows before the first exist nowhere and give nothing.
    const RowValues fromRow0 = gatherRowValues(fields, table, 0, 1, false);
    EXPECT_EQ(fromRow0.values, (Values {{"{{name++1}}", "r1"}}));
    EXPECT_EQ(fromRow0.missingRow, 0);
}

TEST(CsvRowValuesTest, ValuesAreCleanedEscapedAndWrapped)
{
    struct Case
    {
        const char *what;
        std::string cell;
        bool trim;
        std::string value;
    };
    // The expected values fix the order of the steps: strip invalid characters, test for
    // emptiness, trim, escape line breaks, then wrap. Three blanks pass the emptiness test and are
    // trimmed afterwards, which leaves "Dear !", while a cell of control characters is already
    // empty at the test and loses its wrapping. CR LF and a lone LF become a backslash and r; a
    // lone CR stays.
    const Case cases[] = {
        {"prefix and suffix", "Ann", false, "Dear Ann!"},
        {"empty cell drops the wrapping", "", true, ""},
        {"blank cell trimmed after the emptiness test", "   ", true, "Dear !"},
        {"blank cell kept", "   ", false, "Dear    !"},
        {"trimmed", " \tAnn\r\n", true, "Dear Ann!"},
        {"line breaks escaped", "a\r\nb\nc\rd", false, "Dear a\\rb\\rc\rd!"},
        {"invalid characters stripped first", "\x01\x02", true, ""},
        {"stray byte becomes U+FFFD", "A\x01\xFF", false, "Dear A\xEF\xBF\xBD!"},
    };
    const CanonicalFieldTable fields {{"{{[[Dear ]]name[[!]]}}", {"name", "Dear ", "!", 0}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Values row {{"name", c.cell}};
        EXPECT_EQ(rowValuesAt(fields, row, 0, c.trim), (Values {{"{{[[Dear ]]name[[!]]}}", c.value}}));
    }
}

TEST(CsvRowValuesTest, OnlyFieldsAtTheOffsetWithAColumnGetValues)
{
    const CanonicalFieldTable fields {
        {"{{age}}", {"age", "", "", 0}},
        {"{{name}}", {"name", "", "", 0}},
        {"{{name++1}}", {"name", "", "", 1}},
    };
    const Values row {{"name", "Ann"}};
    // The row has no age column, so that token is left out of the result instead of being mapped
    // to an empty value.
    EXPECT_EQ(rowValuesAt(fields, row, 0, true), (Values {{"{{name}}", "Ann"}}));
    EXPECT_EQ(rowValuesAt(fields, row, 1, true), (Values {{"{{name++1}}", "Ann"}}));
}

TEST(CsvRowValuesTest, TokenValuesUseFoldedNamesAndTrimmedCells)
{
    ScratchFolder folder;
    const CsvTable table(folder.write("tokens.csv", "Name,City\n Ann ,Paris\nBob,Rome\n"));
    ASSERT_TRUE(table.isValid()) << table.problem();
    // Column names match whatever their case, but " name" with its leading blank matches nothing.
    // Tokens come back in lower case.
    EXPECT_EQ(table.tokenValues(1, 1, {"NAME", "city", "age", " name"}),
        (Values {
            {"{{name}}", "Ann"}, {"{{city}}", "Paris"}, {"{{name++1}}", "Bob"}, {"{{city++1}}", "Rome"}}));
    // Offsets past the last row are passed over silently, so asking for three more rows after the
    // last is no error.
    EXPECT_EQ(table.tokenValues(2, 3, {"name"}), (Values {{"{{name}}", "Bob"}}));
    EXPECT_EQ(table.tokenValues(0, 1, {"name"}), (Values {{"{{name++1}}", "Ann"}}));
    EXPECT_EQ(table.tokenValues(3, 0, {"name"}), Values {});
}

}  // namespace
