#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace tracewright::support {

// Sorts unsigned values by their bytes [first_byte, first_byte + bytes), the
// lowest first: stable, so values equal in those bytes keep their order. A
// byte every value shares (such as a photo's alpha) is skipped. A photo's
// millions of pixels sort in a few linear passes.
template <class Unsigned> void sort_by_bytes(std::vector<Unsigned> &values, int first_byte, int bytes)
{
    std::vector<Unsigned> spare(values.size());
    for (int byte = first_byte; byte < first_byte + bytes; ++byte) {
        const int shift = 8 * byte;
        std::array<std::size_t, 257> starts {};
        for (const Unsigned value : values)
            ++starts[((value >> shift) & 0xffu) + 1];
        if (std::any_of(starts.begin() + 1, starts.end(), [&](std::size_t n) { return n == values.size(); }))
            continue;
        for (std::size_t b = 1; b < starts.size(); ++b)
            starts[b] += starts[b - 1];
        for (const Unsigned value : values)
            spare[starts[(value >> shift) & 0xffu]++] = value;
        values.swap(spare);
    }
}

}  // namespace tracewright::support
