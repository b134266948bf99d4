#pragma once

// The view mathematics of the template editor's canvas: from the size of the
// page area on screen and the template page's size it keeps the zoom and the
// scroll position, maps between view pixels and page millimetres, and turns
// pointer drags into rectangles. It edits nothing; the canvas hands the
// results to the edit session.

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QTimer>

namespace rv::templateeditor {

class TemplateCanvasView : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double viewportWidth READ viewportWidth WRITE setViewportWidth NOTIFY viewChanged)
    Q_PROPERTY(double viewportHeight READ viewportHeight WRITE setViewportHeight NOTIFY viewChanged)
    Q_PROPERTY(double pageWidthMm READ pageWidthMm WRITE setPageWidthMm NOTIFY viewChanged)
    Q_PROPERTY(double pageHeightMm READ pageHeightMm WRITE setPageHeightMm NOTIFY viewChanged)
    Q_PROPERTY(double viewScale READ viewScale NOTIFY viewChanged)
    Q_PROPERTY(double offsetX READ offsetX NOTIFY viewChanged)
    Q_PROPERTY(double offsetY READ offsetY NOTIFY viewChanged)
    Q_PROPERTY(double pxPerMm READ pxPerMm NOTIFY viewChanged)
    Q_PROPERTY(double renderPxPerMm READ renderPxPerMm NOTIFY renderPxPerMmChanged)
    Q_PROPERTY(int zoomPercent READ zoomPercent NOTIFY viewChanged)

public:
    // The resize handles of a selected item.
    enum Handle {
        HandleTopLeft = 0,
        HandleTop = 1,
        HandleTopRight = 2,
        HandleRight = 3,
        HandleBottomRight = 4,
        HandleBottom = 5,
        HandleBottomLeft = 6,
        HandleLeft = 7
    };
    Q_ENUM(Handle)

    // Pixels per millimetre at 100 % (96 px per inch).
    static constexpr double kPxPerMmAt100 = 96.0 / 25.4;

    explicit TemplateCanvasView(QObject *parent = nullptr);

    double viewportWidth() const { return m_viewportWidth; }
    double viewportHeight() const { return m_viewportHeight; }
    double pageWidthMm() const { return m_pageWidthMm; }
    double pageHeightMm() const { return m_pageHeightMm; }
    // Anything but a finite positive size counts as 0.
    void setViewportWidth(double px);
    void setViewportHeight(double px);
    void setPageWidthMm(double mm);
    void setPageHeightMm(double mm);

    // Zoom relative to the fitted page.
    double viewScale() const { return m_viewScale; }
    // The page's top-left corner in the viewport.
    double offsetX() const { return m_offsetX; }
    double offsetY() const { return m_offsetY; }
    double pxPerMm() const;
    // The scale the stroke renders were last asked for; follows pxPerMm once
    // a zoom has rested, so a wheel zoom repaints once.
    double renderPxPerMm() const { return m_renderPxPerMm; }
    int zoomPercent() const;

    Q_INVOKABLE void fit();
    Q_INVOKABLE void fitWidth();
    Q_INVOKABLE void setZoomPercent(int percent);
    // Keeps the page point under (x, y) where it is, unless the page would
    // leave the viewport.
    Q_INVOKABLE void zoomAtPoint(double factor, double x, double y);
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    // 100 %, which may lie beyond the zoom range of a very large page.
    Q_INVOKABLE void actualSize();
    Q_INVOKABLE void panBy(double dx, double dy);

    Q_INVOKABLE QPointF viewToMm(double x, double y) const;
    Q_INVOKABLE QPointF mmToView(double xMm, double yMm) const;
    Q_INVOKABLE QRectF mmRectToView(const QRectF &rectMm) const;
    // Normalised, in millimetres.
    Q_INVOKABLE QRectF dragRectMm(const QPointF &a, const QPointF &b) const;
    Q_INVOKABLE bool isClick(const QPointF &a, const QPointF &b) const;
    // The start rectangle with the handle's edges moved; neither normalised
    // nor bounded, which is the session's work.
    Q_INVOKABLE QRectF resizedRect(const QRectF &startMm, int handle, double dxMm, double dyMm) const;
    // The corner a resize keeps fixed, as a TemplateEditSession::Anchor.
    Q_INVOKABLE int anchorForHandle(int handle) const;
    Q_INVOKABLE double nudgeStepMm(bool shift) const;

signals:
    void viewChanged();
    void renderPxPerMmChanged();

private:
    bool isValid() const;
    double fitPxPerMm() const;
    // The zoom range, widened to keep a scale that lies outside it already.
    double clampedScale(double scale) const;
    void setSize(double &field, double value);
    void placeOffset(double wantedX, double wantedY);
    void applyFit();
    void settleRender();
    void renderNow();
    void setRenderPxPerMm(double value);

    double m_viewportWidth = 0.0;
    double m_viewportHeight = 0.0;
    double m_pageWidthMm = 0.0;
    double m_pageHeightMm = 0.0;
    double m_viewScale = 1.0;
    double m_offsetX = 0.0;
    double m_offsetY = 0.0;
    double m_renderPxPerMm = 0.0;
    QTimer m_renderTimer;
};

}  // namespace rv::templateeditor
