/*
 * Regroups the pieces left by hidden-line extraction by pen, so that drawPenGroups can write one
 * pass per pen. drawsShape tells which shapes get drawn, and groupExtraction collects the pieces
 * under the pen number each one carries.
 */
#include "gcode/GCodeGenerator.h"

#include <map>
#include <unordered_map>

namespace rv::gcode {

bool GCodeGenerator::drawsShape(const rvsvgcore::NSVGshape *shape)
{
    return shape->paths && toolOfShape(shape) && groupIndexOfShape(shape) != -1;
}

std::vector<PenGroup> GCodeGenerator::groupExtraction(const std::vector<rvsvgcore::ExtractedPath> &pieces)
{
    // Each pen takes its tool, name and split file from its last group in operation order.
    const std::vector<ShapeGroup> groups = groupShapesLegacy();
    std::unordered_map<std::int32_t, const ShapeGroup *> groupOfPen;
    for (const ShapeGroup &group : groups)
        groupOfPen[group.penNumber] = &group;

    // An ordered map, so pens come out by ascending number whatever order the pieces arrive in.
    std::map<std::int32_t, PenGroup> pens;
    for (const rvsvgcore::ExtractedPath &piece : pieces) {
        if (cancelRequested)
            return {};
        auto [entry, created] = pens.try_emplace(piece.group);
        PenGroup &pen = entry->second;
        if (created) {
            pen.penNumber = piece.group;
            pen.paths.polyline = true;
            const auto known = groupOfPen.find(piece.group);
            // A pen without a known group gets no tool here, and drawPenGroups skips pens that
            // have none.
            if (known != groupOfPen.end()) {
                const ShapeGroup &group = *known->second;
                pen.tool = group.tool;
                pen.outputKey = group.outputKey;
                pen.representative = group.shapes.front();
            }
        }
        rvsvgcore::WorkingPath path = piece.path;
        // The index is the slot the list takes in the push below: a pen's third piece gets 2.
        path.pointList = pen.paths.pointLists.size();
        pen.paths.pointLists.push_back(piece.pointList);
        pen.paths.paths.push_back(path);
    }

    std::vector<PenGroup> result;
    result.reserve(pens.size());
    for (auto &[number, pen] : pens)
        result.push_back(std::move(pen));
    return result;
}

}  // namespace rv::gcode
