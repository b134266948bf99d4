/*
 * Checks how glyph outlines are varied by a keyed random walk along each contour and an offset for
 * the contours other than the longest. The helpers rebuild the expected walk from the same line
 * hash, glyph key and contour number, then compare it with the written path data in whole
 * hundredths of a unit. Other tests cover the displacement bound, the cases that give no outline,
 * and equal results across threads.
 */
#include "text_engine/GlyphDistortion.h"

#include "text_engine/KeyedRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace text_engine;

namespace {

// The line hash is fixed, so the glyph key and the shape alone decide the strokes unless a test
// changes the state.
VariationState fullIntensity(double intensity = 1.0)
{
    VariationState state;
    state.enabled = true;
    state.intensity = intensity;
    state.line_hash = 0x1234567u;
    return state;
}

// The numbers of path data in order, commands dropped, in hundredths of a
// unit (the fixed point of em 1000).
std::vector<long long> hundredthsOf(const std::string &pathData)
{
    // Takes at most one number from each token separated by white space. A letter in front of a
    // number is skipped, and a bare command such as "Z" adds nothing. Rounding after the
    // multiplication makes 12.34 exactly 1234, so results can be compared as integers.
    std::vector<long long> numbers;
    std::istringstream in(pathData);
    std::string token;
    while (in >> token) {
        const std::size_t start = token.find_first_of("-0123456789.");
        if (start != std::string::npos)
            numbers.push_back(std::llround(std::strtod(token.c_str() + start, nullptr) * 100));
    }
    return numbers;
}

// Splits path data into its contours ("M…" up to the next " M").
std::vector<std::string> contoursOf(const std::string &pathData)
{
    std::vector<std::string> contours;
    std::size_t start = 0;
    while (start < pathData.size()) {
        // The search needs a space before the "M", so the one that opens the current contour is
        // not found again. The next contour starts after that space; at the end of the data, start
        // moves past the size and ends the loop.
        std::size_t next = pathData.find(" M", start);
        if (next == std::string::npos)
            next = pathData.size();
        contours.push_back(pathData.substr(start, next - start));
        start = next + 1;
    }
    return contours;
}

// The walk of contour c at em 1000 and intensity 1, in hundredths of a unit.
std::vector<WalkPoint> fixedWalk(
    const VariationState &state, std::uint64_t key, std::uint32_t c, std::size_t n)
{
    // Must match the seeding in the distortion code step for step. The key is cut to 32 bits and
    // mixed with the line hash. The contour number enters as c + 1, since a factor of 0 would
    // leave the first contour with nothing but the base.
    const std::uint32_t base = fmix32(state.line_hash ^ (static_cast<std::uint32_t>(key) * 0x9E3779B9u));
    std::vector<WalkPoint> walk = randomWalk(fmix32(((c + 1) * 0x9E3779B9u) ^ base), n, 64.0, 96.0);
    // Points are rounded to the fixed-point grid before anything is added to them, as the expected
    // values below rely on whole hundredths.
    for (WalkPoint &point : walk)
        point = {static_cast<double>(std::llround(point.x * 100)),
            static_cast<double>(std::llround(point.y * 100))};
    return walk;
}

// The direction of a key worked out by hand: the finaliser's steps up to its
// second multiplication, the top ten bits as the index into 1024 directions.
WalkPoint directionOf(std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    const double angle = 2.0 * 3.14159265358979323846 * (h >> 22) / 1024.0;
    return {std::cos(angle), std::sin(angle)};
}

}  // namespace

TEST(GlyphDistortionTest, SameKeySameStrokesAnotherKeyOtherStrokes)
{
    const GlyphShape shape = buildGlyphShape("M 0 0 L 100 0 Q 150 50 100 100 C 80 120 20 120 0 100 Z", 1000);
    ASSERT_TRUE(isUsableShape(shape));
    const VariationState state = fullIntensity(0.2);
    const std::string first = distortGlyphShape(state, 5, shape, nullptr);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(distortGlyphShape(state, 5, shape, nullptr), first);
    EXPECT_NE(distortGlyphShape(state, 6, shape, nullptr), first);
    VariationState otherLine = state;
    // A single changed bit in the line hash is enough to give the same glyph other strokes.
    otherLine.line_hash ^= 1;
    EXPECT_NE(distortGlyphShape(otherLine, 5, shape, nullptr), first);
    // The layout of the glyph's own path data, numbers moved.
    EXPECT_EQ(first.rfind("M", 0), 0u);
    EXPECT_NE(first.find(" L"), std::string::npos);
    EXPECT_NE(first.find(" Q"), std::string::npos);
    EXPECT_NE(first.find(" C"), std::string::npos);
    EXPECT_EQ(first.substr(first.size() - 2), " Z");
    // M and L carry one point each, Q a control point and an end point, C two control points and
    // an end point; Z has no numbers.
    EXPECT_EQ(hundredthsOf(first).size(), 2u + 2 + 4 + 6);
}

TEST(GlyphDistortionTest, NothingWhenOffOrUnusable)
{
    const GlyphShape shape = buildGlyphShape("M 0 0 L 100 0", 1000);
    VariationState off = fullIntensity();
    off.enabled = false;
    EXPECT_EQ(distortGlyphShape(off, 1, shape, nullptr), "");
    EXPECT_EQ(distortGlyphShape(fullIntensity(0.0), 1, shape, nullptr), "");
    // The arc command makes the shape unusable, and the result is then empty just as with
    // variation switched off. A caller of this form has to handle the empty string itself.
    EXPECT_EQ(
        distortGlyphShape(fullIntensity(), 1, buildGlyphShape("M 0 0 A 5 5 0 0 1 10 0", 1000), nullptr), "");

    // The convenience form keeps the glyph's own path data instead.
    EXPECT_EQ(distortPathData(off, 1, "M 0 0 L 100 0", 1000), "M 0 0 L 100 0");
    EXPECT_EQ(distortPathData(fullIntensity(), 1, "M 0 0 A 5 5 0 0 1 10 0", 1000), "M 0 0 A 5 5 0 0 1 10 0");
    EXPECT_EQ(distortPathData(fullIntensity(), 1, "", 1000), "");
    EXPECT_EQ(distortPathData(fullIntensity(), 1, "M 0 0 L 100 0", 1000),
        distortGlyphShape(fullIntensity(), 1, shape, nullptr));
}

TEST(GlyphDistortionTest, OnlyContoursOtherThanTheLongestAreOffset)
{
    const VariationState state = fullIntensity();
    const std::uint64_t key = 3;
    // One contour: only walked. Its points follow the walk exactly.
    {
        const std::string text
            = distortGlyphShape(state, key, buildGlyphShape("M 0 0 L 100 0", 1000), nullptr);
        const std::vector<WalkPoint> walk = fixedWalk(state, key, 0, 2);
        const std::vector<long long> numbers = hundredthsOf(text);
        ASSERT_EQ(numbers.size(), 4u);
        EXPECT_DOUBLE_EQ(numbers[0], walk[0].x);
        EXPECT_DOUBLE_EQ(numbers[1], walk[0].y);
        // The end point lies at x 100, which is 10000 hundredths, and only the walk's second point
        // is added to it.
        EXPECT_DOUBLE_EQ(numbers[2], 10000 + walk[1].x);
        EXPECT_DOUBLE_EQ(numbers[3], walk[1].y);
    }
    // A dot after a long stroke: the stroke keeps its place, the dot moves by
    // the contour's offset on top of its walk.
    const std::string text
        = distortGlyphShape(state, key, buildGlyphShape("M 0 0 L 0 500 M 0 600 L 0 610", 1000), nullptr);
    const std::vector<std::string> contours = contoursOf(text);
    ASSERT_EQ(contours.size(), 2u);
    const std::vector<WalkPoint> stroke = fixedWalk(state, key, 0, 2);
    const std::vector<long long> strokeNumbers = hundredthsOf(contours[0]);
    EXPECT_DOUBLE_EQ(strokeNumbers[0], stroke[0].x);
    EXPECT_DOUBLE_EQ(strokeNumbers[3], 50000 + stroke[1].y);

    const std::uint32_t base = fmix32(state.line_hash ^ (static_cast<std::uint32_t>(key) * 0x9E3779B9u));
    // The dot is 10 units long against 500 for the stroke, so the dot takes the offset. It is
    // contour 1 and uses that number for both its offset and its own walk.
    const WalkPoint offset = contourOffset(base, 1, 32.0);
    const std::vector<WalkPoint> dot = fixedWalk(state, key, 1, 2);
    const std::vector<long long> dotNumbers = hundredthsOf(contours[1]);
    // Walk and offset are rounded separately. Rounding their sum could differ by one: 0.4 and 0.4
    // give 0 + 0 here, but 0.8 would round to 1.
    EXPECT_DOUBLE_EQ(dotNumbers[0], dot[0].x + std::llround(offset.x * 100));
    EXPECT_DOUBLE_EQ(dotNumbers[1], 60000 + dot[0].y + std::llround(offset.y * 100));
}

TEST(GlyphDistortionTest, ClosedStrokesAreDrawnBackTowardsTheirStart)
{
    const VariationState state = fullIntensity();
    for (std::uint64_t key = 0; key < 20; ++key) {
        SCOPED_TRACE(key);
        const std::string text = distortGlyphShape(
            state, key, buildGlyphShape("M 0 0 L 100 0 L 100 100 L 0 100 L 0 0 Z", 1000), nullptr);
        EXPECT_EQ(text.substr(text.size() - 2), " Z");
        const std::vector<long long> numbers = hundredthsOf(text);
        ASSERT_EQ(numbers.size(), 10u);
        // Start and end share their stored point; what is left between them is
        // a fifth of the walk's drift.
        const std::vector<WalkPoint> raw = [&] {
            // Same seed as fixedWalk uses for contour 0, where c + 1 is 1, but the walk stays
            // unrounded so that a fifth of its drift can be computed exactly enough.
            const std::uint32_t base
                = fmix32(state.line_hash ^ (static_cast<std::uint32_t>(key) * 0x9E3779B9u));
            return randomWalk(fmix32(0x9E3779B9u ^ base), 5, 64.0, 96.0);
        }();
        // Points 0 and 4 are both stored at the origin, so their difference is displacement alone.
        // A drift of 10 units leaves 0.2 * 10 * 100 = 200 hundredths. The tolerance of 1 covers
        // the rounding of the two points, up to one half each.
        EXPECT_NEAR(numbers[8] - numbers[0], 0.2 * (raw[4].x - raw[0].x) * 100, 1.0);
        EXPECT_NEAR(numbers[9] - numbers[1], 0.2 * (raw[4].y - raw[0].y) * 100, 1.0);
    }
    // An open stroke whose ends are apart keeps its full drift.
    const std::string open = distortGlyphShape(state, 0, buildGlyphShape("M 0 0 L 100 0", 1000), nullptr);
    EXPECT_EQ(open.find('Z'), std::string::npos);
}

TEST(GlyphDistortionTest, DisplacementsStayWithinTheBound)
{
    // The arguments are decimals, units per em and intensity; the result is in fixed-point steps.
    // Both positive values fit 512 units at em 1000, plus 2: 512 * 100 + 2 = 51202, and 512 * 0.5
    // + 2 = 258. A bound that is not a number or is too large for the fixed point gives -1.
    EXPECT_EQ(distortionBound(2, 1000, 1.0), 51202);
    EXPECT_EQ(distortionBound(0, 1000, 0.5), 258);
    EXPECT_EQ(distortionBound(2, 1000, std::numeric_limits<double>::quiet_NaN()), -1);
    EXPECT_EQ(distortionBound(5, 1e9, 1.0), -1);

    // Many points, so that the walks reach their bounds.
    std::string path = "M 0 0";
    for (int i = 1; i <= 200; ++i)
        path += " L " + std::to_string(i * 5) + " " + std::to_string((i % 2) * 5);
    // A short second contour, so that an offset is also part of the measured displacements.
    path += " M 0 300 L 10 300";
    const GlyphShape shape = buildGlyphShape(path, 1000);
    const std::vector<long long> original = hundredthsOf(path);
    const VariationState state = fullIntensity();
    long long largest = 0;
    for (std::uint64_t key = 0; key < 200; ++key) {
        std::int32_t box[4];
        const std::string text = distortGlyphShape(state, key, shape, box);
        const std::vector<long long> moved = hundredthsOf(text);
        ASSERT_EQ(moved.size(), original.size());
        // Ordered as smallest x, smallest y, largest x, largest y, like the box. Numbers come in
        // pairs, so an even i is an x and an odd i a y, across contours too.
        long long written[4] = {moved[0], moved[1], moved[0], moved[1]};
        for (std::size_t i = 0; i < moved.size(); ++i) {
            largest = std::max(largest, std::llabs(moved[i] - original[i]));
            written[i % 2] = std::min(written[i % 2], moved[i]);
            written[2 + i % 2] = std::max(written[2 + i % 2], moved[i]);
        }
        // The box holds the written extremes.
        for (int side = 0; side < 4; ++side)
            ASSERT_EQ(box[side], written[side]);
    }
    EXPECT_LE(largest, 51202);
    // A lower limit of 50 units guards against a pass in which the points hardly move.
    EXPECT_GT(largest, 5000);
}

TEST(GlyphDistortionTest, ShapesNearTheFixedPointLimitGiveNothing)
{
    GlyphShape shape = buildGlyphShape("M 0 0 L 100 0", 1000);
    const std::int64_t bound = distortionBound(shape.decimals, shape.unitsPerEm, 1.0);
    // The largest coordinate plus the bound may reach the 32-bit maximum exactly. One more, as set
    // below, and a displaced point might no longer fit, so the whole glyph is refused.
    shape.maxAbs = std::numeric_limits<std::int32_t>::max() - bound;
    EXPECT_NE(distortGlyphShape(fullIntensity(), 1, shape, nullptr), "");
    shape.maxAbs += 1;
    std::int32_t box[4] = {7, 7, 7, 7};
    EXPECT_EQ(distortGlyphShape(fullIntensity(), 1, shape, box), "");
    EXPECT_EQ(box[0], 7);  // no box on failure
}

TEST(GlyphDistortionTest, WalksAndOffsetsFollowTheirConstruction)
{
    // The step is 8 / √16 = 2. Sixteen steps reach 32 at most, far below the bound of 1000, so no
    // step is turned back and each can be predicted from its key alone.
    const std::vector<WalkPoint> walk = randomWalk(99, 16, 8.0, 1000.0);
    for (std::uint32_t k : {0u, 1u, 15u}) {
        const WalkPoint direction = directionOf(99u ^ 0x2386BE82u ^ (k * 0x9E3779B9u));
        const WalkPoint from = k == 0 ? WalkPoint {} : walk[k - 1];
        EXPECT_NEAR(walk[k].x - from.x, 2.0 * direction.x, 1e-12);
        EXPECT_NEAR(walk[k].y - from.y, 2.0 * direction.y, 1e-12);
    }
    {
        const std::uint32_t a = 0xabcdefu ^ (3u * 0x9E3779B9u);
        const WalkPoint direction = directionOf(a ^ 0xA97288EDu);
        // The low 24 bits form a fraction of 2^24, and the root spreads the offsets evenly over
        // the disc's area: a fraction of 0.25 gives half the radius. The calculation has to stay
        // in float, because a double root would differ by more than the tolerance of 1e-12.
        const float radius = std::sqrt(static_cast<float>(fmix32(a ^ 0x2F5E5358u) & 0xFFFFFFu) / 16777216.0f);
        const WalkPoint offset = contourOffset(0xabcdefu, 3, 10.0);
        EXPECT_NEAR(offset.x, 10.0 * radius * direction.x, 1e-12);
        EXPECT_NEAR(offset.y, 10.0 * radius * direction.y, 1e-12);
    }
    ASSERT_EQ(walk.size(), 16u);
    // The first point is one step of amplitude / √n out; every step has that length.
    EXPECT_NEAR(std::hypot(walk[0].x, walk[0].y), 2.0, 1e-12);
    for (std::size_t k = 1; k < walk.size(); ++k)
        EXPECT_NEAR(std::hypot(walk[k].x - walk[k - 1].x, walk[k].y - walk[k - 1].y), 2.0, 1e-12);
    EXPECT_EQ(randomWalk(99, 16, 8.0, 1000.0).back().x, walk.back().x);

    // A tight bound turns the walk back: it never gets more than one step beyond it.
    for (const WalkPoint &point : randomWalk(5, 400, 40.0, 0.5)) {
        // The step is 40 / √400 = 2, four times the bound, so a point may reach 2.5 on either axis
        // before the walk turns back.
        EXPECT_LE(std::fabs(point.x), 0.5 + 2.0 + 1e-12);
        EXPECT_LE(std::fabs(point.y), 0.5 + 2.0 + 1e-12);
    }

    double largest = 0.0;
    for (std::uint32_t c = 0; c < 2000; ++c) {
        const WalkPoint offset = contourOffset(0xabcdef, c, 10.0);
        largest = std::max(largest, std::hypot(offset.x, offset.y));
    }
    EXPECT_LE(largest, 10.0 + 1e-9);
    // The ring beyond 9 is 1 - 0.81 = 19 percent of the disc, so 2000 offsets should reach it.
    EXPECT_GT(largest, 9.0);
}

TEST(GlyphDistortionTest, ThreadsDistortAlike)
{
    const GlyphShape shape = buildGlyphShape("M 0 0 C 10 20 30 40 50 60 S 90 20 100 0 M 5 5 L 6 6 Z", 1000);
    const VariationState state = fullIntensity(0.5);
    std::vector<std::string> expected;
    // The reference is filled before any thread starts and is only read afterwards, so the threads
    // can share it without a lock.
    for (std::uint64_t key = 0; key < 200; ++key)
        expected.push_back(distortGlyphShape(state, key, shape, nullptr));
    std::vector<std::thread> threads;
    // One counter per thread, sized in advance, so no two threads write to the same element. The
    // counts are read only after all threads are joined.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, since the loop variable changes while the
        // threads are running.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (std::uint64_t key = 0; key < 200; ++key)
                    mismatches[static_cast<std::size_t>(t)]
                        += distortGlyphShape(state, key, shape, nullptr) != expected[key];
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int count : mismatches)
        EXPECT_EQ(count, 0);
}
