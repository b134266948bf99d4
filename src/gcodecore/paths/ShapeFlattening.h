#pragma once

// The extraction without hidden-line removal: every path of a tool group's
// shapes mapped into machine millimetres and cut at a rectangle, kept as
// cubic Bezier chains.

#include "gcodecore/CancelPoll.h"
#include "gcodecore/paths/ExtractionResult.h"
#include "gcodecore/paths/MachineTransform.h"
#include "gcodecore/svg/SvgImage.h"

#include <vector>

namespace rvsvgcore {

// Replaces `result` with the kept chains of the shapes' paths (null shapes are
// skipped), in shape, path and segment order; `polyline` is false. A rectangle
// with a bound not finite or a maximum below its minimum gives an empty result.
// What the rectangle cuts away (slivers too small to draw included) is summed
// in the result's clippedLength.
// A set `cancel` stops it between shapes, leaving a partial result.
void flattenShapes(ExtractionResult &result, const std::vector<const NSVGshape *> &shapes,
    const MachineTransform &transform, float minX, float maxX, float minY, float maxY,
    const CancelFlag *cancel = nullptr);

// Real roots in [0, 1] of a·t³ + b·t² + c·t + d, ascending; roots within
// 1e-10 outside the interval are clamped into it.
std::vector<double> cubicRootsInUnitInterval(double a, double b, double c, double d);

}  // namespace rvsvgcore
