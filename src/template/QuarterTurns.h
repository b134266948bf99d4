#pragma once

// Items turned by quarter turns: drawn as their unturned frame at the origin,
// rotated about a pivot that lands the turned frame exactly on (0, 0) … (w, h).

#include "template/TemplateModel.h"

namespace rv::tmpl {

struct PointMm
{
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const PointMm &, const PointMm &) = default;
};

// Only the two low bits of the turns count.
PointMm quarterTurnPivot(int quarterTurns, double w, double h);
// (0, 0, w, h), or (0, 0, h, w) for an odd number of turns.
RectMm quarterTurnedRect(const RectMm &rect, int quarterTurns);

}  // namespace rv::tmpl
