#pragma once

#include <vector>

#include "tracewright/analysis/WidthAnalysis.h"
#include "tracewright/export.h"

namespace tracewright::analysis {

// The rules that turn width measurements into a class, a confidence and a
// number of infill passes.
class TRACEWRIGHT_API RegionClassifier
{
public:
    // Only the mean width and the brush width decide.
    static RegionType classify_by_width(double min_width, double mean_width, double max_width,
        double brush_width, const WidthAnalysisConfig &config);
    // 1 for an even region, less for a widely spread one or a mean near the
    // edge of its class; within 0 … 1.
    static double calculate_confidence(
        RegionType type, double min_width, double mean_width, double max_width, double brush_width);
    // Passes of a brush, overlapping by the given share, to fill a width.
    static int calculate_infill_paths(double width, double brush_width, double overlap);
    // The available brush nearest a third of the mean width; 3.0 without brushes.
    static double suggest_optimal_brush(
        const WidthAnalysisResult &result, const std::vector<double> &available_brushes);
};

}  // namespace tracewright::analysis
