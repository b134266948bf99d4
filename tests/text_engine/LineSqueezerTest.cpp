#include "text_engine/LineSqueezer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace text_engine;

namespace {

// Glyphs with the given advances, followed by an empty glyph so that the last
// real glyph's own saving shows in the line's end.
std::vector<PlacedGlyph> lineOf(const std::vector<double> &advances)
{
    std::vector<PlacedGlyph> glyphs;
    double x = 0.0;
    for (double advance : advances) {
        x += advance;
        PlacedGlyph glyph;
        glyph.x_end = x;
        glyphs.push_back(glyph);
    }
    PlacedGlyph end;
    end.x_end = x;
    glyphs.push_back(end);
    return glyphs;
}

std::vector<double> repeated(std::vector<double> advances, int count, double advance)
{
    advances.insert(advances.end(), static_cast<std::size_t>(count), advance);
    return advances;
}

}  // namespace

TEST(LineSqueezerTest, MinimumSqueezeFollowsTheAmount)
{
    EXPECT_DOUBLE_EQ(LineSqueezer(0).minSqueeze, 0.8);
    EXPECT_DOUBLE_EQ(LineSqueezer(25).minSqueeze, 0.8);
    EXPECT_DOUBLE_EQ(LineSqueezer(50).minSqueeze, 0.65);
    EXPECT_DOUBLE_EQ(LineSqueezer(75).minSqueeze, 0.5);
    EXPECT_DOUBLE_EQ(LineSqueezer(100).minSqueeze, 0.5);
}

TEST(LineSqueezerTest, TailStartsEarlierTheMoreTheLineOverflows)
{
    struct Case
    {
        double width;
        double start;
        std::vector<double> advances;
    };
    // Each line has a glyph boundary exactly where squeezing starts.
    const Case cases[] = {{106.0, 70.0, repeated(repeated({}, 7, 10.0), 4, 9.0)},
        {130.0, 50.0, repeated({10, 10, 10, 10, 10, 1, 1, 1, 1}, 1, 76.0)},
        {101.0, 80.0, repeated(repeated({}, 8, 10.0), 3, 7.0)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        std::vector<PlacedGlyph> glyphs = lineOf(c.advances);
        const std::vector<PlacedGlyph> before = glyphs;
        LineSqueezer squeezer(100);
        EXPECT_TRUE(squeezer.squeezeLine(glyphs, c.width, 100.0));
        EXPECT_EQ(squeezer.status, 1);
        EXPECT_DOUBLE_EQ(squeezer.startX, c.start);
        EXPECT_DOUBLE_EQ(squeezer.width, c.width);
        EXPECT_LE(glyphs.back().x_end, 100.0);
        EXPECT_GE(glyphs.back().x_end, 97.0 - 1e-9);
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            SCOPED_TRACE(i);
            if (before[i].x_end <= c.start) {
                // Before the tail nothing moves.
                EXPECT_EQ(glyphs[i].x_end, before[i].x_end);
                EXPECT_EQ(glyphs[i].squeeze, 1.0);
            } else {
                EXPECT_GE(glyphs[i].squeeze, 0.5);
            }
        }
        // The compression grows along the tail.
        EXPECT_LT(glyphs[glyphs.size() - 2].squeeze, 1.0);
    }
}

TEST(LineSqueezerTest, FittingLineOrNoAmountIsUnchanged)
{
    for (const auto &[amount, width] : {std::pair {50, 90.0}, std::pair {0, 150.0}, std::pair {-3, 150.0}}) {
        SCOPED_TRACE(amount);
        std::vector<PlacedGlyph> glyphs = lineOf(repeated({}, 15, 10.0));
        LineSqueezer squeezer(amount);
        EXPECT_TRUE(squeezer.squeezeLine(glyphs, width, 100.0));
        EXPECT_EQ(squeezer.status, 0);
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            EXPECT_EQ(glyphs[i].x_end, std::min(10.0 * static_cast<double>(i + 1), 150.0));
            EXPECT_EQ(glyphs[i].squeeze, 1.0);
        }
    }
    std::vector<PlacedGlyph> none;
    EXPECT_TRUE(LineSqueezer(50).squeezeLine(none, 120.0, 100.0));
}

TEST(LineSqueezerTest, BlanksMoveButKeepTheirWidth)
{
    std::vector<PlacedGlyph> glyphs = lineOf(repeated(repeated({}, 7, 10.0), 4, 9.0));
    glyphs[9].is_blank = true;
    const double blankEnd = glyphs[9].x_end;
    LineSqueezer squeezer(100);
    EXPECT_TRUE(squeezer.squeezeLine(glyphs, 106.0, 100.0));
    EXPECT_EQ(glyphs[9].squeeze, 1.0);
    EXPECT_LT(glyphs[9].x_end, blankEnd);
    EXPECT_LT(glyphs[8].squeeze, 1.0);
}

TEST(LineSqueezerTest, WholeLineWhenTheTailIsNotEnough)
{
    // The tail's glyphs start past the start point, so squeezing them alone falls short.
    std::vector<PlacedGlyph> glyphs = lineOf(repeated({}, 10, 10.6));
    LineSqueezer squeezer(100);
    const bool fits = squeezer.squeezeLine(glyphs, 106.0, 100.0);
    EXPECT_EQ(squeezer.status, 2);
    EXPECT_EQ(squeezer.startX, 0.0);
    EXPECT_EQ(fits, glyphs.back().x_end <= 100.0);
    EXPECT_TRUE(fits);
    EXPECT_EQ(glyphs[0].squeeze, 1.0);
    EXPECT_LT(glyphs[1].squeeze, 1.0);
    // A glyph's own saving moves only the glyphs after it.
    EXPECT_DOUBLE_EQ(glyphs[1].x_end, 21.2);
    EXPECT_LT(glyphs[2].x_end, 31.8);
}

TEST(LineSqueezerTest, NeverBelowTheMinimum)
{
    // Twice too wide: squeezed as far as allowed, and still reported as not fitting.
    std::vector<PlacedGlyph> glyphs = lineOf(repeated({}, 10, 20.0));
    LineSqueezer squeezer(100);
    EXPECT_FALSE(squeezer.squeezeLine(glyphs, 200.0, 100.0));
    EXPECT_EQ(squeezer.status, 2);
    double smallest = 1.0;
    for (const PlacedGlyph &glyph : glyphs)
        smallest = std::min(smallest, glyph.squeeze);
    EXPECT_DOUBLE_EQ(smallest, 0.5);
    EXPECT_GT(glyphs.back().x_end, 100.0);
}
