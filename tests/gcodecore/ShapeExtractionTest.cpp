#include <gtest/gtest.h>

#include "ExtractionExpectations.h"
#include "SvgTestSupport.h"
#include "gcodecore/paths/ShapeExtraction.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

using namespace rvsvgcore;
using extraction::Polyline;

namespace {

ExtractionParams params(bool clipToRect = false)
{
    ExtractionParams p;
    p.tolerance = 0.05f;
    p.scale = 1000.0;
    p.clipMinX = 0.0f;
    p.clipMinY = 0.0f;
    p.clipMaxX = 100.0f;
    p.clipMaxY = 100.0f;
    p.clipToRect = clipToRect;
    return p;
}

std::vector<ExtractedPath> extractAll(const NSVGimage &image, const ExtractionParams &p)
{
    return extractShapes(
        image, [](const NSVGshape *) { return true; }, [](const NSVGshape *) { return 0; }, nullptr, p);
}

std::vector<ExtractedPath> extract(const std::string &body, const ExtractionParams &p = params())
{
    return extractAll(*svgtest::parseBody(body), p);
}

std::string fixtureText(const char *name)
{
    std::ifstream file(std::string(RV_TEST_DATA_DIR "/") + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

const std::string kStroke = R"(<path d="M10 50 L90 50" stroke="black" fill="none"/>)";
const std::string kCover = R"(<rect x="40" y="40" width="20" height="20" fill="red"/>)";

// The stroke's end is one unit higher: equal neighbouring y values are nudged apart.
const Polyline kWholeStroke {{10, 50}, {90, 50.001f}};

}  // namespace

TEST(ExtractShapes, AFillHidesOnlyStrokesDrawnBeforeIt)
{
    extraction::expectSameTraces(extraction::polylinesOf(extract(kStroke + kCover)),
        {{{10, 50}, {40, 50}}, {{60, 50.001f}, {90, 50.001f}}});
    extraction::expectSameTraces(extraction::polylinesOf(extract(kCover + kStroke)), {kWholeStroke});
}

TEST(ExtractShapes, AShapesOwnFillNeverHidesItsStroke)
{
    const auto result = extract(R"(<rect x="20" y="20" width="40" height="40" fill="red" stroke="black"/>)");
    ASSERT_EQ(result.size(), 1u);
    const Polyline outline = extraction::polylineOf(result[0].pointList);
    EXPECT_TRUE(result[0].pointList.closed);
    EXPECT_TRUE(result[0].path.closed);
    ASSERT_GE(outline.size(), 5u);
    EXPECT_EQ(outline.front().x, outline.back().x);
    EXPECT_EQ(outline.front().y, outline.back().y);
    for (const auto &corner : std::vector<extraction::Pt> {{20, 20}, {60, 20}, {60, 60}, {20, 60}}) {
        EXPECT_TRUE(std::any_of(outline.begin(), outline.end(),
            [&](const extraction::Pt &p) { return extraction::samePoint(p, corner, 0.0015f); }))
            << corner.x << ", " << corner.y;
    }
}

TEST(ExtractShapes, FillsAreNeverDrawn)
{
    EXPECT_TRUE(extract(kCover).empty());
    EXPECT_TRUE(extract(kCover, params(true)).empty());
}

TEST(ExtractShapes, FillRuleOfTheCoverDecidesWhetherItsHoleShowsStrokes)
{
    struct Case
    {
        const char *rule;
        bool visible;
    };
    const std::string ringWithHole = R"(d="M0 0 H100 V100 H0 Z M30 30 H70 V70 H30 Z")";
    for (const Case &c : {Case {"evenodd", true}, Case {"nonzero", false}}) {
        SCOPED_TRACE(c.rule);
        const std::string body
            = R"(<path d="M40 50 L60 50" stroke="black" fill="none"/><path fill="red" fill-rule=")"
            + std::string(c.rule) + "\" " + ringWithHole + "/>";
        const auto lines = extraction::polylinesOf(extract(body));
        if (c.visible)
            extraction::expectSameTraces(lines, {{{40, 50}, {60, 50.001f}}});
        else
            EXPECT_TRUE(lines.empty());
    }
}

// A ring with a hole among separate shapes in one cover: with seven paths one
// overlapping pair is rare enough for the cover to be subtracted piecewise,
// with six it is subtracted whole. Either way the hole stays open and the
// separate shapes still hide what lies under them.
TEST(ExtractShapes, HoleOfACoverStaysOpenAmongSeparateShapes)
{
    for (const int separate : {4, 5}) {
        SCOPED_TRACE(separate);
        std::string cover
            = R"(<path fill="red" fill-rule="evenodd" d="M0 0 H100 V100 H0 Z M30 30 H70 V70 H30 Z)";
        for (int k = 0; k < separate; ++k)
            cover += " M" + std::to_string(200 + 30 * k) + " 200 h20 v20 h-20 Z";
        cover += "\"/>";
        const std::string inHole = R"(<path d="M40 50 L60 50" stroke="black" fill="none"/>)";
        const std::string underSquare = R"(<path d="M190 205 L215 205" stroke="black" fill="none"/>)";
        const auto lines = extraction::polylinesOf(extract(inHole + underSquare + cover));
        extraction::expectSameTraces(lines, {{{40, 50}, {60, 50.001f}}, {{190, 205}, {200, 205}}});
    }
}

TEST(ExtractShapes, TheRectangleCutsStrokesOnlyWhenAskedTo)
{
    const std::string stroke = R"(<path d="M-10 50 L50 50" stroke="black" fill="none"/>)";
    extraction::expectSameTraces(
        extraction::polylinesOf(extract(stroke, params(true))), {{{0, 50}, {50, 50.001f}}});
    extraction::expectSameTraces(
        extraction::polylinesOf(extract(stroke, params(false))), {{{-10, 50}, {50, 50.001f}}});
}

TEST(ExtractShapes, CallsFilterOncePerShapeAndGroupOfForAcceptedOnes)
{
    const svgtest::ImagePtr image
        = svgtest::parseBody(kStroke + kCover + R"(<path d="M10 80 L90 80" stroke="blue"/>)");
    const std::vector<const NSVGshape *> shapes = svgtest::shapesOf(*image);
    ASSERT_EQ(shapes.size(), 3u);
    std::vector<std::string> calls;
    const auto indexOf = [&](const NSVGshape *shape) {
        return std::to_string(std::find(shapes.begin(), shapes.end(), shape) - shapes.begin());
    };
    const auto result = extractShapes(
        *image,
        [&](const NSVGshape *shape) {
            calls.push_back("filter " + indexOf(shape));
            return shape != shapes[1];
        },
        [&](const NSVGshape *shape) {
            calls.push_back("group " + indexOf(shape));
            return shape == shapes[0] ? -1 : 7;
        },
        nullptr, params(true));
    EXPECT_EQ(calls, (std::vector<std::string> {"filter 0", "group 0", "filter 1", "filter 2", "group 2"}));
    // The rejected cover hides nothing; groups come from groupOf.
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].group, -1);
    EXPECT_EQ(result[1].group, 7);
    extraction::expectSameTraces({extraction::polylineOf(result[0].pointList)}, {kWholeStroke});
}

TEST(ExtractShapes, NoAcceptedShapeGivesNothing)
{
    const svgtest::ImagePtr image = svgtest::parseBody(kStroke);
    const auto result = extractShapes(
        *image, [](const NSVGshape *) { return false; }, [](const NSVGshape *) { return 0; }, nullptr,
        params(true));
    EXPECT_TRUE(result.empty());
}

TEST(ExtractShapes, TransformMapsPointsInSinglePrecision)
{
    const svgtest::ImagePtr image = svgtest::parseBody(R"(<path d="M10 20 L30 60" stroke="black"/>)");
    // m0 m2 m1 m3 m4 m5 of a y-mirror into a 200 mm high machine, shifted 5 mm right.
    const float transform[6] = {1.0f, 0.0f, 0.0f, -1.0f, 5.0f, 200.0f};
    const auto result = extractShapes(
        *image, [](const NSVGshape *) { return true; }, [](const NSVGshape *) { return 0; }, transform,
        params());
    extraction::expectSameTraces(extraction::polylinesOf(result), {{{15, 180}, {35, 140}}}, 0.0f);
}

TEST(ExtractShapes, HorizontalStrokeEndIsNudgedOneUnitUp)
{
    const auto result = extract(R"(<path d="M0 0 L10 0" stroke="black"/>)");
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].pointList.points, (std::vector<float> {0.0f, 0.0f, 10.0f, 0.001f}));
    EXPECT_FALSE(result[0].pointList.closed);
    const WorkingPath &path = result[0].path;
    EXPECT_EQ(path.pointList, 0u);
    EXPECT_EQ(path.start, (std::array<float, 2> {0.0f, 0.0f}));
    EXPECT_EQ(path.end, (std::array<float, 2> {10.0f, 0.001f}));
    EXPECT_FALSE(path.startFlag);
    EXPECT_FALSE(path.endFlag);
    EXPECT_EQ(path.link, 0);
    EXPECT_FALSE(path.closed);
}

TEST(ExtractShapes, OutlineCoveredOnOneSideComesOutAsOneOpenPolyline)
{
    const auto result = extract(R"(<path d="M20 20 H60 V60 H20 Z" stroke="black" fill="none"/>)"
                                R"(<rect x="50" y="10" width="20" height="60" fill="red"/>)");
    ASSERT_EQ(result.size(), 1u);
    EXPECT_FALSE(result[0].pointList.closed);
    // Counting from the start corner the run goes up 1 unit, then down 1 unit.
    extraction::expectSameTraces(
        extraction::polylinesOf(result), {{{50, 59.999f}, {20, 59.999f}, {20, 20}, {50, 20.001f}}});
}

TEST(ExtractShapes, HugeCoordinatesLeaveTheDrawablePartIntact)
{
    const std::string text = fixtureText("huge-coordinates.svg");
    ASSERT_FALSE(text.empty());
    const auto result = extractAll(*svgtest::parse(text), params());
    // Ends clamped at opposite edges of the integer range are compared
    // without overflow; the one stroke in reach comes out whole.
    const auto lines = extraction::polylinesOf(result);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const Polyline &line) {
        return line.size() == 2 && line.front().x == 10 && line.back().x == 90;
    }));
}

TEST(ExtractShapes, AFilledCircleFarBeyondThePageHidesWhatIsUnderIt)
{
    // A mangled document with a circle of radius 520,000 around a 300 x 300
    // page: curves are flattened in full only near the page, so this is quick.
    const std::string text = fixtureText("huge-circle-around-page.svg");
    ASSERT_FALSE(text.empty());
    ExtractionParams page = params(true);
    page.clipMaxX = 300.0f;
    page.clipMaxY = 300.0f;
    const auto result = extractAll(*svgtest::parse(text), page);
    // The strokes painted before the circle are covered; the one after it is cut at the page.
    extraction::expectSameTraces(extraction::polylinesOf(result), {{{37.795f, 37.795f}, {300, 37.796f}}});
}

TEST(ExtractShapes, SubpathsThatTouchBecomeOnePolyline)
{
    extraction::expectSameTraces(
        extraction::polylinesOf(extract(R"(<path d="M10 10 L50 10 M50.002 10 L90 30" stroke="black"/>)")),
        {{{10, 10}, {50, 10.001f}, {90, 30}}});
    extraction::expectSameTraces(
        extraction::polylinesOf(extract(R"(<path d="M10 10 L50 10 M50.004 10 L90 30" stroke="black"/>)")),
        {{{10, 10}, {50, 10.001f}}, {{50.004f, 10}, {90, 30}}});
}

TEST(ExtractShapes, NearLoopsCloseExactlyOnlyWithFourPoints)
{
    const auto loop = extract(R"(<path d="M10 10 L50 10 L50 50 L10.002 10" stroke="black" fill="none"/>)");
    ASSERT_EQ(loop.size(), 1u);
    EXPECT_TRUE(loop[0].pointList.closed);
    EXPECT_TRUE(loop[0].path.closed);
    EXPECT_EQ(loop[0].pointList.points, (std::vector<float> {10, 10, 50, 10.001f, 50, 50, 10, 10}));

    const auto triangle = extract(R"(<path d="M10 10 L50 50 L10.002 10" stroke="black" fill="none"/>)");
    ASSERT_EQ(triangle.size(), 1u);
    EXPECT_FALSE(triangle[0].pointList.closed);
    EXPECT_EQ(triangle[0].pointList.points, (std::vector<float> {10, 10, 50, 50, 10.002f, 10}));
}

// Fillers are short strokes far from the action, one per shape, so the item
// count is exact: below 500 items the walk is pairwise, from 500 on a grid.
class ExtractShapesRoutes : public ::testing::TestWithParam<std::tuple<int, bool>>
{
protected:
    static std::string filler(int k)
    {
        const int x = 200 + (k % 40) * 5;
        const int y = 200 + (k / 40) * 5;
        return "<path d=\"M" + std::to_string(x) + " " + std::to_string(y) + " L" + std::to_string(x + 2)
            + " " + std::to_string(y + 3) + "\" stroke=\"black\"/>";
    }
    static Polyline fillerLine(int k)
    {
        const float x = 200.0f + float(k % 40) * 5.0f;
        const float y = 200.0f + float(k / 40) * 5.0f;
        return {{x, y}, {x + 2.0f, y + 3.0f}};
    }
    // Fillers before and after a stroke that a later fill partly covers.
    static std::string document(int items, bool clipToRect)
    {
        const int fillers = items - 2 - (clipToRect ? 1 : 0);
        std::string body;
        for (int k = 0; k < fillers; ++k) {
            if (k == fillers / 2)
                body += kStroke;
            body += filler(k);
        }
        return body + kCover;
    }
    static ExtractionParams routeParams(bool clipToRect)
    {
        ExtractionParams p = params(clipToRect);
        p.clipMaxX = 1000.0f;
        p.clipMaxY = 1000.0f;
        return p;
    }
};

TEST_P(ExtractShapesRoutes, CoveredStrokeIsCutAndDrawingOrderKept)
{
    const auto [items, clipToRect] = GetParam();
    const int fillers = items - 2 - (clipToRect ? 1 : 0);
    const auto lines = extraction::polylinesOf(extract(document(items, clipToRect), routeParams(clipToRect)));
    ASSERT_EQ(lines.size(), std::size_t(fillers + 2));
    std::size_t at = 0;
    for (int k = 0; k < fillers; ++k) {
        if (k == fillers / 2) {
            extraction::expectSameTraces(
                {lines[at], lines[at + 1]}, {{{10, 50}, {40, 50}}, {{60, 50.001f}, {90, 50.001f}}});
            at += 2;
        }
        EXPECT_TRUE(extraction::samePolyline(lines[at], fillerLine(k), 0.0f)) << "filler " << k;
        ++at;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PairwiseAndGrid, ExtractShapesRoutes, ::testing::Combine(::testing::Values(499, 500), ::testing::Bool()));

TEST_F(ExtractShapesRoutes, BothRoutesAgreeWhenOneFarStrokeTipsTheCount)
{
    const ExtractionParams p = routeParams(true);
    const std::string pairwise = document(499, true);
    const std::string farStroke = R"(<path d="M900 900 L950 920" stroke="black"/>)";
    const auto fewer = extraction::polylinesOf(extract(pairwise, p));
    auto more = extraction::polylinesOf(extract(pairwise + farStroke, p));
    ASSERT_EQ(more.size(), fewer.size() + 1);
    extraction::expectSameTraces({more.back()}, {{{900, 900}, {950, 920}}});
    more.pop_back();
    extraction::expectSameTraces(more, fewer, 0.0f);
}

namespace {

// Copies of one filled and stroked square stacked on one spot, as a fuzzed
// drawing had them; each copy's polylines carry its position as their group.
std::vector<ExtractedPath> copiesOnOneSpot(int copies, const CancelFlag *cancel = nullptr)
{
    std::string body;
    for (int k = 0; k < copies; ++k)
        body += R"(<path d="M20 20 H60 V60 H20 Z" fill="red" stroke="black"/>)";
    int32_t next = 0;
    return extractShapes(
        *svgtest::parseBody(body), [](const NSVGshape *) { return true; },
        [&next](const NSVGshape *) { return next++; }, nullptr, params(true), cancel);
}

}  // namespace

// Every copy under the last one is hidden whole, its outline included, and
// the last one is left whole: the stack is no different from one copy,
// whichever route (pairwise below 500 items, grid above) walks it.
TEST(ExtractShapes, CopiesStackedOnOneSpotLeaveOnlyTheLast)
{
    const auto one = copiesOnOneSpot(1);
    ASSERT_EQ(one.size(), 1u);
    for (const int copies : {2, 200, 1000}) {
        SCOPED_TRACE(copies);
        const auto stack = copiesOnOneSpot(copies);
        ASSERT_EQ(stack.size(), 1u);
        EXPECT_EQ(stack.front().group, copies - 1);
        extraction::expectSameTraces(extraction::polylinesOf(stack), extraction::polylinesOf(one), 0.0f);
    }
}

// Copies each 0.001 mm right of and below the one before lie along the next
// one's edge: only the last is drawn, on either route.
TEST(ExtractShapes, CopiesEachAHairOffTheLastLeaveOnlyTheLast)
{
    for (const int copies : {2, 200, 1000}) {
        SCOPED_TRACE(copies);
        std::string body;
        for (int k = 0; k < copies; ++k) {
            const std::string at = std::to_string(20.0 + 0.001 * k);
            body += "<rect x=\"" + at + "\" y=\"" + at
                + "\" width=\"40\" height=\"40\" fill=\"red\" stroke=\"black\"/>";
        }
        const std::string last = std::to_string(20.0 + 0.001 * (copies - 1));
        const auto lines = extraction::polylinesOf(extract(body, params(true)));
        const auto alone = extraction::polylinesOf(extract("<rect x=\"" + last + "\" y=\"" + last
                + "\" width=\"40\" height=\"40\" fill=\"red\" stroke=\"black\"/>",
            params(true)));
        ASSERT_EQ(alone.size(), 1u);
        extraction::expectSameTraces(lines, alone, 0.0f);
    }
}

// Filled shapes that lie on one line, as a stroked line with a stray fill
// is, enclose nothing: the stroke under them stays whole however many there
// are, on either route.
TEST(ExtractShapes, FillsWithoutAreaHideNothing)
{
    for (const int lines : {10, 600}) {
        SCOPED_TRACE(lines);
        std::string body = kStroke;
        for (int k = 0; k < lines; ++k)
            body += k % 2 ? R"(<path d="M10 50 H90" fill="red"/>)" : R"(<path d="M50 10 V90" fill="red"/>)";
        extraction::expectSameTraces(
            extraction::polylinesOf(extract(body)), extraction::polylinesOf(extract(kStroke)), 0.0f);
    }
    // Nor does a slanted one hide the stroke that runs along it.
    const std::string slanted = R"(<path d="M10 10 L90 70" stroke="black" fill="none"/>)";
    extraction::expectSameTraces(
        extraction::polylinesOf(extract(slanted + R"(<path d="M10 10 L90 70" fill="red"/>)")),
        extraction::polylinesOf(extract(slanted)), 0.0f);
}

TEST(ExtractShapes, ACancelledExtractionReturnsNothing)
{
    const CancelFlag cancel {true};
    EXPECT_TRUE(copiesOnOneSpot(1000, &cancel).empty());
    EXPECT_TRUE(copiesOnOneSpot(200, &cancel).empty());
}
