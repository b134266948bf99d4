// The SVG parser and shape extraction over arbitrary document text.
// The work one input may cause is bounded far below the application's
// limits: a few lines of nested uses or crowded fills would otherwise take
// seconds each and starve the search. What is bounded here is the size of
// the job, not the code it reaches.
#include "gcodecore/paths/ShapeExtraction.h"
#include "gcodecore/svg/SvgImage.h"
#include "gcodecore/svg/SvgParseContext.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace {

// Copies use expansion may make of one input.
constexpr rvsvgcore::svgparse::CopyBudget kFuzzBudget {
    .maxShapes = 2'000, .maxPoints = 100'000, .maxReferences = 4'000};
// What extraction, hidden-line removal among it, is given of one input.
constexpr std::int64_t kMaxExtractedShapes = 200;
constexpr std::int64_t kMaxExtractedPoints = 20'000;

bool smallEnoughToExtract(const rvsvgcore::NSVGimage &image)
{
    std::int64_t shapes = 0;
    std::int64_t points = 0;
    for (const rvsvgcore::NSVGshape *shape = image.shapes; shape; shape = shape->next) {
        if (++shapes > kMaxExtractedShapes)
            return false;
        for (const rvsvgcore::NSVGpath *path = shape->paths; path; path = path->next) {
            points += path->npts;
            if (points > kMaxExtractedPoints)
                return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    rvsvgcore::svgparse::ParseSettings settings;
    settings.budget = kFuzzBudget;
    // One thread: shape building beside the scan only adds scheduling noise.
    settings.buildShapesBesideFrom = std::numeric_limits<std::size_t>::max();
    rvsvgcore::NSVGimage *parsed = rvsvgcore::svgparse::parseWith(text.data(), "px", 96.0f, settings);
    if (!parsed)
        return 0;
    const std::unique_ptr<rvsvgcore::NSVGimage, void (*)(rvsvgcore::NSVGimage *)> image(
        parsed, rvsvgcore::nsvgDelete);
    if (!smallEnoughToExtract(*image))
        return 0;
    rvsvgcore::ExtractionParams params;
    params.tolerance = 0.05f;
    params.scale = 1000.0;
    params.clipMaxX = 300.0f;
    params.clipMaxY = 300.0f;
    params.clipToRect = true;
    rvsvgcore::extractShapes(
        *image, [](const rvsvgcore::NSVGshape *) { return true; },
        [](const rvsvgcore::NSVGshape *) { return 0; }, nullptr, params);
    return 0;
}
