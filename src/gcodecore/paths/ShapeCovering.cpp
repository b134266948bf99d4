#include "gcodecore/paths/ShapeCovering.h"

#include "gcodecore/paths/CoverGrid.h"
#include "gcodecore/paths/EdgeProximity.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <utility>

namespace rvsvgcore {

namespace {

using rv::base::clipper::Clipper64;
using rv::base::clipper::ClipType;
using rv::base::clipper::FillRule;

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

// Segment-edge pairs the quick test of a whole stroke may weigh.
constexpr std::size_t kQuickTestWork = 4096;

std::size_t pointCount(const Paths64 &paths)
{
    std::size_t count = 0;
    for (const Path64 &path : paths)
        count += path.size();
    return count;
}

bool boxHolds(const IntBox &outer, const IntBox &inner)
{
    return !inner.isEmpty() && inner.minX >= outer.minX && inner.maxX <= outer.maxX
        && inner.minY >= outer.minY && inner.maxY <= outer.maxY;
}

// A fill no wider than the distance on average, the stray fill of an open
// path, say, shows nothing: what runs along it is not under it.
bool enclosesAreaBeyond(const Paths64 &rings, int64_t distance)
{
    double area = 0.0;
    double perimeter = 0.0;
    for (const Path64 &ring : rings) {
        double twiceArea = 0.0;
        for (std::size_t k = 0; k < ring.size(); ++k) {
            const Point64 &p = ring[k];
            const Point64 &q = ring[k + 1 < ring.size() ? k + 1 : 0];
            const double px = static_cast<double>(p.x);
            const double py = static_cast<double>(p.y);
            const double qx = static_cast<double>(q.x);
            const double qy = static_cast<double>(q.y);
            twiceArea += px * qy - qx * py;
            perimeter += std::hypot(qx - px, qy - py);
        }
        area += std::abs(twiceArea) / 2.0;
    }
    return area > perimeter * static_cast<double>(distance);
}

// A cover as what runs along its edge sees it: a piece of a target that
// lies within the coincidence distance of the edge all its length is hidden
// with what the cover hides. Only inside the cover's box grown by that
// distance can anything run along the edge.
class CoverEdge
{
public:
    CoverEdge(const ClipItem &cover, int64_t coincidence)
        : m_cover(cover)
        , m_coincidence(coincidence)
        , m_reach {cover.box.minX - coincidence, cover.box.minY - coincidence, cover.box.maxX + coincidence,
              cover.box.maxY + coincidence}
    { }

    // The whole stroke lies under the cover or along its edge: nothing of it
    // would be left, and the clipper need not be asked. Tried only where
    // that costs less than the clipper would: every segment meets every edge.
    bool hidesWholeStroke(const ClipItem &stroke)
    {
        return boxHolds(m_reach, stroke.box)
            && pointCount(stroke.paths) * pointCount(m_cover.paths) <= kQuickTestWork && hasArea()
            && std::all_of(stroke.paths.begin(), stroke.paths.end(), [&](const Path64 &path) {
                   return liesWithinRings(path, m_cover.paths, m_cover.fillRule == kEvenOdd, m_coincidence);
               });
    }

    // A piece the cut left outside the cover runs along its edge.
    bool hidesPiece(const Path64 &piece, bool closed)
    {
        return boxHolds(m_reach, IntBox::of(piece)) && hasArea()
            && liesAlongEdges(piece, closed, m_cover.paths, m_coincidence);
    }

private:
    bool hasArea()
    {
        if (!m_hasArea)
            m_hasArea = enclosesAreaBeyond(m_cover.paths, m_coincidence);
        return *m_hasArea;
    }

    const ClipItem &m_cover;
    int64_t m_coincidence;
    IntBox m_reach;
    std::optional<bool> m_hasArea;
};

void clipByTargetKind(ClipItem &target, const ClipItem &cover, int64_t coincidence)
{
    CoverEdge edge(cover, coincidence);
    if (target.isStroke && edge.hidesWholeStroke(target)) {
        target.paths.clear();
        target.recomputeBox();
        return;
    }
    if (target.isStroke)
        clipOpenPaths(target, cover);
    else if (target.isFill)
        clipClosedPaths(target, cover);
    else
        return;
    const std::size_t before = target.paths.size();
    std::erase_if(
        target.paths, [&](const Path64 &piece) { return edge.hidesPiece(piece, !target.isStroke); });
    if (target.paths.size() != before)
        target.recomputeBox();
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

uint64_t mixed(uint64_t hash, uint64_t value)
{
    return (hash ^ value) * 0x100000001b3ull + (hash >> 29);
}

uint64_t coverHash(const ClipItem &cover)
{
    uint64_t hash = mixed(0xcbf29ce484222325ull, static_cast<uint64_t>(cover.fillRule));
    for (const Path64 &path : cover.paths) {
        hash = mixed(hash, path.size());
        for (const Point64 &point : path)
            hash = mixed(mixed(hash, static_cast<uint64_t>(point.x)), static_cast<uint64_t>(point.y));
    }
    return hash;
}

// A fill whose paths lie on one line (a filled "M0 0 H10", say) encloses
// no area, so it hides nothing; subtracting it only costs time, and many of
// them stacked on one spot cost a lot of it.
bool enclosesNothing(const ClipItem &cover)
{
    return !cover.isMask && (cover.box.minX == cover.box.maxX || cover.box.minY == cover.box.maxY);
}

bool sameCover(const ClipItem &a, const ClipItem &b)
{
    return a.fillRule == b.fillRule && a.paths == b.paths;
}

// Marks every cover that a later cover repeats exactly. Whatever the first
// would hide, the later one hides too, from the same items and more; leaving
// the first out keeps a drawing of many copies on one spot from cutting each
// earlier item once per copy.
std::vector<bool> coversRepeatedLater(const std::vector<ClipItem> &items)
{
    std::vector<bool> repeated(items.size(), false);
    std::unordered_map<uint64_t, std::vector<std::size_t>> laterByHash;
    for (std::size_t i = items.size(); i-- > 0;) {
        const ClipItem &cover = items[i];
        if (!cover.isFill || cover.paths.empty())
            continue;
        std::vector<std::size_t> &later = laterByHash[coverHash(cover)];
        repeated[i] = std::any_of(
            later.begin(), later.end(), [&](std::size_t k) { return sameCover(items[k], cover); });
        if (!repeated[i])
            later.push_back(i);
    }
    return repeated;
}

// Covers that can hide something: fills with area that no later fill repeats.
std::vector<bool> coversThatHide(const std::vector<ClipItem> &items)
{
    std::vector<bool> hides = coversRepeatedLater(items);
    for (std::size_t i = 0; i < items.size(); ++i)
        hides[i] = items[i].isFill && !items[i].paths.empty() && !hides[i] && !enclosesNothing(items[i]);
    return hides;
}

// Empties every stroke that some later cover hides whole as it was drawn.
// Whatever earlier covers would cut from it, that cover hides the rest as
// well, so the stroke shows nothing either way; dropped up front, it is not
// cut piece by piece first, once per cover, on a stack of nearly equal copies.
bool dropStrokesHiddenWhole(
    std::vector<ClipItem> &items, const std::vector<bool> &hides, int64_t coincidence, CancelPoll &cancelled)
{
    CoverGrid grid = CoverGrid::build(items);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ClipItem &cover = items[i];
        if (hides[i]) {
            CoverEdge edge(cover, coincidence);
            for (const std::size_t u : grid.candidates(cover.box, items)) {
                if (cancelled())
                    return false;
                ClipItem &stroke = items[u];
                if (covers(cover, stroke) && edge.hidesWholeStroke(stroke)) {
                    stroke.paths.clear();
                    stroke.recomputeBox();
                }
            }
        }
        if (cover.isStroke)
            grid.insert(i, items);
    }
    return true;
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

void subtractCover(ClipItem &target, const ClipItem &cover, int64_t coincidence)
{
    // A cover of one path is its own single cluster.
    if (cover.paths.size() > 1 && coverIsSeparable(cover))
        subtractCovering(target, cover, coincidence);
    else
        clipByTargetKind(target, cover, coincidence);
}

void subtractCovering(ClipItem &target, const ClipItem &cover, int64_t coincidence)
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
            clipByTargetKind(target, part, coincidence);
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

bool removeHiddenPairwise(std::vector<ClipItem> &items, int64_t coincidence, const CancelFlag *cancel)
{
    CancelPoll cancelled(cancel);
    const std::vector<bool> hides = coversThatHide(items);
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (!hides[i])
            continue;
        for (std::size_t j = 0; j < i; ++j) {
            if (cancelled())
                return false;
            if (covers(items[i], items[j]))
                subtractCover(items[j], items[i], coincidence);
        }
    }
    return true;
}

bool removeHiddenWithGrid(std::vector<ClipItem> &items, int64_t coincidence, const CancelFlag *cancel)
{
    // Items are cut in place, each cover visited once in drawing order. A
    // cover is never cut: once it has been subtracted from what lies under it,
    // its shape matters to nothing later, and fills are never drawn. Strokes
    // join the grid as the walk passes them, and leave it once hidden whole,
    // so a cover meets only what is drawn before it and still shows: on a
    // stack of copies that is the copy just under it.
    CancelPoll cancelled(cancel);
    const std::vector<bool> hides = coversThatHide(items);
    if (!dropStrokesHiddenWhole(items, hides, coincidence, cancelled))
        return false;
    CoverGrid grid = CoverGrid::build(items);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ClipItem &cover = items[i];
        if (hides[i]) {
            for (const std::size_t u : grid.candidates(cover.box, items)) {
                if (cancelled())
                    return false;
                if (covers(cover, items[u]))
                    subtractCover(items[u], cover, coincidence);
            }
        }
        if (cover.isStroke)
            grid.insert(i, items);
    }
    std::erase_if(items, [](const ClipItem &item) { return !item.isStroke || item.paths.empty(); });
    return true;
}

bool removeHiddenParts(std::vector<ClipItem> &items, int64_t coincidence, const CancelFlag *cancel)
{
    if (items.size() < kGridItemCount)
        return removeHiddenPairwise(items, coincidence, cancel);
    return removeHiddenWithGrid(items, coincidence, cancel);
}

}  // namespace rvsvgcore
