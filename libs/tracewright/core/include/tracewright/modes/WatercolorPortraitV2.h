#pragma once

#include <map>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/export.h"
#include "tracewright/geometry/PathCullingEngine.h"
#include "tracewright/image/CoherentLineDrawing.h"
#include "tracewright/modes/PortraitTones.h"
#include "tracewright/path/Path.h"
#include "tracewright/watercolor/ColorMixingEngine.h"
#include "tracewright/watercolor/OpacityAccumulatorV2.h"
#include "tracewright/watercolor/PlannedStroke.h"
#include "tracewright/watercolor/StrokeOverlapPlanner.h"

namespace tracewright {

// Settings of the watercolour portrait mode. `validate` clamps them and copies
// the shared values into the accumulator and overlap-planner settings.
struct TRACEWRIGHT_API WatercolorPortraitV2Config
{
    float brush_size_mm = 6.0f;  // for strokes whose path has no positive width
    float paint_opacity = 0.5f;  // for strokes whose path has no positive opacity; [0.1, 1]
    float max_cell_opacity = 0.9f;  // [0.5, 1]
    bool enable_mixing = true;
    float overlap_percent = 10.0f;  // [0, 50]
    float accuracy_target_percent = 90.0f;  // [50, 100]
    bool enable_water_strokes = true;
    Color water_color {227, 242, 253, 255};
    int optimization_goal = 3;  // 0 palette, 1 strokes, 2 smoothness, 3 portrait
    int max_layers = 3;  // [1, 10]
    bool simulate_drying = true;
    float drying_time_step = 1.0f;  // at least 0.1
    bool use_coherent_lines = true;
    bool use_tonal_fill = true;
    bool check_flat_lighting = true;
    // Only names the layer order in the log: form paths always come first.
    bool fill_before_form = false;
    image::CoherentLineDrawingConfig coherent_line_config;
    PortraitTonesConfig portrait_tones_config;
    bool enable_path_culling = true;
    path::PathCullingConfig culling_config;
    bool enable_path_smoothing = true;
    float smoothing_radius_factor = 0.2f;
    double smoothing_width_factor = 0.8;
    double smoothing_angle_threshold_deg = 150.0;
    double smoothing_max_radius_ratio = 0.5;
    bool smoothing_bezier_corners = true;
    int smoothing_arc_segments = 5;
    watercolor::OpacityAccumulatorV2::Config accumulator_config;
    watercolor::StrokeOverlapPlanConfig overlap_config;

    void validate();

    static WatercolorPortraitV2Config portraitOptimized();
    static WatercolorPortraitV2Config maxPalette();
    static WatercolorPortraitV2Config minStrokes();
    static WatercolorPortraitV2Config maxSmoothness();
};

struct WatercolorPortraitV2Result
{
    std::vector<watercolor::PlannedStroke> strokes;  // those that passed validation
    std::vector<Path> paths;
    std::map<Color, watercolor::ColorMixingEngine::MixingPair> mixing_recipes;  // first candidate per colour
    int palette_size = 0;
    int mixing_opportunity_count = 0;
    int validated_stroke_count = 0;
    int overlap_count = 0;
    int water_stroke_count = 0;
    float average_overlap = 0.0f;
    float color_accuracy = 0.0f;  // 0 … 1
    double analysis_time_ms = 0.0;
    double planning_time_ms = 0.0;
    double total_time_ms = 0.0;
    bool success = false;
};

// A portrait for a watercolour machine: contour lines and tonal washes become
// planned strokes, gain overlaps, mixing and clear-water strokes, and are
// replayed through the opacity accumulator, which refuses synthesised strokes
// that would add nothing. An empty image gives the default result silently.
TRACEWRIGHT_API WatercolorPortraitV2Result generate_watercolor_portrait_v2(const Image &image,
    const std::vector<Color> &palette, const WatercolorPortraitV2Config &config, double width_mm,
    double height_mm);

}  // namespace tracewright
