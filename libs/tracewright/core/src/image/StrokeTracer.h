#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include "tracewright/color/Color.h"
#include "tracewright/image/CoherentLineDrawing.h"
#include "tracewright/image/VirtualPalette.h"

namespace tracewright::image {

struct StrokeTracingConfig
{
    float step_size = 1.0f;  // pixels
    int32_t max_steps = 500;  // of a whole stroke; halved per direction when bidirectional
    float min_density = 0.1f;  // at the seed
    bool bidirectional = true;
    int32_t min_length = 5;  // points
    cv::Mat mask;  // CV_8UC1; when set, the walk stops on its zero cells
};

struct TracedStroke
{
    std::vector<cv::Point2f> points;  // from the backward end to the forward end
    int32_t pigment_index = -1;
    Color color;
    cv::Point2f seed;
    float avg_density = 0.0f;
    float length = 0.0f;  // pixels
    float brush_size_mm = 0.0f;  // set by the fill that accepts the stroke
};

// Grows strokes from seeds along an edge tangent field. Static operations
// only; they read their inputs and may run on several threads at once.
class StrokeTracer
{
public:
    StrokeTracer() = delete;

    // One walk in direction +1 or −1, starting with the seed itself.
    static std::vector<cv::Point2f> trace_direction(const cv::Point2f &seed,
        const PigmentDensityBuffer &buffer, const EdgeTangentField &etf, float direction,
        const StrokeTracingConfig &config);
    // No points: no stroke.
    static TracedStroke trace_from_seed(const cv::Point2f &seed, const PigmentDensityBuffer &buffer,
        const EdgeTangentField &etf, const StrokeTracingConfig &config);
    // The strokes that have points, in seed order.
    static std::vector<TracedStroke> trace_all_seeds(const std::vector<cv::Point2f> &seeds,
        const PigmentDensityBuffer &buffer, const EdgeTangentField &etf, const StrokeTracingConfig &config);
    static EdgeTangentField compute_etf(const cv::Mat &grey, int smoothing_iterations, int kernel_size);
};

}  // namespace tracewright::image
