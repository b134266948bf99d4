#pragma once

#include <map>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "image/StrokeTracer.h"
#include "tracewright/color/Color.h"
#include "tracewright/image/CoherentLineDrawing.h"
#include "tracewright/image/VirtualPalette.h"
#include "tracewright/path/Path.h"
#include "tracewright/pipeline/config/PipelineConfig.h"

namespace tracewright::fill {

// Links a water stroke to the colour stroke it grew from.
struct WaterParentInfo
{
    int water_index = 0;  // position in the brush's stroke list
    Color parent_color;
};

using StrokesByBrush = std::map<double, std::vector<image::TracedStroke>>;
using WaterParentsByBrush = std::map<double, std::vector<WaterParentInfo>>;

// The water of one run: a coverage mask kept across passes and brushes, so
// later water avoids earlier water, and the all-wet buffer water is traced on.
class WaterWicking
{
public:
    WaterWicking(int width, int height, const PipelineConfig::PaintShadesV2Config &settings);

    struct Counts
    {
        int candidates = 0;
        int trace_empty = 0;
        int overlap_rejected = 0;
        int accepted = 0;
    };

    // Grows one water stroke from the seed of every accepted colour stroke and
    // appends those that mostly cover dry paper to the brush's list, with
    // their parents. Logs with `log_prefix`.
    Counts wick_pass(const std::vector<image::TracedStroke> &accepted, const image::EdgeTangentField &etf,
        std::vector<image::TracedStroke> &brush_strokes, std::vector<WaterParentInfo> &brush_parents,
        double brush_mm, double brush_px, int step_budget, int pass_number, const std::string &log_prefix);

    // The water trace's step budget for a brush's colour step budget.
    int water_max_steps(int step_budget) const;
    // A pale blue that differs slightly from parent to parent.
    static Color water_color_for(const Color &parent);

    const cv::Mat &coverage() const { return water_mask; }

private:
    bool mostly_dry(const std::vector<cv::Point2f> &points) const;
    void stamp(const std::vector<cv::Point2f> &points, int radius);

    const PipelineConfig::PaintShadesV2Config &settings;
    cv::Mat water_mask;  // CV_8UC1, saturating
    image::PigmentDensityBuffer water;
};

// The paths of one brush in millimetres, in list order: water strokes with
// the water opacity, layer 1 and their parent's colour to sort by.
std::vector<Path> brush_strokes_to_paths(double brush_mm, const StrokesByBrush &strokes,
    const WaterParentsByBrush &parents, const PipelineConfig::PaintShadesV2Config &settings,
    double mm_per_px);

}  // namespace tracewright::fill
