/*
 * Draws curves in a real window and reads the pixels back at positions given in millimetres. The
 * window measures the paper size times the pixels per millimetre, so the lookups need only a
 * multiplication. The render thread counts swapped frames in an atomic, and both render() and
 * settle() wait on that count. A test fills the grouping, renders, then grabs an image and passes
 * it to the pixel lookups. settle() neither shows the window nor requests a frame, so it needs a
 * window that is already visible.
 */
#include "PreviewScene.h"

#include <QGuiApplication>
#include <QSGRendererInterface>
#include <QTest>

#include <cmath>

namespace rv::test {

PreviewScene::PreviewScene(float paperWidthMM, float paperHeightMM, int pixelsPerMM)
    : m_pixelsPerMM(pixelsPerMM)
{
    // The graphics API has to be chosen before the first QQuickWindow is created, so this precedes
    // make_unique.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    m_window = std::make_unique<QQuickWindow>();
    // Rounding, not truncating, keeps a product that falls just below a whole number from losing a
    // pixel.
    const int width = static_cast<int>(std::lround(paperWidthMM * static_cast<float>(pixelsPerMM)));
    const int height = static_cast<int>(std::lround(paperHeightMM * static_cast<float>(pixelsPerMM)));
    m_window->resize(width, height);
    m_window->setColor(Qt::gray);
    // The content item is the parent, so the window takes the item down with it and m_item stays a
    // plain pointer.
    m_item = new rv::renderer::BezierRenderer(m_window->contentItem());
    m_item->setSize(QSizeF(width, height));
    m_item->setBezierGrouping(&m_grouping);
    // Frames are swapped on the render thread: a spy's wait there can be
    // ended early by a swap it already counted, so they are counted instead.
    QObject::connect(
        m_window.get(), &QQuickWindow::frameSwapped, m_window.get(), [this] { ++m_framesSwapped; },
        Qt::DirectConnection);
}

bool PreviewScene::render()
{
    if (!m_window->isVisible()) {
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get(), kFrameWaitMs))
            return false;
    }
    // The first pass initialises, a renderScale change costs one more; a
    // few frames settle everything the item handed over.
    for (int frame = 0; frame < 4; ++frame) {
        // The count is read before update(), so a frame swapped right after the request cannot be
        // missed.
        const int before = m_framesSwapped;
        m_item->update();
        if (!QTest::qWaitFor([&] { return m_framesSwapped > before; }, kFrameWaitMs))
            return false;
    }
    return true;
}

void PreviewScene::settle()
{
    int before = m_framesSwapped;
    // When no first frame arrives within the limit this returns without telling the caller.
    if (!QTest::qWaitFor([&] { return m_framesSwapped > before; }, kFrameWaitMs))
        return;
    // Ends once a full 300 ms pass without a swap. There is no overall limit, so the item has to
    // come to rest by itself.
    do {
        before = m_framesSwapped;
        QTest::qWait(300);
    } while (m_framesSwapped != before);
}

QImage PreviewScene::grab()
{
    return m_window->grabWindow().convertToFormat(QImage::Format_RGB32);
}

// Truncates to the pixel holding the point: 10.4 mm at 2 pixels per millimetre is pixel 20. The
// point must lie on the image, as nothing is checked here.
QRgb PreviewScene::pixelAtMM(const QImage &image, float uMM, float vMM) const
{
    return image.pixel(static_cast<int>(uMM * static_cast<float>(m_pixelsPerMM)),
        static_cast<int>(vMM * static_cast<float>(m_pixelsPerMM)));
}

namespace {

// Tests the 3x3 block around the point: 10 mm at 2 pixels per millimetre looks at pixels 19 to 21
// each way. Positions off the image are skipped, so at the corner (0, 0) four pixels remain.
template <typename Test> bool anyNear(const QImage &image, float uMM, float vMM, int pixelsPerMM, Test test)
{
    const int cx = static_cast<int>(uMM * static_cast<float>(pixelsPerMM));
    const int cy = static_cast<int>(vMM * static_cast<float>(pixelsPerMM));
    for (int y = cy - 1; y <= cy + 1; ++y) {
        for (int x = cx - 1; x <= cx + 1; ++x) {
            if (image.valid(x, y) && test(image.pixel(x, y)))
                return true;
        }
    }
    return false;
}

}  // namespace

bool PreviewScene::darkNearMM(const QImage &image, float uMM, float vMM) const
{
    return anyNear(image, uMM, vMM, m_pixelsPerMM,
        [](QRgb p) { return qRed(p) < 128 && qGreen(p) < 128 && qBlue(p) < 128; });
}

bool PreviewScene::reddishNearMM(const QImage &image, float uMM, float vMM) const
{
    // A high red value is not enough: the window's grey background has red 160 too, and only the
    // limits on green and blue rule it out.
    return anyNear(image, uMM, vMM, m_pixelsPerMM,
        [](QRgb p) { return qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110; });
}

rv::renderer::CurveVertex lineCurve(
    float ax, float ay, float bx, float by, std::uint32_t color, std::uint32_t colorIndex)
{
    rv::renderer::CurveVertex curve;
    curve.controlPoint0 = {ax, ay};
    // Inner control points at the thirds make the cubic a straight line run at even speed: from x
    // = 20 to 280 they lie near 106.7 and 193.3.
    curve.controlPoint1 = {ax + (bx - ax) / 3.0f, ay + (by - ay) / 3.0f};
    curve.controlPoint2 = {ax + 2.0f * (bx - ax) / 3.0f, ay + 2.0f * (by - ay) / 3.0f};
    curve.controlPoint3 = {bx, by};
    curve.color = color;
    curve.strokeIndex = colorIndex;
    return curve;
}

void fillGrouping(rv::renderer::BezierGrouping &grouping, std::vector<rv::renderer::CurveVertex> curves,
    float documentWidth, float documentHeight, int colorCount)
{
    grouping.curves = std::move(curves);
    grouping.colorCount = colorCount;
    grouping.layerCount = 1;
    grouping.groupCount = 1;
    grouping.resetEnabledBits();
    grouping.documentWidth = documentWidth;
    grouping.documentHeight = documentHeight;
    grouping.geometryCurrent = true;
    grouping.curvesDirty = true;
    grouping.enablementDirty = true;
}

}  // namespace rv::test
