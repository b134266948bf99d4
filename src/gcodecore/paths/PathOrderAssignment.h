#pragma once

// An order of runs built whole instead of mended move by move. Every run is
// left for the entry of another run, or for the end of the order, at the
// least total pen-up travel (an assignment over each run's nearest entries,
// settled by an auction). That splits the runs into cycles, one of them
// through the start and end of the order; the cycles are patched into one
// where that adds least. Runs keep the directions they are given. On strokes
// spread over a page the order travels within a few percent of what any
// order keeping those directions must, where a greedy order and local moves
// stay a quarter above it.
//
// The work is counted, not timed: the same runs give the same order.

#include "gcodecore/CancelPoll.h"
#include "gcodecore/paths/PathOrderImprovement.h"

#include <cstdint>
#include <span>
#include <vector>

namespace rvsvgcore {

// Fills `order` with the indices of `runs` in their new order. The given
// order matters only as a way through all of them that the patching can
// always fall back on. Returns false, with `order` cleared, when cancelled,
// when a run's ends are not finite numbers, when there are too many runs
// (a few hundred thousand), or when the auction would take more bids than it
// is allowed (strokes crowded onto a few spots).
bool assignmentOrder(
    std::span<const ImprovementRun> runs, std::vector<uint32_t> &order, const CancelFlag *cancel = nullptr);

}  // namespace rvsvgcore
