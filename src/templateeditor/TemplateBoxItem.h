#pragma once

// Paints one box of an edit session on the editor canvas: a text box, an SVG
// object or the background, as the box render cache drew it, or, while the
// box's text is edited in place, as the stroke edit controller last published
// it. The item covers the page area its strokes reach, which may be larger
// than the box when text overflows.

#include "templateeditor/TemplateBoxRenderCache.h"

#include <QColor>
#include <QEvent>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

class QQuickWindow;

namespace rv::templateeditor {

class StrokeEditController;
class TemplateEditSession;

// Calls back when the watched object's device pixel ratio changes; never
// consumes the event.
class DprWatcher : public QObject
{
    Q_OBJECT

public:
    explicit DprWatcher(std::function<void()> callback, QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_callback;
};

class TemplateBoxItem : public QQuickPaintedItem
{
    Q_OBJECT
    Q_MOC_INCLUDE("templateeditor/TemplateEditSession.h")
    Q_PROPERTY(TemplateEditSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)
    Q_PROPERTY(double pxPerMm READ pxPerMm WRITE setPxPerMm NOTIFY pxPerMmChanged)
    Q_PROPERTY(QRectF paintRectMm READ paintRectMm NOTIFY paintRectChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY renderStateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY renderStateChanged)

public:
    explicit TemplateBoxItem(QQuickItem *parent = nullptr);
    ~TemplateBoxItem() override;

    TemplateEditSession *session() const;
    void setSession(TemplateEditSession *session);
    QString itemId() const { return m_itemId; }
    void setItemId(const QString &id);
    double pxPerMm() const { return m_pxPerMm; }
    void setPxPerMm(double pxPerMm);
    QRectF paintRectMm() const { return m_paintRectMm; }
    bool ready() const { return m_hasEntry && m_state == TemplateBoxRenderCache::Ready; }
    bool failed() const { return m_hasEntry && m_state == TemplateBoxRenderCache::Failed; }

    void paint(QPainter *painter) override;

signals:
    void sessionChanged();
    void itemIdChanged();
    void pxPerMmChanged();
    void paintRectChanged();
    void renderStateChanged();

private:
    struct LiveStrokes
    {
        QColor color;
        QPainterPath path;
        QRectF bounds;
        quint64 serial = 0;
        int publishCount = -1;
        bool present = false;
    };

    void disconnectSession();
    void disconnectEditor();
    void bindStrokeEditor();
    void refresh(bool forceRepaint);
    // Adds the editor's strokes as a group; their bounds in box-local mm.
    QRectF liveStrokes(std::vector<TemplateBoxRenderCache::StrokeGroup> &strokes);
    void onSessionDestroyed();
    void updateTextureSize();
    void attachWindow(QQuickWindow *window);

    QPointer<TemplateEditSession> m_session;
    QString m_itemId;
    double m_pxPerMm = 1.0;
    std::vector<TemplateBoxRenderCache::StrokeGroup> m_strokes;
    QRectF m_itemRectMm;
    QRectF m_paintRectMm;
    bool m_isBackground = false;
    bool m_hasEntry = false;
    int m_state = 0;
    quint64 m_serial = 0;
    bool m_live = false;
    quint64 m_liveSerial = 0;
    int m_livePublishCount = -1;
    QList<QMetaObject::Connection> m_sessionConnections;
    QPointer<StrokeEditController> m_strokeEditor;
    QList<QMetaObject::Connection> m_editorConnections;
    LiveStrokes m_cachedLive;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_screenConnection;
    DprWatcher m_dprWatcher;
};

}  // namespace rv::templateeditor
