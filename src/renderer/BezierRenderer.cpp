/*
 * Holds the GUI side of the page preview: setters and the settings store write into one
 * BezierRenderSettings value, and update() schedules a frame in which the renderer copies it. No
 * GL call is made here. createRenderer() loads the stored placement when the scene graph asks for
 * a renderer, and updateRenderSettings() repeats that load on request afterwards. Picture capture
 * is separate from this flow: it grabs the window, crops it to the item and passes the result to
 * the bound sink.
 */
#include "renderer/BezierRenderer.h"

#include <QImage>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "renderer/BezierGrouping.h"
#include "renderer/BezierRendererLayout.h"
#include "renderer/BezierRendererLog.h"
#include "settings/JSettings.h"

namespace rv::renderer {

Q_LOGGING_CATEGORY(logRenderer, "rivvel.renderer", QtInfoMsg)

BezierRenderer::BezierRenderer(QQuickItem *parent)
    : QQuickFramebufferObject(parent)
{
    setFlag(ItemHasContents, true);
    // The framebuffer is renderScale times the item's pixel size; the
    // renderer asks for a new one itself when that size changes.
    setTextureFollowsItemSize(false);
    update();
}

QQuickFramebufferObject::Renderer *BezierRenderer::createRenderer() const
{
    // The GUI thread waits while this runs on the render thread.
    auto *renderer = new BezierRendererFBO;
    m_rendererMade = true;
    // createRenderer() is const in the base class, so the const_cast is what lets the load write
    // m_settings; m_rendererMade gets by with being mutable.
    const_cast<BezierRenderer *>(this)->loadSettings();
    return renderer;
}

void BezierRenderer::setBezierGrouping(BezierGrouping *grouping)
{
    // The item does not own the grouping. The QPointer turns null when the grouping is destroyed,
    // and the renderer then sees no grouping at its next synchronisation.
    m_grouping = grouping;
}

void BezierRenderer::setRenderScale(float value)
{
    // Anything but a finite scale of at least 1 would ask for a framebuffer
    // of no sensible size.
    value = std::isfinite(value) ? std::max(value, 1.0f) : 1.0f;
    // 0.5, NaN and infinity have all become 1 by now, so writing one of them to an item already at
    // 1 schedules no frame and emits nothing.
    if (value == m_settings.renderScale)
        return;
    m_settings.renderScale = value;
    update();
    emit renderScaleChanged();
}

void BezierRenderer::setBackgroundColor(const QString &value)
{
    m_backgroundColor = value;
    const QColor parsed(value);
    // Text that QColor cannot parse draws white, while the getter still returns the text as
    // written.
    m_settings.backgroundColor = parsed.isValid() ? parsed : QColor(0xFF, 0xFF, 0xFF);
    update();
}

void BezierRenderer::setShowGrid(bool value)
{
    m_settings.showGrid = value;
    update();
}

void BezierRenderer::setGridIntervalMM(float value)
{
    m_settings.gridIntervalMM = value;
    update();
}

void BezierRenderer::setGridCenterVertical(bool value)
{
    m_settings.gridCenterVertical = value;
    update();
}

void BezierRenderer::setGridDimAlpha(float value)
{
    m_settings.gridDimAlpha = value;
    update();
}

void BezierRenderer::updateRenderSettings()
{
    // Before a renderer exists there is nothing to refresh: createRenderer() loads the same
    // settings itself.
    if (!m_rendererMade)
        return;
    loadSettings();
    update();
}

void BezierRenderer::loadSettings()
{
    const auto settings = std::make_unique<settings::JSettings>();
    m_settings.paperWidth = settings->paperX();
    m_settings.paperHeight = settings->paperY();
    m_settings.rotation = static_cast<unsigned>(settings->svgRotation());
    m_settings.leftMargin = settings->xMargin();
    m_settings.rightMargin = settings->xMarginRight();
    m_settings.topMargin = settings->yMargin();
    m_settings.bottomMargin = settings->yMarginBottom();
    m_settings.scaleToPaper = settings->scaleToMaterial();
    m_settings.centerSvg = settings->centerOnMaterial();
    m_settings.svgScale = settings->svgScale();
    m_settings.xOffset = settings->svgXoffset();
    m_settings.yOffset = settings->svgYoffset();
    m_settings.useDocumentBounds = settings->useDocumentBounds();
    m_backgroundColor = settings->paperBackgroundColor();
    const QColor parsed(m_backgroundColor);
    m_settings.backgroundColor = parsed.isValid() ? parsed : QColor(0xFF, 0xFF, 0xFF);
    m_settings.showGrid = settings->showPreviewGrid();
}

void BezierRenderer::setPreviewPictureSink(QObject *receiver, PreviewPictureSink sink)
{
    m_pictureReceiver = receiver;
    m_pictureSink = std::move(sink);
}

bool BezierRenderer::captureAndEncodePreview(QObject *receiver, int targetWidth, int targetHeight)
{
    QQuickWindow *shown = window();
    if (!shown)
        return false;
    const QPointF corner = mapToScene(QPointF(0.0, 0.0));
    const QImage whole = shown->grabWindow();
    if (whole.isNull())
        return false;
    // The corner and size are in device-independent units while the grab is in device pixels,
    // hence the ratio.
    const auto crop = BezierRendererLayout::captureRect(
        corner.x(), corner.y(), width(), height(), shown->devicePixelRatio());
    QImage picture = whole.copy(crop.left, crop.top, crop.width, crop.height);
    if (picture.isNull())
        return false;
    // The aspect ratio wins over the target: 1000 x 500 fitted into 200 x 200 gives 200 x 100.
    if (targetWidth > 0 && targetHeight > 0 && picture.size() != QSize(targetWidth, targetHeight))
        picture = picture.scaled(targetWidth, targetHeight, Qt::KeepAspectRatio, Qt::FastTransformation);
    // Whether anyone took the picture does not change the answer.
    if (receiver && receiver == m_pictureReceiver && m_pictureSink)
        m_pictureSink(std::move(picture));
    return true;
}

}  // namespace rv::renderer
