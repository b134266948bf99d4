/*
 * Parses SVG path data into contours and turns these into fixed-point glyph shapes, checking each
 * step by itself. parsePathContours resolves relative, shorthand and repeated commands to absolute
 * segments, or gives no value on bad input. buildGlyphShape goes on from the same text to rounded
 * integer coordinates plus a topology of contours and segments; isUsableShape tells whether that
 * worked. Two helpers go the other way, writing fixed-point numbers and contours back as text.
 */
#include "text_engine/GlyphShape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace text_engine;

TEST(GlyphShapeTest, LineAtEm1000StoresHundredthsOfUnits)
{
    const GlyphShape shape = buildGlyphShape("M 0 0 L 10 0", 1000.0);
    ASSERT_TRUE(isUsableShape(shape));
    // Two decimals at this em size, so 10 is stored as 1000; maxAbs below is in the same stored
    // units.
    EXPECT_EQ(shape.xs, (std::vector<std::int32_t> {0, 1000}));
    EXPECT_EQ(shape.ys, (std::vector<std::int32_t> {0, 0}));
    EXPECT_EQ(shape.decimals, 2);
    EXPECT_EQ(shape.maxAbs, 1000);
    ASSERT_EQ(shape.topology->contourClosed.size(), 1u);
    EXPECT_EQ(shape.topology->contourClosed[0], 0);
    EXPECT_EQ(shape.topology->pointCount, 2u);
}

TEST(GlyphShapeTest, RelativeMovetoRepeatsAsRelativeLineto)
{
    const auto contours = parsePathContours("m 10 10 20 0 z");
    ASSERT_TRUE(contours.has_value());
    ASSERT_EQ(contours->size(), 1u);
    const Contour &c = (*contours)[0];
    EXPECT_TRUE(c.closed);
    EXPECT_DOUBLE_EQ(c.startX, 10.0);
    EXPECT_DOUBLE_EQ(c.startY, 10.0);
    // The second pair after "m" is a line relative to the first, 10 + 20 = 30. The "z" sets the
    // closed flag and adds no segment of its own.
    ASSERT_EQ(c.segments.size(), 1u);
    EXPECT_DOUBLE_EQ(c.segments[0].x, 30.0);
    EXPECT_DOUBLE_EQ(c.segments[0].y, 10.0);
}

TEST(GlyphShapeTest, SmoothCubicReflectsThePreviousControlPoint)
{
    const auto contours = parsePathContours("M0,0C1,2,3,4,5,6S20,20,30,30");
    ASSERT_TRUE(contours.has_value());
    ASSERT_EQ(contours->size(), 1u);
    ASSERT_EQ((*contours)[0].segments.size(), 2u);
    const Segment &s = (*contours)[0].segments[1];
    EXPECT_EQ(s.kind, 2);
    // The control point before was 3,4 and the curve ended at 5,6, so the mirrored one is 2 * 5 -
    // 3 = 7 and 2 * 6 - 4 = 8.
    EXPECT_DOUBLE_EQ(s.c1x, 7.0);
    EXPECT_DOUBLE_EQ(s.c1y, 8.0);
    EXPECT_DOUBLE_EQ(s.c2x, 20.0);
    EXPECT_DOUBLE_EQ(s.x, 30.0);

    // Point order: start, then each segment's controls and end.
    const GlyphShape shape = buildGlyphShape("M0,0C1,2,3,4,5,6S20,20,30,30", 1000.0);
    ASSERT_TRUE(isUsableShape(shape));
    // One start point and three points for each of the two cubics make seven. The mirrored control
    // point is stored like a written one, as 700.
    EXPECT_EQ(shape.xs, (std::vector<std::int32_t> {0, 100, 300, 500, 700, 2000, 3000}));
}

TEST(GlyphShapeTest, SmoothQuadraticReflectsOnlyAfterAQuadratic)
{
    const auto contours = parsePathContours("M0 0 Q 5 10 10 0 T 20 0 L 30 0 T 40 0");
    ASSERT_TRUE(contours.has_value());
    const auto &segments = (*contours)[0].segments;
    ASSERT_EQ(segments.size(), 4u);
    // Mirrored from 5,10 about the end point 10,0: 2 * 10 - 5 = 15 and 0 - 10 = -10.
    EXPECT_DOUBLE_EQ(segments[1].c1x, 15.0);
    EXPECT_DOUBLE_EQ(segments[1].c1y, -10.0);
    // After a line the control point is the current point.
    EXPECT_DOUBLE_EQ(segments[3].c1x, 30.0);
    EXPECT_DOUBLE_EQ(segments[3].c1y, 0.0);
}

TEST(GlyphShapeTest, HorizontalVerticalAndDrawingAfterClosepath)
{
    // The "h" is relative, 1 + 4 = 5, while "V" is absolute.
    const auto contours = parsePathContours("M 1 1 h 4 V 9 z l 2 0");
    ASSERT_TRUE(contours.has_value());
    ASSERT_EQ(contours->size(), 2u);
    const auto &first = (*contours)[0].segments;
    ASSERT_EQ(first.size(), 2u);
    EXPECT_DOUBLE_EQ(first[0].x, 5.0);
    EXPECT_DOUBLE_EQ(first[0].y, 1.0);
    EXPECT_DOUBLE_EQ(first[1].x, 5.0);
    EXPECT_DOUBLE_EQ(first[1].y, 9.0);
    // A drawing command after a closepath starts a new contour at the closed one's start.
    const Contour &second = (*contours)[1];
    EXPECT_DOUBLE_EQ(second.startX, 1.0);
    // The closepath puts the current point back at 1,1, so the relative line ends at 1 + 2 = 3 and
    // not at 7.
    EXPECT_DOUBLE_EQ(second.segments[0].x, 3.0);
    EXPECT_FALSE(second.closed);
}

TEST(GlyphShapeTest, ContoursWithoutSegmentsAreDropped)
{
    const auto lone = parsePathContours("M 1 2");
    // An empty list isn't an error: the data was read correctly but draws nothing. A shape needs
    // at least one segment, so it still counts as unusable.
    ASSERT_TRUE(lone.has_value());
    EXPECT_TRUE(lone->empty());
    EXPECT_FALSE(isUsableShape(buildGlyphShape("M 1 2", 1000.0)));

    const auto two = parsePathContours("M 1 2 M 3 4 L 5 6");
    ASSERT_TRUE(two.has_value());
    ASSERT_EQ(two->size(), 1u);
    EXPECT_DOUBLE_EQ((*two)[0].startX, 3.0);
    EXPECT_DOUBLE_EQ((*two)[0].startY, 4.0);
}

TEST(GlyphShapeTest, BadPathDataIsUnusable)
{
    // These include an unsupported arc, drawing before any moveto, numbers without a command,
    // incomplete pairs, a number too large for a double, a stray character and the word "inf",
    // which number parsers often accept.
    for (const char *data : {"M 0 0 A 5 5 0 0 1 10 0", "L 1 2", "M 0 0 Z 5 5", "5 5", "M 0", "M 0 0 L 1",
             "M 0 0 L 1e999 0", "M 0 0 L 1 2 # 3", "Z", "M 0 0 L inf 0"}) {
        SCOPED_TRACE(data);
        EXPECT_FALSE(parsePathContours(data).has_value());
        const GlyphShape shape = buildGlyphShape(data, 1000.0);
        EXPECT_FALSE(isUsableShape(shape));
        // Set even on failure, so callers find the usual value for em 1000.
        EXPECT_EQ(shape.decimals, 2);
    }
}

TEST(GlyphShapeTest, EmSizeSetsDecimalsAndRange)
{
    struct Case
    {
        double em;
        double usedEm;
        int decimals;
    };
    // Zero, negative, NaN and too large em sizes fall back to 1000. The other results fit the
    // fewest decimals that bring em * 10^decimals to at least 100,000: 2048 needs 2, 100 needs 3,
    // 1 needs 5 and 1,000,000 none.
    const Case cases[] = {{0.0, 1000.0, 2}, {-5.0, 1000.0, 2}, {2'000'000.0, 1000.0, 2},
        {std::numeric_limits<double>::quiet_NaN(), 1000.0, 2}, {2048.0, 2048.0, 2}, {100.0, 100.0, 3},
        {1.0, 1.0, 5}, {1'000'000.0, 1'000'000.0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.em);
        const GlyphShape shape = buildGlyphShape("M 0 0 L 1.5 -2.25", c.em);
        ASSERT_TRUE(isUsableShape(shape));
        EXPECT_EQ(shape.unitsPerEm, c.usedEm);
        EXPECT_EQ(shape.decimals, c.decimals);
    }

    // At em 1 a coordinate of 30,000 leaves the fixed-point range.
    const GlyphShape far = buildGlyphShape("M 0 0 L 30000 0", 1.0);
    // Five decimals make 30,000 into 3,000,000,000, more than a 32-bit integer holds. The 20,000
    // below becomes 2,000,000,000 and still fits.
    EXPECT_FALSE(isUsableShape(far));
    EXPECT_EQ(far.decimals, 5);
    EXPECT_TRUE(isUsableShape(buildGlyphShape("M 0 0 L 20000 0", 1.0)));
}

TEST(GlyphShapeTest, RoundsHalfAwayFromZero)
{
    // Em 1,000,000 keeps whole units, so the halves are exact.
    const GlyphShape shape = buildGlyphShape("M 0.5 -0.5 L -1.5 2.5", 1'000'000.0);
    ASSERT_TRUE(isUsableShape(shape));
    // Rounding halves to even would give 0 for 0.5 and 2 for 2.5, so these values tell the two
    // rules apart.
    EXPECT_EQ(shape.xs, (std::vector<std::int32_t> {1, -2}));
    EXPECT_EQ(shape.ys, (std::vector<std::int32_t> {-1, 3}));
    // The largest size over both axes, here from the y of 2.5.
    EXPECT_EQ(shape.maxAbs, 3);
}

TEST(GlyphShapeTest, LongestContourByApproximateLength)
{
    // Second and third contours tie: the first of them wins.
    const GlyphShape shape = buildGlyphShape("M 0 0 L 1 0 M 0 0 L 0 5 M 9 9 L 9 14 M 0 0 Q 1 1 2 0", 1000.0);
    ASSERT_TRUE(isUsableShape(shape));
    EXPECT_EQ(shape.topology->longestContour, 1u);
    // Start indexes into the flat point and segment lists. A line contour has two points and the
    // quadratic has three, nine in all.
    EXPECT_EQ(shape.topology->contourFirstPoint, (std::vector<std::int32_t> {0, 2, 4, 6}));
    EXPECT_EQ(shape.topology->contourFirstSegment, (std::vector<std::int32_t> {0, 1, 2, 3}));
    // Lines are 0 and quadratics 1; cubics are 2, as checked further up.
    EXPECT_EQ(shape.topology->segmentKinds, (std::vector<std::int32_t> {0, 0, 0, 1}));
    EXPECT_EQ(shape.topology->pointCount, 9u);
}

TEST(GlyphShapeTest, FixedPointText)
{
    struct Case
    {
        std::int64_t value;
        int decimals;
        const char *text;
    };
    // Trailing zeros are dropped, along with the point if nothing is left after it. Decimals are
    // held to 0 to 5, so 9 acts as 5 and -3 as 0. The smallest 64-bit value is here because its
    // positive counterpart doesn't fit in the type.
    const Case cases[] = {{1500, 3, "1.5"}, {-1, 3, "-0.001"}, {0, 3, "0"}, {12340, 2, "123.4"},
        {12345, 2, "123.45"}, {12300, 2, "123"}, {-5, 2, "-0.05"}, {7, 9, "0.00007"}, {-42, -3, "-42"},
        {std::numeric_limits<std::int64_t>::min(), 0, "-9223372036854775808"},
        {std::numeric_limits<std::int64_t>::max(), 5, "92233720368547.75807"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Starts non-empty to show that the number is appended and what was there is kept.
        std::string out = "x";
        appendFixedPoint(out, c.value, c.decimals);
        EXPECT_EQ(out, std::string("x") + c.text);
    }
    EXPECT_EQ(pow10ForDecimals(3), 1000.0);
    EXPECT_EQ(pow10ForDecimals(9), 100000.0);
    EXPECT_EQ(pow10ForDecimals(-1), 1.0);
}

TEST(GlyphShapeTest, WritesPathDataInFontUnits)
{
    const auto contours = parsePathContours("M 0 0 L 10.256 -0.001 Q 1 2 3 4 C 1 2 3 4 5 6 Z m 1 1 l 2.5 0");
    ASSERT_TRUE(contours.has_value());
    // Relative commands come out absolute: after the "Z" the point is 0,0, so the move goes to 1,1
    // and the line to 3.5,1. The -0.001 rounds to a plain 0 without a minus sign.
    EXPECT_EQ(writePathData(*contours, 2), "M0 0 L10.26 0 Q1 2 3 4 C1 2 3 4 5 6 Z M1 1 L3.5 1");
    EXPECT_EQ(writePathData(*contours, 0), "M0 0 L10 0 Q1 2 3 4 C1 2 3 4 5 6 Z M1 1 L4 1");
    EXPECT_EQ(writePathData({}, 2), "");
}
