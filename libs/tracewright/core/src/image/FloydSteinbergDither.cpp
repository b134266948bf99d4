#include "fill/DitheringUtils.h"

#include "tracewright/color/ColorUtils.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tracewright::dithering_utils {

ColorGrid floyd_steinberg_dither(const ColorGrid &grid, const std::vector<Color> &palette, ColorSpace space)
{
    if (grid.empty())
        return {};
    if (grid.front().empty() || palette.empty())
        return grid;

    const size_t height = grid.size();
    const size_t width = grid.front().size();
    using Rgb = std::array<double, 3>;
    std::vector<Rgb> error(width * height);
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            const Color &c = grid[y][x];
            error[y * width + x] = {double(c.r), double(c.g), double(c.b)};
        }
    }

    const color_utils::NearestColorOptions options {space, false};
    ColorGrid result(height, std::vector<Color>(width));
    const auto spread = [&](size_t x, size_t y, const Rgb &err, double weight) {
        Rgb &cell = error[y * width + x];
        for (int ch = 0; ch < 3; ++ch)
            cell[ch] += err[ch] * weight;
    };

    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            Rgb value = error[y * width + x];
            for (double &channel : value)
                channel = std::clamp(channel, 0.0, 255.0);
            const Color query {static_cast<uint8_t>(std::round(value[0])),
                static_cast<uint8_t>(std::round(value[1])), static_cast<uint8_t>(std::round(value[2])),
                grid[y][x].a};
            const Color &chosen = palette[color_utils::find_nearest_color_index(query, palette, options)];
            result[y][x] = chosen;

            const Rgb err {value[0] - chosen.r, value[1] - chosen.g, value[2] - chosen.b};
            if (x + 1 < width)
                spread(x + 1, y, err, 7.0 / 16.0);
            if (y + 1 < height) {
                if (x > 0)
                    spread(x - 1, y + 1, err, 3.0 / 16.0);
                spread(x, y + 1, err, 5.0 / 16.0);
                if (x + 1 < width)
                    spread(x + 1, y + 1, err, 1.0 / 16.0);
            }
        }
    }
    return result;
}

}  // namespace tracewright::dithering_utils
