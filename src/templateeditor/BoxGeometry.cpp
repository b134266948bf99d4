#include "templateeditor/BoxGeometry.h"

#include <algorithm>
#include <cmath>

namespace rv::tmpl {

namespace {

constexpr double kMmPerPt = 25.4 / 72.0;

// The coordinate, size and room along one axis.
double coordinate(const RectMm &rect, bool vertical)
{
    return vertical ? rect.y : rect.x;
}

RectMm withCoordinate(RectMm rect, bool vertical, double value)
{
    (vertical ? rect.y : rect.x) = value;
    return rect;
}

double size(const RectMm &rect, bool vertical)
{
    return vertical ? rect.h : rect.w;
}

double room(const SizeMm &page, bool vertical)
{
    return vertical ? page.height : page.width;
}

double clampedCoordinate(double at, double size, double room)
{
    return (size > room || at < 0.0) ? 0.0 : std::min(at, room - size);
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

RectMm clampAxisToPage(bool vertical, const SizeMm &page, const RectMm &rect)
{
    return withCoordinate(rect, vertical,
        clampedCoordinate(coordinate(rect, vertical), size(rect, vertical), room(page, vertical)));
}

RectMm clampAxisKeepingOverhang(const RectMm &start, bool vertical, const SizeMm &page, const RectMm &rect)
{
    const double c0 = coordinate(start, vertical);
    const double t = coordinate(rect, vertical);
    const double d = size(rect, vertical);
    const double lower = std::min(c0, 0.0);
    const double upper = std::max(c0, d > room(page, vertical) ? 0.0 : room(page, vertical) - d);
    return withCoordinate(rect, vertical, t < lower ? lower : std::min(upper, t));
}

RectMm clampPositionToPage(const SizeMm &page, const RectMm &rect)
{
    return clampAxisToPage(true, page, clampAxisToPage(false, page, rect));
}

RectMm clampRectToPage(const SizeMm &page, const RectMm &rect)
{
    RectMm r = rect;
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

RectMm resizeWithAnchor(
    int anchor, const SizeMm &page, double aspect, const RectMm &current, const RectMm &requested)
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

RectMm scaleToFitPage(const SizeMm &page, const RectMm &rect)
{
    RectMm result = rect;
    if (rect.w > 0.0 && rect.h > 0.0 && page.width > 0.0 && page.height > 0.0) {
        const double s = std::min({1.0, page.width / rect.w, page.height / rect.h});
        result.w *= s;
        result.h *= s;
    }
    return clampPositionToPage(page, result);
}

RectMm quarterTurnAboutCenter(const RectMm &rect)
{
    return {rect.x + rect.w * 0.5 - rect.h * 0.5, rect.y + rect.h * 0.5 - rect.w * 0.5, rect.h, rect.w};
}

SizeMm defaultTextBoxSize(const Page &page, double fontSizePt)
{
    return {std::max(kMinItemSideMm, 0.6 * (page.widthMm - page.marginL - page.marginR)),
        std::max(kMinItemSideMm, fontSizePt * 3.0 * 1.25 * kMmPerPt)};
}

RectMm defaultRectAt(const Page &page, double x, double y, double fontSizePt)
{
    const SizeMm box = defaultTextBoxSize(page, fontSizePt);
    return {clampedCoordinate(x, box.width, page.widthMm), clampedCoordinate(y, box.height, page.heightMm),
        box.width, box.height};
}

std::optional<RectMm> marginRect(const Page &page)
{
    const RectMm bounds = marginBounds(page);
    if (bounds.w >= kMinItemSideMm && bounds.h >= kMinItemSideMm)
        return bounds;
    return std::nullopt;
}

RectMm marginBounds(const Page &page)
{
    return {page.marginL, page.marginT, page.widthMm - page.marginL - page.marginR,
        page.heightMm - page.marginT - page.marginB};
}

RectMm rectsBounds(const std::vector<RectMm> &rects)
{
    if (rects.empty())
        return {};
    double minX = rects.front().x, minY = rects.front().y;
    double maxX = rects.front().x + rects.front().w, maxY = rects.front().y + rects.front().h;
    for (const RectMm &r : rects) {
        minX = std::min(minX, r.x);
        minY = std::min(minY, r.y);
        maxX = std::max(maxX, r.x + r.w);
        maxY = std::max(maxY, r.y + r.h);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

StepMm clampStepToPage(const RectMm &bounds, const SizeMm &page, double dx, double dy)
{
    return {
        clampedStep(bounds.x, bounds.w, page.width, dx), clampedStep(bounds.y, bounds.h, page.height, dy)};
}

}  // namespace rv::tmpl
