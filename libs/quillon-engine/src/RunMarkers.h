#pragma once

// Markers that run text carries until the render reads it: line breaks (a
// carriage return, a backslash followed by "r", U+1F40D) and the escape of a
// literal backslash. The splitter hands each marker or character to a
// callback; the rewrite turns marked text into the plain form the layout reads.

#include <cstdint>
#include <functional>
#include <string>

namespace text_engine {

// Stands for one literal backslash in document text; never a merge field.
inline constexpr char kLiteralBackslashToken[] = "{{\\}}";
// What the token becomes: the backslash and a word joiner, which prints
// nothing and keeps a following "r" from reading as a line break when the
// rewritten text is split again.
inline constexpr char kLiteralBackslashText[] = "\\\xE2\x81\xA0";

enum class RunPieceKind : std::int32_t {
    Newline = 0,
    LiteralBackslash = 1,
    Text = 2,
};

struct RunPiece
{
    RunPieceKind kind = RunPieceKind::Text;
    // Byte range in the source text.
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    // Source characters (code points) the piece stands for.
    std::uint64_t sourceChars = 0;
};

// The pieces cover the text in order without gaps. Only a lead byte decides
// a character's length; malformed sequences pass through as Text pieces.
void forEachRunPiece(const std::string &text, const std::function<void(const RunPiece &)> &callback);
// Every line-break marker becomes a carriage return and the token
// kLiteralBackslashText; rewriting the result again changes nothing.
std::string rewriteRunMarkers(const std::string &text);

}  // namespace text_engine
