/*
 * Simulates paint building up on a grid of cells, stroke by stroke. Cells live in 8 by 8 tiles
 * that are made when something first changes them; until then a shared white paper cell stands in.
 * accumulateStroke stamps the brush along the path and hands each cell that still has room to
 * paintCell, which gets the new colour and opacity from mix. The full bits, the stroke ids and the
 * states in shown all mirror the cells, so code that changes a cell must keep them in step. Const
 * methods also write to shown and the engine's cache, so threads need outer locking.
 */
#include "tracewright/watercolor/OpacityAccumulatorV2.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "image/BrushStamps.h"
#include "watercolor/DeltaE.h"

namespace tracewright::watercolor {

namespace {

using PaintState = OpacityAccumulatorV2::PaintState;

// Paint weight of the cell's own colour in a Kubelka-Munk mix.
constexpr float kDryCellShare = 0.7f;
// A smaller share for the old colour lets fresh paint count for more on a wet cell.
constexpr float kWetCellShare = 0.5f;
// Wetter than this, fresh paint runs and pales.
constexpr float kRunningWetness = 0.1f;
constexpr float kWaterDilution = 0.3f;
constexpr float kWaterOpacityKept = 0.91f;
constexpr float kWaterWetness = 0.5f;
// Smallest colour change a stroke must make to count.
constexpr double kVisibleDeltaE = 2.0;

constexpr int kTileSide = 8;
constexpr int kTileCells = kTileSide * kTileSide;
// Stroke ids a tile keeps in place per cell; a cell that may take more
// layers keeps the rest aside.
constexpr int32_t kIdSlots = 8;

// The top bit is the wet flag and the 31 bits below hold the layer count, so counting up leaves
// the flag alone.
constexpr uint32_t kWetBit = 0x80000000u;
constexpr uint32_t kLayerBits = 0x7fffffffu;

// Place of a cell of the grid (not negative) in its tile.
int localOf(int x, int y)
{
    // Cells are numbered row by row within a tile: (10, 3) is column 2 of row 3, which is 2 + 3 *
    // 8 = 26.
    return static_cast<int>(
        static_cast<unsigned>(x) % kTileSide + static_cast<unsigned>(y) % kTileSide * kTileSide);
}

uint32_t packed(const Color &color)
{
    return uint32_t {color.r} | uint32_t {color.g} << 8 | uint32_t {color.b} << 16 | uint32_t {color.a} << 24;
}

uint32_t bitsOf(float value)
{
    // Comparing bits makes memo keys exact: even NaN equals itself, which a float comparison would
    // deny.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

int32_t sizeOf(int cells)
{
    // A negative count would turn into a huge one when converted to std::size_t for the grid's
    // vectors.
    if (cells < 0)
        throw std::length_error("OpacityAccumulatorV2: negative grid size");
    return cells;
}

std::size_t slotOf(uint32_t key)
{
    // The top 6 of 32 bits pick the slot, so the shift must match the 64 entries of both
    // StrokeMemo arrays.
    return (key * 2654435761u) >> 26;  // 64 slots
}

}  // namespace

struct OpacityAccumulatorV2::Cell
{
    Color color {255, 255, 255, 255};
    float opacity = 0.0f;
    float wetness = 0.0f;
    // The layer count, at most max_layers, with the wet flag above it.
    uint32_t layers_and_wet = 0;

    int32_t layers() const { return static_cast<int32_t>(layers_and_wet & kLayerBits); }
    bool wet() const { return (layers_and_wet & kWetBit) != 0; }
    void setWet(bool wet) { layers_and_wet = wet ? layers_and_wet | kWetBit : layers_and_wet & kLayerBits; }
};

struct OpacityAccumulatorV2::Tile
{
    std::array<Cell, kTileCells> cells;
    // The first stroke ids of each cell, in slots made with the tile's first id.
    std::unique_ptr<int32_t[]> ids;
};

struct OpacityAccumulatorV2::Mixed
{
    Color color;
    float opacity;
};

// What one stroke's paint does to the cells it meets. Those cells hold the
// same few colours and states over and over, and both the mud test and the
// mix are functions of the cell and the stroke alone (the engine's mix cache
// keeps what it first found), so each case is worked out once per stroke.
struct OpacityAccumulatorV2::StrokeMemo
{
    struct Mud
    {
        uint32_t color = 0;
        bool known = false;
        bool mud = false;
    };
    struct Mix
    {
        uint32_t color = 0;
        uint32_t opacity = 0;
        uint32_t wetness = 0;
        bool layered = false;
        bool wet = false;
        bool known = false;
        Mixed mixed {};
    };
    // One entry per slot: a case that hashes to a taken slot replaces what was there, which costs
    // a new calculation but can't give a wrong answer, because the keys are compared too.
    std::array<Mud, 64> muds;
    std::array<Mix, 64> mixes;
};

const OpacityAccumulatorV2::Cell &OpacityAccumulatorV2::paper()
{
    // Shared by all untouched cells and so never to be written; code that changes a cell gets it
    // through tileFor.
    static const Cell white;
    return white;
}

// Sizes round up so that a partly filled tile or word still exists: 20 columns need 3 tiles, and
// 100 columns need 2 words of full bits per row. The bits past the last column stay 0 and look
// like cells with room.
OpacityAccumulatorV2::OpacityAccumulatorV2(int columns, int rows, const Config &settings)
    : grid_width(sizeOf(columns))
    , grid_height(sizeOf(rows))
    , config(settings)
    , tile_columns((columns + kTileSide - 1) / kTileSide)
    , tiles(static_cast<std::size_t>(tile_columns) * ((rows + kTileSide - 1) / kTileSide))
    , full_stride((static_cast<std::size_t>(columns) + 63) / 64)
    , full(full_stride * static_cast<std::size_t>(rows), 0)
    , mixing_engine(std::make_unique<ColorMixingEngine>())
{ }

// Defined here because destroying the tiles needs the complete Tile type.
OpacityAccumulatorV2::~OpacityAccumulatorV2() = default;

bool OpacityAccumulatorV2::inside(int x, int y) const
{
    return x >= 0 && x < grid_width && y >= 0 && y < grid_height;
}

std::size_t OpacityAccumulatorV2::tileOf(int x, int y) const
{
    return static_cast<std::size_t>(static_cast<unsigned>(x) / kTileSide)
        + static_cast<std::size_t>(static_cast<unsigned>(y) / kTileSide) * tile_columns;
}

const OpacityAccumulatorV2::Cell &OpacityAccumulatorV2::cellAt(int x, int y) const
{
    // There is no bounds check here, so callers make sure that the cell is inside the grid.
    const Tile *tile = tiles[tileOf(x, y)].get();
    return tile != nullptr ? tile->cells[localOf(x, y)] : paper();
}

OpacityAccumulatorV2::Tile &OpacityAccumulatorV2::tileFor(std::size_t index)
{
    std::unique_ptr<Tile> &tile = tiles[index];
    // Tiles are allocated one by one and the vector keeps its length, so references to cells stay
    // valid until reset.
    if (!tile)
        tile = std::make_unique<Tile>();
    return *tile;
}

bool OpacityAccumulatorV2::admitsCell(const Cell &cell, const Color &color, float opacity) const
{
    // A NaN opacity fails the first comparison and is refused. paintCell makes the same three
    // tests with its memo, so a change here belongs there as well.
    return opacity <= config.max_opacity && cell.layers() < config.max_layers
        && !(config.kubelka_munk_mixing && cell.layers() > 0
            && mixing_engine->willCreateMud(cell.color, color));
}

bool OpacityAccumulatorV2::admits(int x, int y, const Color &color, float opacity) const
{
    return inside(x, y) && admitsCell(cellAt(x, y), color, opacity);
}

OpacityAccumulatorV2::Mixed OpacityAccumulatorV2::mix(const Color &cell_color, float cell_opacity,
    float wetness, int32_t layers, const Color &color, float opacity, bool wet) const
{
    Mixed mixed {cell_color, cell_opacity};
    if (layers > 0 && config.kubelka_munk_mixing) {
        // The opacities serve as the concentrations of the two paints.
        const ColorMixingEngine::MixResult prediction = mixing_engine->predictWatercolorMix(
            cell_color, color, wet ? kWetCellShare : kDryCellShare, cell_opacity, opacity);
        mixed.color = prediction.color;
        // A cell at 0.4 under a stroke of 0.5 on a dry cell gets a predicted opacity of 0.4 + 0.3
        // * 0.5 = 0.55 and ends at 0.5 * 0.55 + 0.4 = 0.675, unless max_opacity is lower.
        mixed.opacity = std::min(opacity * prediction.opacity + cell_opacity, config.max_opacity);
    } else if (layers > 0) {
        const auto blend = [opacity](uint8_t fresh, uint8_t old) {
            return static_cast<uint8_t>(
                static_cast<float>(fresh) * opacity + static_cast<float>(old) * (1.0f - opacity));
        };
        mixed.color = {blend(color.r, cell_color.r), blend(color.g, cell_color.g),
            blend(color.b, cell_color.b), cell_color.a};
        // Fresh paint covers what still shows through: 0.4 under 0.5 gives 0.6 * 0.5 + 0.4 = 0.7.
        mixed.opacity = std::min((1.0f - cell_opacity) * opacity + cell_opacity, config.max_opacity);
    } else {
        // The first layer takes the stroke's colour and opacity as they are, without the cap; for
        // painted strokes the opacity was checked against max_opacity beforehand.
        mixed.color = color;
        mixed.opacity = opacity;
    }
    // Wetness 0.5 moves the colour a quarter of the way to white and multiplies the opacity by
    // 0.925. This applies to the first layer too.
    if (wetness > kRunningWetness) {
        mixed.color = mixing_engine->simulateWaterDilution(mixed.color, wetness * 0.5f);
        mixed.opacity *= 1.0f - 0.15f * wetness;
    }
    return mixed;
}

bool OpacityAccumulatorV2::stampReachesGrid(int x, int y, int radius) const
{
    // The sums are done in 64 bits because a stamp centre far off the grid could overflow an int.
    return int64_t {x} + radius >= 0 && int64_t {x} - radius < grid_width && int64_t {y} + radius >= 0
        && int64_t {y} - radius < grid_height;
}

template <class Visit>
std::size_t OpacityAccumulatorV2::forEachListedCell(
    const Path &path, double brush_width, double document_width, double document_height, Visit &&visit) const
{
    const auto disc = image::brush_disc(brush_width, config.cell_size);
    const int radius = disc.back().second;  // the disc's last row is its lowest cell
    std::size_t listed = 0;
    image::for_each_stamp(
        path, document_width, document_height, grid_width, grid_height, [&](int cx, int cy) {
            // The whole disc is counted, even the parts off the grid, while visit gets just the
            // cells inside. A cell under several stamps is counted and visited once for each of
            // them.
            listed += disc.size();
            if (!stampReachesGrid(cx, cy, radius))
                return;
            for (const auto &[ox, oy] : disc) {
                if (inside(cx + ox, cy + oy))
                    visit(cx + ox, cy + oy);
            }
        });
    return listed;
}

void OpacityAccumulatorV2::paintCell(int x, int y, const PlannedStroke &stroke, StrokeMemo &memo)
{
    const std::size_t index = tileOf(x, y);
    const int local = localOf(x, y);
    // May be the shared paper. The tile isn't made until the tests below have passed, so refused
    // paint allocates nothing, and the cell has to be fetched again before it is changed.
    const Cell &current = tiles[index] ? tiles[index]->cells[local] : paper();
    // Written as a negation so that a NaN opacity is refused.
    if (!(stroke.opacity <= config.max_opacity) || current.layers() >= config.max_layers)
        return;
    if (config.kubelka_munk_mixing && current.layers() > 0) {
        StrokeMemo::Mud &mud = memo.muds[slotOf(packed(current.color))];
        if (!mud.known || mud.color != packed(current.color))
            mud = {packed(current.color), true, mixing_engine->willCreateMud(current.color, stroke.color)};
        if (mud.mud)
            return;
    }
    Tile &tile = tileFor(index);
    Cell &cell = tile.cells[local];
    // Read before the flag is set further down, so it tells whether earlier paint or water left
    // the cell wet. That can be an earlier stamp of this same stroke.
    const bool wet = config.wet_blending && cell.wet();
    // The layer count goes in as a yes or no because mix asks no more than whether it is above 0.
    // Anything else mix comes to depend on has to join this key.
    const StrokeMemo::Mix key {
        packed(cell.color), bitsOf(cell.opacity), bitsOf(cell.wetness), cell.layers() > 0, wet, true, {}};
    StrokeMemo::Mix &mixed = memo.mixes[slotOf(key.color ^ key.opacity * 31u ^ key.wetness * 7u)];
    if (!mixed.known || mixed.color != key.color || mixed.opacity != key.opacity
        || mixed.wetness != key.wetness || mixed.layered != key.layered || mixed.wet != key.wet) {
        mixed = key;
        mixed.mixed
            = mix(cell.color, cell.opacity, cell.wetness, cell.layers(), stroke.color, stroke.opacity, wet);
    }
    cell.color = mixed.mixed.color;
    cell.opacity = mixed.mixed.opacity;
    // stateOf works out the same number to read the ids back, so the two must agree. A limit of 3
    // layers gives 3 slots per cell, a limit of 20 gives 8.
    const int32_t slots = std::clamp(config.max_layers, 0, kIdSlots);
    const int32_t layer = cell.layers();
    if (layer < slots) {
        if (!tile.ids)
            tile.ids = std::make_unique<int32_t[]>(static_cast<std::size_t>(kTileCells) * slots);
        // With 3 slots, the second layer of cell 26 goes to 26 * 3 + 1 = 79.
        tile.ids[static_cast<std::size_t>(local) * slots + layer] = stroke.stroke_id;
    } else {
        extra_ids[static_cast<std::size_t>(y) * grid_width + x].push_back(stroke.stroke_id);
    }
    // The count goes up after the id is stored, since the old count is the id's position.
    ++cell.layers_and_wet;
    cell.setWet(true);
    // Layers arrive one at a time, so equality catches the moment the cell fills up. From then on
    // accumulateStroke passes over it.
    if (cell.layers() == config.max_layers)
        full[static_cast<std::size_t>(y) * full_stride + static_cast<unsigned>(x) / 64] |= uint64_t {1}
            << (x % 64);
    // States already given out by getPaintState have to follow the change.
    if (!shown.empty())
        refreshShownState(x, y);
}

void OpacityAccumulatorV2::accumulateStroke(
    const PlannedStroke &stroke, double document_width, double document_height)
{
    if (stroke.is_water_stroke) {
        applyWaterStroke(stroke.path, stroke.width, document_width, document_height);
        return;
    }
    // No cell could take a layer, and since none would ever be marked full, the stroke would visit
    // them all for nothing.
    if (config.max_layers <= 0)
        return;
    // The disc's rows: runs of cells, top to bottom, in its reading order.
    struct Run
    {
        int dy, from, to;
    };
    std::vector<Run> runs;
    // Each row's first cell opens a run and the following ones extend it: cells -2 to 2 of row 0
    // become {0, -2, 2}. This relies on the disc listing its rows whole and without gaps.
    for (const auto &[ox, oy] : image::brush_disc(stroke.width, config.cell_size)) {
        if (runs.empty() || runs.back().dy != oy)
            runs.push_back({oy, ox, ox});
        runs.back().to = ox;
    }
    const int radius = runs.back().dy;
    // Made anew for each stroke, because its keys leave out the stroke's colour and opacity.
    StrokeMemo memo;
    image::for_each_stamp(
        stroke.path, document_width, document_height, grid_width, grid_height, [&](int cx, int cy) {
            if (!stampReachesGrid(cx, cy, radius))
                return;
            for (const Run &run : runs) {
                const int y = cy + run.dy;
                if (y < 0 || y >= grid_height)
                    continue;
                // A brush lists most cells many times over and most of those
                // listings find the cell full: a row's full cells are passed
                // over a word of flags at a time.
                const uint64_t *flags = full.data() + static_cast<std::size_t>(y) * full_stride;
                const int last = std::min(cx + run.to, grid_width - 1);
                for (int x = std::max(cx + run.from, 0); x <= last;) {
                    // Inverted, a set bit means a cell with room. The shift drops the cells before
                    // x and fills with zeros, so 0 means that the rest of this word is full.
                    const uint64_t open = ~flags[static_cast<unsigned>(x) / 64] >> (x % 64);
                    if (open == 0) {
                        // Jumps to the first cell of the next word: from 70 to 127 + 1 = 128.
                        x = (x | 63) + 1;
                        continue;
                    }
                    // Skips to the next cell with room, which may lie past the run or even past
                    // the last column, hence the check that follows.
                    x += std::countr_zero(open);
                    if (x > last)
                        break;
                    paintCell(x, y, stroke, memo);
                    // Moves on even if paintCell refused the paint; otherwise a muddy cell would
                    // hold the loop forever.
                    ++x;
                }
            }
        });
}

void OpacityAccumulatorV2::applyWaterStroke(
    const Path &path, float width, double document_width, double document_height)
{
    // Water adds no layer and no stroke id, so it reaches full cells as well. Overlapping stamps
    // act again each time: two of them multiply the opacity by 0.91 twice, to about 0.83, and take
    // a dry cell to wetness 1.
    forEachListedCell(path, width, document_width, document_height, [&](int x, int y) {
        Cell &cell = tileFor(tileOf(x, y)).cells[localOf(x, y)];
        cell.color = mixing_engine->simulateWaterDilution(cell.color, kWaterDilution);
        cell.opacity *= kWaterOpacityKept;
        cell.wetness = std::min(cell.wetness + kWaterWetness, 1.0f);
        cell.setWet(true);
        if (!shown.empty())
            refreshShownState(x, y);
    });
}

bool OpacityAccumulatorV2::canAddPaintWithMixing(int x, int y, const Color &color, float opacity) const
{
    return admits(x, y, color, opacity);
}

PaintState OpacityAccumulatorV2::mixPaint(
    const PaintState &state, const Color &color, float opacity, bool wet) const
{
    // Colour and opacity are replaced; the layer count, ids and wetness stay those of the given
    // state.
    PaintState mixed = state;
    const Mixed paint
        = mix(state.color, state.opacity, state.wetness, state.layer_count, color, opacity, wet);
    mixed.color = paint.color;
    mixed.opacity = paint.opacity;
    return mixed;
}

PaintState OpacityAccumulatorV2::predictAccumulation(const PlannedStroke &stroke, int x, int y) const
{
    if (!inside(x, y))
        return {};
    // The limits on layers, opacity and mud aren't tested, so this also gives a result where the
    // stroke itself would be refused.
    return mixPaint(stateOf(x, y), stroke.color, stroke.opacity, config.wet_blending && cellAt(x, y).wet());
}

bool OpacityAccumulatorV2::willCreateMudAtLocation(int x, int y, const Color &color) const
{
    // Bare paper can't make mud. The answer doesn't depend on kubelka_munk_mixing, whereas
    // admitsCell asks about mud only with that setting on.
    if (!inside(x, y) || cellAt(x, y).layers() == 0)
        return false;
    return mixing_engine->willCreateMud(cellAt(x, y).color, color);
}

Color OpacityAccumulatorV2::getAccumulatedColor(int x, int y) const
{
    return inside(x, y) ? cellAt(x, y).color : paper().color;
}

PaintState OpacityAccumulatorV2::stateOf(int x, int y) const
{
    const Cell &cell = cellAt(x, y);
    PaintState state;
    state.color = cell.color;
    state.opacity = cell.opacity;
    state.wetness = cell.wetness;
    state.is_wet = cell.wet();
    state.layer_count = cell.layers();
    const int32_t slots = std::clamp(config.max_layers, 0, kIdSlots);
    const Tile *tile = tiles[tileOf(x, y)].get();
    // With 10 layers and 8 slots, 8 ids come from the tile and 2 from extra_ids, oldest first. A
    // cell without a tile has no layers, so the loop doesn't touch the null pointer.
    const int32_t kept = std::min(state.layer_count, slots);
    for (int32_t i = 0; i < kept; ++i)
        state.stroke_ids.push_back(tile->ids[static_cast<std::size_t>(localOf(x, y)) * slots + i]);
    if (state.layer_count > kept) {
        const std::vector<int32_t> &rest = extra_ids.at(static_cast<std::size_t>(y) * grid_width + x);
        state.stroke_ids.insert(state.stroke_ids.end(), rest.begin(), rest.end());
    }
    return state;
}

const PaintState &OpacityAccumulatorV2::getPaintState(int x, int y) const
{
    static const PaintState outside;
    if (!inside(x, y))
        return outside;
    // The state stays in shown and is rewritten in place after later changes, so the returned
    // reference follows the cell. Each cell asked for adds to the work of refreshShownStates.
    PaintState &state = shown[static_cast<std::size_t>(y) * grid_width + x];
    state = stateOf(x, y);
    return state;
}

void OpacityAccumulatorV2::refreshShownState(int x, int y) const
{
    const auto found = shown.find(static_cast<std::size_t>(y) * grid_width + x);
    if (found != shown.end())
        found->second = stateOf(x, y);
}

void OpacityAccumulatorV2::refreshShownStates() const
{
    const auto width = static_cast<std::size_t>(grid_width);
    // Turns the index back into a cell: with a width of 20, 47 is column 7 of row 2. An empty grid
    // has no shown states, so there is no division by zero.
    for (auto &[index, state] : shown)
        state = stateOf(static_cast<int>(index % width), static_cast<int>(index / width));
}

PaintState OpacityAccumulatorV2::diluteWithWater(const PaintState &state, float amount) const
{
    PaintState diluted = state;
    diluted.color = mixing_engine->simulateWaterDilution(state.color, amount);
    // Amount 0.5 on opacity 0.8 gives 0.85 * 0.8 = 0.68. Wetness and the wet flag stay as they
    // were.
    diluted.opacity = (1.0f - kWaterDilution * amount) * state.opacity;
    return diluted;
}

void OpacityAccumulatorV2::simulateDrying(float amount)
{
    // Drying by a negative amount (or NaN) changes untouched paper as well.
    if (!(amount >= 0.0f)) {
        for (std::size_t index = 0; index < tiles.size(); ++index)
            tileFor(index);
    }
    // Missing tiles can be passed over when drying normally, since paper has no wetness to lose
    // and isn't flagged wet.
    for (const std::unique_ptr<Tile> &tile : tiles) {
        if (!tile)
            continue;
        for (Cell &cell : tile->cells) {
            cell.wetness = std::max(cell.wetness - amount, 0.0f);
            // Paint sets the flag without raising the wetness, so a cell that met no water loses
            // its flag at the first drying, even with amount 0.
            if (cell.wetness < kRunningWetness)
                cell.setWet(false);
        }
    }
    refreshShownStates();
}

double OpacityAccumulatorV2::calculateStrokeContribution(
    const PlannedStroke &stroke, double document_width, double document_height) const
{
    std::size_t changed = 0;
    const std::size_t listed
        = forEachListedCell(stroke.path, stroke.width, document_width, document_height, [&](int x, int y) {
              // Nothing is painted here: each listing sees the cell as it is now, so overlapping
              // stamps are judged alike and don't build on each other.
              const Cell &cell = cellAt(x, y);
              if (!admitsCell(cell, stroke.color, stroke.opacity))
                  return;
              const Mixed paint = mix(cell.color, cell.opacity, cell.wetness, cell.layers(), stroke.color,
                  stroke.opacity, config.wet_blending && cell.wet());
              if (deltaE(cell.color, paint.color) > kVisibleDeltaE)
                  ++changed;
          });
    if (listed == 0)
        return 0.0;
    // Cells off the grid count in the divisor: 100 listed, 40 of them outside and 30 visibly
    // changed give 0.3.
    return static_cast<double>(changed) / static_cast<double>(listed);
}

std::vector<std::vector<float>> OpacityAccumulatorV2::getColorAccuracyMap(const Image &target) const
{
    const auto rows = static_cast<std::size_t>(grid_height);
    const auto columns = static_cast<std::size_t>(grid_width);
    // Values are colour distances, so 0 is a perfect match and larger is worse. Cells that the
    // target doesn't cover also stay at 0.
    std::vector<std::vector<float>> accuracy(rows, std::vector<float>(rows == 0 ? 0 : columns, 0.0f));
    for (int y = 0; y < grid_height && y < target.height; ++y) {
        for (int x = 0; x < grid_width && x < target.width; ++x) {
            const std::size_t index
                = static_cast<std::size_t>(y) * static_cast<std::size_t>(target.width) + x;
            // An image with fewer pixels than its size says is read no further.
            if (index >= target.pixels.size())
                return accuracy;
            accuracy[y][x] = static_cast<float>(deltaE(target.pixels[index], cellAt(x, y).color));
        }
    }
    return accuracy;
}

void OpacityAccumulatorV2::reset()
{
    for (std::unique_ptr<Tile> &tile : tiles)
        tile.reset();
    // Full bits left behind would keep paint off the fresh paper, and leftover extra ids would
    // turn up in the states of later strokes.
    std::fill(full.begin(), full.end(), 0);
    extra_ids.clear();
    // The shown states turn back to paper but aren't removed, so references given out earlier stay
    // valid.
    refreshShownStates();
}

}  // namespace tracewright::watercolor
