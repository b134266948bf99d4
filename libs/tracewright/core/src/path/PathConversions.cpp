/*
 * Converts between the three path forms with Path as the hub: an entity is reached from, or turned
 * into, a DrawingPath by way of Path.
 */
#include "path/PathConversions.h"

namespace tracewright {

namespace {

// The fields Path and DrawingPath share; the target's others keep their defaults.
template <typename Target, typename Source> Target withSharedFields(const Source &source)
{
    Target target;
    target.points = source.points;
    target.segments = source.segments;
    target.color = source.color;
    target.stroke_width = source.stroke_width;
    return target;
}

}  // namespace

DrawingPath to_drawing_path(const Path &path)
{
    return withSharedFields<DrawingPath>(path);
}

Path to_path(const DrawingPath &path)
{
    return withSharedFields<Path>(path);
}

PathEntity to_entity(const DrawingPath &path)
{
    return PathEntity::from_path(to_path(path));
}

DrawingPath from_entity(const PathEntity &entity)
{
    // The entity yields no points, so points is empty here and closed is back at false.
    return to_drawing_path(entity.to_path());
}

}  // namespace tracewright
