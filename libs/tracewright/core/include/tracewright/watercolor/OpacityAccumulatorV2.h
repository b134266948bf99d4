#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/export.h"
#include "tracewright/image/OpacityMap.h"
#include "tracewright/path/Path.h"
#include "tracewright/watercolor/ColorMixingEngine.h"
#include "tracewright/watercolor/PlannedStroke.h"

namespace tracewright::watercolor {

// Simulates what watercolour strokes leave on the paper, cell by cell: colour,
// opacity, wetness and the strokes that reached it. Strokes come in painting
// order; document millimetres map to cells through the document size passed
// with each call. One thread at a time.
class TRACEWRIGHT_API OpacityAccumulatorV2
{
public:
    struct Config
    {
        float max_opacity = 0.95f;
        int32_t max_layers = 5;
        double cell_size = 0.5;  // millimetres; turns brush widths into cells
        // A wet cell's paint weighs 0.5 instead of 0.7 in a Kubelka-Munk mix.
        bool wet_blending = true;
        // Mix by the Kubelka-Munk prediction and refuse paint that makes mud.
        bool kubelka_munk_mixing = true;
    };

    struct PaintState
    {
        Color color {255, 255, 255, 255};  // white paper
        float opacity = 0.0f;
        float wetness = 0.0f;  // 0 dry to 1 soaked
        bool is_wet = false;
        std::vector<int32_t> stroke_ids;  // pigment strokes that reached the cell, in order
        int32_t layer_count = 0;
    };

    OpacityAccumulatorV2(int grid_width, int grid_height, const Config &config);
    ~OpacityAccumulatorV2();
    OpacityAccumulatorV2(const OpacityAccumulatorV2 &) = delete;
    OpacityAccumulatorV2 &operator=(const OpacityAccumulatorV2 &) = delete;

    // Mixes the stroke into every cell it covers where it is admitted, once per
    // listing of the cell; water strokes go to applyWaterStroke.
    void accumulateStroke(const PlannedStroke &stroke, double document_width, double document_height);
    // Wets and lightens the cells; no admission, no layers.
    void applyWaterStroke(const Path &path, float width, double document_width, double document_height);
    bool canAddPaintWithMixing(int x, int y, const Color &color, float opacity) const;
    PaintState mixPaint(const PaintState &state, const Color &color, float opacity, bool wet) const;
    PaintState predictAccumulation(const PlannedStroke &stroke, int x, int y) const;
    bool willCreateMudAtLocation(int x, int y, const Color &color) const;
    Color getAccumulatedColor(int x, int y) const;
    // Outside the grid: one shared default state.
    const PaintState &getPaintState(int x, int y) const;
    PaintState diluteWithWater(const PaintState &state, float amount) const;
    void simulateDrying(float amount);
    // Share of the stroke's listed cells where it would change the colour by
    // more than ΔE 2.
    double calculateStrokeContribution(
        const PlannedStroke &stroke, double document_width, double document_height) const;
    // ΔE of each cell to the image pixel at the same coordinates; 0 beyond the image.
    std::vector<std::vector<float>> getColorAccuracyMap(const Image &target) const;
    void reset();

private:
    bool inside(int x, int y) const;
    bool admits(int x, int y, const Color &color, float opacity) const;
    PaintState mixStroke(const PaintState &state, const PlannedStroke &stroke) const;

    image::OpacityMap opacity_map;
    Config config;
    std::vector<std::vector<PaintState>> grid;
    std::unique_ptr<ColorMixingEngine> mixing_engine;
    // The cells of the stroke being accumulated, kept for the next stroke's room.
    std::vector<std::pair<int32_t, int32_t>> covered;
};

}  // namespace tracewright::watercolor
