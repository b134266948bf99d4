#pragma once

#include <array>
#include <vector>

namespace rv::renderer {

// The page preview's numbers that do not need OpenGL: the framebuffer's size,
// the placement of the artwork on the paper and the grid lines. All lengths
// are millimetres unless named pixels; pixel row 0 is the paper's top edge.
namespace BezierRendererLayout {

// Until a GL context has said otherwise.
inline constexpr int kDefaultMaxTextureSize = 4096;

struct FramebufferLayout
{
    int width = 0;
    int height = 0;
    int samples = 16;
    // How much the framebuffer was shrunk to fit the largest texture.
    float textureScale = 1.0f;
};

// The item's size in device pixels times renderScale, truncated, shrunk
// proportionally when a side exceeds maxTextureSize. Fewer samples as the
// oversampling grows.
FramebufferLayout framebufferLayout(int itemWidth, int itemHeight, float renderScale, int maxTextureSize);

// Left, right, top and bottom in framebuffer pixels.
using CullBox = std::array<float, 4>;

struct PlacementInput
{
    float paperWidth = 0.0f;
    float paperHeight = 0.0f;
    float documentWidth = 0.0f;
    float documentHeight = 0.0f;
    float svgScale = 0.0f;
    // From the paper's left and bottom edges.
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    // Clockwise quarter turns; anything but 0-3 after "% 4" is unexpected.
    int rotation = 0;
    float leftMargin = 0.0f;
    float rightMargin = 0.0f;
    float topMargin = 0.0f;
    float bottomMargin = 0.0f;
    bool useDocumentBounds = true;
    bool skipMarginColoring = false;
    int framebufferWidth = 0;
    int framebufferHeight = 0;
};

struct Placement
{
    // Document millimetres to normalised device coordinates, column-major;
    // a point u mm from the paper's left and v mm from its top lands at
    // (2u / paperWidth - 1, 2v / paperHeight - 1).
    std::array<float, 16> transform {};
    // Screen pixels per document millimetre.
    float pixelsPerDocumentMM = 0.0f;
    CullBox drawingCullBox {};
    CullBox marginCullBox {};
    bool unexpectedRotation = false;
};

Placement placement(const PlacementInput &in);

struct GridInput
{
    float paperWidth = 0.0f;
    float paperHeight = 0.0f;
    float intervalMM = 0.0f;
    bool centerVertical = false;
    int framebufferWidth = 0;
    int framebufferHeight = 0;
    // Full line width in pixels.
    float lineWidthPX = 1.0f;
};

// Positions of the vertical lines from the left edge and of the horizontal
// lines from the top edge, in millimetres; no line lies on an edge.
std::vector<float> verticalGridLinesMM(const GridInput &in);
std::vector<float> horizontalGridLinesMM(const GridInput &in);
// Two triangles (six x, y pairs in pixels) per line, vertical lines first.
std::vector<float> gridLineVertices(const GridInput &in);

struct CaptureRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The item's part of a window grab: its scene corner and its size in points,
// times the window's device-pixel ratio, each truncated.
CaptureRect captureRect(double sceneX, double sceneY, double itemWidth, double itemHeight, double pixelRatio);

}  // namespace BezierRendererLayout

}  // namespace rv::renderer
