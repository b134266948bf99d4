#pragma once

// Links working paths whose free ends lie within a tolerance into chains drawn
// as one stroke. Only the order of the paths and their link and closed fields
// change; the point data stays as it is.

#include "gcodecore/CancelPoll.h"
#include "gcodecore/paths/ExtractionResult.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace rvsvgcore {

struct ConnectEndsParams
{
    float tolerance = 0.3f;  // ends strictly closer than this are joined
    bool allowReverse = false;  // whole chains may be drawn backwards
    // Set from another thread to stop; the paths then stay as they were.
    const CancelFlag *cancel = nullptr;
};

// One free end point, boxed at ± tolerance. With n paths, the start of path i
// has id i and its end id n + i.
struct BoxEntry
{
    uint64_t id = 0;
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
};

struct BoxTreeNode
{
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    std::vector<BoxEntry> entries;  // leaves only, in input order
    // 0 low x/low y, 1 high x/low y, 2 low x/high y, 3 high x/high y; any may be absent.
    std::array<std::unique_ptr<BoxTreeNode>, 4> children;
    bool leaf = true;
};

// Always returns a node; an empty input gives an empty leaf with inverted bounds.
std::unique_ptr<BoxTreeNode> buildBoxTree(const std::vector<BoxEntry> &entries);

// Appends the id of every entry whose box overlaps (touching counts) the query
// box. An entry stored in several quadrants is appended once per quadrant.
void queryBoxTree(
    const BoxTreeNode &node, float minX, float minY, float maxX, float maxY, std::vector<uint64_t> &ids);

void connectNearbyEnds(std::vector<WorkingPath> &paths, const ConnectEndsParams &params);

}  // namespace rvsvgcore
