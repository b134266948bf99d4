#include "tracewright/analysis/RegionClassifier.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tracewright::analysis {

RegionType RegionClassifier::classify_by_width(
    double, double mean_width, double, double brush_width, const WidthAnalysisConfig &config)
{
    if (mean_width < brush_width)
        return RegionType::TOO_SMALL;
    if (mean_width < config.single_stroke_factor * brush_width)
        return RegionType::SINGLE_STROKE;
    if (mean_width < config.multi_stroke_factor * brush_width)
        return RegionType::MULTI_STROKE;
    return RegionType::INFILL;
}

double RegionClassifier::calculate_confidence(
    RegionType type, double min_width, double mean_width, double max_width, double brush_width)
{
    const double spread = (max_width - min_width) / mean_width;
    double confidence = spread > 0.5 ? 1.0 - 0.5 * spread : 1.0;
    bool nearClassEdge = false;
    switch (type) {
    case RegionType::SINGLE_STROKE:
        nearClassEdge = mean_width > 2.0 * brush_width;
        break;
    case RegionType::MULTI_STROKE:
        nearClassEdge = mean_width > 4.5 * brush_width || mean_width < 2.0 * brush_width;
        break;
    case RegionType::INFILL:
        nearClassEdge = mean_width < 4.5 * brush_width;
        break;
    default:
        break;
    }
    if (nearClassEdge)
        confidence *= 0.8;
    return std::clamp(confidence, 0.0, 1.0);
}

int RegionClassifier::calculate_infill_paths(double width, double brush_width, double overlap)
{
    if (width <= 0.0 || brush_width <= 0.0)
        return 0;
    // No advance per pass: one pass is all the count can say.
    if (overlap >= 1.0)
        return 1;
    const double passes = std::ceil(width / (2.0 * brush_width * (1.0 - overlap)));
    return static_cast<int>(std::clamp(passes, 1.0, static_cast<double>(INT_MAX)));
}

double RegionClassifier::suggest_optimal_brush(
    const WidthAnalysisResult &result, const std::vector<double> &available_brushes)
{
    if (available_brushes.empty())
        return 3.0;
    const double target = result.mean_width / 3.0;
    double best = available_brushes.front();
    for (const double brush : available_brushes)
        if (std::fabs(brush - target) < std::fabs(best - target))
            best = brush;
    return best;
}

}  // namespace tracewright::analysis
