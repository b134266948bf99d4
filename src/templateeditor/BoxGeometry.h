#pragma once

// The rectangle functions of template editing: page limits for every item
// edit, the default text box, the margin box and the limits of alignment.
// Millimetres, origin at the page's top left corner, y downwards. Items stay
// on the page (not within the margins) and no side of an edited item gets
// smaller than 2 mm. The quarter-turn placement lives with the template's
// writer (template/QuarterTurns.h).

#include "template/TemplateModel.h"
#include "template/TemplateSvgWriter.h"

#include <optional>
#include <vector>

namespace rv::templateeditor {

// The smallest side of an edited item.
inline constexpr double kMinItemSideMm = 2.0;

struct StepMm
{
    double dx = 0.0;
    double dy = 0.0;

    friend bool operator==(const StepMm &, const StepMm &) = default;
};

// Anchors name the corner that stays fixed in a resize: 0 top left, 1 top
// right, 2 bottom left, 3 bottom right.

// The size stays; the position moves onto the page (to 0 on an axis the
// item is larger than).
tmpl::RectMm clampPositionToPage(const tmpl::SizeMm &page, const tmpl::RectMm &rect);
// Normalised (negative sizes flipped) and clipped to the page, each side at
// least 2 mm.
tmpl::RectMm clampRectToPage(const tmpl::SizeMm &page, const tmpl::RectMm &rect);
// With aspect > 0 (width ÷ height) the requested size is grown to the aspect,
// limited by the room away from the fixed corner and then raised to 2 mm; the
// requested position is not used. Without an aspect, clampRectToPage.
tmpl::RectMm resizeWithAnchor(int anchor, const tmpl::SizeMm &page, double aspect,
    const tmpl::RectMm &current, const tmpl::RectMm &requested);
// Shrunk (never enlarged) to fit the page, then placed as clampPositionToPage.
tmpl::RectMm scaleToFitPage(const tmpl::SizeMm &page, const tmpl::RectMm &rect);
// Width and height swapped about the centre.
tmpl::RectMm quarterTurnAboutCenter(const tmpl::RectMm &rect);
// Three lines of the size at 1.25 line spacing, 60 % of the room between
// the side margins wide.
tmpl::SizeMm defaultTextBoxSize(const tmpl::Page &page, double fontSizePt);
tmpl::RectMm defaultRectAt(const tmpl::Page &page, double x, double y, double fontSizePt);
// Where "+ New Text Box" puts its box among the occupied rects (the page's
// items): the margin box when it overlaps none; else the first default-size
// box, top to bottom and left to right, that overlaps none, within the
// margins if it can, else on the page (lined up with the left margin first);
// else, the same way, a box cut short to the free room but at least one line
// high; when nothing is free, a default-size box offset from the last
// occupied rect. Candidate corners are the margin and page origins, each
// item's own and the places just right of and below each item.
tmpl::RectMm newBoxRect(const tmpl::Page &page, const std::vector<tmpl::RectMm> &occupied, double fontSizePt);
// The room within the margins; none when a side would be under 2 mm.
std::optional<tmpl::RectMm> marginRect(const tmpl::Page &page);
// The room within the margins, whatever its size.
tmpl::RectMm marginBounds(const tmpl::Page &page);
// (0, 0, 0, 0) for no rects.
tmpl::RectMm rectsBounds(const std::vector<tmpl::RectMm> &rects);
// Each axis alone: bounds already partly off the page may move back but not
// further out; bounds larger than the page don't move.
StepMm clampStepToPage(const tmpl::RectMm &bounds, const tmpl::SizeMm &page, double dx, double dy);
// Only the coordinate along the axis changes, as in clampPositionToPage.
tmpl::RectMm clampAxisToPage(bool vertical, const tmpl::SizeMm &page, const tmpl::RectMm &rect);
// Only the coordinate along the axis changes: an item never ends further
// outside the page than it started (start), but may stay as far out.
tmpl::RectMm clampAxisKeepingOverhang(
    const tmpl::RectMm &start, bool vertical, const tmpl::SizeMm &page, const tmpl::RectMm &rect);

}  // namespace rv::templateeditor
