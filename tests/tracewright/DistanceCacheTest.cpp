/*
 * Checks a cache of colour distances: the values per colour space, what makes two requests the
 * same entry, and which entry goes when it is full. The hit, miss and eviction counters are the
 * main evidence, since a returned distance does not tell whether it was stored or computed.
 */
#include <gtest/gtest.h>

#include "tracewright/color/ColorSpaceUtils.h"
#include "color/DistanceCache.h"

using namespace tracewright;
using tracewright::color_utils::DistanceCache;

namespace {

// The n-th of many distinct colours.
Color numbered(uint32_t n)
{
    // Spreads the number over three channels, so colours stay distinct below 2^24. Number 0 would
    // be black, the same as the origin used for eviction, so counting starts at 1 there.
    return {uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n), 255};
}

}  // namespace

TEST(DistanceCache, DistancesPerSpace)
{
    const Color a {0, 0, 0, 255};
    const Color b {3, 4, 0, 255};
    // RGB here is the Euclidean distance, not the square the search uses.
    EXPECT_DOUBLE_EQ(DistanceCache().get_distance(a, b, ColorSpace::RGB), 5.0);

    double L1, a1, b1, L2, a2, b2;
    ColorSpaceUtils::rgb_to_lab(a.r, a.g, a.b, L1, a1, b1);
    ColorSpaceUtils::rgb_to_lab(b.r, b.g, b.b, L2, a2, b2);
    EXPECT_DOUBLE_EQ(DistanceCache().get_distance(a, b, ColorSpace::LAB),
        ColorSpaceUtils::delta_e_76(L1, a1, b1, L2, a2, b2));
    EXPECT_DOUBLE_EQ(DistanceCache().get_distance(a, b, ColorSpace::CIEDE2000),
        ColorSpaceUtils::delta_e_2000(L1, a1, b1, L2, a2, b2));
    EXPECT_GT(DistanceCache().get_distance(a, b, ColorSpace::OKLAB), 0.0);
    EXPECT_DOUBLE_EQ(DistanceCache().get_distance(a, b, static_cast<ColorSpace>(9)), 0.0);
}

TEST(DistanceCache, PairInEitherOrderIsOneEntry)
{
    DistanceCache cache;
    const Color a {10, 20, 30, 255};
    const Color b {40, 50, 60, 255};
    const double first = cache.get_distance(a, b, ColorSpace::RGB);
    EXPECT_DOUBLE_EQ(cache.get_distance(b, a, ColorSpace::RGB), first);
    EXPECT_EQ(cache.miss_count(), 1u);
    EXPECT_EQ(cache.hit_count(), 1u);
    EXPECT_EQ(cache.size(), 1u);

    // Alpha is part of the key although no distance reads it.
    cache.get_distance(a, Color {40, 50, 60, 0}, ColorSpace::RGB);
    EXPECT_EQ(cache.size(), 2u);
}

TEST(DistanceCache, SpaceIsNotPartOfTheKey)
{
    DistanceCache cache;
    const Color a {0, 0, 0, 255};
    const Color b {3, 4, 0, 255};
    cache.get_distance(a, b, ColorSpace::RGB);
    // The LAB request finds the entry left by RGB and returns its 5.0, so one cache should serve a
    // single colour space.
    EXPECT_DOUBLE_EQ(cache.get_distance(a, b, ColorSpace::LAB), 5.0);
}

TEST(DistanceCache, EvictsTheLeastRecentlyUsedPair)
{
    DistanceCache cache;
    const Color origin {0, 0, 0, 255};
    for (uint32_t n = 1; n <= DistanceCache::kCapacity; ++n)
        cache.get_distance(origin, numbered(n), ColorSpace::RGB);
    EXPECT_EQ(cache.size(), DistanceCache::kCapacity);
    EXPECT_EQ(cache.eviction_count(), 0u);

    // Touching the oldest pair makes the second oldest the one to go.
    cache.get_distance(numbered(1), origin, ColorSpace::RGB);
    cache.get_distance(origin, numbered(DistanceCache::kCapacity + 1), ColorSpace::RGB);
    EXPECT_EQ(cache.size(), DistanceCache::kCapacity);
    EXPECT_EQ(cache.eviction_count(), 1u);

    const uint64_t misses = cache.miss_count();
    cache.get_distance(origin, numbered(1), ColorSpace::RGB);
    EXPECT_EQ(cache.miss_count(), misses);
    cache.get_distance(origin, numbered(2), ColorSpace::RGB);
    // Pair 2 had become the oldest and was evicted, so asking again costs exactly one more miss.
    EXPECT_EQ(cache.miss_count(), misses + 1);
}
