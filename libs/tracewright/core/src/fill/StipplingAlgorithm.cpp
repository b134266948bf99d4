/*
 * Turns the input image into stipple dots and appends each dot to the context as a closed path of
 * four cubic arcs. The image is copied into a colour grid, the generator runs over that grid, and
 * its dots are converted one by one. The new paths go behind those already in the context, and the
 * dot count is recorded as stage metadata and written to the console.
 */
#include "fill/StipplingAlgorithm.h"

#include "base/NumberText.h"
#include "console/Console.h"
#include "fill/FormInput.h"
#include "image/ColorGridConversion.h"
#include "tracewright/pipeline/config/RenderContext.h"

namespace tracewright::fill {

namespace {

// Control-point distance of a cubic quarter circle of radius 1.
constexpr double kQuarterArc = 0.5522847498;

}  // namespace

Path stipple_circle_path(const stippling::Stipple &stipple)
{
    const double r = stipple.size * 0.5;
    // A dot of size 4 has r = 2 and k of about 1.10; each arc ends on the exact point where the
    // next begins, so the outline closes without a gap.
    const double k = kQuarterArc * r;
    const double x = stipple.position.x, y = stipple.position.y;
    Path path;
    path.segments = {
        {{x + r, y}, {x + r, y + k}, {x + k, y + r}, {x, y + r}},
        {{x, y + r}, {x - k, y + r}, {x - r, y + k}, {x - r, y}},
        {{x - r, y}, {x - r, y - k}, {x - k, y - r}, {x, y - r}},
        {{x, y - r}, {x + k, y - r}, {x + r, y - k}, {x + r, y}},
    };
    path.color = stipple.color;
    // A stroke as wide as the diameter reaches inward as far as the centre, so the outline alone
    // covers the dot without a fill.
    path.stroke_width = stipple.size;
    path.opacity = 1.0f;
    return path;
}

bool StipplingAlgorithm::process(RenderContext &context, const PipelineConfig &config) const
{
    const std::string name = get_name();
    console::write_out("[" + name + "] Generating stipple patterns");
    const Image &image = form_input_image(context);

    // The generator keeps references to both: they stay alive as named locals.
    const ColorGrid grid = to_color_grid(image);
    const stippling::StippleOptions &options = config.stipple_options;
    stippling::StippleGenerator generator(grid, options);
    generator.generate();

    const std::vector<stippling::Stipple> &stipples = generator.stipples();
    context.generated_paths.reserve(context.generated_paths.size() + stipples.size());
    for (const stippling::Stipple &stipple : stipples)
        context.generated_paths.push_back(stipple_circle_path(stipple));

    const std::string message
        = "Generated " + rv::base::formatInteger(static_cast<int64_t>(stipples.size())) + " stipple dots";
    context.record_stage_metadata(name, message);
    console::write_out("[" + name + "] " + message);
    return true;
}

}  // namespace tracewright::fill
