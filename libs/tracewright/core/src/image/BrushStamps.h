#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "support/Truncation.h"
#include "tracewright/path/Path.h"

namespace tracewright::image {

// The cells a round brush covers around its centre, in reading order: a disc
// of half the brush's width in cells (one cell for brushes under two cells).
std::vector<std::pair<int32_t, int32_t>> brush_disc(double brush_width, double cell_size);

// Calls stamp(x, y) at every cell of the straight line between the ends of
// each Bezier segment of the path, segment by segment, ends included. Points
// map to a grid of `columns` × `rows` cells over the document; cells outside
// the grid are visited too.
template <class Stamp>
void for_each_stamp(
    const Path &path, double document_width, double document_height, int columns, int rows, Stamp &&stamp)
{
    using support::truncate_to_int32;
    for (const BezierSegment &segment : path.segments) {
        int x = truncate_to_int32(segment.start.x / document_width * columns);
        int y = truncate_to_int32(segment.start.y / document_height * rows);
        const int endX = truncate_to_int32(segment.end.x / document_width * columns);
        const int endY = truncate_to_int32(segment.end.y / document_height * rows);
        const int dx = std::abs(endX - x);
        const int dy = std::abs(endY - y);
        const int sx = x < endX ? 1 : -1;
        const int sy = y < endY ? 1 : -1;
        int err = dx - dy;
        while (true) {
            stamp(x, y);
            if (x == endX && y == endY)
                break;
            const int e2 = 2 * err;
            if (e2 > -dy) {
                err -= dy;
                x += sx;
            }
            if (e2 < dx) {
                err += dx;
                y += sy;
            }
        }
    }
}

}  // namespace tracewright::image
