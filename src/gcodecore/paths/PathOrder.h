#pragma once

// Drawing order and direction of one tool group's working paths, chosen to
// shorten pen-up travel. Runs of joined paths move and reverse as units; only
// the order of the paths and their link values change.

#include "gcodecore/CancelPoll.h"
#include "gcodecore/paths/EndpointGrid.h"
#include "gcodecore/paths/ExtractionResult.h"

#include <cstdint>
#include <vector>

namespace rvsvgcore {

struct PathOrderOptions
{
    // 0 off; 1 tournament scored by travel and evenness; 2 by travel alone;
    // 3 one heading-weighted greedy pass plus refinement, no tournament.
    int32_t mode = 0;
    bool allowReverse = false;
    int32_t wrap = 0;  // 1: the x axis wraps with wrapPeriod
    float wrapPeriod = 0.0f;
    float cellSize = 0.0f;  // search-grid cell edge; not above 0 means automatic
    uint64_t seed = 0;  // low 32 bits start the refinement counter when hasSeed
    bool hasSeed = false;
    // Modes 1 and 2: after the tournament, local moves that shorten the
    // winner's travel, kept only where the mode scores them better; mode 2
    // first tries an order of the winner's runs built by assignment (see
    // PathOrderAssignment.h), kept where it travels less. Off, the
    // tournament's winner is the result.
    bool improve = true;
    // Set from another thread to stop; the paths then stay as they were.
    const CancelFlag *cancel = nullptr;
};

struct OrderPassConfig
{
    bool allowReverse = false;
    int32_t wrap = 0;
    float wrapPeriod = 0.0f;
    float cellSize = 0.0f;
    uint64_t seed = 0;
    bool hasSeed = false;
    bool ringSearch = true;  // search outward ring by ring, else all cells at once
    bool momentum = false;  // weight greedy candidates by the heading
    float momentumDecay = 0.8f;
    float momentumWeight = 0.8f;
    int32_t headingMode = 1;  // 1: against the run's own direction, else the pen-up move's
    bool refine = true;  // mode 3 follows the greedy pass with refinement
    const CancelFlag *cancel = nullptr;  // a cancelled pass leaves the paths as they were
};

// A path plus every directly following path whose link is 2 or 3.
struct OrderRun
{
    uint64_t firstPath = 0;
    uint64_t pathCount = 1;
    OrderPoint entry {};
    bool entryFlag = false;
    OrderPoint exit {};
    bool exitFlag = false;
};

struct OrderStats
{
    float evenness = 0.0f;  // 0: neighbours drawn one after the other, 1: spread in time
    double travel = 0.0;  // pen-up millimetres, without wrap
};

// Neither bit other than the join bit set: drawn from start to end.
constexpr bool isForward(int32_t link)
{
    return (link & ~2) == 0;
}

// Distance with one axis (x when wrapX is not 0, else y) wrapping with period high − low.
double wrapDistance(const OrderPoint &a, const OrderPoint &b, int32_t wrapX, float low, float high);

std::vector<OrderRun> buildOrderRuns(const std::vector<WorkingPath> &paths);
// The same into `runs`, whose memory is reused.
void buildOrderRuns(const std::vector<WorkingPath> &paths, std::vector<OrderRun> &runs);

void greedyOrder(std::vector<WorkingPath> &paths, const OrderPassConfig &config);
void refineOrder(std::vector<WorkingPath> &paths, const OrderPassConfig &config);
OrderStats travelStats(const std::vector<WorkingPath> &paths);

void optimizePathOrder(std::vector<WorkingPath> &paths, const PathOrderOptions &options);

}  // namespace rvsvgcore
