/*
 * Converts between a flat, row-major pixel list and a grid of colour rows, copying the colours
 * both ways.
 */
#include "image/ColorGridConversion.h"

#include <algorithm>
#include <cstddef>

namespace tracewright {

ColorGrid to_color_grid(const Image &image)
{
    // Negative sizes count as zero, so the cast to an unsigned type can't wrap to a huge number.
    const size_t width = static_cast<size_t>(std::max(image.width, 0));
    // Rows are cut from the pixel list: an image short of pixels gives no grid.
    if (image.pixels.size() < width * static_cast<size_t>(std::max(image.height, 0)))
        return {};
    ColorGrid grid(static_cast<size_t>(std::max(image.height, 0)));
    for (size_t y = 0; y < grid.size(); ++y) {
        const auto first = image.pixels.begin() + static_cast<std::ptrdiff_t>(y * width);
        grid[y].assign(first, first + static_cast<std::ptrdiff_t>(width));
    }
    return grid;
}

Image from_color_grid(const ColorGrid &grid)
{
    Image image;
    if (grid.empty())
        return image;
    image.width = static_cast<int32_t>(grid.front().size());
    image.height = static_cast<int32_t>(grid.size());
    image.pixels.reserve(static_cast<size_t>(image.width) * grid.size());
    // Cells past the first row's width are left out: after a first row of 3, a row of 5 gives its
    // first 3.
    for (const std::vector<Color> &row : grid)
        image.pixels.insert(image.pixels.end(), row.begin(), row.begin() + image.width);
    return image;
}

}  // namespace tracewright
