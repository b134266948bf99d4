#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickFramebufferObject>
#include <QString>

#include <functional>

#include "renderer/BezierRendererFBO.h"

namespace rv::renderer {

class BezierGrouping;

// The page preview item: draws the bound BezierGrouping on a picture of the
// paper through BezierRendererFBO. QML places it over the paper rectangle and
// writes the drawing settings; the renderer takes them in its
// synchronisation step, so nothing here writes through a renderer.
class BezierRenderer : public QQuickFramebufferObject
{
    Q_OBJECT
    Q_PROPERTY(BezierGrouping *bezierGrouping READ bezierGrouping WRITE setBezierGrouping NOTIFY
            bezierGroupingChanged)
    Q_PROPERTY(unsigned renderGroup READ renderGroup WRITE setRenderGroup)
    Q_PROPERTY(float paperWidth READ paperWidth WRITE setPaperWidth)
    Q_PROPERTY(float paperHeight READ paperHeight WRITE setPaperHeight)
    Q_PROPERTY(unsigned rotation READ rotation WRITE setRotation)
    Q_PROPERTY(float leftMargin READ leftMargin WRITE setLeftMargin)
    Q_PROPERTY(float rightMargin READ rightMargin WRITE setRightMargin)
    Q_PROPERTY(float topMargin READ topMargin WRITE setTopMargin)
    Q_PROPERTY(float bottomMargin READ bottomMargin WRITE setBottomMargin)
    Q_PROPERTY(bool scaleToPaper READ scaleToPaper WRITE setScaleToPaper)
    Q_PROPERTY(bool centerSvg READ centerSvg WRITE setCenterSvg)
    Q_PROPERTY(float loadedFileWidth READ loadedFileWidth WRITE setLoadedFileWidth)
    Q_PROPERTY(float loadedFileHeight READ loadedFileHeight WRITE setLoadedFileHeight)
    Q_PROPERTY(float svgScale READ svgScale WRITE setSvgScale)
    Q_PROPERTY(float xOffset READ xOffset WRITE setXOffset)
    Q_PROPERTY(float yOffset READ yOffset WRITE setYOffset)
    Q_PROPERTY(bool useDocumentBounds READ useDocumentBounds WRITE setUseDocumentBounds)
    Q_PROPERTY(bool skipMarginColoring READ skipMarginColoring WRITE setSkipMarginColoring)
    Q_PROPERTY(float thinLineScale READ thinLineScale WRITE setThinLineScale)
    Q_PROPERTY(float renderScale READ renderScale WRITE setRenderScale NOTIFY renderScaleChanged)
    Q_PROPERTY(QString backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(bool showGrid READ showGrid WRITE setShowGrid)
    Q_PROPERTY(float gridIntervalMM READ gridIntervalMM WRITE setGridIntervalMM)
    Q_PROPERTY(bool gridCenterVertical READ gridCenterVertical WRITE setGridCenterVertical)
    Q_PROPERTY(float gridDimAlpha READ gridDimAlpha WRITE setGridDimAlpha)

public:
    explicit BezierRenderer(QQuickItem *parent = nullptr);

    Renderer *createRenderer() const override;

    // Where a captured picture goes: whoever owns the pictures binds it for
    // itself as the receiver (the document controller, when it takes this
    // item as its preview), so the renderer needs to know nothing above it.
    using PreviewPictureSink = std::function<void(QImage)>;
    void setPreviewPictureSink(QObject *receiver, PreviewPictureSink sink);

    // Captures the item's area of its window and hands the picture to the
    // sink bound for receiver; for any other receiver it goes nowhere, and
    // the capture still counts. targetWidth and targetHeight both above 0
    // scale it to fit inside them.
    Q_INVOKABLE bool captureAndEncodePreview(QObject *receiver, int targetWidth, int targetHeight);
    // Reads the page placement from the settings into the properties.
    Q_INVOKABLE void updateRenderSettings();

    // What the renderer takes in its synchronisation step.
    const BezierRenderSettings &renderSettings() const { return m_settings; }

    BezierGrouping *bezierGrouping() const { return m_grouping; }
    void setBezierGrouping(BezierGrouping *grouping);
    unsigned renderGroup() const { return m_settings.renderGroup; }
    void setRenderGroup(unsigned value) { m_settings.renderGroup = value; }
    float paperWidth() const { return m_settings.paperWidth; }
    void setPaperWidth(float value) { m_settings.paperWidth = value; }
    float paperHeight() const { return m_settings.paperHeight; }
    void setPaperHeight(float value) { m_settings.paperHeight = value; }
    unsigned rotation() const { return m_settings.rotation; }
    void setRotation(unsigned value) { m_settings.rotation = value; }
    float leftMargin() const { return m_settings.leftMargin; }
    void setLeftMargin(float value) { m_settings.leftMargin = value; }
    float rightMargin() const { return m_settings.rightMargin; }
    void setRightMargin(float value) { m_settings.rightMargin = value; }
    float topMargin() const { return m_settings.topMargin; }
    void setTopMargin(float value) { m_settings.topMargin = value; }
    float bottomMargin() const { return m_settings.bottomMargin; }
    void setBottomMargin(float value) { m_settings.bottomMargin = value; }
    bool scaleToPaper() const { return m_settings.scaleToPaper; }
    void setScaleToPaper(bool value) { m_settings.scaleToPaper = value; }
    bool centerSvg() const { return m_settings.centerSvg; }
    void setCenterSvg(bool value) { m_settings.centerSvg = value; }
    float loadedFileWidth() const { return m_settings.loadedFileWidth; }
    void setLoadedFileWidth(float value) { m_settings.loadedFileWidth = value; }
    float loadedFileHeight() const { return m_settings.loadedFileHeight; }
    void setLoadedFileHeight(float value) { m_settings.loadedFileHeight = value; }
    float svgScale() const { return m_settings.svgScale; }
    void setSvgScale(float value) { m_settings.svgScale = value; }
    float xOffset() const { return m_settings.xOffset; }
    void setXOffset(float value) { m_settings.xOffset = value; }
    float yOffset() const { return m_settings.yOffset; }
    void setYOffset(float value) { m_settings.yOffset = value; }
    bool useDocumentBounds() const { return m_settings.useDocumentBounds; }
    void setUseDocumentBounds(bool value) { m_settings.useDocumentBounds = value; }
    bool skipMarginColoring() const { return m_settings.skipMarginColoring; }
    void setSkipMarginColoring(bool value) { m_settings.skipMarginColoring = value; }
    float thinLineScale() const { return m_settings.thinLineScale; }
    void setThinLineScale(float value) { m_settings.thinLineScale = value; }
    float renderScale() const { return m_settings.renderScale; }
    void setRenderScale(float value);
    QString backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QString &value);
    bool showGrid() const { return m_settings.showGrid; }
    void setShowGrid(bool value);
    float gridIntervalMM() const { return m_settings.gridIntervalMM; }
    void setGridIntervalMM(float value);
    bool gridCenterVertical() const { return m_settings.gridCenterVertical; }
    void setGridCenterVertical(bool value);
    float gridDimAlpha() const { return m_settings.gridDimAlpha; }
    void setGridDimAlpha(float value);

signals:
    // The notify signal of bezierGrouping; never emitted.
    void bezierGroupingChanged(BezierGrouping *grouping);
    void renderScaleChanged();

private:
    void loadSettings();

    QPointer<BezierGrouping> m_grouping;
    BezierRenderSettings m_settings;
    QString m_backgroundColor = QStringLiteral("#FFFFFF");
    QPointer<QObject> m_pictureReceiver;
    PreviewPictureSink m_pictureSink;
    // Set once the scene graph asked for a renderer; the renderer itself
    // belongs to the scene graph.
    mutable bool m_rendererMade = false;
};

}  // namespace rv::renderer
