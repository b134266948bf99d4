#pragma once

#include <cstdint>
#include <string>

#include "tracewright/color/Color.h"
#include "tracewright/path/Path.h"
#include "tracewright/pipeline/config/IProcessingStage.h"
#include "tracewright/watercolor/PlannedStroke.h"
#include "tracewright/watercolor/StrokeOverlapPlanner.h"

namespace tracewright {

// Adds strokes of clear water to the plan so neighbouring colours bleed into
// each other: the planner's water at colour boundaries, and water along the
// middle line of close pairs of strongly different strokes. Water strokes go
// to the end of the list; their sequence_order places each right after the
// first stroke it belongs to. The planner's mix cache grows across runs, so
// one stage object per running pipeline.
class WaterStrokeGenerationStage : public IProcessingStage
{
public:
    // The defaults are the settings a pipeline is built with.
    struct Config
    {
        bool enabled = true;
        float water_stroke_width = 2.0f;  // mm
        float min_color_difference = 20.0f;  // ΔE below which a pair gets no water
        float max_boundary_distance = 10.0f;  // mm between centres above which a pair gets no water
        Color water_color {227, 242, 253, 255};
        float water_opacity = 0.3f;  // of the stage's own water strokes
        // 0: water only between pairs more than ΔE 40 apart, planner detail 1;
        // 1: every qualifying pair, detail 3; 2: every qualifying pair,
        // detail 2; other values: no pair water, detail 3.
        int32_t blend_mode = 1;
        int32_t max_water_strokes = 100;  // per run, the planner's included
        bool boundary_water = true;  // water between close pairs
        bool verbose = false;
    };

    // Ids of the stage's own water strokes start here.
    static constexpr int32_t kFirstBoundaryId = 10000;

    explicit WaterStrokeGenerationStage(const Config &config);

    bool process(RenderContext &context) const override;
    std::string get_name() const override;
    std::string get_description() const override;

    watercolor::StrokeOverlapPlanConfig create_planner_config() const;
    bool should_add_water_between(
        const watercolor::PlannedStroke &a, const watercolor::PlannedStroke &b) const;
    watercolor::PlannedStroke generate_boundary_water_stroke(
        const watercolor::PlannedStroke &a, const watercolor::PlannedStroke &b, int32_t id) const;
    // Midpoints of the two point lists paired by index from their starts.
    Path interpolate_boundary_path(
        const watercolor::PlannedStroke &a, const watercolor::PlannedStroke &b) const;
    // Between the means of the strokes' points; +infinity when either has none.
    float calculate_stroke_distance(
        const watercolor::PlannedStroke &a, const watercolor::PlannedStroke &b) const;
    // Water over a copy of the stroke's own path.
    watercolor::PlannedStroke generate_edge_water_stroke(
        const watercolor::PlannedStroke &stroke, int32_t id) const;

    const Config &get_config() const { return config; }

private:
    void print(const std::string &text) const;
    // The pair rule on a known centre distance.
    bool water_between(const Color &a, const Color &b, float distance) const;

    Config config;
    mutable watercolor::StrokeOverlapPlanner planner;
};

}  // namespace tracewright
