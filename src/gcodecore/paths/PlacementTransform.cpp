/*
 * Turns a placement into a matrix by picking one of four closed forms on the two low bits of the
 * turn count, and separately tells whether a placement changes nothing, within a small margin.
 */
#include "gcodecore/paths/PlacementTransform.h"

#include <cmath>

namespace rvsvgcore {

namespace {

constexpr double kPlacementEpsilon = 0.0001;

}  // namespace

AffineMatrix quarterTurnMatrix(
    int turns, double scale, double offsetX, double offsetY, double pageWidth, double pageHeight)
{
    const double s = scale;
    const double w = pageWidth;
    const double h = pageHeight;
    switch (turns & 3) {
    case 1:
        return {0.0, s, -s, 0.0, s * h + offsetX, h - s * w - offsetY};
    case 2:
        // Summed as written rather than simplified to h - offsetY, so exported
        // coordinates keep their exact rounding.
        return {-s, 0.0, 0.0, -s, s * w + offsetX, s * h + (1.0 - s) * h - offsetY};
    case 3:
        return {0.0, -s, s, 0.0, offsetX, h - offsetY};
    default:
        // With scale 0.5, height 200 and offsetY 10 the shift is 90, so the page's bottom edge
        // lands at 100 + 90 = 190.
        return {s, 0.0, 0.0, s, offsetX, (1.0 - s) * h - offsetY};
    }
}

bool isIdentityPlacement(int turns, double scale, double offsetX, double offsetY)
{
    return std::fabs(scale - 1.0) < kPlacementEpsilon && (turns & 3) == 0
        && std::fabs(offsetX) < kPlacementEpsilon && std::fabs(offsetY) < kPlacementEpsilon;
}

}  // namespace rvsvgcore
