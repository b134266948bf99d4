#include "tracewright/path/PathConversions.h"

namespace tracewright {

DrawingPath to_drawing_path(const Path &path)
{
    DrawingPath drawing;
    drawing.points = path.points;
    drawing.segments = path.segments;
    drawing.color = path.color;
    drawing.stroke_width = path.stroke_width;
    return drawing;
}

Path to_path(const DrawingPath &path)
{
    Path converted;
    converted.points = path.points;
    converted.segments = path.segments;
    converted.color = path.color;
    converted.stroke_width = path.stroke_width;
    return converted;
}

PathEntity to_entity(const DrawingPath &path)
{
    return PathEntity::from_path(to_path(path));
}

DrawingPath from_entity(const PathEntity &entity)
{
    return to_drawing_path(entity.to_path());
}

}  // namespace tracewright
