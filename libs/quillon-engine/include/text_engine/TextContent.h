#pragma once

// Styled text handed to the engine instead of SVG: paragraphs of runs, each
// run with its own optional font. The merge and the handwriting pass rewrite
// run texts only; everything else passes through for the caller.

#include <optional>
#include <string>
#include <vector>

namespace text_engine {

struct TextRun
{
    // UTF-8; may hold merge fields and run markers.
    std::string text;
    // When absent, the content's family applies.
    std::optional<std::string> fontFamily;
    // Points.
    std::optional<double> fontSize;
    bool underline = false;
};

struct TextParagraph
{
    std::vector<TextRun> runs;
    // As read from the source document: "left", "center", "right", "justify".
    std::optional<std::string> alignment;
};

struct TextContent
{
    std::vector<TextParagraph> paragraphs;
    // Entry i: the gap between paragraphs i and i + 1, in lines.
    std::vector<double> paragraphGaps;
    std::optional<std::string> fontFamily;
    // Points.
    std::optional<double> fontSize;
};

}  // namespace text_engine
