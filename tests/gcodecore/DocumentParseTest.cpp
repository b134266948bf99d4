#include "gcodecore/svg/DocumentParse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rv::svg::DocumentTextOptions;
using rv::svg::parseDocumentText;
using rv::svg::RootSizeClass;

namespace {

std::vector<const NSVGshape *> shapesOf(const NSVGimage &image)
{
    std::vector<const NSVGshape *> shapes;
    for (const NSVGshape *shape = image.shapes; shape; shape = shape->next)
        shapes.push_back(shape);
    return shapes;
}

TEST(DocumentText, NestedSvgIsPlacedInsideTheDocument)
{
    // The inner svg maps its own 10 x 10 view box into 20 x 20 at (50, 40).
    const auto parsed
        = parseDocumentText(R"(<svg xmlns="http://www.w3.org/2000/svg" width="112mm" height="60mm")"
                            R"( viewBox="0 0 112 60"><line x1="1" y1="1" x2="111" y2="1" stroke="red"/>)"
                            R"(<svg x="50" y="40" width="20" height="20" viewBox="0 0 10 10">)"
                            R"(<rect width="10" height="10" stroke="blue"/></svg></svg>)");
    ASSERT_TRUE(parsed.image);
    EXPECT_NEAR(parsed.image->width, 112.0f, 1e-3f);
    EXPECT_NEAR(parsed.image->height, 60.0f, 1e-3f);
    EXPECT_EQ(parsed.rootSizeClass, static_cast<int>(RootSizeClass::PhysicalSize));
    const auto shapes = shapesOf(*parsed.image);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_NEAR(shapes[0]->bounds[2] - shapes[0]->bounds[0], 110.0f, 0.05f);
    const float expected[4] = {50, 40, 70, 60};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(shapes[1]->bounds[i], expected[i], 0.05f);
}

TEST(DocumentText, PixelSizeIsReadAsPointsWhenAsked)
{
    const std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="720px" height="360px")"
                             R"( viewBox="0 0 720 360"><path d="M0 0 H720" stroke="red"/></svg>)";
    struct Case
    {
        DocumentTextOptions options;
        int sizeClass;
        float width;  // mm
    };
    const Case cases[] = {
        {{}, static_cast<int>(RootSizeClass::PixelSize), 190.5f},  // 720 px at 96 dpi
        {{1, false}, static_cast<int>(RootSizeClass::PixelSize), 190.5f},  // not written by Illustrator
        {{2, false}, rv::svg::kRootSizeRewritten, 254.0f},  // 720 pt
        {{0, true}, rv::svg::kRootSizeRewritten, 254.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sizeClass);
        const auto parsed = parseDocumentText(text, c.options);
        ASSERT_TRUE(parsed.image);
        EXPECT_EQ(parsed.rootSizeClass, c.sizeClass);
        EXPECT_NEAR(parsed.image->width, c.width, 0.01f);
    }
}

}  // namespace
