#include "templateeditor/AlignDistribute.h"

#include "templateeditor/BoxGeometry.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace rv::templateeditor {

namespace {

enum Edge { Left = 0, HCenter, Right, Top, VCenter, Bottom };

double &coord(tmpl::RectMm &r, bool vertical)
{
    return vertical ? r.y : r.x;
}
double coord(const tmpl::RectMm &r, bool vertical)
{
    return vertical ? r.y : r.x;
}
double extent(const tmpl::RectMm &r, bool vertical)
{
    return vertical ? r.h : r.w;
}

// Indexes in distribution order: position along the axis, then across, then id bytes.
std::vector<std::size_t> sortOrder(
    const std::vector<tmpl::RectMm> &rects, const std::vector<std::string> &ids, bool vertical)
{
    std::vector<std::size_t> order(rects.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::make_tuple(
                   coord(rects[a], vertical), coord(rects[a], !vertical), std::string_view(ids[a]))
            < std::make_tuple(
                coord(rects[b], vertical), coord(rects[b], !vertical), std::string_view(ids[b]));
    });
    return order;
}

}  // namespace

bool edgeIsVertical(int edge)
{
    return edge >= Top;
}

std::vector<tmpl::RectMm> alignRectsToBounds(const std::vector<tmpl::RectMm> &rects, int edge)
{
    const tmpl::RectMm bounds = rectsBounds(rects);
    const bool vertical = edgeIsVertical(edge);
    const double start = coord(bounds, vertical);
    const double size = extent(bounds, vertical);
    std::vector<tmpl::RectMm> out = rects;
    for (tmpl::RectMm &r : out) {
        const double d = extent(r, vertical);
        switch (edge) {
        case Left:
        case Top:
            coord(r, vertical) = start;
            break;
        case HCenter:
        case VCenter:
            coord(r, vertical) = start + (size - d) * 0.5;
            break;
        default:
            coord(r, vertical) = start + size - d;
            break;
        }
    }
    return out;
}

std::vector<tmpl::RectMm> alignRectsToSelection(
    const std::vector<tmpl::RectMm> &rects, int edge, const tmpl::SizeMm &page)
{
    const tmpl::RectMm bounds = rectsBounds(rects);
    const bool vertical = edgeIsVertical(edge);
    const double start = coord(bounds, vertical);
    const double size = extent(bounds, vertical);
    double m = 0.0;
    for (const tmpl::RectMm &r : rects)
        m = std::max(m, extent(r, vertical));
    const double room = vertical ? page.height : page.width;
    double line = start + size;
    double low = m;
    double high = room;
    if (edge == Left || edge == Top) {
        line = start;
        low = 0.0;
        high = room - m;
    } else if (edge == HCenter || edge == VCenter) {
        line = start + size * 0.5;
        low = m * 0.5;
        high = room - m * 0.5;
    }
    // The lower end wins when the range is empty.
    const double shift = std::max(std::min(high, line), low) - line;
    std::vector<tmpl::RectMm> out = alignRectsToBounds(rects, edge);
    for (tmpl::RectMm &r : out)
        coord(r, vertical) += shift;
    return out;
}

std::vector<tmpl::RectMm> alignRectsToRect(
    const std::vector<tmpl::RectMm> &rects, int edge, const tmpl::RectMm &reference)
{
    const bool vertical = edgeIsVertical(edge);
    const double s = coord(reference, vertical);
    const double e = extent(reference, vertical);
    std::vector<tmpl::RectMm> out = rects;
    for (tmpl::RectMm &r : out) {
        const double d = extent(r, vertical);
        double target = s + e - d;
        if (edge == Left || edge == Top)
            target = s;
        else if (edge == HCenter || edge == VCenter)
            target = s + (e - d) * 0.5;
        coord(r, vertical) = std::max(std::min(s + e - d, target), s);
    }
    return out;
}

std::vector<tmpl::RectMm> distributeRectsInBounds(
    const std::vector<tmpl::RectMm> &rects, const std::vector<std::string> &ids, int axis)
{
    if (rects.size() < 3 || ids.size() != rects.size())
        return rects;
    const bool vertical = axis == 1;
    const std::vector<std::size_t> order = sortOrder(rects, ids, vertical);
    const tmpl::RectMm &first = rects[order.front()];
    const tmpl::RectMm &last = rects[order.back()];
    double sum = 0.0;
    for (std::size_t i = 1; i + 1 < order.size(); ++i)
        sum += extent(rects[order[i]], vertical);
    const double firstEnd = coord(first, vertical) + extent(first, vertical);
    const double gap = (coord(last, vertical) - firstEnd - sum) / static_cast<double>(rects.size() - 1);
    std::vector<tmpl::RectMm> out = rects;
    double pos = firstEnd + gap;
    for (std::size_t i = 1; i + 1 < order.size(); ++i) {
        coord(out[order[i]], vertical) = pos;
        pos += extent(out[order[i]], vertical) + gap;
    }
    return out;
}

std::vector<tmpl::RectMm> distributeRectsInRect(const std::vector<tmpl::RectMm> &rects,
    const std::vector<std::string> &ids, int axis, const tmpl::RectMm &reference)
{
    if (rects.size() < 2 || ids.size() != rects.size())
        return rects;
    const bool vertical = axis == 1;
    const double s = coord(reference, vertical);
    const double e = extent(reference, vertical);
    double sum = 0.0;
    for (const tmpl::RectMm &r : rects)
        sum += extent(r, vertical);
    const std::vector<std::size_t> order = sortOrder(rects, ids, vertical);
    std::vector<tmpl::RectMm> out = rects;
    if (sum > e) {
        out = distributeRectsInBounds(rects, ids, axis);
        const double move = s - coord(out[order.front()], vertical);
        for (tmpl::RectMm &r : out)
            coord(r, vertical) += move;
        return out;
    }
    const double gap = (e - sum) / static_cast<double>(rects.size() - 1);
    double pos = s;
    for (std::size_t index : order) {
        coord(out[index], vertical) = pos;
        pos += extent(out[index], vertical) + gap;
    }
    return out;
}

}  // namespace rv::templateeditor
