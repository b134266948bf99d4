#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include "image/GlobalWetnessBuffer.h"
#include "image/StrokeTracer.h"
#include "tracewright/color/Color.h"
#include "tracewright/image/VirtualPalette.h"

namespace tracewright::image {

struct StrokeAllocationConfig
{
    float fidelity_weight = 1.0f;
    float saturation_weight = 0.0f;
    float over_limit_penalty = 50.0f;  // for cells at or above the soft limit
    float edge_penalty_discount = 0.8f;  // share of that penalty forgiven on strong edges
    int32_t stroke_limit_offset = 0;
    uint32_t random_seed = 42;
    float brush_width_px = 1.0f;
    // Share of the paper covered at which selection stops accepting strokes,
    // so a brush of several hands the rest of the paper on; above 1 (the
    // default) selection never stops early.
    float coverage_limit = std::numeric_limits<float>::infinity();
};

struct StrokeAllocationResult
{
    std::vector<TracedStroke> selected;  // in acceptance order
    int32_t total_candidates = 0;
    int32_t accepted = 0;
    int32_t rejected = 0;
    float avg_score = 0.0f;
};

// Chooses the traced strokes that bring the simulated paper closer to the
// target, greedily in a seeded random order, painting each accepted stroke at
// once. Colours are BGR bytes. Static operations only.
class StrokeAllocator
{
public:
    StrokeAllocator() = delete;

    static cv::Vec3b predict_km_blend(const cv::Vec3b &base, const cv::Vec3b &paint, float opacity);
    static float ciede2000_distance(const cv::Vec3b &a, const cv::Vec3b &b);
    // 0.3 × (largest − smallest channel) in 0..1 terms; 0 for greys.
    static float get_oklch_chroma(const cv::Vec3b &color);
    static float compute_stroke_priority(const cv::Point2f &point, const Color &stroke_color,
        const cv::Mat &target, const GlobalWetnessBuffer &wetness, const cv::Mat &edge_map, float density,
        const StrokeAllocationConfig &config);
    // Reorders the candidates and moves the accepted ones out (their entries
    // are left empty). The density buffers are not consulted.
    static StrokeAllocationResult select_strokes(std::vector<TracedStroke> &candidates, const cv::Mat &target,
        const cv::Mat &edge_map, const std::vector<PigmentDensityBuffer> &buffers,
        GlobalWetnessBuffer &wetness, const StrokeAllocationConfig &config);
};

}  // namespace tracewright::image
