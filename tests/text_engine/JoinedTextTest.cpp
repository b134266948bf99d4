#include "JoinedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace text_engine;

namespace {

using Pieces = std::vector<std::string>;

TEST(JoinedTextTest, JoinRecordsWhereEachPieceLies)
{
    const JoinedText joined = joinSegmentTexts({"ab", "", "cd"});
    EXPECT_EQ(joined.text, "abcd");
    EXPECT_EQ(joined.starts, (std::vector<std::size_t> {0, 2, 2}));
    EXPECT_EQ(joined.lengths, (std::vector<std::size_t> {2, 0, 2}));
}

TEST(JoinedTextTest, ReplacedTextGoesToThePieceHoldingTheStretchsLastByte)
{
    struct Case
    {
        const char *what;
        Pieces pieces;
        std::vector<TextReplacement> replacements;
        Pieces expected;
    };
    const Case cases[] = {
        {"no replacements", {"ab", "", "cd"}, {}, {"ab", "", "cd"}},
        {"inside one piece", {"x{{a}}y", "z"}, {{1, 5, "Ann"}}, {"xAnny", "z"}},
        {"across two pieces", {"Dear {{na", "me}},"}, {{5, 8, "Ann"}}, {"Dear ", "Ann,"}},
        {"a piece wholly inside", {"a{{", "na", "me}}b"}, {{1, 8, "V"}}, {"a", "", "Vb"}},
        {"stretch ending a piece", {"{{a}}", "b"}, {{0, 5, "V"}}, {"V", "b"}},
        {"empty replacement", {"{{nextrow}}", "x"}, {{0, 11, ""}}, {"", "x"}},
        {"unsorted list", {"{{a}} {{b}}"}, {{6, 5, "B"}, {0, 5, "A"}}, {"A B"}},
        {"longer and shorter texts", {"{{a}}", "-", "{{b}}"}, {{0, 5, "long value"}, {6, 5, ""}},
            {"long value", "-", ""}},
        {"overlap skipped", {"abcdef"}, {{1, 3, "X"}, {2, 3, "Y"}}, {"aXef"}},
        {"range cut at the end", {"ab", "cd"}, {{3, 10, "X"}}, {"ab", "cX"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(applyReplacements(joinSegmentTexts(c.pieces), c.replacements), c.expected);
    }
}

TEST(JoinedTextTest, PieceCountAndOrderNeverChange)
{
    JoinedText joined = joinSegmentTexts({"a", "b", "c"});
    // A piece recorded beyond the text gives an empty text, not a fault.
    joined.starts.push_back(10);
    joined.lengths.push_back(3);
    const Pieces pieces = applyReplacements(joined, {{0, 3, "XYZW"}});
    EXPECT_EQ(pieces, (Pieces {"", "", "XYZW", ""}));
}

}  // namespace
