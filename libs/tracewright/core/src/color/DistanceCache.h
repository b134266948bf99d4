#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>

#include "tracewright/color/Color.h"
#include "tracewright/color/ColorSpace.h"

namespace tracewright::color_utils {

// Bounded least-recently-used cache of colour distances. The colour space is
// not part of the key: one cache serves one space, so keep one per space. Not
// locked; one cache serves one thread.
class DistanceCache
{
public:
    static constexpr std::size_t kCapacity = 10'000;

    // The distance of the pair (in either order). Unlike the nearest-colour
    // search, RGB here is the Euclidean distance, not its square; a space
    // outside the list gives 0, which is cached like any other value.
    double get_distance(const Color &c1, const Color &c2, ColorSpace space);

    std::size_t size() const { return entries.size(); }
    uint64_t hit_count() const { return hits; }
    uint64_t miss_count() const { return misses; }
    uint64_t eviction_count() const { return evictions; }

private:
    struct CacheEntry
    {
        double distance = 0.0;
        std::list<uint64_t>::iterator lru_position;
    };

    std::unordered_map<uint64_t, CacheEntry> entries;
    std::list<uint64_t> lru_order;  // most recently used first
    uint64_t hits = 0;
    uint64_t misses = 0;
    uint64_t evictions = 0;
};

}  // namespace tracewright::color_utils
