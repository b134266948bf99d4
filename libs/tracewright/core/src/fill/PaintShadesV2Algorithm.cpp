/*
 * Paints an image as layered strokes of the physical palette: pigments are separated into density
 * maps, strokes are seeded and traced along an edge-following flow field, chosen by an allocator
 * and converted to paths in the render context. One PaintRun object holds the state of a call;
 * process builds it and run drives the steps in a fixed order, since later steps read fields
 * filled by earlier ones. Brushes go one after another from largest to smallest over one shared
 * wetness buffer, so coverage left by a wide brush reduces what a finer one has to do. Seeding,
 * tracing and path conversion fan out over the thread pool, and their results are gathered on the
 * calling thread before the next step starts. A false result means bad input, a failed step or
 * cancellation.
 */
#include "fill/PaintShadesV2Algorithm.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>

#include <opencv2/core.hpp>

#include "base/Luminance.h"
#include "base/NumberText.h"
#include "console/Console.h"
#include "fill/PaintShadesV2SeedTask.h"
#include "fill/PaintShadesV2Water.h"
#include "image/GlobalWetnessBuffer.h"
#include "image/GradientMaps.h"
#include "image/StrokeAllocator.h"
#include "image/StrokeTracer.h"
#include "tracewright/image/WeightedVoronoi.h"
#include "support/FreedMemory.h"
#include "threading/AlgorithmProfiler.h"
#include "threading/ScopedTimer.h"
#include "tracewright/image/DetailTrace.h"
#include "tracewright/image/VirtualPalette.h"
#include "tracewright/pipeline/config/RenderContext.h"
#include "tracewright/threading/ThreadPool.h"

namespace tracewright::fill {

namespace {

using threading::ScopedTimer;

const std::string kProgressStage = "Paint Shades V2";
const std::string kRule = "========================================";
const Color kPaper {255, 255, 255, 255};
constexpr float kCanvasReferenceMm2 = 62500.0f;  // 250 × 250 mm: area scale 1
constexpr int kMaxVirtualLayers = 10;

std::string count_text(size_t n)
{
    return rv::base::formatInteger(static_cast<int64_t>(n));
}

// Formats part as a percentage of whole with the general format at 6. The multiplication is done
// in double, so 1 of 8 gives 12.5 instead of an integer division's 0, and a whole of zero yields 0
// instead of dividing by it.
std::string percent_text(int64_t part, int64_t whole)
{
    return rv::base::formatGeneral(
        6, whole > 0 ? static_cast<double>(part) * 100.0 / static_cast<double>(whole) : 0.0);
}

// Every task of a phase has finished before the first failure leaves the
// phase: the tasks hold references to the caller's locals.
void await_in_order(std::vector<std::future<void>> &futures)
{
    // wait never throws a task's exception, so this loop really reaches the last future; get in a
    // single loop could leave early while later tasks still use the caller's locals.
    for (std::future<void> &f : futures)
        f.wait();
    // get rethrows a task's exception. The futures are visited in submission order, so when
    // several tasks fail the one submitted first decides which error the caller sees, not the one
    // that failed first in time.
    for (std::future<void> &f : futures)
        f.get();
}

// Gives each brush and pass its own repeatable offset for the random seeds: pass 2 of brush 1,
// both counted from zero, gives 2 * 12345 + 77777 = 102467. Both seed generation and stroke
// allocation use it, so changing the factors changes the painted result.
int pass_seed(int pass, int brush)
{
    return pass * 12345 + brush * 77777;
}

// Derives how many strokes may be layered from the paint opacity, as floor(1 / opacity) + 1 with a
// cap of 10. Opacity 0.3 gives 3 + 1 = 4, opacity 1 gives 2, and 0.05 would give 21 but is held at
// 10.
int virtual_layer_count(float opacity)
{
    // Written as a negated comparison so that NaN takes this branch along with zero and negative
    // opacity; none of them reaches the division below.
    if (!(opacity > 0.0f))
        return kMaxVirtualLayers;
    // The cap is applied while the value is still a double, so a tiny opacity can't produce a
    // number too large for the cast to int.
    return static_cast<int>(std::min(std::floor(1.0 / opacity) + 1.0, double {kMaxVirtualLayers}));
}

// The flow field greys in single precision and truncates to a byte.
cv::Mat etf_grey(const Image &image)
{
    cv::Mat grey(image.height, image.width, CV_8UC1);
    for (int y = 0; y < image.height; ++y) {
        auto *row = grey.ptr<uint8_t>(y);
        for (int x = 0; x < image.width; ++x) {
            // Widening y to size_t before multiplying keeps the pixel index from overflowing int
            // on large images.
            const Color &c = image.pixels[static_cast<size_t>(y) * image.width + x];
            const float value = rv::base::luminance<float>(c.r, c.g, c.b);
            row[x] = static_cast<uint8_t>(value);
        }
    }
    return grey;
}

// Sums the straight segments between neighbouring points. A path with no points or a single one
// has length 0, because the loop starts at the second point.
double path_length_mm(const Path &path)
{
    double length = 0.0;
    for (size_t i = 1; i < path.points.size(); ++i)
        length
            += std::hypot(path.points[i].x - path.points[i - 1].x, path.points[i].y - path.points[i - 1].y);
    return length;
}

// Everything one call of process works with.
class PaintRun
{
public:
    // Stores references, not copies, and settings points into config, so context, config and pool
    // must outlive the run. The prefix is built once and put before the messages sent through out
    // and err.
    PaintRun(RenderContext &context, const PipelineConfig &config, threading::ThreadPool &pool,
        const std::string &name)
        : context(context)
        , config(config)
        , settings(config.paint_shades_v2)
        , pool(pool)
        , prefix("[" + name + "]")
    { }

    bool run();

private:
    void out(const std::string &text) const { console::write_out(prefix + " " + text); }
    void err(const std::string &text) const { console::write_err(prefix + " " + text); }
    void progress(double fraction, const std::string &message) const
    {
        if (context.progress_callback)
            context.progress_callback(fraction, kProgressStage, message);
    }
    bool cancelled() const { return context.cancel_requested(); }
    // Cancellation exit: logs the message, empties both path containers of the context so that no
    // partial painting is left behind, and returns false so a caller can write it as its own
    // return value.
    bool abort(const std::string &message)
    {
        out(message);
        context.generated_paths.clear();
        context.paths_by_brush.clear();
        return false;
    }

    bool separate_pigments(const Image &image);
    void log_buffers();
    // False once cancelled.
    bool paint_brush(int b);
    std::vector<std::vector<cv::Point2f>> seed_pass(int b, int p, int scaled, float jitter);
    std::vector<image::TracedStroke> trace_pass(const std::vector<std::vector<cv::Point2f>> &seeds);
    void convert_paths();
    void summarize(const Image &image);

    RenderContext &context;
    const PipelineConfig &config;
    const PipelineConfig::PaintShadesV2Config &settings;
    threading::ThreadPool &pool;
    const std::string prefix;
    // Collects the timings of the ScopedTimer blocks in all steps; run prints them as one report
    // at the end.
    threading::AlgorithmProfiler profiler;

    double mm_per_px = 1.0;
    float canvas_area_mm2 = 0.0f;
    float area_scale = 1.0f;
    cv::Mat bgr;
    cv::Mat edge_map;
    std::vector<image::PigmentDensityBuffer> buffers;
    // Each pigment's remaining density, rewritten every pass. Made here on the
    // calling thread: made by the pool threads, their pages would stay in
    // those threads' heaps after the run, where trimming doesn't reach them.
    std::vector<cv::Mat> remaining;
    // Byte mask, 255 where at least one pigment has strokes in its recipe and 0 elsewhere.
    // log_buffers fills it and the tracer gets it as its mask.
    cv::Mat paintable;
    image::EdgeTangentField etf;
    // Brush sizes in millimetres, unique and in descending order. targets runs parallel to it, so
    // the same index must be used for both.
    std::vector<double> brushes;
    std::vector<float> targets;
    // Shared by all brushes and passes of the run. Coverage read from it is therefore cumulative,
    // which the brush targets rely on.
    std::unique_ptr<image::GlobalWetnessBuffer> wetness;
    std::unique_ptr<WaterWicking> water;
    image::StrokeTracingConfig tracing;
    image::WeightedVoronoiConfig voronoi;
    image::StrokeAllocationConfig allocation;
    // Keyed by brush size in millimetres. The keys are the exact doubles taken from brushes, never
    // recomputed, so lookups by size match.
    StrokesByBrush strokes_by_brush;
    WaterParentsByBrush water_parents_by_brush;
    int total_passes = 0;
    int completed_passes = 0;
    int64_t total_color = 0;
    int64_t total_water = 0;
};

// Checks the input, separates the pigments, prepares the shared settings, then paints brush by
// brush and converts the result. The order matters: the tracing mask and the flow field must be
// ready before the first paint_brush, and convert_paths must fill the context before summarize
// reads it.
bool PaintRun::run()
{
    out("Starting...");
    progress(0.0, "Initializing...");
    out("Thread pool: " + count_text(pool.worker_count()) + " threads");
    // The working image wins when it has pixels; the input image is the fallback. Both may be
    // empty, which the next test catches before anything divides by the width.
    const Image &image = context.working_image.pixels.empty() ? context.input_image : context.working_image;
    if (image.pixels.empty() || image.width <= 0 || image.height <= 0) {
        err("Error: Empty input image");
        return false;
    }
    out("Input: " + rv::base::formatInteger(image.width) + "x" + rv::base::formatInteger(image.height));
    if (context.physical_palette.empty()) {
        err("Error: No physical palette provided");
        return false;
    }
    out("Palette: " + count_text(context.physical_palette.size()) + " colors");
    // For example, 250 mm across 1000 pixels is 0.25 mm per pixel, which makes a 1 mm brush 4
    // pixels wide. The negated test that follows also rejects NaN, and isfinite rejects an
    // infinite width.
    mm_per_px = context.metadata.width_mm / image.width;
    // Brush widths in pixels come from this scale; without one they are undefined.
    if (!(mm_per_px > 0.0) || !std::isfinite(mm_per_px)) {
        err("Error: Invalid document width");
        return false;
    }
    if (!separate_pigments(image))
        return false;

    {
        // The block ends the timer here, so the flow field's time doesn't include the brush setup
        // after it.
        ScopedTimer timer("3. ETF Computation", &profiler);
        out("Step 3: Computing Edge Tangent Field");
        etf = image::StrokeTracer::compute_etf(
            etf_grey(image), settings.etf_smoothing_iterations, settings.etf_kernel_size);
    }

    brushes = paint_brush_sizes(settings.multi_brush_sizes, config.stroke_width_mm);
    std::string listed;
    for (const double size : brushes)
        listed += (listed.empty() ? "" : ", ") + rv::base::formatGeneral(6, size) + "mm";
    out("Multi-brush mode: " + count_text(brushes.size()) + " brush size(s): " + listed);

    wetness = std::make_unique<image::GlobalWetnessBuffer>(
        image.width, image.height, settings.paint_opacity, kPaper);
    water = std::make_unique<WaterWicking>(image.width, image.height, settings);
    tracing.step_size = settings.stroke_step_size;
    tracing.max_steps = settings.max_stroke_steps;
    tracing.min_density = settings.min_density_threshold;
    tracing.bidirectional = true;
    tracing.min_length = 5;
    // Must come after separate_pigments, because log_buffers assigns a newly made matrix to
    // paintable; taken earlier, the mask would be empty.
    tracing.mask = paintable;
    voronoi.max_iterations = settings.voronoi_relaxation_steps * 10;
    voronoi.convergence_threshold = 1.5f;
    voronoi.use_edge_barriers = false;
    voronoi.edge_barrier_strength = settings.voronoi_barrier_strength;
    voronoi.min_spacing = 2.0f;
    allocation.fidelity_weight = settings.fidelity_weight;
    allocation.saturation_weight = settings.saturation_weight;
    allocation.over_limit_penalty = settings.over_limit_penalty;
    allocation.edge_penalty_discount = settings.edge_penalty_discount;
    allocation.stroke_limit_offset = settings.stroke_limit_offset;

    targets = brush_coverage_targets(brushes);
    if (brushes.size() >= 2) {
        for (size_t i = 0; i < brushes.size(); ++i)
            out("Brush " + rv::base::formatGeneral(6, brushes[i]) + "mm coverage target: "
                + rv::base::formatInteger(static_cast<int64_t>(std::floor(targets[i] * 100.0f))) + "%");
    }
    const auto width_mm = static_cast<float>(context.metadata.width_mm);
    // Height in millimetres follows from the pixel aspect ratio and is multiplied by the width. An
    // image of 1000 x 500 pixels at 250 mm is 125 mm high, so its area is 31250 mm² and area_scale
    // becomes 0.5, which halves the wanted seed count.
    canvas_area_mm2
        = (static_cast<float>(image.height) * width_mm / static_cast<float>(image.width)) * width_mm;
    area_scale = canvas_area_mm2 / kCanvasReferenceMm2;
    // Upper bound used for the progress fraction; skipped brushes and passes are not subtracted
    // from it.
    total_passes = static_cast<int>(brushes.size()) * settings.num_fill_passes;

    // Brushes run strictly in sequence: each one reads the coverage its predecessors left and has
    // a cumulative target that assumes they went first.
    for (int b = 0; b < static_cast<int>(brushes.size()); ++b) {
        if (!paint_brush(b))
            return false;
    }
    out(kRule);
    out("Total color strokes across all brushes: " + rv::base::formatInteger(total_color));
    out("Total water strokes: " + rv::base::formatInteger(total_water));

    convert_paths();
    summarize(image);
    std::string report = profiler.generate_report("PaintShadesV2");
    if (!report.empty() && report.back() == '\n')
        report.pop_back();
    console::write_out(report);
    progress(1.0, "Complete");
    return true;
}

// Turns the image into one density buffer per pigment in two timed steps: build a palette of
// layered recipes and map the image onto it, then derive the buffers from that map. The palette
// and the map are dropped on return; bgr, edge_map, buffers and paintable stay for the painting
// passes.
bool PaintRun::separate_pigments(const Image &image)
{
    image::VirtualPaletteResult virtual_palette;
    cv::Mat recipe_map;
    {
        ScopedTimer timer("1. Virtual Palette", &profiler);
        out("Step 1: Virtual Palette quantization");
        image::VirtualPaletteConfig vp;
        vp.enabled = true;
        vp.opacity = std::clamp(settings.paint_opacity, 0.01f, 1.0f);
        // The unclamped opacity is passed here because virtual_layer_count handles zero and below
        // itself. Opacity 0 thus gives a palette opacity of 0.01 with 10 layers.
        vp.max_strokes = virtual_layer_count(settings.paint_opacity);
        vp.paper_color = kPaper;
        vp.distance_metric = 2;
        vp.hue_bias_weight = 0.0f;
        vp.dither = false;
        vp.expand_layers_for_render = true;
        vp.single_stroke_threshold = 0.0f;
        virtual_palette = image::VirtualPalette::generate(context.physical_palette, vp, context.cancel_flag);
        // Tested before the check for empty recipes, so a cancelled generation is reported as a
        // cancellation and not as a palette error.
        if (cancelled())
            return abort("Cancellation requested, aborting...");
        if (virtual_palette.recipes.empty()) {
            err("Error: Failed to generate virtual palette");
            return false;
        }
        recipe_map = image::VirtualPalette::quantize_to_virtual_palette(image, virtual_palette, vp);
        if (recipe_map.empty()) {
            err("Error: Failed to quantize to virtual palette");
            return false;
        }
    }
    ScopedTimer timer("2. Density Buffers", &profiler);
    out("Step 2: Generating pigment density buffers");
    bgr = image::image_to_mat(image);
    edge_map = image::computeEdgeStrengthMap(bgr);
    buffers = image::VirtualPalette::generate_pigment_density_buffers(recipe_map, virtual_palette,
        settings.paint_opacity, edge_map, settings.max_jitter_px, settings.base_random_seed);
    if (buffers.empty()) {
        err("Error: Failed to generate density buffers");
        return false;
    }
    log_buffers();
    return true;
}

// Logs the density range and coverage of each pigment and, beyond logging, builds the paintable
// mask. The call can't be dropped as mere output, since the tracer is restricted by that mask.
void PaintRun::log_buffers()
{
    out("Density buffer statistics:");
    // Starts from zero because the loop only ever sets pixels; the mask ends as the union over the
    // pigments, so a pixel used by two pigments counts once in the total below.
    paintable = cv::Mat::zeros(bgr.size(), CV_8UC1);
    for (size_t i = 0; i < buffers.size(); ++i) {
        const image::PigmentDensityBuffer &buffer = buffers[i];
        double lo = 0.0, hi = 0.0;
        cv::minMaxLoc(buffer.density, &lo, &hi);
        const int present = cv::countNonZero(buffer.stroke_count);
        const auto cells = static_cast<int64_t>(buffer.density.rows) * buffer.density.cols;
        const Color &c = buffer.color;
        out("  Pigment " + count_text(i) + " (RGB " + rv::base::formatInteger(c.r) + ","
            + rv::base::formatInteger(c.g) + "," + rv::base::formatInteger(c.b) + "): density ["
            + rv::base::formatGeneral(6, lo) + ", " + rv::base::formatGeneral(6, hi)
            + "], coverage: " + rv::base::formatInteger(present) + "/" + rv::base::formatInteger(cells) + " ("
            + percent_text(present, cells) + "%)");
        // A pigment is to be painted wherever the recipes give it strokes.
        paintable.setTo(255, buffer.stroke_count != 0);
    }
    const int paintable_cells = cv::countNonZero(paintable);
    const auto all = static_cast<int64_t>(paintable.rows) * paintable.cols;
    out("Paintable region: " + rv::base::formatInteger(paintable_cells) + "/" + rv::base::formatInteger(all)
        + " pixels (" + percent_text(paintable_cells, all) + "%)");
}

// Generates the seed points of one pass with one pool task per pigment; element i of the result
// belongs to buffers[i]. The tasks refer to input and seeds on this stack frame, so all of them
// must be awaited before returning.
std::vector<std::vector<cv::Point2f>> PaintRun::seed_pass(int b, int p, int scaled, float jitter)
{
    SeedTaskInput input;
    input.brush = b;
    input.brush_count = static_cast<int>(brushes.size());
    input.cancel_flag = context.cancel_flag;
    input.buffers = &buffers;
    input.settings = &settings;
    input.stroke_counts = wetness->stroke_count;
    input.edge_map = edge_map;
    input.seeds_per_pigment = scaled;
    // The density shrinks geometrically with the pass number: with a decay of 0.5, passes 0, 1 and
    // 2 get the factors 1, 0.5 and 0.25.
    input.density_factor = std::pow(settings.pass_density_decay, static_cast<float>(p));
    input.voronoi = voronoi;
    input.pass_seed = pass_seed(p, b);
    input.jitter_px = jitter;
    // Turns the angle by 15 degrees per pass, so pass 0 uses 0 and pass 3 uses 45.
    input.angle_offset_deg = 15.0f * static_cast<float>(p);

    // Runs on the first pass only; afterwards the matrices are reused. Size and type match the
    // pigment's density buffer.
    if (remaining.empty()) {
        for (const image::PigmentDensityBuffer &buffer : buffers)
            remaining.emplace_back(buffer.density.size(), buffer.density.type());
    }
    std::vector<std::vector<cv::Point2f>> seeds(buffers.size());
    std::vector<std::future<void>> futures;
    futures.reserve(buffers.size());
    for (size_t i = 0; i < buffers.size(); ++i) {
        // Each task writes only its own seeds[i] and remaining[i], so no lock is needed. The index
        // is captured by value because the loop variable moves on while tasks are still queued.
        futures.push_back(pool.submit([this, &seeds, &input, i] {
            seeds[i] = generate_pigment_seeds(static_cast<int>(i), input, remaining[i]);
        }));
    }
    await_in_order(futures);
    return seeds;
}

// Traces the seeds of each pigment in its own task and joins the results into one list. The seeds
// vector must have one entry per buffer, in the same order.
std::vector<image::TracedStroke> PaintRun::trace_pass(const std::vector<std::vector<cv::Point2f>> &seeds)
{
    std::vector<std::vector<image::TracedStroke>> traced(buffers.size());
    std::vector<std::future<void>> futures;
    const std::atomic<bool> *cancel = context.cancel_flag;
    for (size_t i = 0; i < buffers.size(); ++i) {
        // A pigment without seeds gets no task; its slot in traced stays empty and adds nothing to
        // the candidates.
        if (seeds[i].empty())
            continue;
        futures.push_back(pool.submit([&, i] {
            // A task that starts after cancellation returns at once and leaves its slot empty, so
            // the queue drains quickly. It raises no error; paint_brush notices the request at its
            // next check.
            if (cancel != nullptr && cancel->load())
                return;
            traced[i] = image::StrokeTracer::trace_all_seeds(seeds[i], buffers[i], etf, tracing);
        }));
    }
    await_in_order(futures);
    std::vector<image::TracedStroke> candidates;
    // Joining by pigment index after all tasks are done makes the candidate order independent of
    // which thread finished first.
    for (std::vector<image::TracedStroke> &strokes : traced)
        std::move(strokes.begin(), strokes.end(), std::back_inserter(candidates));
    return candidates;
}

// Paints the passes of one brush: seed, trace, allocate, optionally wick water, then store the
// strokes under the brush size. A brush skipped for lack of coverage budget still returns true,
// and false is kept for cancellation, after abort has cleared the output.
bool PaintRun::paint_brush(int b)
{
    const int n = static_cast<int>(brushes.size());
    const double s = brushes[static_cast<size_t>(b)];
    if (cancelled())
        return abort("Cancellation requested, aborting...");
    const double px = s / mm_per_px;
    const int budget = brush_step_budget(px);
    // The tracer's step limit depends on the brush width in pixels, so it has to be replaced
    // before this brush's first trace_pass.
    tracing.max_steps = budget;
    const float coverage = wetness->getGlobalCoverage();
    const float target = targets[static_cast<size_t>(b)];
    out(kRule);
    out("BRUSH " + rv::base::formatInteger(b + 1) + "/" + rv::base::formatInteger(n) + ": "
        + rv::base::formatGeneral(6, s) + "mm (" + rv::base::formatGeneral(6, px) + "px)");
    out("Global coverage: " + rv::base::formatInteger(static_cast<int64_t>(std::floor(coverage * 100.0f)))
        + "%, target: " + rv::base::formatInteger(static_cast<int64_t>(std::floor(target * 100.0f))) + "%");
    out(kRule);
    // Coverage still open to this brush; the local hides the matrix member of the same name inside
    // this method. At 0.05 or less the brush is skipped, leaving no entry in strokes_by_brush and
    // thus no paths.
    const float remaining = target - coverage;
    if (remaining <= 0.05f) {
        out("Coverage budget exhausted, skipping brush");
        return true;
    }

    const double brush_scale = brush_seed_scale(s);
    // With several brushes, seeds are cut once less than half of the paper remains for this one.
    // With a target of 0.8 and coverage at 0.64, 0.16 remains and the factor is 0.32. A single
    // brush isn't reduced.
    const double budget_factor = n == 1 ? 1.0 : std::min(1.0, 2.0 * remaining);
    const double wanted
        = settings.base_seed_density * static_cast<double>(area_scale) * brush_scale * budget_factor;
    // At least 100 seeds per pigment are requested, however small the canvas or the budget. With a
    // base of 1000, area scale 1, a 1 mm brush (scale 4) and factor 0.32, the count is about 1280.
    const int scaled = std::max(100, static_cast<int>(std::trunc(wanted)));
    const auto jitter = static_cast<float>(px * 0.66);
    out("Seed density: base=" + rv::base::formatInteger(settings.base_seed_density) + ", area_scale="
        + rv::base::formatGeneral(6, area_scale) + " (canvas " + rv::base::formatGeneral(6, canvas_area_mm2)
        + " mm²)" + ", brush_scale=" + rv::base::formatGeneral(6, brush_scale)
        + ", scaled=" + rv::base::formatInteger(scaled) + " per pigment");
    out("Halftone jitter: " + rv::base::formatGeneral(6, jitter) + " px (66% brush width)");
    allocation.brush_width_px = static_cast<float>(px);
    // With several brushes each one stops at its cumulative target and leaves
    // the rest of the paper to the smaller ones; one brush paints it all.
    if (n > 1)
        allocation.coverage_limit = target;
    out("Starting Multi-Pass Fill (" + rv::base::formatInteger(settings.num_fill_passes) + " passes)");

    std::vector<image::TracedStroke> brush_strokes;
    std::vector<WaterParentInfo> brush_parents;
    int64_t color_count = 0;
    int64_t water_count = 0;
    for (int p = 0; p < settings.num_fill_passes; ++p) {
        if (cancelled())
            return abort("Cancellation requested during pass, aborting...");
        // Tested between passes only, so a pass that has begun runs to its end. A single brush
        // ignores this test and goes through all its passes.
        if (n > 1 && wetness->getGlobalCoverage() >= target) {
            out("  Coverage target reached, ending brush");
            break;
        }
        // Painting occupies the range from 0.1 to 0.9 of the progress. With two brushes of three
        // passes, three completed passes give 0.1 + 0.8 * 3 / 6 = 0.5. Passes skipped for lack of
        // seeds don't count as completed.
        progress(0.1 + 0.8 * completed_passes / std::max(total_passes, 1),
            "Brush " + rv::base::formatInteger(b + 1) + "/" + rv::base::formatInteger(n) + " ("
                + rv::base::formatFixedDecimals(6, s) + "mm), Pass " + rv::base::formatInteger(p + 1) + "/"
                + rv::base::formatInteger(settings.num_fill_passes));
        out("  --- Pass " + rv::base::formatInteger(p + 1) + " / "
            + rv::base::formatInteger(settings.num_fill_passes) + " ---");

        std::vector<std::vector<cv::Point2f>> seeds;
        size_t seed_total = 0;
        {
            ScopedTimer timer("4. Seed Generation", &profiler);
            seeds = seed_pass(b, p, scaled, jitter);
            for (const auto &list : seeds)
                seed_total += list.size();
        }
        out("  Seeds generated: " + count_text(seed_total));
        if (seed_total == 0) {
            out("  No seeds - skipping pass");
            continue;
        }

        std::vector<image::TracedStroke> candidates;
        {
            ScopedTimer timer("5. Stroke Tracing", &profiler);
            candidates = trace_pass(seeds);
        }
        size_t too_short = 0;
        size_t most = 0;
        size_t point_sum = 0;
        // These tallies feed the log only; strokes counted as too short stay in candidates and are
        // still handed to the allocator.
        for (const image::TracedStroke &stroke : candidates) {
            too_short += static_cast<int64_t>(stroke.points.size()) < tracing.min_length ? 1 : 0;
            most = std::max(most, stroke.points.size());
            point_sum += stroke.points.size();
        }
        const double mean = candidates.empty() ? 0.0 : static_cast<double>(point_sum) / candidates.size();
        out("  Strokes traced: " + count_text(candidates.size()) + " (valid: "
            + count_text(candidates.size() - too_short) + ", too_short: " + count_text(too_short) + ")");
        out("  Stroke length (steps): avg=" + rv::base::formatGeneral(6, mean) + ", max=" + count_text(most)
            + " (max_steps=" + rv::base::formatInteger(budget) + ")");

        image::StrokeAllocationResult chosen;
        {
            ScopedTimer timer("6. Greedy Allocation", &profiler);
            // Adds the configured base seed to the offset of this brush and pass, so repeated
            // passes differ while the same settings give the same seed values.
            allocation.random_seed = static_cast<uint32_t>(pass_seed(p, b) + settings.base_random_seed);
            chosen = image::StrokeAllocator::select_strokes(
                candidates, bgr, edge_map, buffers, *wetness, allocation);
        }
        color_count += chosen.accepted;
        out("  Strokes accepted: " + rv::base::formatInteger(chosen.accepted) + " (cumulative coverage: "
            + rv::base::formatGeneral(6, wetness->getGlobalCoverage() * 100.0f) + "%)");

        // Has to run before the loop below moves the color strokes out of chosen.selected. At this
        // point brush_strokes doesn't yet hold this pass's color strokes.
        if (settings.enable_water_blending) {
            ScopedTimer timer("6.5 Water Wicking", &profiler);
            water_count += water
                               ->wick_pass(chosen.selected, etf, brush_strokes, brush_parents, s, px, budget,
                                   p + 1, prefix + " ")
                               .accepted;
        }
        for (image::TracedStroke &stroke : chosen.selected) {
            stroke.brush_size_mm = static_cast<float>(s);
            brush_strokes.push_back(std::move(stroke));
        }
        ++completed_passes;
    }
    // Assigning replaces an existing entry for this size, which is why the brush list must be free
    // of duplicates.
    strokes_by_brush[s] = std::move(brush_strokes);
    water_parents_by_brush[s] = std::move(brush_parents);
    total_color += color_count;
    total_water += water_count;
    out("Brush " + rv::base::formatGeneral(6, s) + "mm complete: " + rv::base::formatInteger(color_count)
        + " color + " + rv::base::formatInteger(water_count) + " water strokes");
    return true;
}

// Converts each brush's strokes in its own pool task, then publishes them twice in the context:
// grouped by size in paths_by_brush and as one flat list in generated_paths.
void PaintRun::convert_paths()
{
    ScopedTimer timer("7. Path Conversion", &profiler);
    out("Step 7: Converting to paths (grouped by brush)");
    std::map<double, std::vector<Path>> converted;
    std::mutex converted_mutex;
    std::vector<std::future<void>> futures;
    for (const auto &[size, strokes] : strokes_by_brush) {
        // A lambda can't capture a structured binding directly before C++20, so the init-capture
        // gives the task its own copy of the size.
        futures.push_back(pool.submit([&, size = size] {
            std::vector<Path> paths
                = brush_strokes_to_paths(size, strokes_by_brush, water_parents_by_brush, settings, mm_per_px);
            // Inserting into a std::map from several threads isn't allowed without a lock. The
            // conversion itself is done before locking, so tasks wait only for the short move into
            // the map.
            const std::lock_guard lock(converted_mutex);
            converted[size] = std::move(paths);
        }));
    }
    await_in_order(futures);
    for (auto &[size, paths] : converted) {
        out("  Brush " + rv::base::formatGeneral(6, size) + "mm: " + count_text(paths.size()) + " paths");
        context.paths_by_brush[size] = std::move(paths);
    }
    // Copies instead of moving, because paths_by_brush must keep its paths for summarize and for
    // users of the grouped form.
    for (const auto &[size, paths] : context.paths_by_brush)
        context.generated_paths.insert(context.generated_paths.end(), paths.begin(), paths.end());
    out("Generated " + count_text(context.generated_paths.size()) + " total paths ("
        + rv::base::formatInteger(total_color) + " color + " + rv::base::formatInteger(total_water)
        + " water) across " + count_text(brushes.size()) + " brush size(s)");
}

// Prints statistics of the finished run and changes no results. It needs the paths in the context,
// so it must follow convert_paths.
void PaintRun::summarize(const Image &image)
{
    console::write_out("");
    out("============ GENERATION SUMMARY ============");
    out("Canvas: " + rv::base::formatInteger(image.width) + "x" + rv::base::formatInteger(image.height)
        + " px (" + rv::base::formatGeneral(6, context.metadata.width_mm) + "x"
        + rv::base::formatGeneral(6, image.height * context.metadata.width_mm / image.width) + " mm)");
    out("Scale: " + rv::base::formatGeneral(6, mm_per_px) + " mm/px");
    out("Area scale factor: " + rv::base::formatGeneral(6, area_scale));
    out("");
    console::write_out("--- STROKE LENGTH ANALYSIS ---");
    for (const auto &[size, paths] : context.paths_by_brush) {
        std::vector<double> lengths;
        for (const Path &path : paths) {
            const double length = path.points.size() >= 2 ? path_length_mm(path) : 0.0;
            // Leaves out paths of zero length, so the minimum, the average and the stroke count
            // describe only paths that cover a distance.
            if (length > 0.0)
                lengths.push_back(length);
        }
        if (lengths.empty())
            continue;
        const auto [shortest, longest] = std::minmax_element(lengths.begin(), lengths.end());
        double sum = 0.0;
        size_t short_count = 0;
        size_t long_count = 0;
        for (const double length : lengths) {
            sum += length;
            // Lengths are classed in brush widths. For a 2 mm brush, 18 mm is 9 widths and short,
            // 20 mm is 10 and medium, and 80 mm is 40 and long; medium is whatever the two
            // counters leave.
            short_count += length / size < 10.0 ? 1 : 0;
            long_count += length / size >= 40.0 ? 1 : 0;
        }
        const double mean = sum / static_cast<double>(lengths.size());
        out("Brush " + rv::base::formatGeneral(6, size) + "mm ("
            + rv::base::formatGeneral(6, size / mm_per_px) + "px):");
        out("  max_steps used: " + rv::base::formatInteger(static_cast<int64_t>(size / mm_per_px * 50.0))
            + " (target: 50 brush widths)");
        out("  strokes: " + count_text(lengths.size()));
        out("  length (mm): min=" + rv::base::formatGeneral(6, *shortest)
            + ", max=" + rv::base::formatGeneral(6, *longest) + ", avg=" + rv::base::formatGeneral(6, mean));
        out("  length (brush widths): avg=" + rv::base::formatGeneral(6, mean / size));
        out("  distribution: short(<10bw)=" + count_text(short_count)
            + ", medium(10-40bw)=" + count_text(lengths.size() - short_count - long_count)
            + ", long(>40bw)=" + count_text(long_count));
    }
    out("");
    console::write_out("--- COVERAGE ANALYSIS ---");
    const cv::Mat &counts = wetness->stroke_count;
    const auto cells = static_cast<int64_t>(counts.total());
    const int covered = cv::countNonZero(counts);
    // The comparison yields a mask of pixels with at least two strokes; these are also part of
    // covered, so the two figures overlap.
    const int multi = cv::countNonZero(counts >= 2);
    out("Final wetness coverage: " + rv::base::formatGeneral(6, wetness->getGlobalCoverage() * 100.0f) + "%");
    out("Pixel coverage: " + rv::base::formatInteger(covered) + "/" + rv::base::formatInteger(cells) + " ("
        + percent_text(covered, cells) + "%)");
    out("Multi-covered pixels: " + rv::base::formatInteger(multi) + " (" + percent_text(multi, cells) + "%)");
    out("Canvas area: " + rv::base::formatGeneral(6, canvas_area_mm2) + " mm²");
    out("Stroke density: " + rv::base::formatGeneral(6, static_cast<double>(total_color) / canvas_area_mm2)
        + " strokes/mm²");
    out("");
    console::write_out("--- SEED DENSITY CHECK ---");
    out("Base seed density config: " + rv::base::formatInteger(settings.base_seed_density));
    for (const double size : brushes) {
        const double brush_scale = brush_seed_scale(size);
        // Shows the seed count from base density, area and brush size alone, before the coverage
        // budget and the minimum of 100 come in.
        out("Brush " + rv::base::formatGeneral(6, size) + "mm: scaled_density="
            + rv::base::formatInteger(static_cast<int64_t>(
                settings.base_seed_density * static_cast<double>(area_scale) * brush_scale))
            + " (area_scale=" + rv::base::formatGeneral(6, area_scale)
            + ", brush_scale=" + rv::base::formatGeneral(6, brush_scale) + ")");
    }
    out("============================================");
    console::write_out("");
}

}  // namespace

// Returns the sizes to paint, largest first and without repeats; an empty list yields the default
// size, so there is at least one brush. For example, {1, 2, 1} becomes {2, 1}. Sorting must come
// first, since std::unique removes only neighbouring duplicates.
std::vector<double> paint_brush_sizes(const std::vector<double> &listed, double default_size_mm)
{
    std::vector<double> sizes = listed.empty() ? std::vector<double> {default_size_mm} : listed;
    std::sort(sizes.begin(), sizes.end(), std::greater<>());
    // A size listed twice would paint twice and keep only the second run's strokes.
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

// Gives cumulative coverage targets weighted by the square of the brush size, ending at 0.8 for
// the last brush. Sizes {3, 1} have squares 9 and 1, so the targets are 0.8 * 9 / 10 = 0.72 and
// 0.8 * 10 / 10 = 0.8. The sizes must be in painting order. A single brush gets 1.0.
std::vector<float> brush_coverage_targets(const std::vector<double> &sizes)
{
    if (sizes.size() < 2)
        return std::vector<float>(sizes.size(), 1.0f);
    double all = 0.0;
    for (const double s : sizes)
        all += s * s;
    std::vector<float> targets;
    double so_far = 0.0;
    for (const double s : sizes) {
        so_far += s * s;
        targets.push_back(static_cast<float>(0.8 * so_far / all));
    }
    return targets;
}

// Allows 50 steps per pixel of brush width, held between 100 and 10000: 4 px gives 200, 1 px is
// raised from 50 to 100, and 300 px is cut from 15000 to 10000. Clamping before the cast keeps
// large widths within int.
int brush_step_budget(double brush_px)
{
    const double steps = std::trunc(brush_px * 50.0);
    return static_cast<int>(std::clamp(steps, 100.0, 10000.0));
}

// Finer brushes get more seeds, in inverse proportion to their size with 4 mm as scale 1. A 2 mm
// brush gets 2, a 0.5 mm brush is held at 4 instead of 8, and a 10 mm brush is raised from 0.4 to
// 0.5.
double brush_seed_scale(double brush_mm)
{
    return std::clamp(4.0 / brush_mm, 0.5, 4.0);
}

// The pool is borrowed, not owned, and must outlive this object. Null is allowed and makes process
// use the global pool.
PaintShadesV2Algorithm::PaintShadesV2Algorithm(threading::ThreadPool *pool)
    : pool(pool)
{ }

bool PaintShadesV2Algorithm::process(RenderContext &context, const PipelineConfig &config) const
{
    threading::ThreadPool &workers = pool != nullptr ? *pool : threading::get_global_pool();
    // The PaintRun is a temporary, destroyed at the end of this statement, so its matrices are
    // gone before the memory release below. Held in a named variable it would live until the
    // function returns, and the release would come too early to return its buffers.
    const bool painted = PaintRun(context, config, workers, get_name()).run();
    // The run's work buffers, hundreds of megabytes, are freed by now: hand
    // their pages back, or the later stages' large blocks stack on top of them.
    support::release_freed_memory();
    return painted;
}

}  // namespace tracewright::fill
