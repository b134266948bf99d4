#pragma once

#include <array>

namespace tracewright::image {

// Bayer index matrices, row-major; a threshold is (index + offset) / cells.
inline constexpr std::array<int, 4> kBayer2 {0, 2, 3, 1};
inline constexpr std::array<int, 16> kBayer4 {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
// The next step of the recursion: 4 × the 4 × 4 matrix plus the 2 × 2 offset per quadrant.
inline constexpr std::array<int, 64> kBayer8 = [] {
    std::array<int, 64> m {};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            m[y * 8 + x] = 4 * kBayer4[(y % 4) * 4 + x % 4] + kBayer2[(y / 4) * 2 + x / 4];
    }
    return m;
}();

}  // namespace tracewright::image
