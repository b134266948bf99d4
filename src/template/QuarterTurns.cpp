/*
 * Places an item turned by quarter turns, with both functions taking the size of the turned frame,
 * not the unturned one.
 */
#include "template/QuarterTurns.h"

namespace rv::tmpl {

// With w = 30, h = 10 and one turn, the unturned frame is 10 by 30 and the pivot (15, 15); the
// rotation maps (x, y) to (30 - y, x), which fills 30 by 10 exactly.
PointMm quarterTurnPivot(int quarterTurns, double w, double h)
{
    switch (quarterTurns & 3) {
    case 1:
        return {w / 2.0, w / 2.0};
    case 2:
        return {w / 2.0, h / 2.0};
    case 3:
        return {h / 2.0, h / 2.0};
    default:
        return {};
    }
}

RectMm quarterTurnedRect(const RectMm &rect, int quarterTurns)
{
    if (quarterTurns & 1)
        return {0.0, 0.0, rect.h, rect.w};
    return {0.0, 0.0, rect.w, rect.h};
}

}  // namespace rv::tmpl
