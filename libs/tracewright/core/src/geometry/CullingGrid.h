#pragma once

namespace tracewright::path {

// The culling grid over a document: ceil(size / cell) cells per side, the cell
// coarsened so that neither side passes kMaxCells. A size of 0 or less (or not
// a number) gives an empty grid.
struct CullingGrid
{
    static constexpr int kMaxCells = 10000;

    int rows = 0;
    int columns = 0;
    double cell_size = 0.0;
};

CullingGrid culling_grid(double width_mm, double height_mm, double cell_size);

}  // namespace tracewright::path
