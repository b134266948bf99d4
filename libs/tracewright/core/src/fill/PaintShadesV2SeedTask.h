#pragma once

#include <atomic>
#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include "tracewright/image/WeightedVoronoi.h"
#include "tracewright/image/VirtualPalette.h"
#include "tracewright/pipeline/config/PipelineConfig.h"

namespace tracewright::fill {

// The shades a brush suits best: the largest brush the light ones, the
// smallest the dark ones, the bands overlapping by a quarter.
struct ShadeBand
{
    float lo = 0.0f;
    float hi = 1.0f;
};
ShadeBand shade_band(int brush, int brush_count);

// Weight of a shade on brush b: 1 inside its band, falling off outside; the
// smallest brush keeps at least half, so no detail is left without a brush.
float shade_weight(float shade, int brush, int brush_count, float strength);

// Strong edges lift the weight toward 1: detail is painted whatever the shade.
float edge_lifted_weight(float weight, float edge, float edge_threshold);

// What one seed task reads; everything is shared with the other tasks of the
// pass and only read.
struct SeedTaskInput
{
    int brush = 0;  // 0 = largest
    int brush_count = 1;
    const std::atomic<bool> *cancel_flag = nullptr;
    const std::vector<image::PigmentDensityBuffer> *buffers = nullptr;
    const PipelineConfig::PaintShadesV2Config *settings = nullptr;
    cv::Mat stroke_counts;  // the wetness buffer's, as at the start of the pass
    cv::Mat edge_map;  // CV_32FC1, possibly empty
    int seeds_per_pigment = 0;
    float density_factor = 1.0f;
    image::WeightedVoronoiConfig voronoi;
    int pass_seed = 0;
    float jitter_px = 0.0f;
    float angle_offset_deg = 0.0f;
};

// The density pigment i still has to give, less what the paper carries,
// biased to the brush when several brushes share the work. Written into
// `into` when it already has the density's size and type, else into a new
// matrix.
cv::Mat remaining_density(int pigment, const SeedTaskInput &input, cv::Mat into = {});

// The seeds of pigment i for this pass: Voronoi seeds over the remaining
// density, shifted along the pigment's own screen angle plus random jitter.
// Empty when cancelled, when the pigment covers fewer than 10 pixels or when
// little density remains. `work` holds the remaining density: a pool thread
// should get one made by the calling thread, as an image-sized block made and
// freed on the pool thread stays resident in that thread's heap.
std::vector<cv::Point2f> generate_pigment_seeds(int pigment, const SeedTaskInput &input, cv::Mat work = {});

}  // namespace tracewright::fill
