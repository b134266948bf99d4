// Hidden-line removal on drawings of overlapping filled-and-stroked shapes
// scattered at random over a field that grows with their number (so each
// shape meets a few others), against the same drawing taken without it; on
// copies of one shape stacked on one spot, where every shape meets all; and
// on stacks of nearly equal copies, each 0.001 mm off the one before: flat,
// or made by nested uses (the test drawings of tests/gcode/data/hidden-lines,
// a filled square with nine lines across it, and copies of one square).

#include "gcodecore/paths/ShapeExtraction.h"
#include "gcodecore/paths/ShapeFlattening.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kSpacing = 8.0;  // millimetres of field per shape, each way

struct ImageDelete
{
    void operator()(rvsvgcore::NSVGimage *image) const { rvsvgcore::nsvgDelete(image); }
};
using Image = std::unique_ptr<rvsvgcore::NSVGimage, ImageDelete>;

double fieldSide(int shapes)
{
    return kSpacing * std::ceil(std::sqrt(static_cast<double>(shapes)));
}

// Circles and turned squares of radius 4 to 9 mm, grey fill, black stroke.
Image scatteredShapes(int count)
{
    std::mt19937 random(7);
    const double side = fieldSide(count);
    std::uniform_real_distribution<double> position(0.0, side);
    std::uniform_real_distribution<double> radius(4.0, 9.0);
    const std::string size = std::to_string(side);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + size + "mm\" height=\"" + size
        + "mm\" viewBox=\"0 0 " + size + " " + size + "\">";
    for (int k = 0; k < count; ++k) {
        const double x = position(random);
        const double y = position(random);
        const double r = radius(random);
        if (k % 2 == 0) {
            svg += "<circle cx=\"" + std::to_string(x) + "\" cy=\"" + std::to_string(y) + "\" r=\""
                + std::to_string(r) + "\" fill=\"#c0c0c0\" stroke=\"black\"/>";
        } else {
            svg += "<rect x=\"" + std::to_string(x - r) + "\" y=\"" + std::to_string(y - r) + "\" width=\""
                + std::to_string(2 * r) + "\" height=\"" + std::to_string(2 * r) + "\" transform=\"rotate("
                + std::to_string(k % 90) + " " + std::to_string(x) + " " + std::to_string(y)
                + ")\" fill=\"#c0c0c0\" stroke=\"black\"/>";
        }
    }
    svg += "</svg>";
    return Image(rvsvgcore::nsvgParse(svg, "mm", 96.0f));
}

std::vector<rvsvgcore::ExtractedPath> extractAll(const rvsvgcore::NSVGimage &image, float side)
{
    rvsvgcore::ExtractionParams params;
    params.clipMaxX = params.clipMaxY = side;
    params.clipToRect = true;
    return rvsvgcore::extractShapes(
        image, [](const rvsvgcore::NSVGshape *) { return true; },
        [](const rvsvgcore::NSVGshape *) { return 0; }, nullptr, params);
}

// Parsed once per size: a 100k-shape drawing takes a while to read.
const rvsvgcore::NSVGimage &drawing(int count)
{
    static std::map<int, Image> drawings;
    Image &image = drawings[count];
    if (!image)
        image = scatteredShapes(count);
    return *image;
}

void perShape(benchmark::State &state, int shapes)
{
    state.counters["per_shape"] = benchmark::Counter(
        shapes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Times hidden-line extraction of a whole drawing and counts what it leaves.
void timeExtraction(benchmark::State &state, const rvsvgcore::NSVGimage &image, float side, int shapes)
{
    std::size_t pieces = 0;
    for (auto _ : state) {
        const auto result = extractAll(image, side);
        pieces = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    perShape(state, shapes);
}

void BM_WithHiddenLineRemoval(benchmark::State &state)
{
    const int shapes = static_cast<int>(state.range(0));
    const rvsvgcore::NSVGimage &image = drawing(shapes);
    rvsvgcore::ExtractionParams params;
    params.tolerance = 0.05f;
    params.scale = 1000.0;
    params.clipMaxX = params.clipMaxY = static_cast<float>(fieldSide(shapes));
    params.clipToRect = true;
    std::size_t pieces = 0;
    for (auto _ : state) {
        const auto result = rvsvgcore::extractShapes(
            image, [](const rvsvgcore::NSVGshape *) { return true; },
            [](const rvsvgcore::NSVGshape *) { return 0; }, nullptr, params);
        pieces = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    perShape(state, shapes);
}

void BM_WithoutHiddenLineRemoval(benchmark::State &state)
{
    const int shapes = static_cast<int>(state.range(0));
    const rvsvgcore::NSVGimage &image = drawing(shapes);
    std::vector<const rvsvgcore::NSVGshape *> list;
    for (const rvsvgcore::NSVGshape *shape = image.shapes; shape; shape = shape->next)
        list.push_back(shape);
    const float side = static_cast<float>(fieldSide(shapes));
    for (auto _ : state) {
        rvsvgcore::ExtractionResult result;
        rvsvgcore::flattenShapes(result, list, rvsvgcore::MachineTransform {}, 0.0f, side, 0.0f, side);
        benchmark::DoNotOptimize(result.pointLists.data());
    }
    perShape(state, shapes);
}

// 917 shapes: the size of drawing users found slow, then 1k, 10k and 100k.
BENCHMARK(BM_WithHiddenLineRemoval)
    ->Arg(917)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WithoutHiddenLineRemoval)
    ->Arg(917)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_StackedCopiesWithHiddenLineRemoval(benchmark::State &state)
{
    const int copies = static_cast<int>(state.range(0));
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                      "viewBox=\"0 0 100 100\">";
    for (int k = 0; k < copies; ++k)
        svg += "<path d=\"M20 20 H60 V60 H20 Z\" fill=\"#c0c0c0\" stroke=\"black\"/>";
    const Image image(rvsvgcore::nsvgParse(svg + "</svg>", "mm", 96.0f));
    for (auto _ : state) {
        const auto result = extractAll(*image, 100.0f);
        benchmark::DoNotOptimize(result.data());
    }
    perShape(state, copies);
}
BENCHMARK(BM_StackedCopiesWithHiddenLineRemoval)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// Filled and stroked 40 mm squares, each 0.001 mm right of and below the one before.
void BM_FlatNearCopiesWithHiddenLineRemoval(benchmark::State &state)
{
    const int copies = static_cast<int>(state.range(0));
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                      "viewBox=\"0 0 100 100\">";
    for (int k = 0; k < copies; ++k) {
        const std::string at = std::to_string(20.0 + 0.001 * k);
        svg += "<rect x=\"" + at + "\" y=\"" + at
            + "\" width=\"40\" height=\"40\" fill=\"#c0c0c0\" stroke=\"black\"/>";
    }
    const Image image(rvsvgcore::nsvgParse(svg + "</svg>", "mm", 96.0f));
    timeExtraction(state, *image, 100.0f, copies);
}
BENCHMARK(BM_FlatNearCopiesWithHiddenLineRemoval)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

Image testDrawing(const char *name)
{
    std::ifstream file(std::string(RV_HIDDEN_LINE_DRAWINGS "/") + name);
    std::stringstream text;
    text << file.rdbuf();
    return Image(rvsvgcore::nsvgParse(text.str(), "mm", 96.0f));
}

void nestedCopies(benchmark::State &state, const char *name, int copies)
{
    const Image image = testDrawing(name);
    if (!image) {
        state.SkipWithError("test drawing missing");
        return;
    }
    timeExtraction(state, *image, 40.0f, copies);
}
BENCHMARK_CAPTURE(nestedCopies, near_1000, "near-copies-1000.svg", 1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(nestedCopies, near_10000, "near-copies-10000.svg", 10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(nestedCopies, exact_10000, "exact-copies-10000.svg", 10000)->Unit(benchmark::kMillisecond);

}  // namespace
