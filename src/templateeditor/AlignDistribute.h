#pragma once

// Where aligned and distributed items go. Edges 0 … 2 (left, centre, right)
// act on x and 3 … 5 (top, centre, bottom) on y; axis 0 distributes along x,
// 1 along y. Pure; the results are not yet limited to the page.

#include "template/TemplateModel.h"
#include "template/TemplateSvgWriter.h"

#include <string>
#include <vector>

namespace rv::templateeditor {

bool edgeIsVertical(int edge);

// Each rect to the edge of the rects' common bounds.
std::vector<tmpl::RectMm> alignRectsToBounds(const std::vector<tmpl::RectMm> &rects, int edge);
// As alignRectsToBounds, shifted together so that every item keeps within
// the page along the axis.
std::vector<tmpl::RectMm> alignRectsToSelection(
    const std::vector<tmpl::RectMm> &rects, int edge, const tmpl::SizeMm &page);
// Each rect to the edge of the reference; one larger than it starts at its start.
std::vector<tmpl::RectMm> alignRectsToRect(
    const std::vector<tmpl::RectMm> &rects, int edge, const tmpl::RectMm &reference);
// The first and last item (by position, then id bytes) stay; the others get equal gaps.
std::vector<tmpl::RectMm> distributeRectsInBounds(
    const std::vector<tmpl::RectMm> &rects, const std::vector<std::string> &ids, int axis);
// The items fill the reference from its start to its end with equal gaps.
std::vector<tmpl::RectMm> distributeRectsInRect(const std::vector<tmpl::RectMm> &rects,
    const std::vector<std::string> &ids, int axis, const tmpl::RectMm &reference);

}  // namespace rv::templateeditor
