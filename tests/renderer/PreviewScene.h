#pragma once

#include <QImage>
#include <QQuickWindow>

#include <atomic>
#include <memory>

#include "renderer/BezierGrouping.h"
#include "renderer/BezierRenderer.h"

namespace rv::test {

// A window showing one BezierRenderer over a paper drawn at a whole number of
// pixels per millimetre, for tests that read the preview's pixels.
class PreviewScene
{
public:
    PreviewScene(float paperWidthMM, float paperHeightMM, int pixelsPerMM);

    QQuickWindow &window() { return *m_window; }
    rv::renderer::BezierRenderer &item() { return *m_item; }
    rv::renderer::BezierGrouping &grouping() { return m_grouping; }

    // Shows the window and renders until a frame with everything handed
    // over has been presented; false when the window never drew.
    bool render();
    // Lets the window draw what the item asked for by itself, without
    // further updates from the test: a first frame, then frames until it
    // has been quiet for a while.
    void settle();
    QImage grab();

    // The pixel at a point given in millimetres from the paper's top left.
    QRgb pixelAtMM(const QImage &image, float uMM, float vMM) const;
    // True when some pixel within a pixel of that point is darker than 128
    // in every channel (thin lines land between pixels).
    bool darkNearMM(const QImage &image, float uMM, float vMM) const;
    bool reddishNearMM(const QImage &image, float uMM, float vMM) const;

private:
    // A loaded machine may take seconds over one frame.
    static constexpr int kFrameWaitMs = 30000;

    // Counted on the render thread; outlives the window that counts.
    std::atomic<int> m_framesSwapped {0};
    std::unique_ptr<QQuickWindow> m_window;
    rv::renderer::BezierRenderer *m_item = nullptr;
    rv::renderer::BezierGrouping m_grouping;
    int m_pixelsPerMM;
};

// A straight cubic from a to b in document millimetres.
rv::renderer::CurveVertex lineCurve(
    float ax, float ay, float bx, float by, std::uint32_t color = 0x000000, std::uint32_t colorIndex = 0);

// Fills the grouping with curves of one colour index per distinct index,
// sized and marked like the document controller's fill.
void fillGrouping(rv::renderer::BezierGrouping &grouping, std::vector<rv::renderer::CurveVertex> curves,
    float documentWidth, float documentHeight, int colorCount = 1);

}  // namespace rv::test
