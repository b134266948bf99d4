// Hidden-line removal over overlapping filled-and-stroked circles (each
// circle is two items, plus the rectangle mask), and the rectangle cut of a
// large drawing of which half lies outside the rectangle.

#include "gcodecore/paths/ShapeExtraction.h"
#include "gcodecore/paths/ShapeFlattening.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Each benchmark builds its drawing once, outside the timed loop. The first writes circles as SVG
// text, parses it and hands the whole image to extractShapes; the second allocates shapes and
// paths directly and hands raw pointers to flattenShapes. Both lay the circles out row by row on
// the same spacing and report time per item through an inverted rate counter.
constexpr float kSpacing = 8.0f;  // circles of radius 6 overlap their neighbours
// Diagonal neighbours are about 11.3 apart, less than two radii (12), so an inner circle overlaps
// eight others.
constexpr float kRadius = 6.0f;

// Lets unique_ptr release the image through the parser's own function; unique_ptr doesn't call it
// for null.
struct ImageDelete
{
    void operator()(rvsvgcore::NSVGimage *image) const { rvsvgcore::nsvgDelete(image); }
};

std::unique_ptr<rvsvgcore::NSVGimage, ImageDelete> circleDrawing(int count)
{
    // Rounding up keeps the grid nearly square: 200 circles give 15 columns and 14 rows.
    const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    std::string svg
        = R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000mm" height="2000mm" viewBox="0 0 2000 2000">)";
    for (int k = 0; k < count; ++k) {
        const float x = 10.0f + kSpacing * static_cast<float>(k % perRow);
        const float y = 10.0f + kSpacing * static_cast<float>(k / perRow);
        svg += "<circle cx=\"" + std::to_string(x) + "\" cy=\"" + std::to_string(y) + "\" r=\""
            + std::to_string(kRadius) + "\" fill=\"#c0c0c0\" stroke=\"black\"/>";
    }
    svg += "</svg>";
    return std::unique_ptr<rvsvgcore::NSVGimage, ImageDelete>(rvsvgcore::nsvgParse(svg, "mm", 96.0f));
}

void BM_ExtractShapesCircles(benchmark::State &state)
{
    const int circles = static_cast<int>(state.range(0));
    const auto image = circleDrawing(circles);
    rvsvgcore::ExtractionParams params;
    params.tolerance = 0.05f;
    params.scale = 1000.0;
    // The viewBox maps one unit to one millimetre, so this rectangle is the whole page. Even 20000
    // circles (142 columns) reach only x = 1144, so none is cut here.
    params.clipMinX = 0.0f;
    params.clipMinY = 0.0f;
    params.clipMaxX = 2000.0f;
    params.clipMaxY = 2000.0f;
    params.clipToRect = true;
    for (auto _ : state) {
        auto result = rvsvgcore::extractShapes(
            *image, [](const rvsvgcore::NSVGshape *) { return true; },
            [](const rvsvgcore::NSVGshape *) { return 0; }, nullptr, params);
        benchmark::DoNotOptimize(result.data());
    }
    const double items = 2.0 * circles + 1.0;
    state.counters["items"] = items;
    state.counters["per_item"] = benchmark::Counter(
        items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// 200 circles make 401 items: the pairwise walk. From 500 items on, the grid.
BENCHMARK(BM_ExtractShapesCircles)->Arg(200)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

struct ShapeDelete
{
    void operator()(rvsvgcore::NSVGshape *shape) const { rvsvgcore::nsvgFreeShape(shape); }
};

// One circle path per shape, spread over twice the rectangle's width.
std::vector<std::unique_ptr<rvsvgcore::NSVGshape, ShapeDelete>> circleShapes(int count, float width)
{
    // Control point distance for a quarter circle drawn as one cubic: about 0.552 of the radius,
    // here 3.31.
    const float k = 4.0f / 3.0f * std::tan(std::numbers::pi_v<float> / 8.0f) * kRadius;
    // A start point plus three points for each of four cubics; the last repeats the first to close
    // the circle.
    const float offsets[13][2] = {{kRadius, 0}, {kRadius, k}, {k, kRadius}, {0, kRadius}, {-k, kRadius},
        {-kRadius, k}, {-kRadius, 0}, {-kRadius, -k}, {-k, -kRadius}, {0, -kRadius}, {k, -kRadius},
        {kRadius, -k}, {kRadius, 0}};
    // For width 1000 this gives 250 columns with centres from 3 to 1995. Columns 124 and 125
    // (centres 995 and 1003) straddle the right edge; later ones lie wholly outside.
    const int perRow = static_cast<int>(2.0f * width / kSpacing);
    std::vector<std::unique_ptr<rvsvgcore::NSVGshape, ShapeDelete>> shapes;
    for (int n = 0; n < count; ++n) {
        const float cx = kSpacing * static_cast<float>(n % perRow) + 3.0f;
        const float cy = kSpacing * static_cast<float>(n / perRow) + 10.0f;
        std::unique_ptr<rvsvgcore::NSVGshape, ShapeDelete> shape(rvsvgcore::nsvgAllocShape());
        rvsvgcore::NSVGpath *path = rvsvgcore::nsvgAllocPath(13);
        for (int i = 0; i < 13; ++i) {
            path->pts[2 * i] = cx + offsets[i][0];
            path->pts[2 * i + 1] = cy + offsets[i][1];
        }
        // Minimum x and y, then maximum x and y. No parser runs here, so the box is filled in by
        // hand.
        path->bounds[0] = cx - kRadius;
        path->bounds[1] = cy - kRadius;
        path->bounds[2] = cx + kRadius;
        path->bounds[3] = cy + kRadius;
        shape->paths = path;
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

void BM_FlattenShapesHalfOutside(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    constexpr float kWidth = 1000.0f;
    const auto owned = circleShapes(count, kWidth);
    // These pointers are borrowed, so owned must outlive the loop.
    std::vector<const rvsvgcore::NSVGshape *> shapes;
    for (const auto &shape : owned)
        shapes.push_back(shape.get());
    rvsvgcore::MachineTransform transform;
    // In SVG matrix order this flips y to 5000 - y. The 400 rows stay between 0 and 5000, so only
    // x puts circles outside.
    transform.m = {1.0, 0.0, 0.0, -1.0, 0.0, 5000.0};
    // Declared outside the loop because the kept counter reads it after the last run.
    rvsvgcore::ExtractionResult result;
    for (auto _ : state) {
        rvsvgcore::flattenShapes(result, shapes, transform, 0.0f, kWidth, 0.0f, 5000.0f);
        benchmark::DoNotOptimize(result.pointLists.data());
    }
    state.counters["kept"] = static_cast<double>(result.pointLists.size());
    state.counters["per_path"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FlattenShapesHalfOutside)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
