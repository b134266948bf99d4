/*
 * Runs a table of texts through both marker functions: one cuts a text into typed pieces, the
 * other returns the text with its markers rewritten. The split helper collects the callback's
 * pieces into comparable values, and each row is checked against both results. Rewritten text is
 * fed in a second time and must come back unchanged.
 */
#include "RunMarkers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace text_engine;

namespace {

struct Piece
{
    RunPieceKind kind;
    std::uint64_t offset;
    std::uint64_t length;
    std::uint64_t sourceChars;
    bool operator==(const Piece &) const = default;
};

// Lets gtest print the fields of a piece when a comparison fails, instead of its raw bytes.
std::ostream &operator<<(std::ostream &out, const Piece &piece)
{
    return out << "{" << static_cast<int>(piece.kind) << ", " << piece.offset << ", " << piece.length << ", "
               << piece.sourceChars << "}";
}

std::vector<Piece> split(const std::string &text)
{
    std::vector<Piece> pieces;
    forEachRunPiece(text, [&](const RunPiece &p) {
        pieces.push_back({p.kind, p.offset, p.length, p.sourceChars});
    });
    return pieces;
}

constexpr auto T = RunPieceKind::Text;
constexpr auto N = RunPieceKind::Newline;
constexpr auto L = RunPieceKind::LiteralBackslash;

struct Case
{
    const char *name;
    std::string text;
    std::vector<Piece> pieces;
    std::string rewritten;
};

TEST(RunMarkersTest, SplitsAndRewritesMarkers)
{
    // U+2060, the word joiner. It follows the backslash that replaces a token, so that an "r"
    // after the token is not read as a line break on the next pass.
    const std::string joiner = "\xE2\x81\xA0";
    // Offsets and lengths count bytes, while the last number counts source characters: the snake
    // is {N, 1, 4, 1}, four bytes but one character. Broken or cut-off sequences become one-byte
    // text pieces. Some literals are split in two because a hex escape would otherwise swallow the
    // following "a" or "b".
    const Case cases[] = {
        {"empty", "", {}, ""},
        {"token between letters", "a{{\\}}b", {{T, 0, 1, 1}, {L, 1, 5, 5}, {T, 6, 1, 1}},
            "a\\" + joiner + "b"},
        {"backslash r", "a\\r", {{T, 0, 1, 1}, {N, 1, 2, 2}}, "a\r"},
        {"trailing backslash", "a\\", {{T, 0, 1, 1}, {T, 1, 1, 1}}, "a\\"},
        {"backslash does not escape a backslash", "\\\\r", {{T, 0, 1, 1}, {N, 1, 2, 2}}, "\\\r"},
        {"CR LF", "\r\n", {{N, 0, 1, 1}, {T, 1, 1, 1}}, "\r\n"},
        {"snake marker",
            "a\xF0\x9F\x90\x8D"
            "b",
            {{T, 0, 1, 1}, {N, 1, 4, 1}, {T, 5, 1, 1}}, "a\rb"},
        {"token and one more brace", "{{\\}}}", {{L, 0, 5, 5}, {T, 5, 1, 1}}, "\\" + joiner + "}"},
        {"token without its last brace", "{{\\}", {{T, 0, 1, 1}, {T, 1, 1, 1}, {T, 2, 1, 1}, {T, 3, 1, 1}},
            "{{\\}"},
        {"three-byte lead at the end", "a\xE2", {{T, 0, 1, 1}, {T, 1, 1, 1}}, "a\xE2"},
        {"multi-byte characters", "\xC3\xA9\xE2\x82\xAC", {{T, 0, 2, 1}, {T, 2, 3, 1}},
            "\xC3\xA9\xE2\x82\xAC"},
        {"stray continuation byte",
            "\x80"
            "a",
            {{T, 0, 1, 1}, {T, 1, 1, 1}},
            "\x80"
            "a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(split(c.text), c.pieces);
        const std::string once = rewriteRunMarkers(c.text);
        EXPECT_EQ(once, c.rewritten);
        EXPECT_EQ(rewriteRunMarkers(once), once);
    }
}

TEST(RunMarkersTest, EmptyCallbackIsAProgrammingError)
{
    // The text must not be empty here: the exception comes from calling the empty function for the
    // first piece.
    EXPECT_THROW(forEachRunPiece("a", {}), std::bad_function_call);
}

}  // namespace
