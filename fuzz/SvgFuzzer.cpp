// The SVG parser and shape extraction over arbitrary document text.
#include "gcodecore/paths/ShapeExtraction.h"
#include "gcodecore/svg/SvgImage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    rvsvgcore::NSVGimage *parsed = rvsvgcore::nsvgParse(text, "px", 96.0f);
    if (!parsed)
        return 0;
    const std::unique_ptr<rvsvgcore::NSVGimage, void (*)(rvsvgcore::NSVGimage *)> image(
        parsed, rvsvgcore::nsvgDelete);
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
