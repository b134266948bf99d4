#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include "tracewright/export.h"

namespace tracewright::image {

struct WeightedVoronoiConfig
{
    int32_t max_iterations = 30;  // Lloyd steps at most
    float convergence_threshold = 0.5f;  // pixels of largest movement
    // Carried for callers; seeding never reads them (apply_edge_barriers does the work).
    bool use_edge_barriers = false;
    float edge_barrier_strength = 1.0f;
    float min_spacing = 0.0f;  // pixels; 0 or less keeps every seed
};

struct WeightedVoronoiResult
{
    std::vector<cv::Point2f> seeds;
    int32_t iterations = 0;
    float final_movement = 0.0f;
    bool converged = false;
};

// Buckets of seed indices that make the nearest-seed search fast.
struct TRACEWRIGHT_API SpatialGrid
{
    float cell_size = 1.0f;
    int32_t grid_cols = 1;
    int32_t grid_rows = 1;
    std::vector<std::vector<int>> cells;  // row-major

    void build(const std::vector<cv::Point2f> &points, int width, int height);
    int col_of(float x) const;
    int row_of(float y) const;
};

// Seeds that follow a density map (CV_32FC1): rejection sampling, weighted
// Lloyd relaxation, spacing filter. Static operations only; pixel
// coordinates, x the column.
class TRACEWRIGHT_API WeightedVoronoi
{
public:
    WeightedVoronoi() = delete;

    // At most count seeds, from at most count × 1000 attempts.
    static std::vector<cv::Point2f> initial_seeds_rejection_sampling(
        const cv::Mat &density, int count, std::mt19937 &engine);
    // CV_32SC1 nearest-seed labels, −1 everywhere without seeds. The search
    // stops at the first ring of grid cells that holds a seed, so a pixel
    // near a cell border may take a slightly farther seed: fast by design.
    static cv::Mat compute_diagram(const std::vector<cv::Point2f> &seeds, int width, int height);
    // Moves every seed to its cell's density-weighted centroid; the largest movement.
    static float lloyd_step(std::vector<cv::Point2f> &seeds, const cv::Mat &density);
    // The same, with labels in a CV_32SC1 matrix of the density's size that
    // the caller keeps for all steps.
    static float lloyd_step_reuse(std::vector<cv::Point2f> &seeds, const cv::Mat &density, cv::Mat &labels);
    // density = min(1, density + strength × edge).
    static void apply_edge_barriers(cv::Mat &density, const cv::Mat &edge_map, float strength);

    static WeightedVoronoiResult generate_seeds(
        const cv::Mat &density, int count, const WeightedVoronoiConfig &config, uint32_t random_seed);
    // Samples from the first map and relaxes under the second.
    static WeightedVoronoiResult generate_seeds_with_separate_barriers(const cv::Mat &seed_density,
        const cv::Mat &barrier_density, int count, const WeightedVoronoiConfig &config, uint32_t random_seed);
};

}  // namespace tracewright::image
