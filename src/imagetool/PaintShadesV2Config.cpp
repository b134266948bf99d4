/*
 * Maps the settings of the V2 mode onto the pipeline configuration and reads the brush list that
 * the user gives as text. Most members travel through the static table, which applyTo passes to
 * writeFields. The brush list needs a step of its own, because a switch and a text together decide
 * whether parseBrushSizes fills it or it is emptied. The parser works on views into the stored
 * text and copies no pieces.
 */
#include "imagetool/PaintShadesV2Config.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <string_view>
#include <system_error>

#include <QDebug>

namespace rv::imagetool {

namespace {

// Counts accepted sizes, not pieces: blank or unreadable pieces do not use up a place.
constexpr std::size_t kMaxBrushSizes = 10;

// Strips spaces and tabs at both ends; other white space, such as a line break, stays. The result
// is a view into the caller's characters and is valid only as long as they are.
std::string_view strippedOfBlanks(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The leading decimal number of a piece, whatever follows it ("5mm" is 5).
// from_chars ignores the locale, so "2.5" reads the same under every
// LC_NUMERIC; it takes no "+", so a leading one is skipped here.
bool leadingNumber(std::string_view piece, double &value)
{
    // A single sign is dropped, so "+5" reads as 5, while "++5" still begins with a plus and is
    // refused.
    if (!piece.empty() && piece.front() == '+')
        piece.remove_prefix(1);
    // A number too large for a double, such as "1e999", reports an error and is refused, not
    // limited. On an error value keeps what the caller put in it.
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    return error == std::errc() && end != piece.data();
}

}  // namespace

// Built once, on the first call, and shared by all instances, since the rows hold member pointers
// and not values. The limits differ from row to row; a nullptr in their place means that the row
// sets none.
const std::vector<ModeField<PaintShadesV2Config>> &PaintShadesV2Config::fields()
{
    using Self = PaintShadesV2Config;
    static const std::vector<ModeField<Self>> table = [] {
        std::vector<ModeField<Self>> rows {
            RV_MODE_FIELD(
                voronoiRelaxationSteps, within(0.0, 20.0), paint_shades_v2.voronoi_relaxation_steps),
            RV_MODE_FIELD(baseSeedDensity, within(100.0, 10000.0), paint_shades_v2.base_seed_density),
            RV_MODE_FIELD(
                etfSmoothingIterations, within(0.0, 100.0), paint_shades_v2.etf_smoothing_iterations),
            RV_MODE_FIELD(etfKernelSize, nullptr, paint_shades_v2.etf_kernel_size),
            RV_MODE_FIELD(fidelityWeight, within(0.0, 10.0), paint_shades_v2.fidelity_weight),
            RV_MODE_FIELD(saturationWeight, within(0.0, 10.0), paint_shades_v2.saturation_weight),
            RV_MODE_FIELD(strokeLimitOffset, nullptr, paint_shades_v2.stroke_limit_offset),
            RV_MODE_FIELD(overLimitPenalty, nullptr, paint_shades_v2.over_limit_penalty),
            RV_MODE_FIELD(edgePenaltyDiscount, nullptr, paint_shades_v2.edge_penalty_discount),
            RV_MODE_FIELD(minDensityThreshold, within(0.0, 1.0), paint_shades_v2.min_density_threshold),
            RV_MODE_FIELD(maxStrokeSteps, nullptr, paint_shades_v2.max_stroke_steps),
            RV_MODE_FIELD(strokeStepSize, nullptr, paint_shades_v2.stroke_step_size),
            RV_MODE_FIELD(numFillPasses, within(1.0, 10.0), paint_shades_v2.num_fill_passes),
            RV_MODE_FIELD(enableWaterBlending, nullptr, paint_shades_v2.enable_water_blending),
            RV_MODE_FIELD(waterStrokeOpacity, within(0.01, 1.0), paint_shades_v2.water_stroke_opacity),
            RV_MODE_FIELD(waterOverlapThreshold, within(0.0, 1.0), paint_shades_v2.water_overlap_threshold),
            RV_MODE_FIELD(waterDiffusionScale, within(0.5, 3.0), paint_shades_v2.water_diffusion_scale),
            RV_MODE_FIELD(maxJitterPx, nullptr, paint_shades_v2.max_jitter_px),
            RV_MODE_FIELD(baseRandomSeed, nullptr, paint_shades_v2.base_random_seed),
            // These two choose the brush list together: applyTo's own step.
            {"useMultiBrush", &Self::useMultiBrush},
            {"multiBrushSizes", &Self::multiBrushSizes},
            RV_MODE_FIELD(enableShadeBrushBias, nullptr, paint_shades_v2.enable_shade_brush_bias),
            RV_MODE_FIELD(
                shadeBrushBiasStrength, within(0.0, 1.0), paint_shades_v2.shade_brush_bias_strength),
            RV_MODE_FIELD(
                shadeBiasEdgeThreshold, within(0.0, 1.0), paint_shades_v2.shade_bias_edge_threshold),
        };
        // This mode's validate leaves the detail-trace fields alone.
        appendDetailTraceFields(rows, false);
        return rows;
    }();
    return table;
}

// Walks the text from left to right, one piece per turn, and sorts at the end. For example, "5mm,
// 12,,0.02" gives 5 and 12, skips the empty piece and raises 0.02 to 0.1, so the result is 12, 5,
// 0.1. Equal sizes are all kept, and a text without a number gives an empty list.
std::vector<double> PaintShadesV2Config::parseBrushSizes() const
{
    std::vector<double> sizes;
    std::string_view rest = multiBrushSizes;
    // The cap applies in the order of the text, before sorting: once ten sizes are accepted, the
    // remaining pieces are not read, however large they are.
    while (!rest.empty() && sizes.size() < kMaxBrushSizes) {
        const std::size_t comma = rest.find(',');
        // Without a comma, find returns npos and substr takes the whole remainder, so the last
        // piece needs no special case.
        const std::string_view piece = strippedOfBlanks(rest.substr(0, comma));
        // Must follow the cut above, which still needs the old rest. An empty remainder ends the
        // loop, also after a trailing comma.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        double value = 0.0;
        // A "nan" piece would survive the limits and break the ordering below.
        if (piece.empty() || !leadingNumber(piece, value) || std::isnan(value))
            continue;
        // Zero and negative numbers become 0.1, and 250 becomes 100. An infinite value is limited
        // in the same way.
        sizes.push_back(std::clamp(value, 0.1, 100.0));
    }
    std::sort(sizes.begin(), sizes.end(), std::greater<>());
    return sizes;
}

// The two unnamed parameters are the colour count and includeWhite; neither has an effect in this
// mode.
void PaintShadesV2Config::applyTo(
    tracewright::PipelineConfig &cfg, int lineOpacity, int, bool, double strokeWidthMM) const
{
    // Converts a percentage to a fraction, 80 to 0.8, and the result is used for both the general
    // opacity and the paint opacity of this fill.
    const float opacity = static_cast<float>(lineOpacity) / 100.0f;
    cfg.fill_algorithm = tracewright::FillGenerationAlgorithm::PAINT_SHADES_V2;
    cfg.enable_form_generation = false;
    cfg.enable_fill_generation = true;
    cfg.stroke_width_mm = strokeWidthMM;
    cfg.opacity = opacity;
    cfg.paint_shades_v2.enable = true;
    cfg.paint_shades_v2.paint_opacity = opacity;
    writeFields(cfg, *this, fields());
    // Both conditions must hold. A text such as " , " passes the test but yields no sizes, so the
    // list can still be empty in this branch, and the log then reports 0.
    if (useMultiBrush && !multiBrushSizes.empty()) {
        cfg.paint_shades_v2.multi_brush_sizes = parseBrushSizes();
        qDebug() << "  Multi-brush enabled:" << cfg.paint_shades_v2.multi_brush_sizes.size()
                 << "brush size(s)";
    } else {
        // The caller's cfg may already hold sizes from an earlier use; clearing them keeps an old
        // list from surviving when several brushes are switched off.
        cfg.paint_shades_v2.multi_brush_sizes.clear();
    }
    applyBrushCornerSmoothing(cfg, strokeWidthMM);

    // A reference, not a copy: the lines below log what cfg holds after all the steps above.
    const tracewright::PipelineConfig::PaintShadesV2Config &v2 = cfg.paint_shades_v2;
    qDebug() << "=== Paint Shades V2 Config (IModeConfig) ===";
    qDebug() << "  enable:" << v2.enable;
    qDebug() << "  paint_opacity:" << v2.paint_opacity;
    qDebug() << "  num_fill_passes:" << v2.num_fill_passes;
    qDebug() << "  enable_water_blending:" << v2.enable_water_blending;
    qDebug() << "  water_stroke_opacity:" << v2.water_stroke_opacity;
    qDebug() << "  water_overlap_threshold:" << v2.water_overlap_threshold;
    qDebug() << "  water_diffusion_scale:" << v2.water_diffusion_scale;
    qDebug() << "  voronoi_relaxation_steps:" << v2.voronoi_relaxation_steps;
    qDebug() << "  base_seed_density:" << v2.base_seed_density;
    qDebug() << "  etf_smoothing_iterations:" << v2.etf_smoothing_iterations;
    qDebug() << "  fidelity_weight:" << v2.fidelity_weight;
    qDebug() << "  saturation_weight:" << v2.saturation_weight;
    qDebug() << "  stroke_width_mm:" << cfg.stroke_width_mm;
    qDebug() << "  enable_shade_brush_bias:" << v2.enable_shade_brush_bias;
    qDebug() << "  shade_brush_bias_strength:" << v2.shade_brush_bias_strength;
    qDebug() << "  shade_bias_edge_threshold:" << v2.shade_bias_edge_threshold;
    qDebug() << "  detail_trace_enabled:" << cfg.detail_trace_enabled;
}

}  // namespace rv::imagetool
