#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "tracewright/color/Color.h"
#include "tracewright/color/Image.h"
#include "tracewright/export.h"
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
    struct Cell;
    struct Tile;
    struct Mixed;
    struct StrokeMemo;

    static const Cell &paper();
    bool inside(int x, int y) const;
    std::size_t tileOf(int x, int y) const;
    const Cell &cellAt(int x, int y) const;
    Tile &tileFor(std::size_t tile);
    bool admitsCell(const Cell &cell, const Color &color, float opacity) const;
    bool admits(int x, int y, const Color &color, float opacity) const;
    Mixed mix(const Color &cell_color, float cell_opacity, float wetness, int32_t layers, const Color &color,
        float opacity, bool wet) const;
    void paintCell(int x, int y, const PlannedStroke &stroke, StrokeMemo &memo);
    bool stampReachesGrid(int x, int y, int radius) const;
    // Calls visit(x, y) for each cell the brush lists along the path inside
    // the grid, in listing order; returns how many it listed, outside ones
    // included.
    template <class Visit>
    std::size_t forEachListedCell(const Path &path, double brush_width, double document_width,
        double document_height, Visit &&visit) const;
    PaintState stateOf(int x, int y) const;
    void refreshShownState(int x, int y) const;
    void refreshShownStates() const;

    // The grid's size and cell edge. The paint ceiling is the configuration's
    // maximum opacity: nothing here ever adds to an opacity map, so a map
    // would read 0 in every cell.
    int32_t grid_width;
    int32_t grid_height;
    Config config;
    // Square tiles of cells, made when paint or water first reaches them:
    // paper that nothing reached costs nothing.
    int tile_columns = 0;
    std::vector<std::unique_ptr<Tile>> tiles;
    // One flag per cell that takes no more layers, rows of 64-bit words.
    std::size_t full_stride = 0;
    std::vector<uint64_t> full;
    // Ids beyond the slots a tile keeps per cell, by cell (only with more
    // layers allowed than a tile keeps slots for).
    std::unordered_map<std::size_t, std::vector<int32_t>> extra_ids;
    // The states getPaintState has handed out, by cell, kept equal to their
    // cells so that the references stay true.
    mutable std::unordered_map<std::size_t, PaintState> shown;
    std::unique_ptr<ColorMixingEngine> mixing_engine;
};

}  // namespace tracewright::watercolor
