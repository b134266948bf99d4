/*
 * Checks word splitting three ways that have to agree: splitWords() returns the words,
 * countWords() counts them over UTF-8 bytes, and forEachWord() counts them over code points. Fixed
 * tables pin the rules, one test covers the class of each ASCII character, and a pseudo-random run
 * compares the three on malformed input too.
 */
#include "text_engine/WordBreaks.h"
#include "text_engine/Utf8Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace text_engine;

namespace {

using Words = std::vector<std::string>;

TEST(WordBreaks, SplittingFollowsTheBreakClasses)
{
    struct Case
    {
        std::string text;
        Words words;
    };
    // Spaces separate words and vanish. A hyphen or closing bracket ends the word it belongs to,
    // so a--b gives a-, - and b. An opening bracket starts a new word, so ((a gives ( and (a. Full
    // stops, slashes and control characters other than white space do not break.
    const Case cases[] = {
        {"", {}}, {" \t\r\n\v\f ", {}}, {"foo bar", {"foo", "bar"}}, {"well-known", {"well-", "known"}},
        {"a--b", {"a-", "-", "b"}}, {"(hello) world", {"(hello)", "world"}},
        {"ab[cd]ef", {"ab", "[cd]", "ef"}}, {"f(x)", {"f", "(x)"}}, {"{a}b", {"{a}", "b"}},
        {"((a", {"(", "(a"}}, {"end. a/b", {"end.", "a/b"}},
        {"a\xC2\xA0"
         "b",
            {"a\xC2\xA0"
             "b"}},  // no-break space joins
        {"x\xE2\x80\x8By", {"x\xE2\x80\x8B", "y"}},  // zero-width space breaks after
        {"a\xE2\x80\xA8"
         "b\xC2\x85"
         "c\xE3\x80\x80"
         "d\xE2\x80\xAF"
         "e\xE2\x80\x8A"
         "f",
            {"a", "b", "c", "d", "e", "f"}},
        {"a\xC2\xAD"
         "b\xE2\x80\x90"
         "c",
            {"a\xC2\xAD"
             "b\xE2\x80\x90"
             "c"}},  // soft hyphen, U+2010 don't break
        {std::string("a\x01\x1F"
                     "b",
             4),
            {std::string("a\x01\x1F"
                         "b",
                4)}},
        {std::string("a\0b", 3), {std::string("a\0b", 3)}}, {" a ", {"a"}}, {"(a)", {"(a)"}},
        {"a b", {"a", "b"}},
        {"ab\xFF"
         "cd",
            {"ab\xEF\xBF\xBD"
             "cd"}},  // a malformed byte reads as U+FFFD
        {"ab\xE2\x82", {"ab" + utf8Encode((0x2u << 6) | 0x2u)}},  // cut short: the bits read so far
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(splitWords(c.text), c.words);
        EXPECT_EQ(countWords(c.text), static_cast<int>(c.words.size()));
    }
}

TEST(WordBreaks, TheLayoutsCounterOverCodePoints)
{
    struct Case
    {
        std::u32string text;
        int words;
    };
    const Case cases[] = {
        {U"", 0},
        {U"a b", 2},
        {U" a ", 1},
        {U"a-b", 2},
        {U"(a)", 1},
        {U"a\u00A0b c", 2},
        {U"a\u200B", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(encodeUtf8(c.text));
        // Starting at 3 instead of 0 shows that forEachWord() adds to the caller's counter and
        // does not reset it.
        int counter = 3;
        forEachWord(c.text, counter);
        EXPECT_EQ(counter, 3 + c.words);
    }
}

TEST(WordBreaks, AsciiClassesComeFromOneTable)
{
    for (char32_t c = 0; c < 128; ++c) {
        SCOPED_TRACE(static_cast<int>(c));
        WordBreak expected = WordBreak::None;
        // Codes 9 to 13 are tab to carriage return; 41, 45, 93 and 125 are the closing round
        // bracket, hyphen, closing square bracket and closing brace.
        if ((c >= 9 && c <= 13) || c == 32)
            expected = WordBreak::Space;
        else if (c == 41 || c == 45 || c == 93 || c == 125)
            expected = WordBreak::After;
        else if (c == '(' || c == '[' || c == '{')
            expected = WordBreak::Before;
        EXPECT_EQ(wordBreakClass(c), expected);
    }
}

// Random bytes heavy in the characters that break, with stray and cut-off
// UTF-8 sequences: the count always equals the number of split words, and
// every word is non-empty and free of spaces.
TEST(WordBreaks, CountAlwaysMatchesTheSplitWords)
{
    const std::string alphabet[] = {" ", "\t", "\n", "a", "b", "(", ")", "[", "]", "{", "}", "-", ".",
        "\xC2\xA0", "\xC2\x85", "\xE2\x80\x8B", "\xE2\x80\x83", "\xE3\x80\x80", "\xFF", "\x80", "\xE2\x82",
        "\xF0\x9F\x98\x80", "\xC3\xA9"};
    // The fixed seed gives the same strings on each run, so a failure can be repeated. Unsigned
    // arithmetic wraps by definition, and the shift drops the low bits, which in such a generator
    // repeat after very short periods.
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525U + 1013904223U;
        return state >> 8;
    };
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        // Counts pieces of the alphabet, not bytes, from 0 to 23, so empty strings are covered as
        // well.
        const std::uint32_t length = next() % 24;
        for (std::uint32_t i = 0; i < length; ++i)
            text += alphabet[next() % std::size(alphabet)];
        SCOPED_TRACE(testing::PrintToString(text));
        const Words words = splitWords(text);
        ASSERT_EQ(countWords(text), static_cast<int>(words.size()));
        int counter = 0;
        forEachWord(decodeUtf8(text), counter);
        ASSERT_EQ(counter, static_cast<int>(words.size()));
        // Words are checked as code points, not bytes: a cut-off sequence such as E2 82 takes the
        // next byte as its continuation, so a raw space byte may rightly sit inside a word.
        for (const std::string &word : words) {
            ASSERT_FALSE(word.empty());
            for (const char32_t c : decodeUtf8(word))
                ASSERT_NE(wordBreakClass(c), WordBreak::Space);
        }
    }
}

}  // namespace
