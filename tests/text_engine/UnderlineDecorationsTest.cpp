/*
 * Tests the path of an underline from placed glyphs to SVG path data: glyphs and styles are
 * collected into segments, a segment gets its baseline and offset, and a seed and an amount turn
 * it into a polyline. Nothing is random, since each variation is a hash of the seed, so strokes
 * can be compared exactly. Besides single bounds, the stroke is checked point by point against a
 * second computation written out here. Lengths scale with the glyph size u, which is 10 in most
 * tests, and y grows downwards.
 */
#include "text_engine/UnderlineDecorations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace text_engine;

namespace {

// As the drop limit this stands for "no limit given", which differs from infinite room: the first
// yields the smallest offset, the second the largest.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Written out here from the definition, apart from the engine's helpers.
double referenceDraw(std::uint32_t v)
{
    // Only whole-number steps on 32 bits, so the result is the same on each platform. The last
    // line keeps 24 bits and divides by 2^24, which gives a value from 0 up to but not including
    // 1; the input 0 gives exactly 0.
    std::uint32_t h = v ^ (v >> 16);
    h *= 0x85EBCA6BU;
    h ^= h >> 13;
    h *= 0xC2B2AE35U;
    return static_cast<double>((h & 0xFFFFFFU) ^ (h >> 16)) / 16777216.0;
}

// Glyphs of one line from a pattern: a letter is an inked glyph, " " a
// blank; each glyph is 6 px wide at pen x, char index its position, y the
// baseline.
std::vector<PlacedGlyph> glyphsOf(
    const std::string &pattern, std::uint64_t firstIndex, double baseline = 50.0)
{
    std::vector<PlacedGlyph> glyphs;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        PlacedGlyph glyph;
        glyph.advance = 6.0;
        // The index continues from the piece before, so the pens do as well: with firstIndex 3 the
        // first glyph runs from 18 to 24.
        glyph.x_end = 6.0 * static_cast<double>(firstIndex + i + 1);
        glyph.y = baseline;
        glyph.is_blank = pattern[i] == ' ';
        glyph.char_index = firstIndex + i;
        glyphs.push_back(glyph);
    }
    return glyphs;
}

// "u" underlined, "-" plain, one style per character.
std::vector<CharStyle> stylesOf(const std::string &marks)
{
    // The position in `marks` is the char index of the glyph. Fewer marks than glyphs leave the
    // last glyphs without a style, which one of the cases relies on.
    std::vector<CharStyle> styles;
    for (const char mark : marks) {
        CharStyle style;
        style.font_size = 10.0;
        style.underline = mark == 'u';
        styles.push_back(style);
    }
    return styles;
}

DecorationItem item(
    double left, double baseline, double size = 10.0, bool shifted = false, bool blank = false)
{
    return {left, left + 6.0, baseline, size, shifted, blank};
}

// A flat, unshifted run of n glyphs of size 10 on baseline 50.
DecorationSegment flatSegment(int n, std::uint32_t seed)
{
    // With every glyph on one baseline and of one size, the expected values follow from plain
    // arithmetic: n glyphs span 0 to 6n, and u is 10.
    DecorationSegment segment;
    for (int i = 0; i < n; ++i)
        segment.items.push_back(item(6.0 * i, 50.0));
    segment.seed = seed;
    return segment;
}

TEST(UnderlineDecorations, SegmentsPerUnderlinedStretch)
{
    struct Case
    {
        const char *what;
        std::vector<std::string> pieces;
        std::string marks;
        bool trimLeading;
        std::vector<std::size_t> itemCounts;
    };
    // Blanks at the end of the line are dropped, but a blank followed by plain text is kept. For
    // "uu-uuu" over ab, cd and ef the plain c ends the first stretch after 2 glyphs, and d, e and
    // f form the second across a piece boundary.
    const Case cases[] = {
        {"trailing blanks of the line's end get no stroke", {"ab  "}, "uuuu", false, {2}},
        {"a blank before plain text stays under the stroke", {"ab c"}, "uuu-", false, {3}},
        {"only blanks at the line's end give nothing", {"ab  "}, "--uu", false, {}},
        {"piece boundaries don't close a stretch", {"ab ", "cd"}, "uuuuu", false, {5}},
        {"plain text closes one", {"ab", "cd", "ef"}, "uu-uuu", false, {2, 3}},
        {"leading blanks kept without trimming", {"  ab"}, "uuuu", false, {4}},
        {"leading blanks at the line's start trimmed", {"  ab"}, "uuuu", true, {2}},
        {"trimming only at the line's start", {"x  ab"}, "-uuuu", true, {4}},
        {"a glyph without style closes the stretch", {"abcd"}, "uu", false, {2}},
        {"nothing underlined", {"abc"}, "---", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<PlacedGlyph>> pieces;
        // Runs on over the pieces, because the styles are looked up by position in the whole line
        // and not in the piece.
        std::uint64_t index = 0;
        for (const std::string &piece : c.pieces) {
            pieces.push_back(glyphsOf(piece, index));
            index += piece.size();
        }
        const std::vector<DecorationSegment> segments
            = collectDecorationSegments(pieces, stylesOf(c.marks), c.trimLeading);
        ASSERT_EQ(segments.size(), c.itemCounts.size());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            EXPECT_EQ(segments[i].items.size(), c.itemCounts[i]);
            // Collecting leaves the seed at 0; it is up to the caller to set one before drawing.
            EXPECT_EQ(segments[i].seed, 0u);
        }
    }
}

TEST(UnderlineDecorations, ItemsCarryTheGlyphsGeometryAndStyle)
{
    std::vector<PlacedGlyph> glyphs = glyphsOf("a b", 0, 40.0);
    // The squeeze narrows the glyph from its left edge: 0 + 6 · 0.5 puts the right edge at 3.
    glyphs[0].squeeze = 0.5;
    glyphs[2].y = 37.5;
    std::vector<CharStyle> styles = stylesOf("uuu");
    styles[2].font_size = 7.0;
    styles[2].baseline_shift = 0.3;
    const std::vector<DecorationSegment> segments = collectDecorationSegments({glyphs}, styles, false);
    ASSERT_EQ(segments.size(), 1u);
    const std::vector<DecorationItem> &items = segments[0].items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].left, 0.0);
    EXPECT_EQ(items[0].right, 3.0);
    EXPECT_TRUE(items[1].blank);
    EXPECT_EQ(items[2].left, 12.0);
    EXPECT_EQ(items[2].baseline, 37.5);
    EXPECT_EQ(items[2].size, 7.0);
    EXPECT_TRUE(items[2].shifted);
    EXPECT_FALSE(items[0].shifted);
}

TEST(UnderlineDecorations, BaselineAndOffset)
{
    DecorationSegment mixed;
    // Two glyphs are left to decide, at 50 and 52, and the result is 52. The large size 30 of the
    // raised glyph must not enter u either, so u stays 10 and the offset is 0.06u + 0.042u below
    // the baseline.
    mixed.items
        = {item(0, 50.0), item(6, 52.0), item(12, 58.0, 10.0, false, true), item(18, 60.0, 30.0, true)};
    // The blank and the raised glyph decide nothing, neither baseline nor size.
    EXPECT_EQ(decorationBaselineY(mixed), 52.0);
    EXPECT_NEAR(underlineOffset(mixed, 0.0, kNaN), 52.0 + 0.6 + 0.42, 1e-12);

    DecorationSegment allShifted;
    // When every glyph is shifted they all count after all, as there would be nothing else to go
    // by. Sizes 6 and 10 give u = 8.
    allShifted.items = {item(0, 40.0, 6.0, true), item(6, 44.0, 10.0, true)};
    EXPECT_EQ(decorationBaselineY(allShifted), 44.0);
    EXPECT_NEAR(underlineOffset(allShifted, 0.0, kNaN), 44.0 + 0.06 * 8 + 0.042 * 8, 1e-12);

    DecorationSegment allBlank;
    allBlank.items = {item(0, 50.0, 10.0, false, true), item(6, 53.0, 10.0, false, true)};
    EXPECT_EQ(decorationBaselineY(allBlank), 53.0);

    EXPECT_EQ(decorationBaselineY(DecorationSegment {}), 0.0);
    EXPECT_EQ(underlineOffset(DecorationSegment {}, 0.5, kNaN), 0.0);

    // u = 10 on baseline 50: offset below the baseline for amount and room.
    struct Case
    {
        double amount;
        double maxDrop;
        double below;
    };
    // The first number is the gap to the rest line, the second the depth (0.15 · amount + 0.042)u
    // that wave and hook can add. With 5 px of room the gap is the smaller of 5 − 0.42 and 0.45 ·
    // 5 = 2.25, and it is held between the floor 0.06u = 0.6 and the cap 0.28u = 2.8.
    const Case cases[] = {
        {0.0, kNaN, 0.6 + 0.42},  // no limit: the floor
        {kNaN, kNaN, 0.6 + 0.42},  // NaN amount counts as 0
        {0.0, kInf, 2.8 + 0.42},  // infinite room: the cap
        {0.0, 5.0, 2.25 + 0.42},  // 0.45 of the room
        {0.0, 1.0, 0.6 + 0.42},  // the floor wins over a tight room
        {0.0, 2.0, 0.9 + 0.42},
        {0.0, -kInf, 0.6 + 0.42},
        {1.0, 10.0, 2.8 + 1.92},  // min(10 − 1.92, 4.5) capped at 0.28u
        {3.0, 10.0, 2.8 + 1.92},  // amount held at 1
        {-1.0, 5.0, 2.25 + 0.42},
    };
    const DecorationSegment flat = flatSegment(3, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " " << c.maxDrop);
        EXPECT_NEAR(underlineOffset(flat, c.amount, c.maxDrop) - 50.0, c.below, 1e-12);
    }
}

TEST(UnderlineDecorations, PathData)
{
    // One M for the first point and an L for each further one. Numbers are in short form, so 1e7
    // becomes 1e+07, and no points give an empty string.
    EXPECT_EQ(polylinePathData({{1.0, 2.0}, {3.5, 4.0}}), "M 1 2 L 3.5 4");
    EXPECT_EQ(polylinePathData({{-0.25, 1e7}}), "M -0.25 1e+07");
    EXPECT_EQ(polylinePathData({}), "");
}

TEST(UnderlineDecorations, StrokeIsRepeatableAndKeepsItsBounds)
{
    for (const double amount : {0.0, 0.15, 0.6, 1.0}) {
        for (const std::uint32_t seed : {0u, 1u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
            SCOPED_TRACE(testing::Message() << amount << " seed " << seed);
            const DecorationSegment segment = flatSegment(8, seed);
            const Polyline points = buildUnderlinePolylines(segment, amount, kNaN, -kInf, kInf);
            // A run of 48 px would need about 25 points at 0.2u apart, so the lower limit of 64
            // applies.
            ASSERT_GE(points.size(), 64u);
            ASSERT_LE(points.size(), 400u);
            const Polyline again = buildUnderlinePolylines(segment, amount, kNaN, -kInf, kInf);
            ASSERT_EQ(polylinePathData(points), polylinePathData(again));

            const double u = 10.0;
            const double a = amount;
            // Each end moves by its own draw, taken from the seed combined with a constant for
            // that end. A draw from 0 to 1 is stretched to −1 to 1, so at amount 1 an end shifts
            // by up to 2.4 px.
            const double jitter = (0.2 * a + 0.04) * u;
            const double xs = 0.0 + jitter * (2.0 * referenceDraw(seed ^ 0xB54A1DC3U) - 1.0);
            const double xe = 48.0 + jitter * (2.0 * referenceDraw(seed ^ 0x2B7D647AU) - 1.0);
            EXPECT_DOUBLE_EQ(points.front().x, xs);
            EXPECT_EQ(points.back().x, xe);
            const double bottom = underlineOffset(segment, amount, kNaN);
            const double off = 0.06 * u;
            for (const PolylinePoint &p : points) {
                EXPECT_LE(p.y, bottom);
                // Whatever rises stays within the room above the stroke.
                EXPECT_GE(p.y, 50.0 + off - (off - 0.02 * u) - 1e-9);
            }
        }
    }
}

// The stroke under a flat run, computed step by step from the definition:
// the draws, the stream constants, the wave's base and controls, the hook,
// tail and room scaling.
Polyline referenceStroke(int n, std::uint32_t seed, double a)
{
    const auto signedDraw = [seed](std::uint32_t stream) { return 2.0 * referenceDraw(seed ^ stream) - 1.0; };
    const double u = 10.0;
    const double off = 0.06 * u;
    // The deepest point allowed: the wave adds up to (0.05a + 0.012)u and the hook up to (0.1a +
    // 0.03)u, which together make this term.
    const double bottom = 50.0 + off + (0.15 * a + 0.042) * u;
    const double jitter = (0.2 * a + 0.04) * u;
    const double xs = jitter * signedDraw(0xB54A1DC3U);
    const double xe = 6.0 * n + jitter * signedDraw(0x2B7D647AU);
    const double length = xe - xs;
    // One point for each 0.2u, held between 64 and 400: the 18 px of 3 glyphs give 64, the 180 px
    // of 30 glyphs about 91.
    const auto count = static_cast<std::size_t>(std::clamp(std::ceil(length / (0.2 * u)) + 1.0, 64.0, 400.0));
    const double tilt = 0.015 * a * signedDraw(0x8924EEB1U);
    // The pivot is the end that stays in place. The tilt is later subtracted by distance from it,
    // so it can only lift the other end, never push the stroke below its depth limit. The slope is
    // capped so that the lift over the full length is at most 0.06u.
    const double pivot = tilt >= 0.0 ? xe : xs;
    const double slope = std::min(0.06 * u / length, std::abs(tilt));
    // Short strokes get a smaller hook and wave: at 18 px and amount 1 the hook is 0.03 · 18 =
    // 0.54 instead of 1.3.
    const double hook = std::min(0.03 * length, (0.1 * a + 0.03) * u);
    const double waveSize = std::min(0.075 * std::min(1.5 * u, length), (0.05 * a + 0.012) * u);

    const int spans = static_cast<int>(std::clamp(std::ceil(length / u / 1.5), 1.0, 99.0));
    // The base is hashed once from the seed, and each control value then hashes the base with its
    // own index. This keeps the wave independent of the draws for the ends, the tilt and the hook.
    std::uint32_t h = seed ^ 0xA25F7D5EU;
    h ^= h >> 16;
    h *= 0x85EBCA6BU;
    h ^= h >> 13;
    h *= 0xC2B2AE35U;
    const std::uint32_t base = h ^ (h >> 16) ^ 0xB54A1DC3U;
    // A cubic spline needs four controls per span, and neighbouring spans share three, hence spans
    // + 3.
    std::vector<double> c(static_cast<std::size_t>(spans) + 3);
    for (std::uint32_t j = 0; j < c.size(); ++j)
        c[j] = 2.0 * referenceDraw(base ^ (j * 0x9E3779B9U)) - 1.0;
    std::vector<double> wave(count);
    double mean = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double p = static_cast<double>(i) / static_cast<double>(count - 1) * spans;
        // At the last point p equals spans. Without the limit g would be one too high and c[g + 3]
        // would lie past the end; with it the last span is read at f = 1.
        const int g = std::min(spans - 1, static_cast<int>(p));
        const double f = p - g;
        // The four weights of a uniform cubic B-spline. They add up to 6, hence the division.
        wave[i] = (std::pow(1 - f, 3) * c[g] + (3 * f * f * f - 6 * f * f + 4) * c[g + 1]
                      + (-3 * f * f * f + 3 * f * f + 3 * f + 1) * c[g + 2] + f * f * f * c[g + 3])
            / 6.0;
        mean += wave[i] / static_cast<double>(count);
    }
    double peak = 0.0;
    for (double &v : wave)
        peak = std::max(peak, std::abs(v -= mean));
    // The bow may be of either sign: a positive one lifts the start, a negative one lowers it. The
    // tail is never negative and draws the end downwards.
    double bow = (0.85 + 0.15 * referenceDraw(seed ^ 0x6FEC70E8U)) * signedDraw(0x0006C795U) * hook;
    const double tail = (0.85 + 0.15 * referenceDraw(seed ^ 0xCD97FB27U)) * hook;
    const double room = off - 0.02 * u;
    // Adds up what can rise: tilt, wave and a lifting bow. If that exceeds the room of 0.4 px, all
    // three shrink by the same factor; a bow that points down and the tail use no room and keep
    // their size.
    const double reach = slope * length + waveSize + std::max(bow, 0.0);
    const double scale = reach > room ? room / reach : 1.0;
    if (bow > 0.0)
        bow *= scale;

    Polyline points;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count - 1);
        // The last point takes xe itself, since xs + length may round to a neighbouring value and
        // the end is compared for equality.
        const double x = i + 1 == count ? xe : xs + length * t;
        const auto smooth = [](double v) { return v * v * (3 - 2 * v); };
        // Smooth weights that fall from 1 to 0 over the first 30 percent and rise from 0 to 1 over
        // the last. The middle 40 percent is left to the wave and the tilt.
        const double startWeight = t < 0.3 ? smooth(1 - t / 0.3) : 0.0;
        const double endWeight = t > 0.7 ? smooth((t - 0.7) / 0.3) : 0.0;
        const double y = 50.0 + off + wave[i] * waveSize / peak * scale - scale * slope * std::abs(x - pivot)
            - startWeight * bow + endWeight * tail;
        points.push_back({x, std::min(bottom, y)});
    }
    return points;
}

TEST(UnderlineDecorations, StrokeMatchesItsDefinition)
{
    for (const double amount : {0.0, 0.4, 1.0}) {
        for (const std::uint32_t seed : {0u, 0x12345678u, 0xCAFEF00Du}) {
            // Three glyphs bring in the limits for short strokes and the minimum of 64 points;
            // thirty are long enough for the spacing to set the count and for the wave to have
            // many spans.
            for (const int n : {3, 30}) {
                SCOPED_TRACE(testing::Message() << amount << " seed " << seed << " n " << n);
                const Polyline expected = referenceStroke(n, seed, amount);
                const Polyline points
                    = buildUnderlinePolylines(flatSegment(n, seed), amount, kNaN, -kInf, kInf);
                ASSERT_EQ(points.size(), expected.size());
                for (std::size_t i = 0; i < points.size(); ++i) {
                    EXPECT_NEAR(points[i].x, expected[i].x, 1e-9) << i;
                    EXPECT_NEAR(points[i].y, expected[i].y, 1e-9) << i;
                }
            }
        }
    }
}

TEST(UnderlineDecorations, AmountZeroKeepsEveryEffectSmall)
{
    const Polyline points = buildUnderlinePolylines(flatSegment(8, 77), 0.0, kNaN, -kInf, kInf);
    ASSERT_FALSE(points.empty());
    // Jitter 0.04u at the ends, no tilt, a wave of at most 0.012u in the
    // middle, bow and tail of at most 0.03u at the ends.
    EXPECT_LE(std::abs(points.front().x - 0.0), 0.4);
    EXPECT_LE(std::abs(points.back().x - 48.0), 0.4);
    // A perfectly straight line would satisfy all the bounds, so at least one point in the middle
    // has to leave the rest line at 50.6.
    bool waves = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(points.size() - 1);
        const double deviation = points[i].y - 50.6;
        EXPECT_LE(std::abs(deviation), 0.12 + 0.3 + 1e-9);
        if (t >= 0.3 && t <= 0.7) {
            EXPECT_LE(std::abs(deviation), 0.12 + 1e-9);
            waves = waves || std::abs(deviation) > 1e-6;
        }
    }
    EXPECT_TRUE(waves);
}

TEST(UnderlineDecorations, TightRoomScalesTheUpwardReach)
{
    DecorationSegment segment = flatSegment(20, 5);
    // Many seeds, so that the tilt and the bow come out in both directions. The room of 0.5 px
    // lies below the floor, so the gap stays at 0.6; upwards the points are scaled to stay within
    // 0.4, downwards the full 1.92 remains.
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        SCOPED_TRACE(seed);
        segment.seed = seed;
        const Polyline points = buildUnderlinePolylines(segment, 1.0, 0.5, -kInf, kInf);
        ASSERT_FALSE(points.empty());
        for (const PolylinePoint &p : points) {
            EXPECT_GE(p.y, 50.0 + 0.6 - 0.4 - 1e-9);
            EXPECT_LE(p.y, 50.0 + 0.6 + 1.92 + 1e-9);
        }
    }
}

TEST(UnderlineDecorations, RaisedGlyphsDontMoveTheStroke)
{
    DecorationSegment plain = flatSegment(6, 9);
    DecorationSegment withSuperscript = plain;
    // Equal path text means that neither the baseline nor the size of the raised glyph enters the
    // stroke, not even for the points beneath it.
    withSuperscript.items[3].baseline = 44.0;
    withSuperscript.items[3].size = 6.0;
    withSuperscript.items[3].shifted = true;
    EXPECT_EQ(polylinePathData(buildUnderlinePolylines(plain, 0.5, kNaN, -kInf, kInf)),
        polylinePathData(buildUnderlinePolylines(withSuperscript, 0.5, kNaN, -kInf, kInf)));
}

TEST(UnderlineDecorations, StrokeFollowsTheBaselineWobble)
{
    DecorationSegment segment = flatSegment(40, 3);
    for (std::size_t i = 20; i < 40; ++i)
        segment.items[i].baseline = 70.0;
    const Polyline points = buildUnderlinePolylines(segment, 0.0, kNaN, -kInf, kInf);
    ASSERT_FALSE(points.empty());
    // Checked at a quarter and at three quarters of the way, far from the step in the middle. The
    // bounds are loose because the course between the two heights isn't fixed here.
    EXPECT_NEAR(points[points.size() / 4].y, 50.6, 0.5);
    EXPECT_GT(points[points.size() * 3 / 4].y, 65.0);
}

TEST(UnderlineDecorations, LimitsAndStrokesNotDrawn)
{
    const DecorationSegment segment = flatSegment(8, 21);
    // Jitter moves the ends by at most 2.4 px from 0 and 48, so both lie outside the limits
    // whatever the seed, and the limits set them exactly.
    const Polyline boxed = buildUnderlinePolylines(segment, 1.0, kNaN, 10.0, 30.0);
    ASSERT_FALSE(boxed.empty());
    EXPECT_EQ(boxed.front().x, 10.0);
    EXPECT_EQ(boxed.back().x, 30.0);

    // The ends cross after jitter and limits: taken again without jitter.
    const Polyline pinched = buildUnderlinePolylines(segment, 1.0, kNaN, 60.0, 70.0);
    EXPECT_TRUE(pinched.empty());  // both ends held at 60: too short

    DecorationSegment tiny;
    tiny.items = {{5.0, 5.2, 50.0, 10.0, false, false}};
    // At most 0.3 px between the limits, below 0.05u = 0.5 px: never drawn.
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        tiny.seed = seed;
        EXPECT_TRUE(buildUnderlinePolylines(tiny, 0.0, kNaN, 5.0, 5.3).empty());
    }

    // An infinite edge, a size of 0 and a segment without items all give an empty polyline, so the
    // caller has no path to draw and gets no invalid numbers.
    DecorationSegment infinite = segment;
    infinite.items.back().right = kInf;
    EXPECT_TRUE(buildUnderlinePolylines(infinite, 0.5, kNaN, -kInf, kInf).empty());
    DecorationSegment sizeless = segment;
    for (DecorationItem &i : sizeless.items)
        i.size = 0.0;
    EXPECT_TRUE(buildUnderlinePolylines(sizeless, 0.5, kNaN, -kInf, kInf).empty());
    EXPECT_TRUE(buildUnderlinePolylines(DecorationSegment {}, 0.5, kNaN, -kInf, kInf).empty());
}

TEST(UnderlineDecorations, LongStrokesHoldAtFourHundredPoints)
{
    // 200 glyphs are about 1200 px and would need some 601 points, so the upper limit applies; a
    // single glyph of 6 px falls to the lower one.
    const Polyline points = buildUnderlinePolylines(flatSegment(200, 4), 0.3, kNaN, -kInf, kInf);
    EXPECT_EQ(points.size(), 400u);
    const Polyline shortOne = buildUnderlinePolylines(flatSegment(1, 4), 0.3, kNaN, -kInf, kInf);
    EXPECT_EQ(shortOne.size(), 64u);
}

}  // namespace
