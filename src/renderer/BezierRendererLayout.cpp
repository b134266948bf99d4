/*
 * Computes, without keeping state between calls, the pixel size to render at, where the artwork
 * lands on the paper, and the triangles of the grid. Millimetres become pixels through framebuffer
 * side over paper side, so artwork and grid line up only when both get the same framebuffer and
 * paper sizes. Grid positions are found in millimetres first and turned into pixel quads last.
 */
#include "renderer/BezierRendererLayout.h"

#include <algorithm>
#include <cmath>

namespace rv::renderer {

namespace BezierRendererLayout {

FramebufferLayout framebufferLayout(int itemWidth, int itemHeight, float renderScale, int maxTextureSize)
{
    FramebufferLayout layout;
    layout.width = static_cast<int>(static_cast<float>(itemWidth) * renderScale);
    layout.height = static_cast<int>(static_cast<float>(itemHeight) * renderScale);
    const float limit = static_cast<float>(maxTextureSize);
    // The smaller factor is applied to both sides to keep the proportions: 6000 x 4000 with a
    // limit of 4096 gives about 0.683 and a height of 2730.
    if (layout.width > maxTextureSize || layout.height > maxTextureSize) {
        const float factor
            = std::min(limit / static_cast<float>(layout.width), limit / static_cast<float>(layout.height));
        layout.width = static_cast<int>(static_cast<float>(layout.width) * factor);
        layout.height = static_cast<int>(static_cast<float>(layout.height) * factor);
        layout.textureScale = factor;
    }
    // Chosen from the requested renderScale, not the shrunk size; exactly 3 still gets 16 samples
    // and exactly 6 gets 8.
    layout.samples = renderScale > 6.0f ? 4 : (renderScale > 3.0f ? 8 : 16);
    return layout;
}

namespace {

struct Corner
{
    float x;
    float y;
};

// Where the turned artwork's bounding box starts, in device units before the
// offsets are added.
Corner baseTranslation(int rotation, float scale, const PlacementInput &in)
{
    const float pw = in.paperWidth;
    const float ph = in.paperHeight;
    // Device y is -1 at the paper's top and 1 at its bottom. Cases 0 to 3 place the document's
    // origin so that the turned box touches the left and bottom edges: unturned artwork 100 mm
    // high at scale 1 on 200 mm paper starts at 1 - 200 / 200 = 0.
    switch (rotation) {
    case 0:
        return {-1.0f, 1.0f - 2.0f * scale * in.documentHeight / ph};
    case 1:
        return {2.0f * scale * in.documentHeight / pw - 1.0f, 1.0f - 2.0f * scale * in.documentWidth / ph};
    case 2:
        return {2.0f * scale * in.documentWidth / pw - 1.0f, 1.0f};
    case 3:
        return {-1.0f, 1.0f};
    default:
        return {-1.0f, -1.0f};
    }
}

}  // namespace

Placement placement(const PlacementInput &in)
{
    Placement out;
    // The remainder keeps the sign: 5 gives 1, while -1 stays -1, is flagged and takes the default
    // corner.
    const int r = in.rotation % 4;
    out.unexpectedRotation = r < 0;
    const float s = in.svgScale;
    const float pw = in.paperWidth;
    const float ph = in.paperHeight;
    const bool odd = (r % 2) != 0;

    const double angle = static_cast<double>(in.rotation) * M_PI / 2.0;
    const float c = static_cast<float>(std::cos(angle));
    const float sn = static_cast<float>(std::sin(angle));
    // After an odd number of quarter turns the document's x axis runs along the paper's height, so
    // the divisors swap.
    const float scaleX = 2.0f * s / (odd ? ph : pw);
    const float scaleY = 2.0f * s / (odd ? pw : ph);
    const Corner base = baseTranslation(r, s, in);
    const float tx = base.x + 2.0f * in.xOffset / pw;
    // yOffset counts up from the bottom edge while device y grows downwards, hence the minus: 50
    // mm on 200 mm paper moves the artwork by -0.5.
    const float ty = base.y - 2.0f * in.yOffset / ph;

    // translation x rotation x scale; column-major, z row and column zero.
    out.transform = {c * scaleX, sn * scaleX, 0.0f, 0.0f,  //
        -sn * scaleY, c * scaleY, 0.0f, 0.0f,  //
        0.0f, 0.0f, 0.0f, 0.0f,  //
        tx, ty, 0.0f, 1.0f};

    const float W = static_cast<float>(in.framebufferWidth);
    const float H = static_cast<float>(in.framebufferHeight);
    const float kx = W / pw;
    const float ky = H / ph;
    out.pixelsPerDocumentMM = s * (kx + ky) / 2.0f;

    // Reaches a pixel past every side, so the fragment shader's box tests reject nothing.
    const CullBox everything {-1.0f, W + 1.0f, -1.0f, H + 1.0f};
    if (in.useDocumentBounds) {
        const float a = odd ? s * in.documentHeight * ky : s * in.documentWidth * kx;
        const float b = odd ? s * in.documentWidth * kx : s * in.documentHeight * ky;
        // The rows are measured back from the bottom: with H = 1000, ky = 5, yOffset = 20 and b =
        // 300 they run from 599.5 to 900.5, half a pixel of slack included.
        out.drawingCullBox = {in.xOffset * kx - 0.5f, in.xOffset * kx + a + 0.5f,
            H - in.yOffset * ky - b - 0.5f, H - in.yOffset * ky + 0.5f};
    } else {
        out.drawingCullBox = everything;
    }
    out.marginCullBox = in.skipMarginColoring
        ? everything
        : CullBox {in.leftMargin * kx, W - in.rightMargin * kx, in.topMargin * ky, H - in.bottomMargin * ky};
    return out;
}

namespace {

bool hasGrid(const GridInput &in)
{
    // The positive interval also lets the line loops end; at zero, every multiple would stay at
    // the starting position.
    return in.intervalMM > 0.0f && in.paperWidth > 0.0f && in.paperHeight > 0.0f && in.framebufferWidth > 0
        && in.framebufferHeight > 0;
}

// Drops a line that rounding leaves just inside an edge.
constexpr float kEdgeAllowanceMM = 0.01f;

}  // namespace

std::vector<float> verticalGridLinesMM(const GridInput &in)
{
    std::vector<float> lines;
    if (!hasGrid(in))
        return lines;
    // Multiplying by i avoids adding up rounding errors. Paper 210 mm wide with a 10 mm interval
    // gives 10 to 200; 210 is the edge itself.
    for (int i = 1;; ++i) {
        const float x = static_cast<float>(i) * in.intervalMM;
        if (!(x < in.paperWidth - kEdgeAllowanceMM))
            break;
        lines.push_back(x);
    }
    return lines;
}

std::vector<float> horizontalGridLinesMM(const GridInput &in)
{
    std::vector<float> lines;
    if (!hasGrid(in))
        return lines;
    const float ph = in.paperHeight;
    const float I = in.intervalMM;
    if (!in.centerVertical) {
        // Whole multiples of the interval above the paper's bottom edge.
        for (int i = 1;; ++i) {
            const float y = ph - static_cast<float>(i) * I;
            if (!(y > kEdgeAllowanceMM))
                break;
            lines.push_back(y);
        }
        return lines;
    }
    // The result is not sorted: lines go from the middle up, then the middle, then down. For 297
    // mm and an interval of 50 that is 98.5, 48.5, 148.5, 198.5, 248.5.
    const float m = ph / 2.0f;
    for (int i = 1;; ++i) {
        const float y = m - static_cast<float>(i) * I;
        if (!(y > kEdgeAllowanceMM))
            break;
        lines.push_back(y);
    }
    lines.push_back(m);
    for (int i = 1;; ++i) {
        const float y = m + static_cast<float>(i) * I;
        if (!(y < ph - kEdgeAllowanceMM))
            break;
        lines.push_back(y);
    }
    return lines;
}

std::vector<float> gridLineVertices(const GridInput &in)
{
    std::vector<float> vertices;
    if (!hasGrid(in))
        return vertices;
    const float W = static_cast<float>(in.framebufferWidth);
    const float H = static_cast<float>(in.framebufferHeight);
    const float kx = W / in.paperWidth;
    const float ky = H / in.paperHeight;
    const float h = in.lineWidthPX * 0.5f;
    const auto push = [&vertices](std::initializer_list<float> xy) { vertices.insert(vertices.end(), xy); };
    for (const float x : verticalGridLinesMM(in)) {
        // The quad straddles the line's centre: 10 mm at 4 pixels per mm with width 1 covers 39.5
        // to 40.5.
        const float c = x * kx;
        push({c - h, 0.0f, c + h, 0.0f, c + h, H, c - h, 0.0f, c + h, H, c - h, H});
    }
    for (const float y : horizontalGridLinesMM(in)) {
        const float c = y * ky;
        push({0.0f, c - h, W, c - h, W, c + h, 0.0f, c - h, W, c + h, 0.0f, c + h});
    }
    return vertices;
}

CaptureRect captureRect(double sceneX, double sceneY, double itemWidth, double itemHeight, double pixelRatio)
{
    return {static_cast<int>(sceneX * pixelRatio), static_cast<int>(sceneY * pixelRatio),
        static_cast<int>(itemWidth * pixelRatio), static_cast<int>(itemHeight * pixelRatio)};
}

}  // namespace BezierRendererLayout

}  // namespace rv::renderer
