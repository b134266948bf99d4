#pragma once

// Styled text of one text document: paragraphs of runs with font family, size
// and underline, the vertical gaps between paragraphs and two document-wide
// defaults. The one form in which text documents travel in the application;
// the text engine has its own type for its side of the bridge.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rv::text {

struct TextRun
{
    // A carriage return is a line break inside the paragraph, a tab a tab.
    std::string text;
    std::optional<std::string> fontFamily;
    std::optional<double> fontSize;  // points
    bool underline = false;

    bool operator==(const TextRun &) const = default;
};

struct TextParagraph
{
    std::vector<TextRun> runs;  // empty: an empty line
    std::optional<std::string> alignment;  // "left", "center" or "right"; absent is left

    bool operator==(const TextParagraph &) const = default;
};

struct TextContent
{
    std::vector<TextParagraph> paragraphs;
    // Entry k: distance in lines from paragraph k to k + 1 (1 = next line).
    // Readers write one fewer than paragraphs, each at least 1; content read
    // from bytes may hold any number, so never index past its own length.
    std::vector<double> gaps;
    std::optional<std::string> fontFamily;
    std::optional<double> fontSize;  // points: the first size the reader met

    bool operator==(const TextContent &) const = default;
};

// True when any run is underlined (such content needs the "TCT2" byte form).
bool contentHasUnderline(const TextContent &content);

// True when the bytes are at least 4 long and begin with "TCT2".
bool isTct2Blob(std::string_view bytes);

// Words over all runs by the layout's word rules, counted per run: a word
// split over two runs counts once in each.
int countContentWords(const TextContent &content);

// Byte offset in the text where word n starts; the text's length for n past
// the last word.
std::size_t byteOffsetOfWord(std::string_view text, int n);

// The content from word n on (the whole content for n < 1; no paragraphs when
// the content has no word n).
TextContent contentFromWord(const TextContent &content, int n);

}  // namespace rv::text
