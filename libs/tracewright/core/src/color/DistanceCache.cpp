/*
 * Looks up a pair's distance, computing and storing it on a miss. The map finds entries by key and
 * the list holds the same keys by recency, so both must change together.
 */
#include "color/DistanceCache.h"

#include "color/ColorDistance.h"

#include <cmath>
#include <utility>

namespace tracewright::color_utils {

namespace {

// Packed unlike Color's memory word: red in the top byte, alpha at the bottom.
uint64_t packForKey(const Color &color)
{
    return uint64_t(color.r) << 24 | uint64_t(color.g) << 16 | uint64_t(color.b) << 8 | uint64_t(color.a);
}

// The same key for (c1, c2) and (c2, c1).
uint64_t pairKey(const Color &c1, const Color &c2)
{
    uint64_t first = packForKey(c1);
    uint64_t second = packForKey(c2);
    if (second < first)
        std::swap(first, second);
    // Each packed colour fits in 32 bits, so the two halves can't overlap.
    return first << 32 | second;
}

double cachedDistance(const Color &c1, const Color &c2, ColorSpace space)
{
    const std::optional<double> distance = color::matching_distance(c1, c2, space);
    if (!distance)
        return 0.0;
    return space == ColorSpace::RGB ? std::sqrt(*distance) : *distance;
}

}  // namespace

double DistanceCache::get_distance(const Color &c1, const Color &c2, ColorSpace space)
{
    const uint64_t key = pairKey(c1, c2);
    if (const auto found = entries.find(key); found != entries.end()) {
        ++hits;
        // splice relinks the node without invalidating iterators, so the stored lru_position stays
        // right.
        lru_order.splice(lru_order.begin(), lru_order, found->second.lru_position);
        return found->second.distance;
    }
    ++misses;
    const double distance = cachedDistance(c1, c2, space);
    if (entries.size() >= kCapacity) {
        // The map entry goes first, because its key is read from the list node that is removed
        // next.
        entries.erase(lru_order.back());
        lru_order.pop_back();
        ++evictions;
    }
    // Pushed before the emplace, which stores an iterator to this node.
    lru_order.push_front(key);
    entries.emplace(key, CacheEntry {distance, lru_order.begin()});
    return distance;
}

}  // namespace tracewright::color_utils
