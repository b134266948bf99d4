/*
 * Outlines each region of the base separation with closed, faint water strokes and appends them to
 * the run's output. Each wash sorts with its region's paint, before or after it as configured, and
 * carries its origin as text metadata. The region colours and contours must be in the run
 * beforehand.
 */
#include <algorithm>

#include "base/NumberText.h"
#include "fill/PaintShadesRun.h"

namespace tracewright::fill {

namespace {

// The pigment the region's paint is mixed from, so that its water sorts with
// that paint; the region colour itself when no pigment dominates.
Color wash_sort_color(const PaintShadesRun &run, int color_index)
{
    // set_sort_color writes to a path, so a throwaway one receives the answer.
    Path probe;
    set_sort_color(run, color_index, probe);
    return probe.has_sort_color ? probe.sort_color : region_color(run, color_index);
}

}  // namespace

Color water_id_color(int color_index)
{
    // The index is written as three base-9 digits, lowest in red: 100 is 1, 2, 1 and gives 177,
    // 208, 227. Indices 0 to 728 stay distinct, then colours repeat; negative ones count as 0.
    const int c = std::max(0, color_index);
    return {static_cast<uint8_t>(176 + c % 9), static_cast<uint8_t>(206 + (c / 9) % 9),
        static_cast<uint8_t>(226 + (c / 81) % 9), 255};
}

void append_water_washes(PaintShadesRun &run)
{
    const PipelineConfig::PaintShadesConfig &s = run.settings;
    // Layer opacity 0.4 gives 0.12; from 0.5 upward the cap of 0.15 holds.
    const float opacity = std::min(0.3f * run.layer_opacity, 0.15f);
    const Color &id = s.water_wash_id_color;
    int sequence = 0;
    for (const image::ContourResult &region : run.base.contours) {
        const int c = region.label;
        const Color color = region_color(run, c);
        if (region.contours.empty() || skips_color(run, color))
            continue;
        const Color sort = wash_sort_color(run, c);
        for (const image::Contour &contour : region.contours) {
            const std::vector<cv::Point_<float>> &points = contour.points;
            // Fewer than three points enclose no area.
            if (points.size() <= 2)
                continue;
            Path path;
            path.color = s.water_id_colors ? water_id_color(c) : color;
            path.stroke_width = s.water_brush_width_mm;
            path.opacity = opacity;
            path.sort_color = sort;
            path.has_sort_color = true;
            path.sort_order = s.water_wash_before_color ? -1 : 1;
            // The modulo joins the last point back to the first: four points give pieces 0-1, 1-2,
            // 2-3 and 3-0.
            for (size_t i = 0; i < points.size(); ++i)
                add_piece(path, points[i], points[(i + 1) % points.size()]);
            path.metadata = {
                {"stroke_type", "water"},
                {"purpose", "blend_boundary"},
                {"water_family", "true"},
                {"sequence_index", rv::base::formatInteger(sequence)},
                {"region_color_r", rv::base::formatInteger(color.r)},
                {"region_color_g", rv::base::formatInteger(color.g)},
                {"region_color_b", rv::base::formatInteger(color.b)},
                {"water_wash_id_color_r", rv::base::formatInteger(id.r)},
                {"water_wash_id_color_g", rv::base::formatInteger(id.g)},
                {"water_wash_id_color_b", rv::base::formatInteger(id.b)},
            };
            run.output.push_back(std::move(path));
            // Advances only for washes actually written, so skipped contours leave no gaps in the
            // numbering.
            ++sequence;
            ++run.water_washes;
        }
    }
}

}  // namespace tracewright::fill
