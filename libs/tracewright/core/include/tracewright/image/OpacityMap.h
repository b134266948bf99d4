#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "tracewright/export.h"
#include "tracewright/path/Path.h"

namespace tracewright::image {

// How much paint opacity lies on each cell of the document, so a painter can
// refuse strokes that add nothing or would pile paint past a ceiling. Points
// map to cells through the document size; the cell size only turns a brush
// width into a stamp radius.
class TRACEWRIGHT_API OpacityMap
{
public:
    // A negative width or height throws std::length_error.
    OpacityMap(int width, int height, double cell_size, float max_opacity);

    // Whether the cell can take the paint without passing the ceiling
    // (reaching it is allowed); never outside the grid.
    bool canAddPaint(int x, int y, float opacity) const;
    // Adds the opacity to every cell the path covers, as often as it is
    // covered, up to the ceiling.
    void accumulatePath(
        const Path &path, float opacity, double brush_width, double document_width, double document_height);
    // The cells the path's Bezier segments cover, drawn as straight lines with a
    // disc stamped at every step: repeated, and not clipped to the grid.
    std::vector<std::pair<int32_t, int32_t>> rasterizePath(
        const Path &path, double brush_width, double document_width, double document_height) const;
    // The same into `covered`, whose room is reused (a caller rasterising
    // stroke after stroke allocates once).
    void rasterizePath(const Path &path, double brush_width, double document_width, double document_height,
        std::vector<std::pair<int32_t, int32_t>> &covered) const;
    float getOpacity(int x, int y) const;
    // Mean opacity of the cells of the rectangle that lie inside the grid.
    float getRegionCoverage(int x, int y, int region_width, int region_height) const;
    // Share of the path's listed cells (outside ones included in the count)
    // that could still take the paint.
    double calculatePathContribution(const Path &path, float opacity, double brush_width,
        double document_width, double document_height) const;
    std::vector<std::vector<float>> getAccumulationGrid() const;
    void reset();
    // Not clamped: points outside the document give cells outside the grid.
    void documentToGrid(
        double x, double y, double document_width, double document_height, int &column, int &row) const;

    int32_t width;
    int32_t height;
    double cell_size;
    float max_opacity;
    std::vector<std::vector<float>> grid;  // rows, then columns

private:
    bool inside(int x, int y) const;
};

}  // namespace tracewright::image
