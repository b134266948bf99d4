/*
 * Parses SVG path data into a list of cubic Bézier segments, with lines, quadratics and arcs all
 * converted to that one form. A table pairs each input string with the segments it must give,
 * including incomplete and malformed data, and further tests cover arc splitting, the exceptions
 * for unreadable numbers and independence from the process locale. The comparisons go through two
 * helpers, one that writes a straight line as a cubic and one that checks lists point by point.
 */
#include <gtest/gtest.h>

#include "svg/PathDataReader.h"

#include <clocale>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tracewright;

namespace {

// A straight line as a cubic has its controls at one third and two thirds of the way: from (0, 0)
// to (3, 3) they are (1, 1) and (2, 2).
BezierSegment lineOf(Point a, Point b)
{
    return {a, {(2 * a.x + b.x) / 3, (2 * a.y + b.y) / 3}, {(a.x + 2 * b.x) / 3, (a.y + 2 * b.y) / 3}, b};
}

void expectSegments(const std::vector<BezierSegment> &actual, const std::vector<BezierSegment> &expected)
{
    // Stops the helper before the loop could index past the shorter list. ASSERT macros return
    // from the function they stand in, which must be void.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        const Point got[] = {actual[i].start, actual[i].control1, actual[i].control2, actual[i].end};
        const Point want[] = {expected[i].start, expected[i].control1, expected[i].control2, expected[i].end};
        for (int p = 0; p < 4; ++p) {
            // The tolerance leaves room for expected values written with six decimals, such as
            // 13.333333.
            EXPECT_NEAR(got[p].x, want[p].x, 1e-4) << "point " << p;
            EXPECT_NEAR(got[p].y, want[p].y, 1e-4) << "point " << p;
        }
    }
}

}  // namespace

TEST(PathDataReader, CommandsBecomeCubics)
{
    const double k = 5.5228475;  // 10 × 4/3 tan(π/8)
    struct Case
    {
        const char *data;
        std::vector<BezierSegment> expected;
    };
    // A missing last y counts as 0, while a C or Q without all its points gives no segment. T
    // mirrors the previous control: (5, 5) about (10, 0) is (15, -5), which as a cubic gives 10 +
    // 2/3 × 5 = 13.33 and -3.33. S without a curve before it uses the current point as first
    // control. An arc with a zero radius becomes a line.
    const Case cases[] = {
        {"M 10 20 L 30 40", {lineOf({10, 20}, {30, 40})}},
        {"M0 0 L10-5", {lineOf({0, 0}, {10, 0})}},  // "10-5" is one token
        {"M 0 0 L 10", {lineOf({0, 0}, {10, 0})}}, {"M 0 0 L Z", {lineOf({0, 0}, {0, 0})}}, {"M 10 10", {}},
        {"M 0 0 Z", {lineOf({0, 0}, {0, 0})}}, {"m 1 1 2 2", {lineOf({1, 1}, {3, 3})}},
        {"L 5 5", {lineOf({0, 0}, {5, 5})}}, {"M 0 0 C 1 1 2 2", {}}, {"M 1.2.3 4", {}},
        {"M 0 0 L 1e-3 1e", {lineOf({0, 0}, {0.001, 1})}},
        {"M 0 0 h 5 v 5 H 1 V 0",
            {lineOf({0, 0}, {5, 0}), lineOf({5, 0}, {5, 5}), lineOf({5, 5}, {1, 5}), lineOf({1, 5}, {1, 0})}},
        {"M 0 0 L 1 1 2 2 3", {lineOf({0, 0}, {1, 1}), lineOf({1, 1}, {2, 2}), lineOf({2, 2}, {3, 0})}},
        {"M 0 0 Q 5 5 10 0 T 20 0",
            {{{0, 0}, {10.0 / 3, 10.0 / 3}, {20.0 / 3, 10.0 / 3}, {10, 0}},
                {{10, 0}, {13.333333, -3.333333}, {16.666667, -3.333333}, {20, 0}}}},
        {"M 0 0 S 5 5 10 0", {{{0, 0}, {0, 0}, {5, 5}, {10, 0}}}},
        {"M 0 0 C 1 2 3 4 5 6 s 1 1 2 2",
            {{{0, 0}, {1, 2}, {3, 4}, {5, 6}}, {{5, 6}, {7, 8}, {6, 7}, {7, 8}}}},
        {"M 0 0 A 10 10 0 0 1 10 10", {{{0, 0}, {k, 0}, {10, 10 - k}, {10, 10}}}},
        {"M 0 0 A 0 10 0 0 1 10 10", {lineOf({0, 0}, {10, 10})}},
        {"M 3 3 A 5 5 0 0 1 3 3", {lineOf({3, 3}, {3, 3})}}, {"M 0 0 Q 1 1", {}},
        {"M 0 0 x L 1 1 ;", {lineOf({0, 0}, {1, 1})}},  // stray letters and punctuation drop out
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        expectSegments(parse_path_data(c.data), c.expected);
    }
}

TEST(PathDataReader, ArcsSplitIntoQuarterTurns)
{
    const std::vector<BezierSegment> big = parse_path_data("M 0 0 A 10 10 0 1 0 10 10");
    // The chord from (0, 0) to (10, 10) spans a quarter of a circle of radius 10. The large-arc
    // flag picks the other 270 degrees, hence three pieces.
    ASSERT_EQ(big.size(), 3u);
    EXPECT_EQ(big[0].start, (Point {0, 0}));
    // Compared exactly, so neighbouring pieces share the same point without a rounding gap.
    for (size_t i = 1; i < big.size(); ++i)
        EXPECT_EQ(big[i].start, big[i - 1].end);
    EXPECT_NEAR(big.back().end.x, 10, 1e-9);
    EXPECT_NEAR(big.back().end.y, 10, 1e-9);

    // Too small radii grow to fit: a half turn in two pieces.
    EXPECT_EQ(parse_path_data("M 0 0 A 1 1 0 0 1 10 0").size(), 2u);
    // The next command starts where the arc was asked to end.
    const std::vector<BezierSegment> then = parse_path_data("M 0 0 A 10 10 0 0 1 10 10 L 20 10");
    // Exact again: an end point computed from the arc's angles could be off by rounding.
    ASSERT_EQ(then.size(), 2u);
    EXPECT_EQ(then[1].start, (Point {10, 10}));
}

TEST(PathDataReader, UnreadableNumbersThrow)
{
    // Only five of the arc's seven values come before the L. Unlike a short C or Q, this throws.
    EXPECT_THROW(parse_path_data("M 0 0 A 1 1 0 0 1 L 5 5"), std::invalid_argument);
    EXPECT_THROW(parse_path_data("M 0 0 L 5 -"), std::invalid_argument);
    EXPECT_THROW(parse_path_data("M 0 0 7 L 1 1"), std::invalid_argument);  // the pair "7 L"
    EXPECT_THROW(parse_path_data("M 0 0 L 1e999 0"), std::out_of_range);
    // Hexadecimal and the other forms the C reader accepts.
    expectSegments(parse_path_data("M 0 0 L 0x10 2"), {lineOf({0, 0}, {16, 2})});
}

TEST(PathDataReader, DecimalPointWhateverTheLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text it points to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no comma locale here";
    const std::vector<BezierSegment> segments = parse_path_data("M 0 0 L 1.5 2.25");
    // Restored before the comparison, so a mismatch doesn't leave the comma locale set for later
    // tests.
    std::setlocale(LC_NUMERIC, previous.c_str());
    expectSegments(segments, {lineOf({0, 0}, {1.5, 2.25})});
}
