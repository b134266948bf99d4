#pragma once

// The user's placement of the artwork on the paper (quarter turns, uniform
// scale, offsets from the paper's lower-left corner) as an affine matrix in
// page millimetres with y pointing down.

#include "base/Affine.h"

namespace rvsvgcore {

using AffineMatrix = rv::base::Affine;

// Each quarter turn turns the drawing 90 degrees further clockwise; only the
// two lowest bits of turns count (-1 is 3). The scaled, turned page keeps its
// lower-left corner at (offsetX, pageHeight - offsetY).
AffineMatrix quarterTurnMatrix(
    int turns, double scale, double offsetX, double offsetY, double pageWidth, double pageHeight);

// No turn, a scale of 1 and no offset, each within 0.0001.
bool isIdentityPlacement(int turns, double scale, double offsetX, double offsetY);

}  // namespace rvsvgcore
