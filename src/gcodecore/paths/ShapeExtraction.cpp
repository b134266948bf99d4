#include "gcodecore/paths/ShapeExtraction.h"

#include "gcodecore/paths/CubicSegment.h"
#include "gcodecore/paths/ShapeCovering.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace rvsvgcore {

namespace {

constexpr float kIdentity[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
constexpr int kFlattenDepth = 16;
// Pieces whose ends lie this close (millimetres, as a float) touch; a stroke
// piece this close to a later fill's edge all along is under the fill.
constexpr float kTouchDistance = 0.003f;
constexpr int64_t kMaskReach = 1'000'000'000'000;
// Curves are flattened in full this far (millimetres) around the clip rectangle.
constexpr double kClipWindowMargin = 1.0;

// Nearest integer, halves away from zero. Values beyond the clipper's range
// stay beyond it (the clipper then refuses the item) without overflowing.
int64_t roundToUnit(double value)
{
    constexpr double kLimit = 9.0e18;
    if (std::isnan(value))
        return static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(std::clamp(std::round(value), -kLimit, kLimit));
}

// Clipping drops or merges horizontal runs in ways that cut strokes apart;
// nudging equal neighbours up and down by one unit keeps them whole.
void breakHorizontalRuns(Path64 &path)
{
    int64_t step = 1;
    for (std::size_t k = 1; k < path.size(); ++k) {
        if (path[k].y != path[k - 1].y)
            continue;
        path[k].y += step;
        step = -step;
    }
}

// Beyond the clip rectangle only the mask's cover matters, and chords give the same.
std::optional<FlattenWindow> clipWindow(const float *t, const ExtractionParams &params)
{
    if (!params.clipToRect)
        return std::nullopt;
    return FlattenWindow {
        t, params.clipMinX, params.clipMinY, params.clipMaxX, params.clipMaxY, kClipWindowMargin};
}

Path64 integerPath(const NSVGpath &path, const float *t, const ExtractionParams &params)
{
    Path64 out;
    if (path.npts < 4)
        return out;
    const std::optional<FlattenWindow> window = clipWindow(t, params);
    const auto pointAt = [&](int index) {
        return CommandPoint {path.pts[2 * index], path.pts[2 * index + 1]};
    };
    const int segments = (path.npts - 1) / 3;
    for (int k = 0; k < segments; ++k) {
        const CubicSegment segment {
            pointAt(3 * k), pointAt(3 * k + 1), pointAt(3 * k + 2), pointAt(3 * k + 3)};
        const std::vector<CommandPoint> flat
            = flattenCubic(segment, kFlattenDepth, params.tolerance, window ? &*window : nullptr);
        // Every later segment starts where the previous one ended.
        for (std::size_t i = k == 0 ? 0 : 1; i < flat.size(); ++i) {
            const float x = t[0] * flat[i].x + t[2] * flat[i].y + t[4];
            const float y = t[1] * flat[i].x + t[3] * flat[i].y + t[5];
            out.push_back({roundToUnit(static_cast<double>(x) * params.scale),
                roundToUnit(static_cast<double>(y) * params.scale)});
        }
    }
    breakHorizontalRuns(out);
    return out;
}

ClipItem itemOfShape(
    const NSVGshape &shape, int32_t shapeIndex, int32_t group, const float *t, const ExtractionParams &params)
{
    ClipItem item;
    for (const NSVGpath *path = shape.paths; path; path = path->next) {
        Path64 converted = integerPath(*path, t, params);
        if (!converted.empty())
            item.paths.push_back(std::move(converted));
    }
    const bool hasFill = shape.fill.type != NSVG_PAINT_NONE;
    item.fillRule = hasFill && shape.fillRule == NSVG_FILLRULE_EVENODD ? kEvenOdd : kNonZero;
    item.shapeIndex = shapeIndex;
    item.group = group;
    item.recomputeBox();
    return item;
}

// Covers everything outside the rectangle: a far outer ring around the
// rectangle wound the other way.
ClipItem rectangleMask(const ExtractionParams &params, int32_t shapeCount)
{
    const auto unit = [&](float value) { return roundToUnit(static_cast<double>(value) * params.scale); };
    const int64_t x0 = unit(params.clipMinX);
    const int64_t y0 = unit(params.clipMinY);
    const int64_t x1 = unit(params.clipMaxX);
    const int64_t y1 = unit(params.clipMaxY);
    ClipItem mask;
    mask.isFill = true;
    mask.fillRule = kNonZero;
    mask.shapeIndex = shapeCount;
    mask.group = -1;
    mask.isMask = true;
    mask.paths = {
        {{-kMaskReach, -kMaskReach}, {kMaskReach, -kMaskReach}, {kMaskReach, kMaskReach},
            {-kMaskReach, kMaskReach}},
        {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}},
    };
    mask.recomputeBox();
    return mask;
}

struct BuiltItems
{
    std::vector<ClipItem> items;
    std::optional<ClipItem> mask;  // the last cover, when clipping to the rectangle
    bool anyAccepted = false;
};

BuiltItems buildItems(const NSVGimage &image, const ShapeFilter &filter, const ShapeGroupOf &groupOf,
    const float *t, const ExtractionParams &params)
{
    BuiltItems built;
    int32_t shapeIndex = 0;
    for (const NSVGshape *shape = image.shapes; shape; shape = shape->next, ++shapeIndex) {
        if (!filter(shape))
            continue;
        built.anyAccepted = true;
        const int32_t group = groupOf(shape);
        ClipItem item = itemOfShape(*shape, shapeIndex, group, t, params);
        if (shape->fill.type != NSVG_PAINT_NONE) {
            built.items.push_back(item);
            built.items.back().isFill = true;
        }
        if (shape->stroke.type != NSVG_PAINT_NONE) {
            built.items.push_back(std::move(item));
            built.items.back().isStroke = true;
        }
    }
    if (params.clipToRect)
        built.mask = rectangleMask(params, shapeIndex);
    return built;
}

// Subtracts as doubles: points clamped at opposite ends of the integer range
// lie further apart than an int64_t holds.
bool near(const Point64 &a, const Point64 &b, int64_t tolerance)
{
    const double dx = static_cast<double>(a.x) - static_cast<double>(b.x);
    const double dy = static_cast<double>(a.y) - static_cast<double>(b.y);
    const double limit = static_cast<double>(tolerance);
    return dx * dx + dy * dy <= limit * limit;
}

// `head` followed by `tail` without its first point.
Path64 concatenated(const Path64 &head, const Path64 &tail)
{
    Path64 joined = head;
    joined.insert(joined.end(), tail.begin() + 1, tail.end());
    return joined;
}

// Joins b onto a when an end of one touches an end of the other.
bool joinTouching(Path64 &a, Path64 &b, int64_t tolerance)
{
    if (near(a.back(), b.front(), tolerance)) {
        a = concatenated(a, b);
    } else if (near(b.back(), a.front(), tolerance)) {
        a = concatenated(b, a);
    } else if (near(a.back(), b.back(), tolerance)) {
        std::reverse(b.begin(), b.end());
        a = concatenated(a, b);
    } else if (near(a.front(), b.front(), tolerance)) {
        std::reverse(b.begin(), b.end());
        a = concatenated(b, a);
    } else {
        return false;
    }
    b.clear();
    return true;
}

bool joinFirstTouchingPair(Paths64 &paths, int64_t tolerance)
{
    for (std::size_t a = 0; a < paths.size(); ++a) {
        if (paths[a].empty())
            continue;
        for (std::size_t b = a + 1; b < paths.size(); ++b) {
            if (!paths[b].empty() && joinTouching(paths[a], paths[b], tolerance))
                return true;
        }
    }
    return false;
}

// The clipper cuts strokes into pieces; pieces that touch again become one.
void joinTouchingPieces(Paths64 &paths, int64_t tolerance)
{
    if (paths.size() < 2)
        return;
    while (joinFirstTouchingPair(paths, tolerance)) { }
    std::erase_if(paths, [](const Path64 &path) { return path.empty(); });
}

// A path whose ends nearly meet is closed exactly when enough of it remains.
std::pair<Path64, bool> closedIfLooping(const Path64 &path, int64_t tolerance)
{
    if (path.size() < 3 || !near(path.front(), path.back(), tolerance))
        return {path, false};
    Path64 loop = path;
    loop.back() = loop.front();
    while (loop.size() >= 2 && loop[loop.size() - 2] == loop.back())
        loop.erase(loop.end() - 2);
    if (loop.size() < 4)
        return {path, false};
    return {std::move(loop), true};
}

// In integer units.
double strokeLength(const Paths64 &paths)
{
    double length = 0.0;
    for (const Path64 &path : paths) {
        for (std::size_t i = 1; i < path.size(); ++i)
            length += std::hypot(static_cast<double>(path[i].x) - static_cast<double>(path[i - 1].x),
                static_cast<double>(path[i].y) - static_cast<double>(path[i - 1].y));
    }
    return length;
}

// The mask covers last, after every fill: cutting the strokes with it alone
// gives what the rectangle takes away, in millimetres.
double clipStrokesToRectangle(
    std::vector<ClipItem> &items, const ClipItem &mask, const ExtractionParams &params)
{
    double cut = 0.0;
    for (ClipItem &item : items) {
        if (!item.isStroke || item.paths.empty())
            continue;
        const double before = strokeLength(item.paths);
        clipOpenPaths(item, mask);
        cut += before - strokeLength(item.paths);
    }
    return cut / params.scale;
}

void appendOutput(std::vector<ExtractedPath> &out, const Path64 &path, const ClipItem &item,
    const ExtractionParams &params, int64_t tolerance)
{
    if (path.size() < 2)
        return;
    const auto [points, closed] = closedIfLooping(path, tolerance);
    const double unit = 1.0 / params.scale;
    ExtractedPath extracted;
    extracted.pointList.closed = closed;
    extracted.pointList.points.reserve(points.size() * 2);
    for (const Point64 &point : points) {
        extracted.pointList.points.push_back(static_cast<float>(static_cast<double>(point.x) * unit));
        extracted.pointList.points.push_back(static_cast<float>(static_cast<double>(point.y) * unit));
    }
    extracted.path = makeWorkingPath(extracted.pointList, out.size());
    extracted.group = item.group;
    out.push_back(std::move(extracted));
}

}  // namespace

std::vector<ExtractedPath> extractShapes(const NSVGimage &image, const ShapeFilter &filter,
    const ShapeGroupOf &groupOf, const float *transform, const ExtractionParams &params,
    const CancelFlag *cancel, double *clippedLength)
{
    const float *t = transform ? transform : kIdentity;
    BuiltItems built = buildItems(image, filter, groupOf, t, params);
    if (clippedLength)
        *clippedLength = 0.0;
    if (!built.anyAccepted)
        return {};
    std::vector<ClipItem> &items = built.items;
    const int64_t tolerance = roundToUnit(params.scale * static_cast<double>(kTouchDistance));
    if (!removeHiddenParts(items, tolerance, cancel))
        return {};
    if (built.mask) {
        const double cut = clipStrokesToRectangle(items, *built.mask, params);
        if (clippedLength)
            *clippedLength = cut;
    }
    std::vector<ExtractedPath> out;
    for (ClipItem &item : items) {
        if (!item.isStroke)
            continue;
        joinTouchingPieces(item.paths, tolerance);
        for (const Path64 &path : item.paths)
            appendOutput(out, path, item, params, tolerance);
    }
    return out;
}

}  // namespace rvsvgcore
