#pragma once

// The tool pass the G-code benchmarks write: short strokes in rows, each a
// 1 mm line to the right and then a quarter circle of radius 1 turning up (so
// the pass writes lines and arcs), with a pen that refills every 500 mm and
// parks at the default place.
#include "gcodecore/gcode/ToolPass.h"

namespace rvbench {

inline rvsvgcore::ExtractionResult lineAndArcStrokes(int strokes, int perRow)
{
    // Cubic control distance of a quarter circle of radius 1.
    constexpr float kKappa = 0.5522848f;
    rvsvgcore::ExtractionResult group;
    group.pointLists.reserve(strokes);
    for (int k = 0; k < strokes; ++k) {
        const float x = 1.0f + 3.0f * static_cast<float>(k % perRow);
        const float y = 1.0f + 3.0f * static_cast<float>(k / perRow % perRow);
        rvsvgcore::PointList list;
        list.points = {x, y, x + 0.33f, y, x + 0.66f, y, x + 1.0f, y, x + 1.0f + kKappa, y, x + 2.0f,
            y + 1.0f - kKappa, x + 2.0f, y + 1.0f};
        group.pointLists.push_back(std::move(list));
        group.paths.push_back(
            rvsvgcore::makeWorkingPath(group.pointLists.back(), group.pointLists.size() - 1));
    }
    return group;
}

// The pen, the square bed of `side` mm it draws and travels on, and its refills.
struct LineAndArcPen
{
    explicit LineAndArcPen(float side)
    {
        pen.zEngage = 2.0f;
        pen.zTravel = 5.5f;
        pen.xyFeed = 3000.0;
        pen.zFeed = 500.0;
        config.drawBounds = {0.0f, side, side, 0.0f};
        config.travelBounds = config.drawBounds;
        config.parkPosition = {5.0f, 0.0f, true};
        plan.mode = 1;
        plan.refillDistance = 500.0f;
    }

    rvsvgcore::ToolPassResult write(const rvsvgcore::ExtractionResult &group, rvsvgcore::GCodeState &state) const
    {
        return rvsvgcore::generateToolPass(
            group, subdivision, pen, config, plan, subdivision.curveTolerance, false, state);
    }

    rvsvgcore::ToolParams pen;
    rvsvgcore::ToolPassConfig config;
    rvsvgcore::RefillPlan plan;
    rvsvgcore::SubdivisionParams subdivision;
};

}  // namespace rvbench
