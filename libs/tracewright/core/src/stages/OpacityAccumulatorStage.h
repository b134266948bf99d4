#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tracewright/pipeline/config/IProcessingStage.h"
#include "tracewright/watercolor/OpacityAccumulatorV2.h"
#include "tracewright/watercolor/PlannedStroke.h"

namespace tracewright {

// Lays the planned strokes on a simulated sheet in list order, may drop those
// that would turn to mud, and measures how far the colour under each stroke
// lies from its target. The sheet is thrown away after the run; the
// statistics of the last run stay in the stage, so one stage object per
// running pipeline.
class OpacityAccumulatorStage : public IProcessingStage
{
public:
    // The defaults are the settings a pipeline is built with.
    struct Config
    {
        bool enabled = true;
        float max_opacity = 0.95f;
        int32_t max_layers = 5;
        double cell_size = 0.5;  // mm: the grid, the cells of points and the accumulator
        bool wet_blending = true;
        bool kubelka_munk_mixing = true;
        bool validate_colors = true;  // measure the colour error of every stroke laid
        float max_delta_e = 15.0f;  // a larger error is reported and clears all_valid
        bool reject_mud = false;  // drop the strokes the accumulator refuses
        bool verbose = false;
    };

    struct Statistics
    {
        int32_t total_strokes = 0;  // planned at the start of the run
        int32_t validated_strokes = 0;  // laid and kept
        int32_t rejected_strokes = 0;  // dropped as mud
        float average_error = 0.0f;  // ΔE, of the strokes measured
        float max_error = 0.0f;
        bool all_valid = true;  // no measured error above max_delta_e
        std::vector<float> stroke_errors;  // every measured error, in order
    };

    explicit OpacityAccumulatorStage(const Config &config);

    bool process(RenderContext &context) const override;
    std::string get_name() const override;
    std::string get_description() const override;

    watercolor::OpacityAccumulatorV2::Config create_accumulator_config() const;
    // Samples at most five of the stroke's points (every n / min(n, 5)-th); a
    // stroke without points is acceptable. The document size is not read.
    bool is_stroke_acceptable(const watercolor::OpacityAccumulatorV2 &accumulator,
        const watercolor::PlannedStroke &stroke, double document_width, double document_height) const;
    // ΔE between the target and the colour of the one cell under the mean of
    // the stroke's points; 0 without points. The document size is not read.
    float validate_stroke_color(const watercolor::OpacityAccumulatorV2 &accumulator,
        const watercolor::PlannedStroke &stroke, double document_width, double document_height) const;

    const Config &get_config() const { return config; }
    const Statistics &get_statistics() const { return statistics; }

private:
    void print(const std::string &text) const;
    // Column and row of a point in millimetres.
    std::pair<int, int> cell_of(double x, double y) const;
    int32_t cells_across(double millimetres) const;

    Config config;
    mutable Statistics statistics;
};

}  // namespace tracewright
