#include "tracewright/watercolor/OpacityAccumulatorV2.h"

#include <algorithm>

#include "watercolor/DeltaE.h"

namespace tracewright::watercolor {

namespace {

using PaintState = OpacityAccumulatorV2::PaintState;

// Paint weight of the cell's own colour in a Kubelka-Munk mix.
constexpr float kDryCellShare = 0.7f;
constexpr float kWetCellShare = 0.5f;
// Wetter than this, fresh paint runs and pales.
constexpr float kRunningWetness = 0.1f;
constexpr float kWaterDilution = 0.3f;
constexpr float kWaterOpacityKept = 0.91f;
constexpr float kWaterWetness = 0.5f;
// Smallest colour change a stroke must make to count.
constexpr double kVisibleDeltaE = 2.0;

}  // namespace

OpacityAccumulatorV2::OpacityAccumulatorV2(int grid_width, int grid_height, const Config &settings)
    : opacity_map(grid_width, grid_height, settings.cell_size, settings.max_opacity)
    , config(settings)
    , grid(static_cast<std::size_t>(grid_height),
          std::vector<PaintState>(static_cast<std::size_t>(grid_width)))
    , mixing_engine(std::make_unique<ColorMixingEngine>())
{ }

OpacityAccumulatorV2::~OpacityAccumulatorV2() = default;

bool OpacityAccumulatorV2::inside(int x, int y) const
{
    return x >= 0 && x < opacity_map.width && y >= 0 && y < opacity_map.height;
}

bool OpacityAccumulatorV2::admits(int x, int y, const Color &color, float opacity) const
{
    return inside(x, y) && opacity_map.canAddPaint(x, y, opacity)
        && grid[y][x].layer_count < config.max_layers
        && !(config.kubelka_munk_mixing && willCreateMudAtLocation(x, y, color));
}

PaintState OpacityAccumulatorV2::mixStroke(const PaintState &state, const PlannedStroke &stroke) const
{
    return mixPaint(state, stroke.color, stroke.opacity, config.wet_blending && state.is_wet);
}

void OpacityAccumulatorV2::accumulateStroke(
    const PlannedStroke &stroke, double document_width, double document_height)
{
    if (stroke.is_water_stroke) {
        applyWaterStroke(stroke.path, stroke.width, document_width, document_height);
        return;
    }
    const int width = opacity_map.width;
    const int height = opacity_map.height;
    opacity_map.rasterizePath(stroke.path, stroke.width, document_width, document_height, covered);
    for (const auto &[x, y] : covered) {
        // A brush lists most cells many times over and most of those listings
        // find the cell full: that refusal first, without the other tests.
        if (x < 0 || x >= width || y < 0 || y >= height || grid[y][x].layer_count >= config.max_layers)
            continue;
        if (!admits(x, y, stroke.color, stroke.opacity))
            continue;
        PaintState &cell = grid[y][x];
        // The mix reads no stroke list: keep the cell's out of its copy.
        std::vector<int32_t> ids = std::move(cell.stroke_ids);
        cell = mixStroke(cell, stroke);
        cell.stroke_ids = std::move(ids);
        cell.stroke_ids.push_back(stroke.stroke_id);
        ++cell.layer_count;
        cell.is_wet = true;
    }
}

void OpacityAccumulatorV2::applyWaterStroke(
    const Path &path, float width, double document_width, double document_height)
{
    for (const auto &[x, y] : opacity_map.rasterizePath(path, width, document_width, document_height)) {
        if (!inside(x, y))
            continue;
        PaintState &cell = grid[y][x];
        cell.color = mixing_engine->simulateWaterDilution(cell.color, kWaterDilution);
        cell.opacity *= kWaterOpacityKept;
        cell.wetness = std::min(cell.wetness + kWaterWetness, 1.0f);
        cell.is_wet = true;
    }
}

bool OpacityAccumulatorV2::canAddPaintWithMixing(int x, int y, const Color &color, float opacity) const
{
    return admits(x, y, color, opacity);
}

PaintState OpacityAccumulatorV2::mixPaint(
    const PaintState &state, const Color &color, float opacity, bool wet) const
{
    PaintState mixed = state;
    if (state.layer_count > 0 && config.kubelka_munk_mixing) {
        const ColorMixingEngine::MixResult prediction = mixing_engine->predictWatercolorMix(
            state.color, color, wet ? kWetCellShare : kDryCellShare, state.opacity, opacity);
        mixed.color = prediction.color;
        mixed.opacity = std::min(opacity * prediction.opacity + state.opacity, config.max_opacity);
    } else if (state.layer_count > 0) {
        const auto blend = [opacity](uint8_t fresh, uint8_t old) {
            return static_cast<uint8_t>(
                static_cast<float>(fresh) * opacity + static_cast<float>(old) * (1.0f - opacity));
        };
        mixed.color = {blend(color.r, state.color.r), blend(color.g, state.color.g),
            blend(color.b, state.color.b), state.color.a};
        mixed.opacity = std::min((1.0f - state.opacity) * opacity + state.opacity, config.max_opacity);
    } else {
        mixed.color = color;
        mixed.opacity = opacity;
    }
    if (state.wetness > kRunningWetness) {
        mixed.color = mixing_engine->simulateWaterDilution(mixed.color, state.wetness * 0.5f);
        mixed.opacity *= 1.0f - 0.15f * state.wetness;
    }
    return mixed;
}

PaintState OpacityAccumulatorV2::predictAccumulation(const PlannedStroke &stroke, int x, int y) const
{
    if (!inside(x, y))
        return {};
    return mixStroke(grid[y][x], stroke);
}

bool OpacityAccumulatorV2::willCreateMudAtLocation(int x, int y, const Color &color) const
{
    if (!inside(x, y) || grid[y][x].layer_count == 0)
        return false;
    return mixing_engine->willCreateMud(grid[y][x].color, color);
}

Color OpacityAccumulatorV2::getAccumulatedColor(int x, int y) const
{
    return getPaintState(x, y).color;
}

const PaintState &OpacityAccumulatorV2::getPaintState(int x, int y) const
{
    static const PaintState outside;
    return inside(x, y) ? grid[y][x] : outside;
}

PaintState OpacityAccumulatorV2::diluteWithWater(const PaintState &state, float amount) const
{
    PaintState diluted = state;
    diluted.color = mixing_engine->simulateWaterDilution(state.color, amount);
    diluted.opacity = (1.0f - kWaterDilution * amount) * state.opacity;
    return diluted;
}

void OpacityAccumulatorV2::simulateDrying(float amount)
{
    for (std::vector<PaintState> &row : grid) {
        for (PaintState &cell : row) {
            cell.wetness = std::max(cell.wetness - amount, 0.0f);
            if (cell.wetness < kRunningWetness)
                cell.is_wet = false;
        }
    }
}

double OpacityAccumulatorV2::calculateStrokeContribution(
    const PlannedStroke &stroke, double document_width, double document_height) const
{
    const auto covered
        = opacity_map.rasterizePath(stroke.path, stroke.width, document_width, document_height);
    if (covered.empty())
        return 0.0;
    std::size_t changed = 0;
    for (const auto &[x, y] : covered) {
        if (!admits(x, y, stroke.color, stroke.opacity))
            continue;
        if (deltaE(grid[y][x].color, predictAccumulation(stroke, x, y).color) > kVisibleDeltaE)
            ++changed;
    }
    return static_cast<double>(changed) / static_cast<double>(covered.size());
}

std::vector<std::vector<float>> OpacityAccumulatorV2::getColorAccuracyMap(const Image &target) const
{
    std::vector<std::vector<float>> accuracy(
        grid.size(), std::vector<float>(grid.empty() ? 0 : grid[0].size(), 0.0f));
    for (int y = 0; y < opacity_map.height && y < target.height; ++y) {
        for (int x = 0; x < opacity_map.width && x < target.width; ++x) {
            const std::size_t index
                = static_cast<std::size_t>(y) * static_cast<std::size_t>(target.width) + x;
            // An image with fewer pixels than its size says is read no further.
            if (index >= target.pixels.size())
                return accuracy;
            accuracy[y][x] = static_cast<float>(deltaE(target.pixels[index], grid[y][x].color));
        }
    }
    return accuracy;
}

void OpacityAccumulatorV2::reset()
{
    opacity_map.reset();
    for (std::vector<PaintState> &row : grid)
        std::fill(row.begin(), row.end(), PaintState {});
}

}  // namespace tracewright::watercolor
