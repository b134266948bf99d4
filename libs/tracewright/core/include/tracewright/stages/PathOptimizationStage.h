#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tracewright/export.h"
#include "tracewright/path/Path.h"
#include "tracewright/path/Point.h"
#include "tracewright/pipeline/config/IProcessingStage.h"

namespace tracewright {

// Reorders the generated paths (and may turn them around) so that the pen
// travels less while lifted between one path's end and the next one's start.
// process keeps the statistics of its last run in the stage, so one stage
// object serves one running pipeline at a time.
class TRACEWRIGHT_API PathOptimizationStage : public IProcessingStage
{
public:
    enum class Algorithm : int32_t {
        NONE = 0,
        GREEDY = 1,
        OR_TOOLS = 2,  // no solver of its own yet: served by the greedy pass
    };

    struct Config
    {
        Algorithm algorithm = Algorithm::GREEDY;
        bool allow_reversal = true;
        bool group_by_color = false;
        bool start_from_origin = true;  // else travel starts at the first path
        int32_t max_iterations = 100;  // of the 2-opt pass
        bool verbose = false;
    };

    struct OptimizationStats
    {
        double initial_distance = 0.0;  // mm
        double optimized_distance = 0.0;  // mm
        double improvement_percent = 0.0;  // 0 when there was no travel to begin with
        int32_t path_count = 0;
        int32_t reversed_count = 0;
        double time_ms = 0.0;
        std::string algorithm_used;
    };

    explicit PathOptimizationStage(const Config &config);

    bool process(RenderContext &context) const override;
    std::string get_name() const override;
    std::string get_description() const override;

    // Entry and exit points: the first or last point, else the first
    // segment's start or last segment's end, else (0, 0).
    static Point get_path_start(const Path &path);
    static Point get_path_end(const Path &path);
    static double distance(double x1, double y1, double x2, double y2);
    // Pen-up travel visiting paths[order[k]] in turn, backwards where
    // reversed[k]; the leg after the last path is not counted.
    static double calculate_total_travel_distance(const std::vector<Path> &paths,
        const std::vector<uint64_t> &order, const std::vector<bool> &reversed, bool start_from_origin);
    // Ascending colour order (r, g, b, a); equal colours in no set order.
    static void group_paths_by_color(std::vector<Path> &paths);

    void optimize_greedy_nearest_neighbor(std::vector<Path> &paths, OptimizationStats &stats) const;
    // Improvement pass by segment reversal; not part of process.
    void optimize_two_opt(std::vector<Path> &paths, OptimizationStats &stats) const;

    const Config &get_config() const { return config; }
    const OptimizationStats &get_stats() const { return stats; }

private:
    double travel_in_order(const std::vector<Path> &paths) const;
    void log(const std::string &text) const;

    Config config;
    mutable OptimizationStats stats;
};

}  // namespace tracewright
