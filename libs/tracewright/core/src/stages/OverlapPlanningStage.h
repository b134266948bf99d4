#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/path/Path.h"
#include "tracewright/pipeline/config/IProcessingStage.h"
#include "tracewright/watercolor/PlannedStroke.h"
#include "tracewright/watercolor/StrokeOverlapPlanner.h"
#include "tracewright/watercolor/VirtualPaletteEntry.h"

namespace tracewright {

// Turns the generated paths into planned strokes of physical paint: a paint
// the colour analysis matched, an overlapping pair of strokes for a colour it
// found a recipe for, else the nearest paint. Each run replaces the plan, with
// stroke ids from 0.
class OverlapPlanningStage : public IProcessingStage
{
public:
    // The defaults are the settings a pipeline is built with.
    struct Config
    {
        // Values above 3 (or negative) plan as BALANCED.
        enum class Strategy : int32_t {
            MAXIMIZE_PALETTE = 0,
            MINIMIZE_STROKES = 1,
            MAXIMIZE_SMOOTHNESS = 2,
            BALANCED = 3,
        };

        bool enabled = true;
        float stroke_width = 6.0f;  // mm, of every planned stroke; scales overlap distances
        bool wet_on_wet = true;  // marks the overlap records
        float min_overlap_percent = 10.0f;  // for the planner's configuration
        bool enable_mixing = true;  // for the planner's configuration
        Strategy strategy = Strategy::BALANCED;
        bool verbose = false;
    };

    // Opacity of every stroke of a single paint.
    static constexpr float kSinglePaintOpacity = 0.6f;
    // Confidence of a stroke in the nearest paint of a colour nobody analysed.
    static constexpr float kNearestPaintConfidence = 0.5f;

    explicit OverlapPlanningStage(const Config &config);

    bool process(RenderContext &context) const override;
    std::string get_name() const override;
    std::string get_description() const override;

    // The path's colour when it has any alpha; else the working image's pixel
    // under the mean of its points (path millimetres read as pixel
    // coordinates: the image backend draws one pixel per millimetre), clamped
    // into the image; else the first paint, or opaque black.
    Color determine_target_color(const Path &path, const RenderContext &context) const;
    watercolor::PlannedStroke path_to_planned_stroke(const Path &path, int32_t id) const;
    // Two strokes of the recipe's paints on the path's geometry, ids taken
    // from `stroke_counter`; the second records its overlap with the first.
    std::vector<watercolor::PlannedStroke> create_mixing_strokes(const Path &path, const Color &target,
        const VirtualPaletteEntry &entry, int32_t &stroke_counter) const;
    watercolor::PlannedStroke::OverlapRegion calculate_overlap_region(
        const watercolor::PlannedStroke &a, const watercolor::PlannedStroke &b, int32_t index) const;
    // The planner's detail level of a strategy.
    int32_t convert_strategy(Config::Strategy strategy) const;
    watercolor::StrokeOverlapPlanConfig create_planner_config() const;

    const Config &get_config() const { return config; }

private:
    void print(const std::string &text) const;

    Config config;
};

}  // namespace tracewright
