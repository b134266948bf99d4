#pragma once

// Where words begin and end, the one rule for the layout's line breaking and
// for counting and splitting words elsewhere, so a page break computed from a
// word count always falls where the layout breaks its lines.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text_engine {

enum class WordBreak : std::uint8_t {
    // Part of a word, U+00A0 included.
    None,
    // Ends the word before it and belongs to no word.
    Space,
    // Ends the word it closes and stays its last character: ")" "-" "]" "}" U+200B.
    After,
    // Ends the word before it and begins the next one: "(" "[" "{".
    Before,
};

namespace detail {

// Non-zero for 9-13, 32, 41, 45, 93 and 125; the opening brackets are tested
// by value before the table is read.
constexpr std::array<std::uint8_t, 128> kAsciiWordBreaks = [] {
    std::array<std::uint8_t, 128> table {};
    for (const int c : {9, 10, 11, 12, 13, 32})
        table[c] = static_cast<std::uint8_t>(WordBreak::Space);
    for (const int c : {41, 45, 93, 125})
        table[c] = static_cast<std::uint8_t>(WordBreak::After);
    return table;
}();

}  // namespace detail

constexpr WordBreak wordBreakClass(char32_t c)
{
    if (c == U'(' || c == U'[' || c == U'{')
        return WordBreak::Before;
    if (c < 128)
        return static_cast<WordBreak>(detail::kAsciiWordBreaks[c]);
    if (c == 0x85 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x3000)
        return WordBreak::Space;
    if (c == 0x200B)
        return WordBreak::After;
    return WordBreak::None;
}

// Fed one code point at a time, reports each word once, as its start index
// and length in code points, when it ends; finish() reports a word still
// open. A word holds at least one character.
class WordBoundaries
{
public:
    template <typename OnWord> void add(char32_t c, OnWord &&onWord)
    {
        switch (wordBreakClass(c)) {
        case WordBreak::Before:
            finish(onWord);
            start_ = index_;
            length_ = 1;
            break;
        case WordBreak::Space:
            finish(onWord);
            break;
        case WordBreak::After:
            extend();
            finish(onWord);
            break;
        case WordBreak::None:
            extend();
            break;
        }
        ++index_;
    }

    template <typename OnWord> void finish(OnWord &&onWord)
    {
        if (length_ > 0)
            onWord(start_, length_);
        length_ = 0;
    }

private:
    void extend()
    {
        if (length_ == 0)
            start_ = index_;
        ++length_;
    }

    std::size_t index_ = 0;
    std::size_t start_ = 0;
    std::size_t length_ = 0;
};

// Adds the number of words of the text to the counter.
void forEachWord(std::u32string_view text, int &counter);
// The words of UTF-8 text, decoded leniently and encoded back, so a word that
// held a malformed byte holds U+FFFD instead.
std::vector<std::string> splitWords(std::string_view text);
// The number of words splitWords gives, without building them.
int countWords(std::string_view text);

}  // namespace text_engine
