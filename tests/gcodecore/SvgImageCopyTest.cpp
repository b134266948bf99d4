/*
 * Checks that a transformed copy of a parsed image carries over only part of its source. Each test
 * builds a source with ImageBuilder, passes it through nsvgTransformedCopy with a matrix and a new
 * size, and compares the two images. The copy gets its own shapes, paths and moved points but
 * shares the key sets with the source through reference counts, so the tests also watch those
 * counts and the order in which the images are freed.
 */
#include "ImageBuilder.h"

#include "gcodecore/svg/SvgImageCopy.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace svgtest;

namespace {

ImagePtr copyOf(
    const rvsvgcore::NSVGimage &image, const rvsvgcore::AffineMatrix &m, double width, double height)
{
    // The returned ImagePtr owns the copy. A null result becomes an empty pointer, so callers
    // assert on it before reading any field.
    return ImagePtr(rvsvgcore::nsvgTransformedCopy(&image, m, width, height));
}

}  // namespace

TEST(SvgImageCopy, NullImageGivesNull)
{
    EXPECT_EQ(rvsvgcore::nsvgTransformedCopy(nullptr, {}, 10, 10), nullptr);
    // Deleting null must do nothing, so a caller can pass on a failed copy without checking it.
    rvsvgcore::nsvgDeleteIfAny(nullptr);
}

TEST(SvgImageCopy, ImageWithoutShapesKeepsOnlySizeSharedSetsAndNames)
{
    ImageBuilder builder(100, 50);
    builder.layerName(3, "Ink").bounds(1, 2, 3, 4);
    rvsvgcore::NSVGimage &source = builder.image();
    // These fields get nonzero values so that the zeros expected in the copy show they were left
    // out, not that they were zero in the source too.
    source.viewWidth = 100;
    source.viewHeight = 50;
    source.alignType = 1;
    source.flags = rvsvgcore::NSVG_FLAG_HAS_LAYERS;
    source.layerIds->insert(3);

    const ImagePtr copy = copyOf(source, {}, 297.0, 210.0);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->width, 297.0f);
    EXPECT_EQ(copy->height, 210.0f);
    EXPECT_EQ(copy->shapes, nullptr);
    EXPECT_EQ(copy->shapeCount, 0);
    EXPECT_EQ(copy->strokeColors, source.strokeColors);
    EXPECT_EQ(copy->groupNumbers, source.groupNumbers);
    EXPECT_EQ(copy->layerIds, source.layerIds);
    // Two owners, source and copy, prove that the set itself is shared and not duplicated.
    EXPECT_EQ(source.layerIds.use_count(), 2);
    EXPECT_EQ(copy->groupNames, source.groupNames);
    for (const float value : copy->bounds)
        EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(copy->viewWidth, 0.0f);
    EXPECT_EQ(copy->viewHeight, 0.0f);
    EXPECT_EQ(copy->alignType, 0);
    EXPECT_EQ(copy->flags, 0);
}

TEST(SvgImageCopy, ShapesKeepKeysAndVisibilityAndPointsAreMoved)
{
    ImageBuilder builder(210, 297);
    builder.shape(2, 1, 5)
        .path({{1, 2}, {3, 4}, {5, 6}, {7, 8}})
        .path({{10, 20}, {30, 40}, {50, 60}, {70, 80}});
    builder.shape(-1, 0, 6);
    rvsvgcore::NSVGimage &source = builder.image();
    rvsvgcore::NSVGshape &first = *source.shapes;
    // Id, stroke, width, boxes and end point are filled in only so that the copy can be seen to
    // drop them.
    std::snprintf(first.id, sizeof(first.id), "outline");
    first.stroke = {rvsvgcore::NSVG_PAINT_COLOR, {0xff102030u}};
    first.strokeWidth = 0.5f;
    first.bounds[2] = 7;
    first.paths->bounds[2] = 7;
    first.paths->end[0] = 7;

    // One quarter turn on A4: (x, y) -> (297 - y, x + 87).
    const ImagePtr copy = copyOf(source, rvsvgcore::quarterTurnMatrix(1, 1.0, 0, 0, 210, 297), 297, 210);
    ASSERT_TRUE(copy);
    const auto shapes = shapesOf(*copy);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(copy->shapeCount, 2);

    const rvsvgcore::NSVGshape &turned = *shapes[0];
    EXPECT_EQ(turned.layerId, 2);
    EXPECT_EQ(turned.groupNumber, 5);
    EXPECT_EQ(turned.visible, 1);
    EXPECT_STREQ(turned.id, "");
    EXPECT_EQ(turned.stroke.type, rvsvgcore::NSVG_PAINT_NONE);
    EXPECT_EQ(turned.strokeWidth, 0.0f);
    EXPECT_EQ(turned.bounds[2], 0.0f);
    EXPECT_EQ(turned.lastPath, nullptr);
    EXPECT_EQ(turned.prev, nullptr);
    const auto paths = pathsOf(turned);
    ASSERT_EQ(paths.size(), 2u);
    ASSERT_EQ(paths[0]->npts, 4);
    // For example (1, 2) gives 297 - 2 = 295 and 1 + 87 = 88. Whole numbers this small are exact
    // in float, so the points are compared without a tolerance.
    const Point expected[] = {{295, 88}, {293, 90}, {291, 92}, {289, 94}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pointOf(*paths[0], i).x, expected[i].x) << i;
        EXPECT_EQ(pointOf(*paths[0], i).y, expected[i].y) << i;
    }
    EXPECT_EQ(paths[0]->bounds[2], 0.0f);
    EXPECT_EQ(paths[0]->end[0], 0.0f);
    EXPECT_EQ(pointOf(*paths[1], 3).x, 217.0f);
    EXPECT_EQ(pointOf(*paths[1], 3).y, 157.0f);

    // A shape that is invisible and has no paths still keeps its place in the list, with its keys.
    const rvsvgcore::NSVGshape &hidden = *shapes[1];
    EXPECT_EQ(hidden.layerId, -1);
    EXPECT_EQ(hidden.groupNumber, 6);
    EXPECT_EQ(hidden.visible, 0);
    EXPECT_EQ(hidden.paths, nullptr);
}

TEST(SvgImageCopy, PointsAreComputedInDoublePrecision)
{
    ImageBuilder builder(10, 10);
    builder.shape(0).path({{1e6f, 0}, {1e6f, 0}, {1e6f, 0}, {1e6f, 0}});
    // In single precision the scale would round to 1 and the result to 0.
    const rvsvgcore::AffineMatrix m {1.0 + 1e-9, 0, 0, 1, -1e6, 0};
    const ImagePtr copy = copyOf(builder.image(), m, 10, 10);
    ASSERT_TRUE(copy);
    // 1e6 x (1 + 1e-9) - 1e6 leaves 0.001.
    EXPECT_NEAR(pointOf(*copy->shapes->paths, 0).x, 0.001f, 1e-7f);
}

TEST(SvgImageCopy, EitherImageCanBeFreedFirst)
{
    ImageBuilder builder(10, 10);
    builder.shape(1).path({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    const rvsvgcore::NSVGimage &source = builder.image();
    // Held as a raw pointer so that the test can free it at a chosen moment and see the count fall
    // from 2 to 1.
    rvsvgcore::NSVGimage *copy = rvsvgcore::nsvgTransformedCopy(&source, {}, 10, 10);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(source.strokeColors.use_count(), 2);
    rvsvgcore::nsvgDeleteIfAny(copy);
    EXPECT_EQ(source.strokeColors.use_count(), 1);

    ImagePtr second(rvsvgcore::nsvgTransformedCopy(&source, {}, 10, 10));
    ImagePtr original = builder.take();
    // This frees the image that source refers to, so source must not be read from here on. The
    // copy's points must survive, and it becomes the only owner of the sets.
    original.reset();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->strokeColors.use_count(), 1);
    EXPECT_EQ(pointOf(*second->shapes->paths, 3).x, 3.0f);
}
