#pragma once

// Keyed random draws: every draw is a hash of its key, so equal keys give
// equal values and no hidden sequence state exists.

#include <cstdint>

namespace text_engine {

// MurmurHash3's 32-bit finaliser.
constexpr std::uint32_t fmix32(std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85ebca6bU;
    h ^= h >> 13;
    h *= 0xc2b2ae35U;
    h ^= h >> 16;
    return h;
}

// A uniform draw in [0, 1) from the low 24 bits of the mixed key, in single
// precision so that every platform gets the same value.
constexpr float keyedDraw(std::uint32_t key)
{
    return static_cast<float>(fmix32(key) & 0xFFFFFFU) * 0x1p-24f;
}

}  // namespace text_engine
