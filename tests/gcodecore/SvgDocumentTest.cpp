/*
 * Feeds small SVG texts to the parser through parse or parseBody and checks the image that comes
 * back: root size and view box fitting, layer and group numbering, visibility, paints, ids and
 * transforms. A test first asserts that the image exists, then reads its fields directly or walks
 * the shapes through shapesOf, onlyPath and pointOf. Shapes and paths are read in place inside the
 * image, so the image has to stay alive while they are used. Related inputs sit in tables of
 * cases, with SCOPED_TRACE or a streamed message naming the row that failed. Lengths come out in
 * the unit passed to parse, or in pixels in the tests that pass none.
 */
#include "SvgTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace svgtest;

namespace {

// Tolerance for coordinates that went through a scale or unit conversion. Values that should
// arrive unrounded are compared with EXPECT_EQ instead.
constexpr float kMm = 1e-3f;

// The count check only records a failure and goes on. With no shape at all, at(0) then throws
// instead of reading past the end. The returned reference points into the image, so it must not
// outlive it.
const rvsvgcore::NSVGpath &onlyPath(const rvsvgcore::NSVGimage &image)
{
    const auto shapes = shapesOf(image);
    EXPECT_EQ(shapes.size(), 1u);
    return *shapes.at(0)->paths;
}

}  // namespace

// The view box has as many units as the root has millimetres, so the scale is 1 and path numbers
// come out unchanged. A second unit conversion on top of the view box scale would show here as a
// factor of 25.4 / 96.
TEST(SvgDocument, RootInMillimetresKeepsCoordinates)
{
    const auto image = parse(R"(<svg width="210mm" height="297mm" viewBox="0 0 210 297">)"
                             R"(<path d="M10 20 L200 290"/></svg>)",
        "mm");
    ASSERT_TRUE(image);
    EXPECT_NEAR(image->width, 210.0f, kMm);
    EXPECT_NEAR(image->height, 297.0f, kMm);
    const rvsvgcore::NSVGpath &path = onlyPath(*image);
    EXPECT_NEAR(pointOf(path, 0).x, 10.0f, kMm);
    EXPECT_NEAR(pointOf(path, 0).y, 20.0f, kMm);
    EXPECT_NEAR(path.end[0], 200.0f, kMm);
    EXPECT_NEAR(path.end[1], 290.0f, kMm);
    EXPECT_NEAR(image->bounds[2], 200.0f, kMm);
    EXPECT_EQ(image->viewWidth, 210.0f);
    EXPECT_EQ(image->viewHeight, 297.0f);
}

// Without a view box a bare number is a pixel at 96 to the inch. 96 px is therefore 25.4 mm, 48 px
// is 12.7 mm, and the root's 200 px become 200 x 25.4 / 96 = 52.9167 mm.
TEST(SvgDocument, UserUnitsArePixelsWithoutViewBox)
{
    const auto image = parse(R"(<svg width="200" height="100"><path d="M96 0 L192 48"/></svg>)", "mm");
    ASSERT_TRUE(image);
    const rvsvgcore::NSVGpath &path = onlyPath(*image);
    EXPECT_NEAR(pointOf(path, 0).x, 25.4f, kMm);
    EXPECT_NEAR(path.end[0], 50.8f, kMm);
    EXPECT_NEAR(path.end[1], 12.7f, kMm);
    EXPECT_NEAR(image->width, 52.916667f, kMm);
}

TEST(SvgDocument, MeetCentresTheScaledViewBox)
{
    // 200pt x 100pt = 266.67 x 133.33 px; the 200 x 200 view box scales by 2/3
    // and is centred horizontally: 100 view units of room on the left.
    const auto image = parse(R"(<svg width="200pt" height="100pt" viewBox="0 0 200 200" )"
                             R"(preserveAspectRatio="xMidYMid meet"><path d="M0 0 L200 200"/></svg>)",
        "mm");
    ASSERT_TRUE(image);
    EXPECT_NEAR(image->width, 70.555556f, kMm);
    EXPECT_NEAR(image->height, 35.277778f, kMm);
    EXPECT_EQ(image->alignType, 1);
    const rvsvgcore::NSVGpath &path = onlyPath(*image);
    // In millimetres the root is 70.5556 x 35.2778, so one view unit is 35.2778 / 200 = 0.176389
    // mm. The 100 units of room give a left edge of 17.6389, and adding the scaled width of
    // 35.2778 gives the right edge of 52.9167.
    EXPECT_NEAR(pointOf(path, 0).x, 17.638889f, kMm);
    EXPECT_NEAR(pointOf(path, 0).y, 0.0f, kMm);
    EXPECT_NEAR(path.end[0], 52.916667f, kMm);
    EXPECT_NEAR(path.end[1], 35.277778f, kMm);
}

// The root allows a scale of 10 across and 5 down. "meet" takes 5: the content is 50 wide and
// leaves 50 of room, so x ends at 50, 75 or 100 for Min, Mid and Max. "slice" takes 10: the
// content is 100 high and overflows by 50, so y ends at 100, 75 or 50. "none" uses both scales and
// ends at (100, 50).
TEST(SvgDocument, AspectRatioModes)
{
    struct Case
    {
        const char *aspect;
        float endX, endY;  // of the point (10, 10) in a 100 x 50 px root with view box 0 0 10 10
    };
    const Case cases[] = {
        {"", 75, 50},  // no attribute: xMidYMid meet
        {R"(preserveAspectRatio="none")", 100, 50}, {R"(preserveAspectRatio="xMinYMin meet")", 50, 50},
        {R"(preserveAspectRatio="xMaxYMax meet")", 100, 50},
        {R"(preserveAspectRatio="xMidYMid slice")", 100, 75},
        {R"(preserveAspectRatio="xMinYMin slice")", 100, 100},
        {R"(preserveAspectRatio="xMaxYMax slice")", 100, 50},
        {R"(preserveAspectRatio="xMidyMid slice")", 100, 75},  // lower-case y stays accepted
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.aspect);
        const auto image = parse(std::string(R"(<svg width="100" height="50" viewBox="0 0 10 10" )")
            + c.aspect + R"(><path d="M0 0 L10 10"/></svg>)");
        ASSERT_TRUE(image);
        const rvsvgcore::NSVGpath &path = onlyPath(*image);
        EXPECT_NEAR(path.end[0], c.endX, kMm);
        EXPECT_NEAR(path.end[1], c.endY, kMm);
    }
}

// The view box is 10 x 5, so a width of 100 means a scale of 10 and a height of 50, and a height
// of 50 leads back to a width of 100. Both inputs must therefore give the same image.
TEST(SvgDocument, AMissingRootSizeFollowsTheViewBox)
{
    // Only one size given: the other keeps the view box's proportions, so
    // nothing is shrunk to fit.
    for (const char *size : {R"(width="100")", R"(height="50")"}) {
        SCOPED_TRACE(size);
        const auto image
            = parse(std::string("<svg ") + size + R"( viewBox="0 0 10 5"><path d="M0 0 L10 5"/></svg>)");
        ASSERT_TRUE(image);
        EXPECT_NEAR(image->width, 100.0f, kMm);
        EXPECT_NEAR(image->height, 50.0f, kMm);
        EXPECT_NEAR(onlyPath(*image).end[0], 100.0f, kMm);
        EXPECT_NEAR(onlyPath(*image).end[1], 50.0f, kMm);
    }
}

// With neither sizes nor a view box, the bounds of the drawing take over: x from 10 to 30 and y
// from 20 to 60 give a 20 x 40 image. Its corner moves to the origin at scale 1, which is why
// exact comparison works here.
TEST(SvgDocument, ContentBoxBecomesTheViewBoxWithoutSizes)
{
    const auto image = parse(R"(<svg><path d="M10 20 L30 60"/></svg>)");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->viewMinX, 10.0f);
    EXPECT_EQ(image->viewMinY, 20.0f);
    EXPECT_EQ(image->width, 20.0f);
    EXPECT_EQ(image->height, 40.0f);
    const rvsvgcore::NSVGpath &path = onlyPath(*image);
    EXPECT_EQ(pointOf(path, 0).x, 0.0f);
    EXPECT_EQ(pointOf(path, 0).y, 0.0f);
    EXPECT_EQ(path.end[0], 20.0f);
    EXPECT_EQ(path.end[1], 40.0f);
}

TEST(SvgDocument, CollapsedViewBoxAxisKeepsTheOtherScale)
{
    // The content box of a vertical line has no width: there is nothing to
    // fit, so the line keeps its length (and no NaN comes of it).
    const auto image = parse(R"(<svg preserveAspectRatio="xMidYMid meet"><path d="M5 0 L5 10"/></svg>)");
    ASSERT_TRUE(image);
    const rvsvgcore::NSVGpath &path = onlyPath(*image);
    // x is 0 rather than 5 because the content box starts at x = 5 and that corner is moved to the
    // origin.
    EXPECT_EQ(path.end[0], 0.0f);
    EXPECT_EQ(path.end[1], 10.0f);
}

// Empty, shapeless, non-SVG and cut-off input still yields an image, not null, so callers have to
// look at shapes or shapeCount to learn that nothing was drawn.
TEST(SvgDocument, NothingDrawableGivesAnEmptyImage)
{
    for (const char *text : {"", "<svg></svg>", "<svg><g><text>hi</text></g></svg>", "just text", "<svg"}) {
        SCOPED_TRACE(text);
        const auto image = parse(text, "mm");
        ASSERT_TRUE(image);
        EXPECT_EQ(image->shapes, nullptr);
        EXPECT_EQ(image->shapeCount, 0);
        // The bounds keep their inverted start values, minimum at the largest float and maximum at
        // its negative. Any real point would shrink them to a proper box. Code that subtracts them
        // without checking for shapes first gets a meaningless size.
        EXPECT_EQ(image->bounds[0], 3.40282347e+38f);
        EXPECT_EQ(image->bounds[1], 3.40282347e+38f);
        EXPECT_EQ(image->bounds[2], -3.40282347e+38f);
        EXPECT_EQ(image->bounds[3], -3.40282347e+38f);
        // The set itself exists even when no shape added a colour, so an empty drawing is told by
        // empty() and not by a null pointer.
        EXPECT_TRUE(image->strokeColors && image->strokeColors->empty());
    }
}

// Looks up names by id. A recorded name wins, an unnamed negative id n reads "root_" followed by
// -n - 1, so -3 gives root_2, and another unknown id reads "default". Without an image there are
// no names at all, and even a negative id gives "default".
TEST(SvgDocument, GroupNamesAndNullImages)
{
    const auto image = parse(R"(<svg><g inkscape:groupmode="layer" inkscape:label="Ink">)"
                             R"(<path d="M0 0 L1 1"/></g></svg>)");
    ASSERT_TRUE(image);
    EXPECT_EQ(rvsvgcore::nsvgGroupName(image.get(), 1), "Ink");
    EXPECT_EQ(rvsvgcore::nsvgGroupName(image.get(), -1), "root_0");
    EXPECT_EQ(rvsvgcore::nsvgGroupName(image.get(), -3), "root_2");
    EXPECT_EQ(rvsvgcore::nsvgGroupName(image.get(), 7), "default");
    EXPECT_EQ(rvsvgcore::nsvgGroupName(nullptr, 1), "default");
    EXPECT_EQ(rvsvgcore::nsvgGroupName(nullptr, -1), "default");
    // Deleting a null image must do nothing.
    rvsvgcore::nsvgDelete(nullptr);
}

// A shape outside the layers gets the layer id -(layers met so far) - 1: the first rectangle has
// -1, and the last one, after two layers, has -3. This keeps drawings before, between and after
// layers apart. The group number is the running number of the latest group opened and does not
// fall back when a group closes, so the last rectangle still has 2.
TEST(SvgDocument, InkscapeLayersGiveLayerAndGroupKeys)
{
    const auto image = parse(R"(<svg xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape">
        <rect id="before" width="1" height="1"/>
        <g inkscape:groupmode="layer" inkscape:label="Outline"><path d="M0 0 L1 1"/></g>
        <g inkscape:groupmode="layer" inkscape:label="Fill"><path d="M0 0 L2 2"/></g>
        <rect id="after" width="1" height="1"/>
    </svg>)");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 4u);
    const int layers[] = {-1, 1, 2, -3};
    const int groups[] = {0, 1, 2, 2};
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shapes[i]->layerId, layers[i]);
        EXPECT_EQ(shapes[i]->groupNumber, groups[i]);
        EXPECT_EQ(shapes[i]->index, static_cast<int>(i));
    }
    EXPECT_EQ(rvsvgcore::nsvgGroupName(image.get(), shapes[1]->layerId), "Outline");
    EXPECT_EQ(rvsvgcore::nsvgGroupName(image.get(), shapes[2]->layerId), "Fill");
    EXPECT_EQ(rvsvgcore::nsvgGroupName(image.get(), shapes[0]->layerId), "root_0");
    EXPECT_EQ(rvsvgcore::nsvgGroupName(image.get(), shapes[3]->layerId), "root_2");
    EXPECT_EQ(*image->layerIds, (std::set<int32_t> {-3, -1, 1, 2}));
    EXPECT_EQ(*image->groupNumbers, (std::set<int32_t> {0, 1, 2}));
    // Compared as a whole, so this also proves that no other flag, such as the one for text, was
    // raised.
    EXPECT_EQ(image->flags, rvsvgcore::NSVG_FLAG_HAS_LAYERS);
    EXPECT_EQ(image->shapeCount, 4);
}

// A name is stored under the number of the current group, so the rectangle's label replaces "Layer
// 1" as the name of group 1. The plain group opens number 2 but its label is not stored, nor is
// the path's inkscape:label, and the lookup falls back to "default". The path's layer id is still
// 1, taken from the enclosing layer.
TEST(SvgDocument, LabelsCountOnLayersAndDrawablesButNotOnPlainGroupsOrPaths)
{
    const auto image = parse(R"(<svg>
        <g inkscape:groupmode="layer" inkscape:label="Layer 1">
          <rect inkscape:label="Frame" width="1" height="1"/>
          <g inkscape:label="Inner"><path inkscape:label="Stroke" d="M0 0 L1 0"/></g>
        </g></svg>)");
    ASSERT_TRUE(image);
    EXPECT_EQ(rvsvgcore::nsvgGroupName(image.get(), 1), "Frame");
    EXPECT_EQ(rvsvgcore::nsvgGroupName(image.get(), 2), "default");
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[1]->groupNumber, 2);
    EXPECT_EQ(shapes[1]->layerId, 1);
}

// No group is open, so a name found on the first shape lands on group 0. The marked or named shape
// itself gets layer id 0, and the effect shows on the next one. A groupmode mark counts as one
// layer met, giving -(1) - 1 = -2, while a data-name leaves the count at zero and gives -1. The
// name may also be written inside the style attribute.
TEST(SvgDocument, ADrawablesOwnLayerMarkOrNameCountsForWhatFollows)
{
    struct Case
    {
        const char *first;
        int32_t followingLayerId;
        const char *nameOfGroupZero;
    };
    const Case cases[] = {
        {R"(<path inkscape:groupmode="layer" d="M0 0 L1 0"/>)", -2, "default"},
        {R"(<rect data-name="Box" width="1" height="1"/>)", -1, "Box"},
        {R"(<rect style="fill:none;data-name:Box;stroke:red" width="1" height="1"/>)", -1, "Box"},
    };
    for (const Case &c : cases) {
        const auto image = parse(std::string("<svg>") + c.first + R"(<path d="M0 0 L2 0"/></svg>)");
        ASSERT_TRUE(image) << c.first;
        const auto shapes = shapesOf(*image);
        ASSERT_EQ(shapes.size(), 2u) << c.first;
        EXPECT_EQ(shapes[0]->layerId, 0) << c.first;
        EXPECT_EQ(shapes[1]->layerId, c.followingLayerId) << c.first;
        EXPECT_EQ(rvsvgcore::nsvgGroupName(image.get(), 0), c.nameOfGroupZero) << c.first;
        EXPECT_TRUE(image->flags & rvsvgcore::NSVG_FLAG_HAS_LAYERS) << c.first;
    }
}

// The two loops must stay in step with the stack's capacity. With fewer groups the first path
// would get an entry of its own, and the second would read the default black instead of red.
TEST(SvgDocument, AtTheFullStackADrawablesPaintStaysForItsSiblings)
{
    // 127 groups fill the stack of open elements: the path gets no entry of
    // its own, so its fill lands on its group's and the next path takes it.
    std::string text = "<svg>";
    for (int i = 0; i < 127; ++i)
        text += "<g>";
    text += R"(<path fill="#ff0000" d="M0 0 L1 0"/><path d="M0 0 L2 0"/>)";
    for (int i = 0; i < 127; ++i)
        text += "</g>";
    text += R"(<path d="M0 0 L3 0"/></svg>)";
    const auto image = parse(text);
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0]->fill.color, 0xFFFF0000u);
    EXPECT_EQ(shapes[1]->fill.color, 0xFFFF0000u);
    // Closing the groups drops the entry that took the red fill, so a path after them is back at
    // the default black.
    EXPECT_EQ(shapes[2]->fill.color, 0xFF000000u);
}

// A data-name makes a group a layer, with its group number as layer id, but does not raise the
// count behind the negative ids. The loose path after "Cut" therefore has -1, where an Inkscape
// layer would have given -2. The name of a group nested in such a layer is not stored, so id 3
// reads "default".
TEST(SvgDocument, DataNameLayersDoNotCountAsInkscapeLayers)
{
    const auto image = parse(R"(<svg>
        <g data-name="Cut"><path d="M0 0 L1 0"/></g>
        <path d="M0 0 L2 0"/>
        <g data-name="Outer"><g data-name="Inner"><path d="M0 0 L3 0"/></g></g>
    </svg>)");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0]->layerId, 1);
    EXPECT_EQ(shapes[1]->layerId, -1);
    EXPECT_EQ(shapes[2]->layerId, 2);  // the inner group inherits the outer layer
    EXPECT_EQ(shapes[2]->groupNumber, 3);
    EXPECT_EQ(rvsvgcore::nsvgGroupName(image.get(), 1), "Cut");
    EXPECT_EQ(rvsvgcore::nsvgGroupName(image.get(), 2), "Outer");
    EXPECT_EQ(rvsvgcore::nsvgGroupName(image.get(), 3), "default");
    EXPECT_EQ(image->flags, rvsvgcore::NSVG_FLAG_HAS_LAYERS);
}

// A name starting with "%" drops the whole subtree, whether it comes from an Inkscape label or a
// data-name. The text, the bitmap and the unresolved use inside leave no flags either.
TEST(SvgDocument, PercentLayerIsSkippedWithEverythingInside)
{
    const auto image = parse(R"(<svg>
        <g inkscape:groupmode="layer" inkscape:label="%guides">
          <path d="M0 0 L1 0"/><text>note</text><image href="x.png"/>
          <use href="#nothing"/><g inkscape:groupmode="layer" inkscape:label="inner"><rect width="1" height="1"/></g>
        </g>
        <g data-name="%off"><path d="M0 0 L1 0"/></g>
        <path d="M0 0 L5 0"/>
    </svg>)");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 1u);
    // The skipped groups keep their numbers: "%guides" is 1, the one inside it 2 and "%off" 3.
    // Numbers of later groups thus do not depend on what is hidden.
    EXPECT_EQ(shapes[0]->groupNumber, 3);
    EXPECT_EQ(shapes[0]->layerId, -2);  // the hidden Inkscape layer still counts
    EXPECT_EQ(image->shapeCount, 1);
    // Not even the layer marking is noticed.
    EXPECT_EQ(image->flags, 0);
    EXPECT_EQ(rvsvgcore::nsvgGroupName(image.get(), 1), "default");
}

// A child cannot undo display="none" from an ancestor, so the rectangle with display="inline"
// stays hidden.
TEST(SvgDocument, DisplayNoneHidesTheSubtree)
{
    const auto image
        = parse(R"(<svg><g display="none"><rect display="inline" width="1" height="1"/></g>)"
                R"(<g style="display:none"><path d="M0 0 L1 1"/></g><path d="M0 0 L2 2"/></svg>)");
    ASSERT_TRUE(image);
    ASSERT_EQ(shapesOf(*image).size(), 1u);
    // Hidden shapes use up no index: the only shape drawn is number 0 although two others come
    // before it.
    EXPECT_EQ(image->shapes->index, 0);
}

// A shape is kept when its fill or its stroke can show. The default black fill is enough, so the
// polyline with an invisible stroke is drawn because its three points enclose an area. A line has
// no such area and needs a visible stroke. In the last row the rectangle counts once and its
// hidden use adds nothing.
TEST(SvgDocument, ShapesNobodySeesAreNotDrawn)
{
    struct Case
    {
        const char *body;
        size_t drawn;
    };
    const Case cases[] = {
        {R"(<path visibility="hidden" stroke="red" d="M0 0 L1 1"/>)", 0},
        {R"(<path style="visibility: collapse" stroke="red" d="M0 0 L1 1"/>)", 0},
        // Unlike display, a child may show again inside a hidden group.
        {R"(<g visibility="hidden"><path d="M0 0 L1 1"/><path visibility="visible" d="M0 0 L2 2"/></g>)", 1},
        {R"(<g style="visibility:hidden"><g><path d="M0 0 L1 1"/></g></g>)", 0},
        {R"(<path opacity="0" stroke="red" d="M0 0 L1 1"/>)", 0},
        {R"(<g opacity="0"><path stroke="red" d="M0 0 L1 1"/></g>)", 0},
        {R"(<path fill="none" stroke="red" stroke-opacity="0" d="M0 0 L1 1"/>)", 0},
        {R"(<path fill="red" fill-opacity="0" d="M0 0 L1 1"/>)", 0},
        // A fill that shows is still outlined, whatever the stroke.
        {R"(<path fill="red" stroke="blue" stroke-opacity="0" d="M0 0 L1 1"/>)", 1},
        {R"(<path fill="none" stroke="none" d="M0 0 L1 1"/>)", 0},
        {R"(<path fill="none" stroke="red" stroke-width="0" d="M0 0 L1 1"/>)", 0},
        // A line encloses nothing: its default fill never shows.
        {R"(<line stroke-opacity="0" x2="1"/>)", 0},
        {R"(<line x2="1"/>)", 0},
        {R"(<line stroke="red" x2="1"/>)", 1},
        {R"(<polyline stroke-opacity="0" points="0,0 1,0 1,1"/>)", 1},
        {R"(<rect id="r" width="1" height="1"/><use href="#r" visibility="hidden"/>)", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const auto image = parseBody(c.body);
        ASSERT_TRUE(image);
        EXPECT_EQ(shapesOf(*image).size(), c.drawn);
    }
}

// Only the first child that passes its conditions is drawn. An empty requiredExtensions or
// systemLanguage fails, while requiredFeatures does not block. Languages are compared without
// regard to case and by whole subtag: "EN-gb" passes as English and "eng" does not. In the last
// row the second group wins and draws H3 and H5, which makes three shapes with the path after the
// switch.
TEST(SvgDocument, SwitchDrawsItsFirstBranchThatPasses)
{
    struct Case
    {
        const char *branches;
        float width;  // of the first shape drawn; 0 for none
        size_t drawn;  // shapes, the one after the switch included
    };
    const Case cases[] = {
        {R"(<path d="M0 0 H1"/><path d="M0 0 H2"/>)", 1, 2},
        {R"(<path requiredExtensions="urn:x" d="M0 0 H1"/><path d="M0 0 H2"/>)", 2, 2},
        {R"(<path requiredExtensions="" d="M0 0 H1"/><path d="M0 0 H2"/>)", 2, 2},
        {R"(<path requiredFeatures="http://www.w3.org/TR/SVG11/feature#Shape" d="M0 0 H1"/>)", 1, 2},
        {R"(<path systemLanguage="de, fr" d="M0 0 H1"/><path systemLanguage="EN-gb" d="M0 0 H2"/>)", 2, 2},
        {R"(<path systemLanguage="eng" d="M0 0 H1"/><path systemLanguage="" d="M0 0 H2"/>)", 0, 1},
        // A branch is a whole subtree, nested switches included; text between branches is no branch.
        {R"(<g requiredExtensions="x"><path d="M0 0 H1"/></g> <g><switch><path d="M0 0 H3"/>)"
         R"(<path d="M0 0 H4"/></switch><path d="M0 0 H5"/></g><path d="M0 0 H6"/>)",
            3, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.branches);
        // The longer raw string delimiter is needed because the transform contains a bracket
        // followed by a quote, which would end a plain raw string early.
        const auto image = parseBody(std::string(R"~(<switch transform="translate(10,0)">)~") + c.branches
            + R"(</switch><path d="M0 5 H7"/>)");
        ASSERT_TRUE(image);
        const auto shapes = shapesOf(*image);
        // Must stop the test on a mismatch, since front() and back() below need at least one
        // shape.
        ASSERT_EQ(shapes.size(), c.drawn);
        // The switch's own transform applies to the branch; what follows it is drawn as usual.
        if (c.width > 0) {
            EXPECT_EQ(shapes.front()->bounds[0], 10.0f);
            EXPECT_EQ(shapes.front()->bounds[2], 10.0f + c.width);
        }
        EXPECT_EQ(shapes.back()->bounds[2], 7.0f);
    }
}

// Text and bitmaps raise a flag so that a caller can tell the user about them, but they produce no
// shapes. Content that is not rendered where it stands, in defs, in a symbol or under display
// none, raises nothing.
TEST(SvgDocument, TextAndImagesAreOnlyNoticed)
{
    struct Case
    {
        const char *body;
        uint8_t flags;
    };
    const Case cases[] = {
        {"<text>hi</text>", rvsvgcore::NSVG_FLAG_HAS_TEXT},
        {"<image href='a.png'/>", rvsvgcore::NSVG_FLAG_HAS_IMAGE},
        {"<text display='none'>hi</text>", 0},
        {"<text style='display:none'>hi</text>", 0},
        {"<defs><text>hi</text><image/></defs>", 0},
        // A use of a bitmap is a bitmap, not a reference that can't be resolved.
        {"<defs><image id='photo' href='a.png'/></defs><use href='#photo'/>", rvsvgcore::NSVG_FLAG_HAS_IMAGE},
        {"<symbol id='s'><text>hi</text></symbol>", 0},
        {"<g display='none'><text>hi</text></g>", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const auto image = parseBody(c.body);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->flags, c.flags);
        EXPECT_EQ(image->shapes, nullptr);
    }
}

// Colours are packed as alpha, red, green, blue from the top byte down, so #ff0000 at full opacity
// is 0xFFFF0000. Fill and stroke opacity go into that alpha byte, while the shape's own opacity
// stays a separate number and is not multiplied in.
TEST(SvgDocument, PaintsOpacityAndStrokeWidth)
{
    const auto image
        = parseBody(R"(<path d="M0 0 L1 1"/>)"
                    R"(<path style="fill:none ; stroke : #ff0000;stroke-width:2" d="M0 0 L1 1"/>)"
                    R"(<path fill="#00f" fill-opacity="0.5" stroke="red" stroke-opacity="2" )"
                    R"~(opacity="0.25" transform="scale(2,4)" stroke-width="3" d="M0 0 L1 1"/>)~"
                    R"(<g fill="red" stroke="blue"><path fill="inherit" stroke="inherit" d="M0 0 L1 1"/></g>)"
                    R"~(<path fill="url(#gradient)" fill-rule="evenodd" d="M0 0 L1 1"/>)~");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 5u);
    EXPECT_EQ(shapes[0]->fill.type, rvsvgcore::NSVG_PAINT_COLOR);
    EXPECT_EQ(shapes[0]->fill.color, 0xFF000000u);
    EXPECT_EQ(shapes[0]->stroke.type, rvsvgcore::NSVG_PAINT_NONE);
    EXPECT_EQ(shapes[0]->strokeWidth, 1.0f);
    EXPECT_EQ(shapes[0]->opacity, 1.0f);

    EXPECT_EQ(shapes[1]->fill.type, rvsvgcore::NSVG_PAINT_NONE);
    EXPECT_EQ(shapes[1]->stroke.type, rvsvgcore::NSVG_PAINT_COLOR);
    // The blanks around the colons and semicolons of the style attribute must not become part of a
    // name or value.
    EXPECT_EQ(shapes[1]->stroke.color, 0xFFFF0000u);
    EXPECT_EQ(shapes[1]->strokeWidth, 2.0f);

    EXPECT_EQ(shapes[2]->fill.color, 0x7F0000FFu);  // trunc(0.5 x 255) = 127
    EXPECT_EQ(shapes[2]->stroke.color, 0xFFFF0000u);  // opacity clamped to 1
    EXPECT_EQ(shapes[2]->opacity, 0.25f);
    EXPECT_EQ(shapes[2]->strokeWidth, 9.0f);  // 3 x (2 + 4) / 2
    EXPECT_EQ(shapes[2]->xform[0], 2.0f);
    EXPECT_EQ(shapes[2]->xform[3], 4.0f);

    EXPECT_EQ(shapes[3]->fill.color, 0xFF808080u);  // "inherit" fill reads grey
    EXPECT_EQ(shapes[3]->stroke.color, 0xFF0000FFu);  // "inherit" stroke keeps the colour

    // The gradient is not defined in this drawing, and the fill reads the same grey as an
    // unreadable colour.
    EXPECT_EQ(shapes[4]->fill.color, 0xFF808080u);
    EXPECT_EQ(shapes[4]->fillRule, rvsvgcore::NSVG_FILLRULE_EVENODD);
    // Shapes without a stroke add 0 to the set, and the two red strokes share one entry. The set
    // holds signed numbers, hence the casts of colours whose top bit is set.
    EXPECT_EQ(*image->strokeColors,
        (std::set<int32_t> {0, static_cast<int32_t>(0xFFFF0000u), static_cast<int32_t>(0xFF0000FFu)}));
}

// A shape without an id takes the one of its group. An id of 80 characters is cut to 63, so long
// ids that differ only after that point become equal.
TEST(SvgDocument, IdsAreInheritedFromTheNearestAncestor)
{
    const auto image = parseBody(R"(<g id="outer"><path d="M0 0 L1 1"/><path id="own" d="M0 0 L1 1"/></g>)"
                                 R"(<path id=")"
        + std::string(80, 'x') + R"(" d="M0 0 L1 1"/>)");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_STREQ(shapes[0]->id, "outer");
    EXPECT_STREQ(shapes[1]->id, "own");
    EXPECT_EQ(std::string(shapes[2]->id), std::string(63, 'x'));
    for (const rvsvgcore::NSVGshape *shape : shapes) {
        EXPECT_EQ(shape->href[0], '\0');
        EXPECT_EQ(shape->visible, 1);
    }
}

// The own transform is applied first and the inherited one second: (1, 1) is scaled to (2, 2) and
// then moved to (12, 2). The opposite order would give x = 22.
TEST(SvgDocument, TransformsComposeInheritedTimesOwn)
{
    const auto image
        = parseBody(R"~(<g transform="translate(10,0)"><path transform="scale(2)" d="M1 1 L2 2"/></g>)~"
                    R"~(<svg transform="translate(0,5)"/><path d="M0 0 L1 1"/>)~");
    ASSERT_TRUE(image);
    const auto shapes = shapesOf(*image);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(pointOf(*shapes[0]->paths, 0).x, 12.0f);
    EXPECT_EQ(pointOf(*shapes[0]->paths, 0).y, 2.0f);
    // A transform on svg changes the current state for everything after it.
    EXPECT_EQ(pointOf(*shapes[1]->paths, 0).y, 5.0f);
}

// Horizontal lengths refer to the view box width and vertical ones to its height: x is 10% of 200
// = 20 and the right edge 20 + 50% of 200 = 120, while y is 50% of 100 = 50 and the bottom 50 + 10
// = 60. A stroke width has no direction and uses the diagonal.
TEST(SvgDocument, PercentagesReferToTheViewBox)
{
    const auto image = parse(R"(<svg width="200" height="100" viewBox="0 0 200 100">)"
                             R"(<rect x="10%" y="50%" width="50%" height="10%" stroke-width="10%"/></svg>)");
    ASSERT_TRUE(image);
    const rvsvgcore::NSVGshape &rect = *image->shapes;
    EXPECT_FLOAT_EQ(rect.bounds[0], 20.0f);
    EXPECT_FLOAT_EQ(rect.bounds[1], 50.0f);
    EXPECT_FLOAT_EQ(rect.bounds[2], 120.0f);
    EXPECT_FLOAT_EQ(rect.bounds[3], 60.0f);
    // 10% of sqrt(200^2 + 100^2) / sqrt(2)
    EXPECT_NEAR(rect.strokeWidth, 15.811388f, 1e-4f);
}

// The parsed shape has plain colours, so the test puts gradients in by hand. From then on they
// belong to the image. The type has to be set along with the pointer, as it says what the paint
// holds.
TEST(SvgDocument, DeleteFreesGradientPaints)
{
    auto image = parseBody(R"(<path d="M0 0 L1 1"/>)");
    ASSERT_TRUE(image);
    rvsvgcore::NSVGshape &shape = *image->shapes;
    shape.fill.type = rvsvgcore::NSVG_PAINT_LINEAR_GRADIENT;
    shape.fill.gradient = rvsvgcore::nsvgAllocGradient(3);
    ASSERT_NE(shape.fill.gradient, nullptr);
    EXPECT_EQ(shape.fill.gradient->nstops, 3);
    // Writes to the last of the three stops, so that a block allocated too small would be caught
    // by a sanitizer.
    shape.fill.gradient->stops[2].offset = 1.0f;
    shape.stroke.type = rvsvgcore::NSVG_PAINT_RADIAL_GRADIENT;
    shape.stroke.gradient = rvsvgcore::nsvgAllocGradient(1);
    // Freed by nsvgDelete; the sanitizer build would report a leak.
    image.reset();
}
