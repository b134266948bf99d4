#pragma once

namespace rv::renderer {

// The page preview's GLSL 4.1 core programs. The curve program takes one
// point per cubic segment (a CurveVertex) and turns it into a triangle strip
// with round caps in the geometry stage; the grid program draws pixel-space
// triangles in one colour.
namespace BezierShaders {

extern const char *const curveVertex;
extern const char *const curveGeometry;
extern const char *const curveFragment;
extern const char *const gridVertex;
extern const char *const gridFragment;

// The five sources one renderer builds; the standard ones unless a caller
// (a test of the failure paths) hands others.
struct Sources
{
    const char *curveVertex = BezierShaders::curveVertex;
    const char *curveGeometry = BezierShaders::curveGeometry;
    const char *curveFragment = BezierShaders::curveFragment;
    const char *gridVertex = BezierShaders::gridVertex;
    const char *gridFragment = BezierShaders::gridFragment;
};

}  // namespace BezierShaders

}  // namespace rv::renderer
