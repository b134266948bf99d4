#include "templateeditor/BoxGeometry.h"

#include <algorithm>
#include <cmath>

namespace rv::templateeditor {

namespace {

constexpr double kMmPerPt = 25.4 / 72.0;

// The coordinate, size and room along one axis.
double coordinate(const tmpl::RectMm &rect, bool vertical)
{
    return vertical ? rect.y : rect.x;
}

tmpl::RectMm withCoordinate(tmpl::RectMm rect, bool vertical, double value)
{
    (vertical ? rect.y : rect.x) = value;
    return rect;
}

double size(const tmpl::RectMm &rect, bool vertical)
{
    return vertical ? rect.h : rect.w;
}

double room(const tmpl::SizeMm &page, bool vertical)
{
    return vertical ? page.height : page.width;
}

double clampedCoordinate(double at, double size, double room)
{
    return (size > room || at < 0.0) ? 0.0 : std::min(at, room - size);
}

// A new box keeps this far from the items it is placed beside, so their
// strokes don't run into each other.
constexpr double kNewBoxGapMm = 2.0;
// A box that finds no free place is moved this far from the last one, so it
// can still be told apart and picked.
constexpr double kNewBoxOffsetMm = 5.0;

// Touching edges don't overlap.
bool overlaps(const tmpl::RectMm &a, const tmpl::RectMm &b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool overlapsAny(const tmpl::RectMm &rect, const std::vector<tmpl::RectMm> &occupied)
{
    return std::any_of(occupied.begin(), occupied.end(),
        [&rect](const tmpl::RectMm &other) { return overlaps(rect, other); });
}

// The height a box of width w may have at (x, y): the wanted height, cut at
// the foot of the room and a gap above the first item below; 0 when the box
// can't start there (outside the room, or on an item).
double heightFreeAt(const tmpl::RectMm &room, const std::vector<tmpl::RectMm> &occupied, double x, double y,
    double w, double wanted)
{
    constexpr double kSlackMm = 1e-9;
    if (x < room.x - kSlackMm || y < room.y - kSlackMm || x + w > room.x + room.w + kSlackMm)
        return 0.0;
    double height = std::min(wanted, room.y + room.h - y);
    for (const tmpl::RectMm &item : occupied) {
        if (item.x >= x + w || x >= item.x + item.w || item.y + item.h <= y)
            continue;
        if (item.y <= y)
            return 0.0;
        height = std::min(height, item.y - kNewBoxGapMm - y);
    }
    return height;
}

void sortUnique(std::vector<double> &values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

bool isRightAnchor(int anchor)
{
    return anchor == 1 || anchor == 3;
}

bool isBottomAnchor(int anchor)
{
    return anchor == 2 || anchor == 3;
}

double clampedStep(double at, double size, double room, double step)
{
    if (size > room)
        return 0.0;
    const double lower = at < 0.0 ? 0.0 : -at;
    const double upper = std::max(0.0, room - at - size);
    return step < lower ? lower : std::min(upper, step);
}

}  // namespace

tmpl::RectMm clampAxisToPage(bool vertical, const tmpl::SizeMm &page, const tmpl::RectMm &rect)
{
    return withCoordinate(rect, vertical,
        clampedCoordinate(coordinate(rect, vertical), size(rect, vertical), room(page, vertical)));
}

tmpl::RectMm clampAxisKeepingOverhang(
    const tmpl::RectMm &start, bool vertical, const tmpl::SizeMm &page, const tmpl::RectMm &rect)
{
    const double c0 = coordinate(start, vertical);
    const double t = coordinate(rect, vertical);
    const double d = size(rect, vertical);
    const double lower = std::min(c0, 0.0);
    const double upper = std::max(c0, d > room(page, vertical) ? 0.0 : room(page, vertical) - d);
    return withCoordinate(rect, vertical, t < lower ? lower : std::min(upper, t));
}

tmpl::RectMm clampPositionToPage(const tmpl::SizeMm &page, const tmpl::RectMm &rect)
{
    return clampAxisToPage(true, page, clampAxisToPage(false, page, rect));
}

tmpl::RectMm clampRectToPage(const tmpl::SizeMm &page, const tmpl::RectMm &rect)
{
    tmpl::RectMm r = rect;
    if (r.w < 0.0) {
        r.x += r.w;
        r.w = -r.w;
    }
    if (r.h < 0.0) {
        r.y += r.h;
        r.h = -r.h;
    }
    double x0 = std::max(r.x, 0.0);
    double y0 = std::max(r.y, 0.0);
    double w = std::min(r.x + r.w, page.width) - x0;
    double h = std::min(r.y + r.h, page.height) - y0;
    if (w < kMinItemSideMm) {
        w = kMinItemSideMm;
        x0 = std::max(0.0, std::min(page.width - kMinItemSideMm, x0));
    }
    if (h < kMinItemSideMm) {
        h = kMinItemSideMm;
        y0 = std::max(0.0, std::min(page.height - kMinItemSideMm, y0));
    }
    return {x0, y0, w, h};
}

tmpl::RectMm resizeWithAnchor(int anchor, const tmpl::SizeMm &page, double aspect,
    const tmpl::RectMm &current, const tmpl::RectMm &requested)
{
    if (!(aspect > 0.0))
        return clampRectToPage(page, requested);
    double w = std::max(std::abs(requested.w), std::abs(requested.h) * aspect);
    double h = w / aspect;
    const double right = current.x + current.w;
    const double bottom = current.y + current.h;
    const double roomAcross = isRightAnchor(anchor) ? right : page.width - current.x;
    const double roomDown = isBottomAnchor(anchor) ? bottom : page.height - current.y;
    if (w > 0.0 && h > 0.0) {
        double s = 1.0;
        if (roomAcross > 0.0 && roomAcross / w < 1.0)
            s = roomAcross / w;
        if (roomDown > 0.0 && roomDown / h < s)
            s = roomDown / h;
        w *= s;
        h *= s;
    }
    if (w < kMinItemSideMm || h < kMinItemSideMm) {
        const double grow
            = std::max(kMinItemSideMm / std::max(w, 1e-12), kMinItemSideMm / std::max(h, 1e-12));
        w *= grow;
        h *= grow;
    }
    return {
        isRightAnchor(anchor) ? right - w : current.x, isBottomAnchor(anchor) ? bottom - h : current.y, w, h};
}

tmpl::RectMm scaleToFitPage(const tmpl::SizeMm &page, const tmpl::RectMm &rect)
{
    tmpl::RectMm result = rect;
    if (rect.w > 0.0 && rect.h > 0.0 && page.width > 0.0 && page.height > 0.0) {
        const double s = std::min({1.0, page.width / rect.w, page.height / rect.h});
        result.w *= s;
        result.h *= s;
    }
    return clampPositionToPage(page, result);
}

tmpl::RectMm quarterTurnAboutCenter(const tmpl::RectMm &rect)
{
    return {rect.x + rect.w * 0.5 - rect.h * 0.5, rect.y + rect.h * 0.5 - rect.w * 0.5, rect.h, rect.w};
}

tmpl::SizeMm defaultTextBoxSize(const tmpl::Page &page, double fontSizePt)
{
    return {std::max(kMinItemSideMm, 0.6 * (page.widthMm - page.marginL - page.marginR)),
        std::max(kMinItemSideMm, fontSizePt * 3.0 * 1.25 * kMmPerPt)};
}

tmpl::RectMm defaultRectAt(const tmpl::Page &page, double x, double y, double fontSizePt)
{
    const tmpl::SizeMm box = defaultTextBoxSize(page, fontSizePt);
    return {clampedCoordinate(x, box.width, page.widthMm), clampedCoordinate(y, box.height, page.heightMm),
        box.width, box.height};
}

tmpl::RectMm newBoxRect(const tmpl::Page &page, const std::vector<tmpl::RectMm> &occupied, double fontSizePt)
{
    const tmpl::RectMm margins = marginBounds(page);
    if (marginRect(page) && !overlapsAny(margins, occupied))
        return margins;

    const tmpl::SizeMm box = defaultTextBoxSize(page, fontSizePt);
    std::vector<double> xs {0.0, margins.x};
    std::vector<double> ys {0.0, margins.y};
    for (const tmpl::RectMm &item : occupied) {
        xs.insert(xs.end(), {item.x, item.x + item.w + kNewBoxGapMm});
        ys.insert(ys.end(), {item.y, item.y + item.h + kNewBoxGapMm});
    }
    sortUnique(xs);
    sortUnique(ys);
    // Beyond the margins a box still lines up with the text when it can.
    std::stable_partition(xs.begin(), xs.end(), [&margins](double x) { return x == margins.x; });
    const tmpl::RectMm pageRect {0.0, 0.0, page.widthMm, page.heightMm};
    const double oneLine = std::min(box.height, std::max(kMinItemSideMm, fontSizePt * 1.25 * kMmPerPt));
    for (const double shortest : {box.height, oneLine}) {
        for (const tmpl::RectMm &room : {margins, pageRect}) {
            for (const double y : ys) {
                for (const double x : xs) {
                    const double height = heightFreeAt(room, occupied, x, y, box.width, box.height);
                    if (height >= shortest - 1e-9)
                        return {x, y, box.width, height};
                }
            }
        }
    }

    if (occupied.empty())
        return defaultRectAt(page, margins.x, margins.y, fontSizePt);
    const tmpl::RectMm &last = occupied.back();
    return clampPositionToPage({page.widthMm, page.heightMm},
        {last.x + kNewBoxOffsetMm, last.y + kNewBoxOffsetMm, box.width, box.height});
}

std::optional<tmpl::RectMm> marginRect(const tmpl::Page &page)
{
    const tmpl::RectMm bounds = marginBounds(page);
    if (bounds.w >= kMinItemSideMm && bounds.h >= kMinItemSideMm)
        return bounds;
    return std::nullopt;
}

tmpl::RectMm marginBounds(const tmpl::Page &page)
{
    return {page.marginL, page.marginT, page.widthMm - page.marginL - page.marginR,
        page.heightMm - page.marginT - page.marginB};
}

tmpl::RectMm rectsBounds(const std::vector<tmpl::RectMm> &rects)
{
    if (rects.empty())
        return {};
    double minX = rects.front().x, minY = rects.front().y;
    double maxX = rects.front().x + rects.front().w, maxY = rects.front().y + rects.front().h;
    for (const tmpl::RectMm &r : rects) {
        minX = std::min(minX, r.x);
        minY = std::min(minY, r.y);
        maxX = std::max(maxX, r.x + r.w);
        maxY = std::max(maxY, r.y + r.h);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

StepMm clampStepToPage(const tmpl::RectMm &bounds, const tmpl::SizeMm &page, double dx, double dy)
{
    return {
        clampedStep(bounds.x, bounds.w, page.width, dx), clampedStep(bounds.y, bounds.h, page.height, dy)};
}

}  // namespace rv::templateeditor
