#include "gcodecore/paths/ShapeCovering.h"

#include "gcodecore/paths/CoverGrid.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace rvsvgcore {

namespace {

using tracewright::clipper::Clipper64;
using tracewright::clipper::ClipType;
using tracewright::clipper::FillRule;

std::vector<IntBox> pathBoxes(const Paths64 &paths)
{
    std::vector<IntBox> boxes;
    boxes.reserve(paths.size());
    for (const Path64 &path : paths)
        boxes.push_back(IntBox::of(path));
    return boxes;
}

void clipPaths(ClipItem &target, const ClipItem &cover, bool targetIsOpen)
{
    Clipper64 clipper;
    if (targetIsOpen)
        clipper.AddOpenSubject(target.paths);
    else
        clipper.AddSubject(target.paths);
    clipper.AddClip(cover.paths);
    Paths64 closed;
    Paths64 open;
    // A failure leaves both solutions empty: the target loses its paths.
    clipper.Execute(ClipType::Difference, static_cast<FillRule>(cover.fillRule), closed, open);
    target.paths = std::move(targetIsOpen ? open : closed);
    target.recomputeBox();
}

void clipByTargetKind(ClipItem &target, const ClipItem &cover)
{
    if (target.isStroke)
        clipOpenPaths(target, cover);
    else if (target.isFill)
        clipClosedPaths(target, cover);
}

void subtractCover(ClipItem &target, const ClipItem &cover)
{
    if (coverIsSeparable(cover))
        subtractCovering(target, cover);
    else
        clipByTargetKind(target, cover);
}

bool covers(const ClipItem &cover, const ClipItem &target)
{
    return !cover.paths.empty() && !target.paths.empty() && cover.box.overlaps(target.box);
}

// Groups of path indices whose boxes overlap, directly or through others;
// each group in path order, groups ordered by their first path.
std::vector<std::vector<std::size_t>> overlapClusters(const std::vector<IntBox> &boxes)
{
    std::vector<std::size_t> parent(boxes.size());
    std::iota(parent.begin(), parent.end(), std::size_t {0});
    const auto root = [&](std::size_t index) {
        while (parent[index] != index)
            index = parent[index] = parent[parent[index]];
        return index;
    };
    for (std::size_t a = 0; a < boxes.size(); ++a) {
        for (std::size_t b = a + 1; b < boxes.size(); ++b) {
            if (boxes[a].overlaps(boxes[b]))
                parent[std::max(root(a), root(b))] = std::min(root(a), root(b));
        }
    }
    std::vector<std::vector<std::size_t>> clusters;
    std::vector<std::size_t> clusterOfRoot(boxes.size(), boxes.size());
    for (std::size_t index = 0; index < boxes.size(); ++index) {
        std::size_t &cluster = clusterOfRoot[root(index)];
        if (cluster == boxes.size()) {
            cluster = clusters.size();
            clusters.emplace_back();
        }
        clusters[cluster].push_back(index);
    }
    return clusters;
}

}  // namespace

bool IntBox::overlaps(const IntBox &other) const
{
    return !isEmpty() && !other.isEmpty() && maxX >= other.minX && other.maxX >= minX && maxY >= other.minY
        && other.maxY >= minY;
}

void IntBox::add(const Point64 &point)
{
    minX = std::min(minX, point.x);
    minY = std::min(minY, point.y);
    maxX = std::max(maxX, point.x);
    maxY = std::max(maxY, point.y);
}

void IntBox::add(const IntBox &other)
{
    minX = std::min(minX, other.minX);
    minY = std::min(minY, other.minY);
    maxX = std::max(maxX, other.maxX);
    maxY = std::max(maxY, other.maxY);
}

IntBox IntBox::of(const Path64 &path)
{
    IntBox box;
    for (const Point64 &point : path)
        box.add(point);
    return box;
}

IntBox IntBox::of(const Paths64 &paths)
{
    IntBox box;
    for (const Path64 &path : paths)
        box.add(IntBox::of(path));
    return box;
}

bool coverIsSeparable(const ClipItem &cover)
{
    const std::size_t count = cover.paths.size();
    if (count < 2)
        return true;
    const std::vector<IntBox> boxes = pathBoxes(cover.paths);
    std::size_t overlapping = 0;
    for (std::size_t a = 0; a < count; ++a) {
        for (std::size_t b = a + 1; b < count; ++b)
            overlapping += boxes[a].overlaps(boxes[b]) ? 1 : 0;
    }
    const std::size_t pairs = count * (count - 1) / 2;
    return static_cast<float>(overlapping) / static_cast<float>(pairs) < 0.05f && overlapping > 0;
}

void subtractCovering(ClipItem &target, const ClipItem &cover)
{
    const std::vector<IntBox> boxes = pathBoxes(cover.paths);
    for (const std::vector<std::size_t> &cluster : overlapClusters(boxes)) {
        ClipItem part;
        part.isFill = true;
        part.fillRule = cover.fillRule;
        for (const std::size_t index : cluster) {
            part.paths.push_back(cover.paths[index]);
            part.box.add(boxes[index]);
        }
        if (part.box.overlaps(target.box))
            clipByTargetKind(target, part);
    }
}

void clipOpenPaths(ClipItem &target, const ClipItem &cover)
{
    clipPaths(target, cover, true);
}

void clipClosedPaths(ClipItem &target, const ClipItem &cover)
{
    clipPaths(target, cover, false);
}

void removeHiddenPairwise(std::vector<ClipItem> &items)
{
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (!items[i].isFill || items[i].paths.empty())
            continue;
        for (std::size_t j = 0; j < i; ++j) {
            if (covers(items[i], items[j]))
                subtractCover(items[j], items[i]);
        }
    }
}

void removeHiddenWithGrid(std::vector<ClipItem> &items)
{
    // Items are cut in place, each cover visited once in drawing order. A
    // cover is never cut: once it has been subtracted from what lies under it,
    // its shape matters to nothing later, and fills are never drawn.
    CoverGrid grid = CoverGrid::build(items);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ClipItem &cover = items[i];
        if (!cover.isFill || cover.paths.empty())
            continue;
        for (const std::size_t u : grid.candidates(cover.box)) {
            if (u < i && covers(cover, items[u]))
                subtractCover(items[u], cover);
        }
    }
    std::erase_if(items, [](const ClipItem &item) { return !item.isStroke || item.paths.empty(); });
}

void removeHiddenParts(std::vector<ClipItem> &items)
{
    if (items.size() < kGridItemCount)
        removeHiddenPairwise(items);
    else
        removeHiddenWithGrid(items);
}

}  // namespace rvsvgcore
