/*
 * Replays the planned strokes in list order on a fresh accumulator, optionally dropping those it
 * refuses and measuring the colour error of those it takes. For a stroke the order is fixed: test,
 * lay, measure, since the test must see the sheet without the stroke and the measurement must see
 * it with the stroke. The grid, the point lookups and the accumulator share one cell size, which
 * is what makes their cell indices agree. The plan in the context is replaced only when something
 * was dropped. Statistics are mutable and written from the const run.
 */
#include "stages/OpacityAccumulatorStage.h"

#include "base/NumberText.h"
#include "path/PointMean.h"
#include "stages/StageConsole.h"
#include "support/Elapsed.h"
#include "support/Truncation.h"
#include "tracewright/pipeline/config/RenderContext.h"
#include "watercolor/DeltaE.h"

#include <algorithm>
#include <cmath>

namespace tracewright {

using watercolor::OpacityAccumulatorV2;
using watercolor::PlannedStroke;

namespace {

std::string integer(int64_t value)
{
    return rv::base::formatInteger(value);
}

// Most points a mud test samples along a stroke.
constexpr std::size_t kMudSamples = 5;

}  // namespace

OpacityAccumulatorStage::OpacityAccumulatorStage(const Config &config)
    : config(config)
{ }

std::string OpacityAccumulatorStage::get_name() const
{
    return "Opacity Accumulator";
}

std::string OpacityAccumulatorStage::get_description() const
{
    return "Simulates physical paint accumulation and validates mixing";
}

void OpacityAccumulatorStage::print(const std::string &text) const
{
    stages::print_line(get_name(), text);
}

// Hands the accumulator the settings it shares with this stage; fields not set here keep their
// defaults. The cell size must be the one cell_of() divides by, or colour queries would read a
// different cell from the one painted.
OpacityAccumulatorV2::Config OpacityAccumulatorStage::create_accumulator_config() const
{
    OpacityAccumulatorV2::Config accumulator;
    accumulator.max_opacity = config.max_opacity;
    accumulator.max_layers = config.max_layers;
    accumulator.cell_size = config.cell_size;
    accumulator.wet_blending = config.wet_blending;
    accumulator.kubelka_munk_mixing = config.kubelka_munk_mixing;
    return accumulator;
}

// With 0.5 mm cells, the point (1.2, 0.7) falls in column 2, row 1. Truncation goes towards zero,
// so -0.2 mm still lands in cell 0.
std::pair<int, int> OpacityAccumulatorStage::cell_of(double x, double y) const
{
    return {
        support::truncate_to_int32(x / config.cell_size), support::truncate_to_int32(y / config.cell_size)};
}

// A size that is negative, NaN or beyond the 32-bit range gives no cells (or
// as many as fit), never an undefined conversion.
int32_t OpacityAccumulatorStage::cells_across(double millimetres) const
{
    // Rounded up so that a partly covered cell at the edge counts: 10.2 mm at 0.5 mm per cell
    // gives 21 cells, not 20.
    return std::max(support::truncate_to_int32(std::ceil(millimetres / config.cell_size)), 0);
}

// Asks the accumulator about sampled points without laying anything, so it must run before the
// stroke is accumulated. One refused sample rejects the whole stroke.
bool OpacityAccumulatorStage::is_stroke_acceptable(
    const OpacityAccumulatorV2 &accumulator, const PlannedStroke &stroke, double, double) const
{
    const std::vector<Point> &points = stroke.path.points;
    if (points.empty())
        return true;
    // With the empty case gone, the divisor is at least 1 and no larger than the point count, so
    // the step is never 0 and the loop advances: 3 points give step 1, 20 points give step 4.
    const std::size_t step = points.size() / std::min(points.size(), kMudSamples);
    for (std::size_t i = 0; i < points.size(); i += step) {
        const auto [column, row] = cell_of(points[i].x, points[i].y);
        if (!accumulator.canAddPaintWithMixing(column, row, stroke.color, stroke.opacity))
            return false;
    }
    return true;
}

// Reads the sheet as it is at the time of the call, so the result includes paint from earlier
// strokes in that cell as well as this one's.
float OpacityAccumulatorStage::validate_stroke_color(
    const OpacityAccumulatorV2 &accumulator, const PlannedStroke &stroke, double, double) const
{
    const std::optional<Point> mean = mean_of_points(stroke.path.points);
    if (!mean)
        return 0.0f;
    const auto [column, row] = cell_of(mean->x, mean->y);
    return static_cast<float>(
        watercolor::deltaE(accumulator.getAccumulatedColor(column, row), stroke.target_color));
}

bool OpacityAccumulatorStage::process(RenderContext &context) const
{
    // Both early returns leave the plan, the context and the statistics of the previous run
    // untouched.
    if (!config.enabled) {
        print(" Skipped (disabled)");
        return true;
    }
    std::vector<PlannedStroke> &planned = context.planned_strokes;
    if (planned.empty()) {
        print(" Warning: No planned strokes to simulate");
        return true;
    }
    const auto start = support::SteadyClock::now();
    if (config.verbose)
        print(" Simulating " + integer(static_cast<int64_t>(planned.size())) + " strokes");

    const double width = context.metadata.width_mm;
    const double height = context.metadata.height_mm;
    const int32_t columns = cells_across(width);
    const int32_t rows = cells_across(height);
    if (config.verbose)
        print(" Creating accumulator grid: " + integer(columns) + "x" + integer(rows) + " cells ("
            + rv::base::formatGeneral(6, config.cell_size) + " mm/cell)");
    OpacityAccumulatorV2 accumulator(columns, rows, create_accumulator_config());

    // Errors, maximum and the valid flag build up during the loop, so leftovers of an earlier run
    // would falsify them.
    statistics = Statistics();
    statistics.total_strokes = static_cast<int32_t>(planned.size());
    double errorSum = 0.0;
    int64_t measured = 0;
    std::vector<PlannedStroke> kept;
    kept.reserve(planned.size());
    for (const PlannedStroke &stroke : planned) {
        // A dropped stroke is never accumulated, so strokes after it are judged on a sheet without
        // it.
        if (config.reject_mud && !is_stroke_acceptable(accumulator, stroke, width, height)) {
            ++statistics.rejected_strokes;
            if (config.verbose)
                print(" Rejected stroke " + integer(stroke.stroke_id) + " (would create mud)");
            continue;
        }
        accumulator.accumulateStroke(stroke, width, height);
        // The error is taken before later strokes can cover the cell and is not revised
        // afterwards. A stroke without points counts as error 0 and enters the average.
        if (config.validate_colors) {
            const float error = validate_stroke_color(accumulator, stroke, width, height);
            statistics.stroke_errors.push_back(error);
            statistics.max_error = std::max(statistics.max_error, error);
            errorSum += error;
            ++measured;
            // Errors of 4, 10 and 16 with a limit of 15 clear all_valid through the last one and
            // give average 10, maximum 16. An excessive error is only reported; the stroke stays
            // in the plan.
            if (error > config.max_delta_e) {
                statistics.all_valid = false;
                if (config.verbose)
                    print(" Warning: Stroke " + integer(stroke.stroke_id)
                        + " has high color error: " + rv::base::formatGeneral(6, error) + " Delta-E");
            }
        }
        // Copies are kept only while they may replace the plan.
        if (config.reject_mud)
            kept.push_back(stroke);
        ++statistics.validated_strokes;
    }
    // With validation off nothing was measured, and the average stays 0 instead of dividing by
    // zero.
    if (measured > 0)
        statistics.average_error = static_cast<float>(errorSum / static_cast<double>(measured));
    // The loop reads the plan by reference, so it can be replaced only now. Survivors keep their
    // stroke_id and sequence_order, which may therefore have gaps.
    if (statistics.rejected_strokes > 0)
        planned = std::move(kept);

    context.record_stage_timing(get_name(), support::milliseconds_since(start));
    std::string summary = "Validated: " + integer(statistics.validated_strokes) + "/"
        + integer(statistics.total_strokes)
        + " strokes, Avg error: " + rv::base::formatFixedDecimals(6, statistics.average_error)
        + " Delta-E, Max error: " + rv::base::formatFixedDecimals(6, statistics.max_error) + " Delta-E";
    if (statistics.rejected_strokes > 0)
        summary += ", Rejected: " + integer(statistics.rejected_strokes);
    context.record_stage_metadata(get_name(), summary);
    print(" " + summary);
    return true;
}

}  // namespace tracewright
