#pragma once

#include "path/DrawingPath.h"
#include "tracewright/export.h"
#include "tracewright/path/Path.h"
#include "tracewright/path/PathEntity.h"

namespace tracewright {

// Conversions between the three path forms. Colour and stroke width pass bit
// for bit; whatever the target form lacks is dropped, and its other fields
// take their defaults.
TRACEWRIGHT_API DrawingPath to_drawing_path(const Path &path);
TRACEWRIGHT_API Path to_path(const DrawingPath &path);
// The points are lost: an entity keeps only segments.
TRACEWRIGHT_API PathEntity to_entity(const DrawingPath &path);
TRACEWRIGHT_API DrawingPath from_entity(const PathEntity &entity);

}  // namespace tracewright
