#include "CsvDialect.h"

#include <gtest/gtest.h>

#include <string>

using namespace text_engine;

namespace {

TEST(CsvDialectTest, SniffsDelimiterAndQuote)
{
    struct Case
    {
        std::string line;
        char delimiter;
        char quote;
    };
    const Case cases[] = {
        // No quoted cells: the first of comma, tab, semicolon, space, colon, bar in the line.
        {"name,city", ',', '"'},
        {"a;b", ';', '"'},
        {"a|b", '|', '"'},
        {"a b", ' ', '"'},
        {"key:value", ':', '"'},
        {"a\tb", '\t', '"'},
        {"Name Address,City", ',', '"'},
        {"a|b;c", ';', '"'},
        {"name", 0, '"'},
        {"", 0, '"'},
        {"a-b", 0, '"'},
        // Quoted cells with the same delimiter on both sides, counted.
        {"x;\"a,b\";\"c\";y", ';', '"'},
        {"x; \"a b\"; y", ';', '"'},
        {"a,'b';'c;d';e", ';', '\''},
        // A quoted first cell followed by a delimiter.
        {"\"a b\";\"c d\"", ';', '"'},
        {"'First Name','Age'", ',', '\''},
        {"\"a\"\"b\";c", ';', '"'},
        // A quoted last cell after a delimiter.
        {"name;\"a, b\"", ';', '"'},
        {"name; 'x,y'", ';', '\''},
        // The whole line quoted: the quote counts, the delimiter falls back.
        {"\"a,b\"", ',', '"'},
        {"'a b'", ' ', '\''},
        // Bytes of 0x80 and above are never delimiters.
        {"\"a\"\xC2\xA0\"b\"", 0, '"'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("line '" + c.line + "'");
        const CsvDialect dialect = sniffCsvDialect(c.line);
        EXPECT_EQ(dialect.delimiter, c.delimiter);
        EXPECT_EQ(dialect.quote, c.quote);
    }
}

TEST(CsvDialectTest, MostCountedWinsAndTiesGoToTheFirstSeen)
{
    // ';' surrounds two quoted cells, ',' one.
    EXPECT_EQ(sniffCsvDialect(",\"a\",;\"b\";;\"c\";").delimiter, ';');
    // One each: the first seen wins.
    EXPECT_EQ(sniffCsvDialect("|\"a\"|,\"b\",").delimiter, '|');
    EXPECT_EQ(sniffCsvDialect(",'a',;\"b\";").quote, '\'');
}

}  // namespace
