/*
 * Checks how merge fields written as {{...}} are found in a text, built from their parts, looked
 * up by caret or selection, and how column names are judged as possible fields. Larger tests are
 * tables whose rows run through the code under SCOPED_TRACE, so a failure names its row. The
 * writer test reads its own output back through the scanner and the lookup test works on scanned
 * tokens, so a change to the scanner can fail those as well. Column names are classified from
 * probes written by hand in the table.
 */
#include "templateeditor/MergeTokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rv::templateeditor::classifyColumnNames;
using rv::templateeditor::ColumnIssue;
using rv::templateeditor::columnIssueMessage;
using rv::templateeditor::decorationAllowed;
using rv::templateeditor::fieldKey;
using rv::templateeditor::MergeProbe;
using rv::templateeditor::MergeToken;
using rv::templateeditor::MergeTokenKind;
using rv::templateeditor::scanMergeTokens;
using rv::templateeditor::tokenAt;
using rv::templateeditor::tokenSpan;
using rv::templateeditor::toLowerAscii;

namespace {

using Kind = MergeTokenKind;

// A text that must hold exactly one token, with what the scanner must report for it. The defaulted
// members come last, so a plain field needs five values, while a row that sets a later member
// fills the ones before it, as in {}, {}, 2 for a row offset.
struct ScanCase
{
    QString text;
    int start;
    int end;
    Kind kind;
    QString column;
    QString prefix = {};
    QString suffix = {};
    int rowOffset = 0;
    bool nested = false;
};

// A malformed body still gives a token, with an empty column, so its place in the text stays
// known. The end is one past the closing braces: in "Hi {{name}}!" the field starts at 3 and,
// being 8 units long, ends at 11.
TEST(MergeTokens, ScannerReadsEachBodyAsTheMergeDoes)
{
    // After "++" the leading digits count, so "a++2x" gives 2; with no digits, or a number as
    // large as 99999999999, the offset is 0 and the column is still "a". Built-in names match in
    // any case but keep their spelling. A stray "]]" makes "{{ab]]}}" malformed, yet "{{x]]}}" is
    // a column named "x]]".
    const ScanCase cases[] = {
        {"{{Name}}", 0, 8, Kind::Column, "Name"},
        {"{{ Name }}", 0, 10, Kind::Column, "Name"},
        {"Hi {{name}}!", 3, 11, Kind::Column, "name"},
        {"{{}}", 0, 4, Kind::Malformed, ""},
        {"{{   }}", 0, 7, Kind::Malformed, ""},
        {"{{NextRow}}", 0, 11, Kind::Special, "NextRow"},
        {"{{sig}}", 0, 7, Kind::Special, "sig"},
        {"{{SigAlt}}", 0, 10, Kind::Special, "SigAlt"},
        {"{{siginit}}", 0, 11, Kind::Special, "siginit"},
        {"{{nextrow++1}}", 0, 14, Kind::Special, "nextrow", {}, {}, 1},
        {"{{[[Dear ]]first}}", 0, 18, Kind::Column, "first", "Dear "},
        {"{{first[[, ]]}}", 0, 15, Kind::Column, "first", {}, ", "},
        {"{{[[(]]first++1[[)]]}}", 0, 22, Kind::Column, "first", "(", ")", 1},
        {"{{a++}}", 0, 7, Kind::Column, "a"},
        {"{{a++x}}", 0, 8, Kind::Column, "a"},
        {"{{a++99999999999}}", 0, 18, Kind::Column, "a"},
        {"{{a++2x}}", 0, 9, Kind::Column, "a", {}, {}, 2},
        {"{{a++-1}}", 0, 9, Kind::Column, "a", {}, {}, -1},
        {"{{[[x}}", 0, 7, Kind::Malformed, ""},
        {"{{[[x]]}}", 0, 9, Kind::Malformed, ""},
        {"{{ab]]}}", 0, 8, Kind::Malformed, ""},
        {"{{[[a]][[b]]}}", 0, 14, Kind::Malformed, ""},
        {"{{x]]}}", 0, 7, Kind::Column, "x]]"},
        {"{{a{{b}}", 0, 8, Kind::Malformed, "", {}, {}, 0, true},
        {"{{a\nb}}", 0, 7, Kind::Column, "a\nb"},
        // Positions count UTF-16 units: the emoji before the field takes two.
        {QString::fromUtf8("\xF0\x9F\x98\x80 {{Stra\xC3\x9F"
                           "e}}"),
            3, 13, Kind::Column,
            QString::fromUtf8("Stra\xC3\x9F"
                              "e")},
    };
    for (const ScanCase &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const std::vector<MergeToken> tokens = scanMergeTokens(c.text);
        // The assertion stops the test before tokens[0] is read from an empty list; rows after the
        // failing one don't run.
        ASSERT_EQ(tokens.size(), 1u);
        const MergeToken &t = tokens[0];
        EXPECT_EQ(t.start, c.start);
        EXPECT_EQ(t.end, c.end);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.column, c.column);
        EXPECT_EQ(t.prefix, c.prefix);
        EXPECT_EQ(t.suffix, c.suffix);
        EXPECT_EQ(t.rowOffset, c.rowOffset);
        EXPECT_EQ(t.nested, c.nested);
    }
}

TEST(MergeTokens, TextsWithoutFieldsAndTrailingBraces)
{
    // A body of one backslash gives no token at all, unlike the empty body "{{}}", which gives a
    // malformed one. Single braces at either end don't make a field.
    for (const char *text : {"{{\\}}", "{{a}", "{a}}", "plain", ""}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(scanMergeTokens(QString::fromUtf8(text)).empty());
    }

    // The field with the backslash takes positions 7 to 12 without a token, so two tokens remain
    // and the second starts at 12.
    const std::vector<MergeToken> tokens = scanMergeTokens("{{a}}}x{{\\}}{{b}}");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].start, 0);
    EXPECT_EQ(tokens[0].end, 5);  // the third "}" stays plain text
    EXPECT_EQ(tokens[1].column, "b");
    EXPECT_EQ(tokens[1].start, 12);
}

TEST(MergeTokens, WriterTableAndReadBack)
{
    // The parts go in the order prefix, column, offset, suffix. An empty decoration leaves out its
    // brackets and an offset of 0 its "++", while a negative offset keeps its sign after the "++",
    // as in "{{Name++-3}}".
    const struct
    {
        QString prefix;
        QString suffix;
        int rowOffset;
        QString expected;
    } cases[] = {
        {"", "", 0, "{{Name}}"},
        {"Dear ", "", 0, "{{[[Dear ]]Name}}"},
        {"", ", ", 0, "{{Name[[, ]]}}"},
        {"(", ")", 0, "{{[[(]]Name[[)]]}}"},
        {"", "", 2, "{{Name++2}}"},
        {"(", ")", 1, "{{[[(]]Name++1[[)]]}}"},
        {"", "", -3, "{{Name++-3}}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        const QString written
            = rv::templateeditor::buildMergeFieldToken("Name", c.prefix, c.suffix, c.rowOffset);
        EXPECT_EQ(written, c.expected);
        // Reading the result back ties writer and scanner together: a change of syntax in one of
        // them alone fails here.
        const std::vector<MergeToken> read = scanMergeTokens(written);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].kind, Kind::Column);
        EXPECT_EQ(read[0].column, "Name");
        EXPECT_EQ(read[0].prefix, c.prefix);
        EXPECT_EQ(read[0].suffix, c.suffix);
        EXPECT_EQ(read[0].rowOffset, c.rowOffset);
    }
    // The column goes in as passed; the reader trims it.
    EXPECT_EQ(rv::templateeditor::buildMergeFieldToken(" Name ", "", "", 0), "{{ Name }}");
}

// Decorations stand between "[[" and "]]" inside the braces, so a bracket or brace within one
// could be taken for the end of the decoration or the field.
TEST(MergeTokens, DecorationsRefuseBracketsBracesAndBreaks)
{
    EXPECT_TRUE(decorationAllowed(""));
    EXPECT_TRUE(decorationAllowed("Dear , () \t"));
    // U+2028 and U+2029 are Unicode's line and paragraph separators, refused like "\n" and "\r"; a
    // tab is allowed.
    for (const QString &text : {QString("["), QString("]"), QString("{"), QString("}"), QString("a\nb"),
             QString("\r"), QString(QChar(0x2028)), QString(QChar(0x2029))}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(decorationAllowed(text));
    }
}

TEST(MergeTokens, CaretAndSelectionLookups)
{
    // "ab{{x}}cd{{y}}": x covers 2..7, y covers 9..14.
    const std::vector<MergeToken> tokens = scanMergeTokens("ab{{x}}cd{{y}}");
    ASSERT_EQ(tokens.size(), 2u);

    // A caret at either edge of a field is outside it. A selection finds the field when it lies
    // within it, even if it covers it whole and runs backwards (7 to 2), but not when it reaches
    // into a second field (4 to 10).
    EXPECT_FALSE(tokenAt(tokens, 2, 2));
    EXPECT_FALSE(tokenAt(tokens, 7, 7));
    ASSERT_TRUE(tokenAt(tokens, 3, 3));
    EXPECT_EQ(tokenAt(tokens, 3, 3)->column, "x");
    ASSERT_TRUE(tokenAt(tokens, 7, 2));
    EXPECT_EQ(tokenAt(tokens, 7, 2)->column, "x");
    EXPECT_FALSE(tokenAt(tokens, 4, 10));

    // A span grows to take in whole any field it cuts into and comes back in ascending order: 11
    // to 4 touches both fields and becomes 2 to 14. Touching an edge doesn't count, so 7 to 9, the
    // plain "cd", stays as it is.
    EXPECT_EQ(tokenSpan(tokens, 4, 4), std::make_pair(2, 7));
    EXPECT_EQ(tokenSpan(tokens, 7, 7), std::make_pair(7, 7));
    EXPECT_EQ(tokenSpan(tokens, 8, 8), std::make_pair(8, 8));
    EXPECT_EQ(tokenSpan(tokens, 11, 4), std::make_pair(2, 14));
    EXPECT_EQ(tokenSpan(tokens, 7, 9), std::make_pair(7, 9));
    EXPECT_EQ(tokenSpan(tokens, 0, 3), std::make_pair(0, 7));
}

// The probe of a name that reads back as one whole field. The length is the name's bytes plus the
// four braces, so "Name" gives 8 and "Caf\xC3\xA9", with its two-byte last letter, gives 9.
MergeProbe columnProbe(const std::string &name, int kind = 0)
{
    return {1, kind, 0, name.size() + 4, 0, toLowerAscii(name)};
}

// A matching length isn't enough for a name to pass: "first[[xy]]" has 11 + 4 = 15 bytes like a
// whole field, and its probe differs from a good one just in the key, "first".
TEST(MergeTokens, ColumnNamesClassifiedFromTheirProbes)
{
    const std::string accented = "Caf\xC3\xA9";
    const std::string accentedCapital = "\xC3\x89t\xC3\xA9";
    const std::string accentedSmall = "\xC3\xA9t\xC3\xA9";
    const struct
    {
        std::string name;
        MergeProbe probe;
        // The issue code as a number: 0 none, 1 control character, 2 duplicate but for case, 3
        // built-in name, 4 not one field.
        int expected;
    } cases[] = {
        {"Name", columnProbe("Name"), 2},
        {"name", columnProbe("name"), 2},
        {"nextrow", columnProbe("nextrow", 1), 3},
        {"SIG", columnProbe("SIG", 2), 3},
        {"a\tb", columnProbe("a\tb"), 1},
        {"del\x7F", columnProbe("del\x7F"), 1},
        // The merge trims the blank, so the field is one byte shorter.
        {" City", {1, 0, 0, 8, 0, "city"}, 4},
        {"first++1", {1, 0, 0, 12, 1, "first"}, 4},
        {"first[[xy]]", {1, 0, 0, 15, 0, "first"}, 4},
        {"a}}b", {1, 0, 0, 6, 0, "a"}, 4},
        {"[[x", {1, 3, 0, 7, 0, ""}, 4},
        {"two", {2, 0, 0, 7, 0, "two"}, 4},
        {accented, columnProbe(accented), 0},
        {accentedCapital, columnProbe(accentedCapital), 0},
        {accentedSmall, columnProbe(accentedSmall), 0},
    };
    // The names are classified in one call because duplicates depend on the whole list: "Name" and
    // "name" get code 2 through each other. Names and probes are matched by position.
    std::vector<std::string> names;
    std::vector<MergeProbe> probes;
    for (const auto &c : cases) {
        names.push_back(c.name);
        probes.push_back(c.probe);
    }
    // A name beyond the probes counts as unread.
    names.push_back("noProbe");

    const std::vector<int> issues = classifyColumnNames(names, probes);
    ASSERT_EQ(issues.size(), names.size());
    // Runs over the table, not the issues, which hold one entry more for the name without a probe.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(issues[i], cases[i].expected);
    }
    EXPECT_EQ(issues.back(), 4);
}

TEST(MergeTokens, KeysFoldAsciiOnlyAndTrimUnicodeBlanks)
{
    // "@" and "[" are the ASCII neighbours of "A" and "Z", so a range that is one too wide shows
    // up here.
    EXPECT_EQ(toLowerAscii("AbZ\xC3\x89@["), "abz\xC3\x89@[");
    // The leading blank is U+2003, an em space; the blank inside the name stays.
    EXPECT_EQ(fieldKey(QString::fromUtf8("\xE2\x80\x83 First Name\t")), "first name");
    EXPECT_EQ(fieldKey(QString::fromUtf8("\xC3\x89T\xC3\x89")), QString::fromUtf8("\xC3\x89t\xC3\x89"));
}

// The wording is compared whole, so a message changed in the code has to be changed here too. No
// issue means an empty message.
TEST(MergeTokens, IssueMessages)
{
    EXPECT_TRUE(columnIssueMessage(ColumnIssue::None).isEmpty());
    EXPECT_EQ(columnIssueMessage(ColumnIssue::ControlCharacter),
        "This column name has a line break or control character, so it can't be a field.");
    EXPECT_EQ(columnIssueMessage(ColumnIssue::CaseDuplicate),
        "Another column has the same name when case is ignored, so neither can be a field.");
    EXPECT_EQ(columnIssueMessage(ColumnIssue::BuiltInName),
        "This column name is a built-in field name, so it can't be a column field.");
    EXPECT_EQ(
        columnIssueMessage(ColumnIssue::NotOneField), "Merge would not read this column name as one field.");
}

}  // namespace
