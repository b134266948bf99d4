/*
 * Holds the GLSL text for two pipelines. For curves, the vertex stage places the control points
 * and looks up visibility, the geometry stage drops hidden curves and emits a cap, the body and a
 * second cap, and the fragment stage clips and colours. Dividing by pixelDim turns device units
 * into pixels, so widths and flatness are judged on screen: a control-point deviation m of 12
 * pixels gives sqrt(3 * 12) = 6 segments, and the count stops at 45. Stages are joined by matching
 * names, so a change to the CurveData block has to be made in both the vertex and geometry sources
 * or linking fails.
 */
#include "renderer/BezierShaders.h"

namespace rv::renderer {

namespace BezierShaders {

// The uint inputs need integer attribute pointers; float ones would not deliver their values.
// renderGroup picks the index to test: 1 the layer, 2 the group, anything else the stroke.
// Visibility is one bit per index, 512 words of 32 bits: index 70 is bit 6 of word 2. Indices
// above 16383 have no bit and are always drawn, which also keeps the lookup inside the array. The
// result travels as 1.0 or 0.0, and the geometry stage compares it with 0.5.
const char *const curveVertex = R"(#version 410 core
layout(location = 0) in vec2 controlPoint0;
layout(location = 1) in vec2 controlPoint1;
layout(location = 2) in vec2 controlPoint2;
layout(location = 3) in vec2 controlPoint3;
layout(location = 4) in uint color;
layout(location = 5) in uint strokeIndex;
layout(location = 6) in uint layerIndex;
layout(location = 7) in uint groupIndex;
layout(location = 8) in float strokeWidth;

uniform mat4 transform;
uniform int renderEnabled[512];
uniform int renderGroup;
uniform float svgScale = 1.0;

out CurveData {
    vec4 p0;
    vec4 p1;
    vec4 p2;
    vec4 p3;
    vec4 color;
    float scaleFactor;
    float strokeWidth;
    float drawn;
} curveOut;

void main()
{
    curveOut.p0 = transform * vec4(controlPoint0, 0.0, 1.0);
    curveOut.p1 = transform * vec4(controlPoint1, 0.0, 1.0);
    curveOut.p2 = transform * vec4(controlPoint2, 0.0, 1.0);
    curveOut.p3 = transform * vec4(controlPoint3, 0.0, 1.0);
    curveOut.scaleFactor = svgScale;

    uint index = renderGroup == 1 ? layerIndex : (renderGroup == 2 ? groupIndex : strokeIndex);
    bool drawn = index > 16383u
        || ((uint(renderEnabled[index / 32u]) >> (index % 32u)) & 1u) != 0u;
    curveOut.drawn = drawn ? 1.0 : 0.0;

    curveOut.color = vec4(float((color >> 16) & 0xFFu), float((color >> 8) & 0xFFu),
                          float(color & 0xFFu), 255.0) / 255.0;
    curveOut.strokeWidth = strokeWidth;
    gl_Position = curveOut.p0;
}
)";

// Caps of nine spokes take 18 vertices each; the body gets the rest of the
// 128-vertex budget: (128 - 36) / 2 - 1 = 45 segments.
const char *const curveGeometry = R"(#version 410 core
layout(points) in;
layout(triangle_strip, max_vertices = 128) out;

in CurveData {
    vec4 p0;
    vec4 p1;
    vec4 p2;
    vec4 p3;
    vec4 color;
    float scaleFactor;
    float strokeWidth;
    float drawn;
} curveIn[];

uniform vec2 pixelDim;
uniform float maxPrimitives = 45.0;
uniform bool renderStrokeWidth = false;
uniform float strokeScaleMode = 1.0;
uniform float thinLineScale = 1.0;

out vec4 fragmentColor;

const float PI = 3.14159265359;
const float TOLERANCE_PX = 0.25;
const int BODY_BUDGET = 45;

void emitCap(vec2 centre, float radius)
{
    for (int i = 0; i <= 8; ++i) {
        float angle = float(i) * 2.0 * PI / 8.0;
        gl_Position = vec4(centre, 0.0, 1.0);
        EmitVertex();
        gl_Position = vec4(centre + vec2(cos(angle) * radius * pixelDim.x,
                                         sin(angle) * radius * pixelDim.y), 0.0, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}

void main()
{
    if (curveIn[0].drawn < 0.5)
        return;
    fragmentColor = curveIn[0].color;

    float halfWidth = 0.5 * thinLineScale;
    float width = curveIn[0].strokeWidth;
    if (renderStrokeWidth && width > 0.0) {
        float onScreen = mix(width, width * curveIn[0].scaleFactor, strokeScaleMode);
        halfWidth = clamp(onScreen * 0.5, 0.5, 50.0);
    }

    vec2 p0 = curveIn[0].p0.xy;
    vec2 p1 = curveIn[0].p1.xy;
    vec2 p2 = curveIn[0].p2.xy;
    vec2 p3 = curveIn[0].p3.xy;

    // Wang's formula in screen pixels.
    vec2 q0 = p0 / pixelDim;
    vec2 q1 = p1 / pixelDim;
    vec2 q2 = p2 / pixelDim;
    vec2 q3 = p3 / pixelDim;
    float m = max(length(q0 - 2.0 * q1 + q2), length(q1 - 2.0 * q2 + q3));
    int segments = 1;
    if (m > 0.0)
        segments = int(ceil(sqrt(3.0 * m / (4.0 * TOLERANCE_PX))));
    segments = clamp(segments, 1, min(int(maxPrimitives), BODY_BUDGET));

    emitCap(p0, halfWidth);

    // The chord stands in for a tangent that vanishes (coincident control
    // points), and a plain horizontal for a curve that is a single point.
    vec2 chord = (q3 - q0);
    vec2 fallback = length(chord) > 1e-6 ? normalize(chord) : vec2(1.0, 0.0);
    for (int i = 0; i <= segments; ++i) {
        float t = float(i) / float(segments);
        float u = 1.0 - t;
        vec2 point = u * u * u * p0 + 3.0 * u * u * t * p1 + 3.0 * u * t * t * p2 + t * t * t * p3;
        vec2 tangent = 3.0 * u * u * (p1 - p0) + 6.0 * u * t * (p2 - p1) + 3.0 * t * t * (p3 - p2);
        vec2 tangentPx = tangent / pixelDim;
        vec2 direction = length(tangentPx) > 1e-6 ? normalize(tangentPx) : fallback;
        vec2 normal = vec2(-direction.y, direction.x) * halfWidth * pixelDim;
        gl_Position = vec4(point + normal, 0.0, 1.0);
        EmitVertex();
        gl_Position = vec4(point - normal, 0.0, 1.0);
        EmitVertex();
    }
    EndPrimitive();

    emitCap(p3, halfWidth);
}
)";

// Boxes hold left, right, top and bottom in the order of CullBox. gl_FragCoord counts rows from
// device y = -1, where the transform puts the paper's top, so no flip is needed. It names pixel
// centres: with a left side of 40, the pixel at 39.5 is outside and the one at 40.5 inside. The
// drawing box comes first and removes the fragment; the margin box only recolours what remains to
// translucent red.
const char *const curveFragment = R"(#version 410 core
in vec4 fragmentColor;

uniform float drawingCullBoxPX[4];
uniform float marginCullBoxPX[4];

out vec4 outColor;

bool outside(float box[4])
{
    return gl_FragCoord.x < box[0] || gl_FragCoord.x > box[1]
        || gl_FragCoord.y < box[2] || gl_FragCoord.y > box[3];
}

void main()
{
    if (outside(drawingCullBoxPX))
        discard;
    outColor = outside(marginCullBoxPX) ? vec4(1.0, 0.0, 0.0, 0.8) : fragmentColor;
}
)";

// Maps pixels to device coordinates: with a width of 800, x = 0, 400 and 800 become -1, 0 and 1. y
// is not flipped, so row 0 lands on the paper's top as it does for curves. windowSize must be
// non-zero and match the framebuffer size the grid vertices were built for.
const char *const gridVertex = R"(#version 410 core
layout(location = 0) in vec2 position;

uniform vec2 windowSize;

void main()
{
    gl_Position = vec4(position / windowSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The colour is uniform, alpha included, so all lines of one draw call look the same.
const char *const gridFragment = R"(#version 410 core
uniform vec4 lineColor;

out vec4 outColor;

void main()
{
    outColor = lineColor;
}
)";

}  // namespace BezierShaders

}  // namespace rv::renderer
