// The application's SVG parser reads a stipple document of the shared
// library, written to a file, with one shape per written dot.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "gcodecore/svg/SvgImage.h"
#include "tracewright/stippling/StippleGenerator.h"

namespace {

using namespace tracewright;
using namespace tracewright::stippling;

// A diagonal grey ramp with a colour tint, 200 × 150 pixels.
ColorGrid gradient()
{
    ColorGrid grid(150);
    // Rows are the outer index. The divisors are the largest values of x, x + y and y (199, 348
    // and 149), so every channel runs from 0 to exactly 255 and fits its byte; x = 100 gives 128.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            grid[y].push_back({static_cast<uint8_t>(x * 255 / 199), static_cast<uint8_t>((x + y) * 255 / 348),
                static_cast<uint8_t>(y * 255 / 149), 255});
    return grid;
}

std::size_t occurrences(const std::string &text, const std::string &what)
{
    std::size_t count = 0;
    // The search resumes behind each match, so matches never overlap. The searched text must not
    // be empty, or the position would never advance.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

TEST(StippleSvgReadBack, EveryWrittenDotIsOneShape)
{
    const ColorGrid grid = gradient();
    StippleOptions options;
    options.relaxation_iterations = 5;
    StippleGenerator generator(grid, options, 2024);
    const std::string svg = generator.generate();
    const std::size_t circles = occurrences(svg, "<circle ");
    // Keeps the later comparison of counts from passing on an empty or nearly empty document.
    ASSERT_GT(circles, 200u);

    const std::string name = testing::TempDir() + "tracewright_stipples_" + std::to_string(getpid()) + ".svg";
    {
        std::ofstream file(name, std::ios::binary);
        file << svg;
        ASSERT_TRUE(file.good());
    }
    std::ifstream file(name, std::ios::binary);
    std::ostringstream written;
    written << file.rdbuf();
    std::remove(name.c_str());
    // With the file proven identical to the generated text, a differing shape count can't come
    // from writing or reading it.
    ASSERT_EQ(written.str(), svg);

    rvsvgcore::NSVGimage *image = rvsvgcore::nsvgParse(written.str(), "px", 96.0f);
    ASSERT_NE(image, nullptr);
    std::size_t shapes = 0;
    for (const rvsvgcore::NSVGshape *shape = image->shapes; shape; shape = shape->next) {
        ++shapes;
        EXPECT_EQ(shape->stroke.type, rvsvgcore::NSVG_PAINT_COLOR);
        EXPECT_EQ(shape->fill.type, rvsvgcore::NSVG_PAINT_NONE);
    }
    EXPECT_EQ(shapes, circles);
    // The parsed size matches the grid, 200 columns by 150 rows, at one unit per pixel.
    EXPECT_FLOAT_EQ(image->width, 200.0f);
    EXPECT_FLOAT_EQ(image->height, 150.0f);
    rvsvgcore::nsvgDelete(image);
}

}  // namespace
