#include "MergeField.h"
#include "MergeFieldSearch.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace text_engine;

namespace {

struct ParseCase
{
    std::string body;
    std::string key;
    std::string name;
    std::string prefix;
    std::string suffix;
    int rowOffset;
};

TEST(MergeFieldTest, ParsesBodies)
{
    const ParseCase cases[] = {
        {"  First Name  ", "first name", "First Name", "", "", 0},
        {"[[Dear ]]first_name", "first_name", "first_name", "Dear ", "", 0},
        {" [[Dear ]] first_name ", "first_name", "first_name", "Dear ", "", 0},
        {"years[[ years]]", "years", "years", "", " years", 0},
        {"[[a]]b[[c]]", "b", "b", "a", "c", 0},
        {"[[\\r]]address2", "address2", "address2", "\\r", "", 0},
        {"name ++ 2", "name", "name", "", "", 2},
        {"a++-1", "a", "a", "", "", -1},
        {"a+++5", "a", "a", "", "", 5},
        {"a++2b", "a", "a", "", "", 2},
        {"a++x", "a", "a", "", "", 0},
        {"a++", "a", "a", "", "", 0},
        {"a++99999999999", "a", "a", "", "", 0},
        {"a++2++3", "a", "a", "", "", 2},
        {"[[++]]a", "a", "a", "++", "", 0},
        {"a]]", "a]]", "a]]", "", "", 0},
        {"a[[]]", "a", "a", "", "", 0},
        {"\xC3\x84"
         "BC",
            "\xC3\x84"
            "bc",
            "\xC3\x84"
            "BC",
            "", "", 0},
        {"NextRow", "nextrow", "NextRow", "", "", 0},
        {"[[x]]NEXTROW++3", "nextrow", "NEXTROW", "x", "", 3},
        {"first\tname", "first\tname", "first\tname", "", "", 0},
        // Malformed: the key stays empty, with whatever was cut before the fault.
        {"[[", "", "", "", "", 0},
        {"[[abc", "", "", "", "", 0},
        {"[[x]]", "", "", "x", "", 0},
        {"[[]]", "", "", "", "", 0},
        {"name]]", "", "", "", "", 0},
        {"[[a]][[b]]", "", "", "a", "", 0},
        {"[[p]]  [[s]]", "", "", "p", "", 0},
        {"x [[s]]", "x", "x", "", "s", 0},
        {" \t[[s]]", "", "", "s", "", 0},
        {"  \r\n ", "", "", "", "", 0},
        {"", "", "", "", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("body '" + c.body + "'");
        const MergeField field = parseMergeField(c.body);
        EXPECT_EQ(field.key, c.key);
        EXPECT_EQ(field.name, c.name);
        EXPECT_EQ(field.prefix, c.prefix);
        EXPECT_EQ(field.suffix, c.suffix);
        EXPECT_EQ(field.rowOffset, c.rowOffset);
    }
    EXPECT_TRUE(parseMergeField("++3").key.empty());
    EXPECT_TRUE(parseMergeField("[[p]] ++2").key.empty());
}

TEST(MergeFieldTest, CanonicalTokenLeavesOutEmptyPartsAndOffsetsBelowOne)
{
    MergeField field {"x", "X", "p", "s", 2};
    EXPECT_EQ(canonicalToken(field), "{{[[p]]x++2[[s]]}}");
    field.rowOffset = 0;
    EXPECT_EQ(canonicalToken(field), "{{[[p]]x[[s]]}}");
    field.rowOffset = -1;
    EXPECT_EQ(canonicalToken(field), "{{[[p]]x[[s]]}}");
    EXPECT_EQ(canonicalToken(parseMergeField(" First Name ")), "{{first name}}");
    EXPECT_EQ(canonicalToken(parseMergeField("a++0")), "{{a}}");
    EXPECT_EQ(canonicalToken(parseMergeField("[[]]")), "");
    EXPECT_EQ(canonicalToken(MergeField {"", "", "p", "s", 2}), "");
}

TEST(MergeFieldTest, TrimLowerUsesOnlyAsciiBlanksAndLetters)
{
    EXPECT_EQ(trimLower(" \t\n\v\f\rName X\r\n "), "name x");
    // No-break space and other Unicode spaces are not blanks.
    EXPECT_EQ(trimLower("\xC2\xA0"
                        "AB\xC2\xA0"),
        "\xC2\xA0"
        "ab\xC2\xA0");
    EXPECT_EQ(trimLower("\xC3\x84Z"), "\xC3\x84z");
    EXPECT_EQ(trimLower("   "), "");
}

struct Found
{
    std::size_t position;
    std::size_t length;
    std::string body;
    bool operator==(const Found &) const = default;
};

std::vector<Found> found(const std::string &text)
{
    std::vector<Found> result;
    for (const auto &match : findMergeFields(text))
        result.push_back({match.position, match.length, match.body});
    return result;
}

void PrintTo(const Found &f, std::ostream *os)
{
    *os << "{" << f.position << ", " << f.length << ", '" << f.body << "'}";
}

TEST(MergeFieldSearchTest, FindsLeftmostFieldsWithoutClosingBraceInBody)
{
    struct Case
    {
        std::string text;
        std::vector<Found> expected;
    };
    const Case cases[] = {
        {"a {{\\}} b {{c}}", {{10, 5, "c"}}},
        {"{{{a}}", {{0, 6, "{a"}}},
        {"{{a}b}}", {}},
        {"{{a}}}", {{0, 5, "a"}}},
        {"{{}}", {{0, 4, ""}}},
        {"{{ }}", {{0, 5, " "}}},
        {"{{a}}{{b}}", {{0, 5, "a"}, {5, 5, "b"}}},
        {"x {{\\}}{{\\}}", {}},
        {"{{ {{ }}", {{0, 8, " {{ "}}},
        {"{{na\nme}}", {{0, 9, "na\nme"}}},
        {"{{a}b}} {{c}}", {{8, 5, "c"}}},
        {"{{", {}},
        {"}}{{", {}},
        {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        EXPECT_EQ(found(c.text), c.expected);
    }
}

// The hand scanner gives exactly the matches of the field pattern as a regular
// expression, on every short text over the characters that matter.
TEST(MergeFieldSearchTest, AgreesWithThePatternOnAllShortTexts)
{
    const std::regex pattern(R"(\{\{([^}]*)\}\})", std::regex::ECMAScript);
    const std::string alphabet = "{}\\a";
    std::vector<std::string> texts {""};
    for (std::size_t length = 1; length <= 7; ++length) {
        std::vector<std::string> longer;
        for (const auto &text : texts) {
            if (text.size() + 1 != length)
                continue;
            for (const char c : alphabet)
                longer.push_back(text + c);
        }
        texts.insert(texts.end(), longer.begin(), longer.end());
    }
    ASSERT_EQ(texts.size(), 21845u);
    for (const auto &text : texts) {
        std::vector<Found> expected;
        for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
            if (it->str() != "{{\\}}")
                expected.push_back({static_cast<std::size_t>(it->position()),
                    static_cast<std::size_t>(it->length()), (*it)[1].str()});
        }
        ASSERT_EQ(found(text), expected) << "text '" << text << "'";
    }
}

TEST(MergeFieldSearchTest, HandlesHugeOpenFieldsAndBodies)
{
    const std::size_t tenMegabytes = 10 * 1024 * 1024;
    EXPECT_TRUE(findMergeFields("{{" + std::string(tenMegabytes, 'a')).empty());
    EXPECT_TRUE(findMergeFields(std::string(tenMegabytes, '{') + "}").empty());

    const auto matches = findMergeFields("x{{" + std::string(tenMegabytes, 'b') + "}}");
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].position, 1u);
    EXPECT_EQ(matches[0].body.size(), tenMegabytes);
}

}  // namespace
