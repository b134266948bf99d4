#pragma once

#include "path/DrawingPath.h"
#include "tracewright/path/Path.h"
#include "tracewright/path/PathEntity.h"

namespace tracewright {

// Conversions between the three path forms. Colour and stroke width pass bit
// for bit; whatever the target form lacks is dropped, and its other fields
// take their defaults.
DrawingPath to_drawing_path(const Path &path);
Path to_path(const DrawingPath &path);
// The points are lost: an entity keeps only segments.
PathEntity to_entity(const DrawingPath &path);
DrawingPath from_entity(const PathEntity &entity);

}  // namespace tracewright
