// Built against the shared library and the application's SVG parser only:
// a layered document written to a file must read back with one shape per
// written path, in document order, each with its stroke colour.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "gcodecore/svg/SvgImage.h"
#include "tracewright/svg/SVGBuilder.h"

namespace {

using namespace tracewright;

// 300 paths in 12 colours and 3 widths, every one starting at a point of its
// own; a third are Bezier curves, some translucent or tagged.
std::vector<Path> generatedPaths()
{
    // All twelve differ, so a shape matched with the wrong neighbouring path shows up as a colour
    // mismatch.
    const Color colours[12] = {{0, 0, 0, 255}, {255, 0, 0, 255}, {0, 128, 0, 255}, {0, 0, 255, 255},
        {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}, {128, 64, 0, 255}, {64, 64, 64, 255},
        {200, 200, 200, 255}, {10, 120, 230, 255}, {250, 160, 20, 255}};
    const double widths[3] = {0.3, 0.5, 1.2};
    std::vector<Path> paths;
    for (int i = 0; i < 300; ++i) {
        Path path;
        path.color = colours[i % 12];
        // The width changes after every full round of colours: paths 0 to 11 get 0.3, 12 to 23 get
        // 0.5, 24 to 35 get 1.2, and 36 starts over. All 36 pairs of colour and width occur.
        path.stroke_width = widths[(i / 12) % 3];
        // Starts lie on a grid of 20 columns and 15 rows, so none repeats: path 47 starts at (71,
        // 21). The whole, positive values matter, because the test uses them as integer keys.
        const double x = (i % 20) * 10 + 1;
        const double y = (i / 20) * 10 + 1;
        // Exactly one of segments and points is filled, and the test relies on that to find a
        // path's start.
        if (i % 3 == 0)
            path.segments = {{{x, y}, {x + 2, y + 3}, {x + 4, y + 3}, {x + 6, y}}};
        else
            path.points = {{x, y}, {x + 5, y + 2}, {x + 8, y + 7}};
        if (i % 7 == 0)
            path.opacity = 0.5f;
        if (i % 11 == 0)
            path.metadata["region"] = std::to_string(i);
        paths.push_back(std::move(path));
    }
    return paths;
}

std::string readFile(const std::string &name)
{
    std::ifstream file(name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(LayeredSvgReadBack, EveryWrittenPathIsOneShapeInDocumentOrderWithItsColour)
{
    const std::vector<Path> paths = generatedPaths();
    const std::string name = testing::TempDir() + "tracewright_readback_" + std::to_string(getpid()) + ".svg";
    {
        // The inner block destroys the stream, which flushes and closes the file before it is read
        // back.
        std::ofstream file(name, std::ios::binary);
        file << SVGBuilder().build(paths, {});
        ASSERT_TRUE(file.good());
    }
    const std::string written = readFile(name);
    std::remove(name.c_str());

    // The start points in the order the text holds them.
    std::map<std::pair<int, int>, size_t> indexByStart;
    // The document may hold the paths in another order than the input, so each start point is
    // mapped back to its path's index.
    for (size_t i = 0; i < paths.size(); ++i) {
        const Point start = paths[i].points.empty() ? paths[i].segments[0].start : paths[i].points[0];
        indexByStart[{static_cast<int>(start.x), static_cast<int>(start.y)}] = i;
    }
    std::vector<size_t> documentOrder;
    const std::regex start("<path d=\"M ([0-9.]+)[ ,]([0-9.]+)");
    // Walks the path elements in text order; a start that no path has makes at() throw and fails
    // the test.
    for (auto it = std::sregex_iterator(written.begin(), written.end(), start); it != std::sregex_iterator();
         ++it)
        documentOrder.push_back(indexByStart.at({std::stoi((*it)[1]), std::stoi((*it)[2])}));
    ASSERT_EQ(documentOrder.size(), paths.size());

    rvsvgcore::NSVGimage *image = rvsvgcore::nsvgParse(written, "mm", 96.0f);
    ASSERT_NE(image, nullptr);
    size_t shapeCount = 0;
    for (const rvsvgcore::NSVGshape *shape = image->shapes; shape; shape = shape->next, ++shapeCount) {
        // Checked before indexing, so surplus shapes end the test instead of reading past the
        // vector.
        ASSERT_LT(shapeCount, documentOrder.size());
        const Path &path = paths[documentOrder[shapeCount]];
        SCOPED_TRACE(documentOrder[shapeCount]);
        ASSERT_NE(shape->paths, nullptr);
        const Point expectedStart = path.points.empty() ? path.segments[0].start : path.points[0];
        EXPECT_NEAR(shape->paths->pts[0], expectedStart.x, 1e-3);
        EXPECT_NEAR(shape->paths->pts[1], expectedStart.y, 1e-3);
        EXPECT_EQ(shape->stroke.type, rvsvgcore::NSVG_PAINT_COLOR);
        // The mask drops the top byte and compares colour alone. Red sits in bits 16 to 23, so
        // {10, 120, 230} is expected as 0x0A78E6.
        EXPECT_EQ(shape->stroke.color & 0xFFFFFFu,
            static_cast<uint32_t>(path.color.r) << 16 | path.color.g << 8 | path.color.b);
    }
    // The loop only rules out too many shapes; this also catches too few.
    EXPECT_EQ(shapeCount, paths.size());
    rvsvgcore::nsvgDelete(image);
}

}  // namespace
