/*
 * Turns one pen-down or pen-up move into a short list of Z targets with feeds. zonesOf works out
 * where the tool must go slowly and clamps those zones to the travelled range. planZMoveSegments
 * cuts the move at the zone edges, walks the cuts from start to end and gives each stretch the
 * lowest feed that applies there. Nothing is kept between calls.
 */
#include "gcodecore/gcode/ZMovePlanner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace rvsvgcore {

namespace {

// Breakpoints closer than this to the previous one make no segment.
constexpr float kMinStep = 0.0001f;

struct Zone
{
    float low = 0.0f;
    float high = 0.0f;
    double feed = 0.0;
};

// At most the paper zone and the top zone.
struct Zones
{
    std::array<Zone, 2> zone;
    int count = 0;

    // Unchecked: the array holds two zones, and zonesOf adds at most two.
    void add(const Zone &z) { zone[count++] = z; }

    // The lowest feed of the zones that contain z; +infinity when none does.
    double feedAt(float z) const
    {
        double feed = std::numeric_limits<double>::infinity();
        for (int i = 0; i < count; ++i) {
            if (zone[i].low <= z && z <= zone[i].high)
                feed = std::min(feed, zone[i].feed);
        }
        return feed;
    }
};

Zones zonesOf(const ToolParams &p, bool down, float lo, float hi)
{
    // A zone wholly outside the move collapses to zero width at one end of it, and the planner
    // then skips its edges as too close together.
    const auto clamp = [lo, hi](float z) { return std::min(hi, std::max(lo, z)); };
    Zones zones;
    const bool paperZone = std::isfinite(p.canvasZ) && p.approachAbovePaper > 0.0f && p.touchdownSpeed > 0.0
        && (down || p.enableTwoStageLift);
    if (paperZone) {
        const float past
            = std::isfinite(p.slowPastContact) && p.slowPastContact > 0.0f ? p.slowPastContact : 0.0f;
        zones.add({clamp(p.canvasZ - past), clamp(p.canvasZ + p.approachAbovePaper), p.touchdownSpeed});
    }
    const bool topZone
        = !down && p.enableTwoStageLift && p.liftApproachHeight > 0.0f && p.liftTouchdownSpeed > 0.0;
    if (topZone) {
        const float t = clamp(p.zTravel - p.liftApproachHeight);
        zones.add({std::min(p.zTravel, t), std::max(p.zTravel, t), p.liftTouchdownSpeed});
    }
    return zones;
}

}  // namespace

std::vector<ZMoveSegment> planZMoveSegments(const ToolParams &params, int direction, const ZMoveFeeds &feeds)
{
    const bool down = direction == PenDown;
    const float start = down ? params.zTravel : params.zEngage;
    const float end = down ? params.zEngage : params.zTravel;
    const float lo = std::min(params.zTravel, params.zEngage);
    const float hi = std::max(params.zTravel, params.zEngage);
    const Zones zones = zonesOf(params, down, lo, hi);

    // Room for two edges of each of two zones, plus the end of the move.
    std::array<float, 5> breakpoints {};
    int count = 0;
    for (int i = 0; i < zones.count; ++i) {
        breakpoints[count++] = zones.zone[i].low;
        breakpoints[count++] = zones.zone[i].high;
    }
    breakpoints[count++] = end;
    // Sorting by distance from the start serves both directions, since every breakpoint lies
    // between start and end.
    std::stable_sort(breakpoints.begin(), breakpoints.begin() + count,
        [start](float a, float b) { return std::fabs(a - start) < std::fabs(b - start); });

    std::vector<ZMoveSegment> segments;
    segments.reserve(count);
    float prev = start;
    for (int i = 0; i < count; ++i) {
        const float z = breakpoints[i];
        if (std::fabs(z - prev) < kMinStep)
            continue;
        // No zone edge lies inside a stretch, so its midpoint speaks for all of it. Going down
        // from 5 to 0 with a slow zone from 0.5 to 1.5 gives a fast segment to 1.5, a slow one to
        // 0.5 and a fast one to 0.
        const float mid = (prev + z) / 2.0f;
        const double feed = std::min(feeds.fastFeed, zones.feedAt(mid));
        // Merge runs of one feed into a single segment.
        if (!segments.empty() && segments.back().feed == feed)
            segments.back().z = z;
        else
            segments.push_back({z, feed});
        prev = z;
    }
    if (segments.empty())
        segments.push_back({end, feeds.fastFeed});
    // A last step below kMinStep was skipped, so the exact end is set here.
    segments.back().z = end;
    // Applied after merging, so a move at one feed is capped over its whole length.
    if (down && feeds.firstSegmentFeedLimit > 0.0)
        segments.front().feed = std::min(feeds.firstSegmentFeedLimit, segments.front().feed);
    return segments;
}

double fastZFeed(const ToolParams &params)
{
    const bool ramps = params.enableLeadInOut && params.leadAngle < 89.0f;
    return ramps && params.xyFeed <= params.zFeed ? params.xyFeed : params.zFeed;
}

}  // namespace rvsvgcore
