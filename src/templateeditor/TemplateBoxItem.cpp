/*
 * Keeps the coloured strokes of one box and redraws them when the session, the render cache or a
 * stroke editor reports a change. These signals lead into refresh(), which rebuilds rectangles,
 * state and strokes, compares them with the previous values and then emits and repaints as needed;
 * paint() just reads the stored result. While the cache suppresses the box, the editor's published
 * polygons stand in for the cached strokes, and a saved copy bridges the time after the editor
 * stops. The texture size is handled apart from this, from the item's size and the window's pixel
 * ratio.
 */
#include "templateeditor/TemplateBoxItem.h"

#include "templateeditor/StrokeEditController.h"
#include "templateeditor/TemplateEditSession.h"

#include <QPainter>
#include <QPen>
#include <QQuickWindow>
#include <QSize>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace rv::templateeditor {

namespace {

#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
constexpr QEvent::Type kDevicePixelRatioChange = QEvent::DevicePixelRatioChange;
#else
// Sent from Qt 6.6 on; before that the window's screen change is all there is.
constexpr QEvent::Type kDevicePixelRatioChange = QEvent::Type(222);
#endif

// The painted item's texture never exceeds this many device pixels on its longer side.
constexpr double kMaxTextureSide = 4096.0;

bool fuzzyEqual(double a, double b)
{
    // qFuzzyCompare is relative, so zero would never match a tiny value; with a zero on either
    // side the difference is tested instead, and 0 equals 1e-13.
    if (a == 0.0 || b == 0.0)
        return qFuzzyIsNull(a - b);
    return qFuzzyCompare(a, b);
}

bool fuzzyEqual(const QPointF &a, const QPointF &b)
{
    return fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y());
}

bool fuzzyEqual(const QRectF &a, const QRectF &b)
{
    return fuzzyEqual(a.topLeft(), b.topLeft()) && fuzzyEqual(a.width(), b.width())
        && fuzzyEqual(a.height(), b.height());
}

// A zero rectangle adds nothing.
void unite(QRectF &into, const QRectF &rect)
{
    // isNull() needs both width and height to be zero, so the flat bounds of a horizontal line
    // still extend the area.
    if (rect.isNull())
        return;
    into = into.united(rect);
}

}  // namespace

DprWatcher::DprWatcher(std::function<void()> callback, QObject *parent)
    : QObject(parent)
    , m_callback(std::move(callback))
{ }

bool DprWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == kDevicePixelRatioChange && m_callback)
        m_callback();
    return QObject::eventFilter(watched, event);
}

TemplateBoxItem::TemplateBoxItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_dprWatcher([this] { updateTextureSize(); })
{
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, &TemplateBoxItem::updateTextureSize);
    connect(this, &QQuickItem::heightChanged, this, &TemplateBoxItem::updateTextureSize);
    // The window is attached before the size is computed, because updateTextureSize() reads the
    // pixel ratio from m_window.
    connect(this, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) {
        attachWindow(window);
        updateTextureSize();
    });
    // A parent given to the constructor may have brought a window before windowChanged was
    // connected.
    if (window())
        attachWindow(window());
}

TemplateBoxItem::~TemplateBoxItem()
{
    disconnectSession();
    disconnectEditor();
    m_strokeEditor.clear();
    QObject::disconnect(m_screenConnection);
    if (m_window)
        m_window->removeEventFilter(&m_dprWatcher);
    // Base class destructors can still emit signals such as windowChanged, whose handlers use
    // members that are gone by then. This call cuts everything connected to the item's own
    // signals.
    disconnect();
}

TemplateEditSession *TemplateBoxItem::session() const
{
    return m_session.data();
}

void TemplateBoxItem::setSession(TemplateEditSession *session)
{
    // Null is not short-circuited: m_session also reads null once its session has been destroyed,
    // and the bindings still have to be cleared.
    if (m_session && m_session == session)
        return;
    disconnectSession();
    m_session = session;
    if (session) {
        m_sessionConnections << connect(
            session, &TemplateEditSession::itemChanged, this, [this](const QString &id) {
                if (id == m_itemId)
                    refresh(false);
            });
        m_sessionConnections << connect(
            session, &TemplateEditSession::itemsChanged, this, [this] { refresh(false); });
        m_sessionConnections << connect(
            session, &TemplateEditSession::pageChanged, this, [this] { refresh(false); });
        m_sessionConnections << connect(
            session, &TemplateEditSession::editingChanged, this, &TemplateBoxItem::bindStrokeEditor);
        TemplateBoxRenderCache *cache = &session->renderCache();
        m_sessionConnections << connect(
            cache, &TemplateBoxRenderCache::itemChanged, this, [this](const QString &id) {
                if (id == m_itemId)
                    refresh(true);
            });
        // While editor strokes show, the cache's results for the box stay out of sight.
        m_sessionConnections << connect(
            cache, &TemplateBoxRenderCache::suppressedItemChanged, this, [this](const QString &id) {
                // m_livePublishCount stays at -1 unless liveStrokes() found a result to show, even
                // one without strokes.
                if (id == m_itemId && m_livePublishCount < 0)
                    refresh(true);
            });
        m_sessionConnections << connect(
            session, &QObject::destroyed, this, &TemplateBoxItem::onSessionDestroyed);
    }
    bindStrokeEditor();
    emit sessionChanged();
}

void TemplateBoxItem::setItemId(const QString &id)
{
    if (id == m_itemId)
        return;
    m_itemId = id;
    // Rebinding also refreshes, so the strokes of the new box are picked up here.
    bindStrokeEditor();
    emit itemIdChanged();
}

void TemplateBoxItem::setPxPerMm(double pxPerMm)
{
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(pxPerMm > 0.0) || qFuzzyCompare(pxPerMm, m_pxPerMm))
        return;
    m_pxPerMm = pxPerMm;
    emit pxPerMmChanged();
    // The scale is applied in paint() and the geometry is kept in mm, so a repaint is enough and
    // refresh() isn't needed.
    update();
}

void TemplateBoxItem::disconnectSession()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_sessionConnections))
        QObject::disconnect(connection);
    m_sessionConnections.clear();
}

void TemplateBoxItem::disconnectEditor()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_editorConnections))
        QObject::disconnect(connection);
    m_editorConnections.clear();
}

void TemplateBoxItem::onSessionDestroyed()
{
    // The session is cleared before refresh(), which then finds none and leaves the item without
    // strokes, entry or area.
    disconnectSession();
    disconnectEditor();
    m_strokeEditor.clear();
    m_session.clear();
    refresh(false);
    emit sessionChanged();
}

// Looks up whether the session's editor works on this box and follows it if so. Each path ends in
// a forced refresh(), so callers need none of their own.
void TemplateBoxItem::bindStrokeEditor()
{
    StrokeEditController *candidate = nullptr;
    if (m_session && m_session->strokeEdit() && m_session->strokeEdit()->boxId() == m_itemId)
        candidate = m_session->strokeEdit();
    // The second test catches the case where both pointers are null, so a missing candidate is
    // dealt with inside this block and candidate is non-null below it.
    if (candidate != m_strokeEditor.data() || !m_strokeEditor) {
        disconnectEditor();
        m_strokeEditor.clear();
        if (!candidate) {
            refresh(true);
            return;
        }
        // Strokes saved from an earlier editor must not show up for the new one. When there is no
        // candidate they are kept, to bridge the gap until the cache has its own render.
        m_cachedLive = {};
        m_strokeEditor = candidate;
    }
    // Connections are made once per editor; a further editingChanged for the same editor would
    // otherwise double them.
    if (m_editorConnections.isEmpty()) {
        m_editorConnections << connect(
            candidate, &StrokeEditController::geometryChanged, this, [this] { refresh(false); });
        // The last strokes stay on show until the cache's own render replaces them.
        m_editorConnections << connect(candidate, &QObject::destroyed, this, [this] {
            disconnectEditor();
            m_strokeEditor.clear();
            refresh(true);
        });
    }
    refresh(true);
}

// Takes the strokes from a running editor, else from the copy saved earlier, else gives nothing.
// refresh() must have set m_itemRectMm before the call, as the polygons are shifted by it.
QRectF TemplateBoxItem::liveStrokes(std::vector<TemplateBoxRenderCache::StrokeGroup> &strokes)
{
    if (m_strokeEditor && !m_strokeEditor->isStopped()) {
        const auto result = m_strokeEditor->publishedResult();
        // A failed result still counts if it carries polygons, and a successful one may have a
        // layout but no polygons. With anything else m_livePublishCount stays at -1, which makes
        // refresh() fall back to the entry's strokes.
        const bool usable = result && ((!result->failed && result->layout) || !result->polygons.isEmpty());
        if (!usable) {
            m_cachedLive = {};
            return {};
        }
        m_liveSerial = m_strokeEditor->instanceSerial();
        m_livePublishCount = m_strokeEditor->publishCount();
        QColor color = QColor::fromString(
            m_session->itemProperties(m_itemId).value(QStringLiteral("penColor")).toString());
        if (!color.isValid())
            color = Qt::black;
        QPainterPath path;
        // Published polygons are in page mm and stroke groups in box-local mm: with the box at
        // (20, 30), the point (25, 32) becomes (5, 2).
        const QPointF toLocal = -m_itemRectMm.topLeft();
        for (const QPolygonF &polygon : result->polygons) {
            if (!polygon.isEmpty())
                path.addPolygon(polygon.translated(toLocal));
        }
        // Saved even when the path is empty: the publish count that goes with it keeps a box whose
        // text was deleted blank, where the cache's older strokes would otherwise return.
        m_cachedLive = {color, path, path.boundingRect(), m_liveSerial, m_livePublishCount, true};
        if (path.isEmpty())
            return {};
        strokes.push_back({color, path});
        return m_cachedLive.bounds;
    }
    if (m_cachedLive.present) {
        m_liveSerial = m_cachedLive.serial;
        m_livePublishCount = m_cachedLive.publishCount;
        if (!m_cachedLive.path.isEmpty()) {
            strokes.push_back({m_cachedLive.color, m_cachedLive.path});
            return m_cachedLive.bounds;
        }
    }
    return {};
}

// The old values are noted first, then everything is rebuilt from the session and the cache, and
// the two are compared at the end to decide on signals and repainting.
void TemplateBoxItem::refresh(bool forceRepaint)
{
    const QRectF oldPaintRect = m_paintRectMm;
    const QPointF oldOffset = m_itemRectMm.topLeft() - m_paintRectMm.topLeft();
    const bool oldReady = ready();
    const bool oldFailed = failed();
    const bool oldHasEntry = m_hasEntry;
    const int oldState = m_state;
    const quint64 oldSerial = m_serial;
    const size_t oldGroups = m_strokes.size();
    const bool oldBackground = m_isBackground;
    const bool oldLive = m_live;
    const quint64 oldLiveSerial = m_liveSerial;
    const int oldLivePublishCount = m_livePublishCount;

    std::vector<TemplateBoxRenderCache::StrokeGroup> strokes;
    m_itemRectMm = QRectF();
    m_paintRectMm = QRectF();
    m_hasEntry = false;
    m_state = 0;
    m_serial = 0;
    m_live = false;
    m_liveSerial = 0;
    m_livePublishCount = -1;

    // A lambda, so that a missing session or box can leave the rebuild early and still reach the
    // comparison and signals below.
    [&] {
        if (!m_session || m_itemId.isEmpty())
            return;
        m_isBackground = m_itemId == TemplateBoxRenderCache::kBackgroundId;
        if (m_isBackground) {
            if (!m_session->hasBackground())
                return;
            m_itemRectMm = QRectF(0.0, 0.0, m_session->pageWidthMm(), m_session->pageHeightMm());
        } else {
            if (m_session->itemKind(m_itemId).isEmpty())
                return;
            m_itemRectMm = m_session->itemRectMm(m_itemId);
        }
        // Starting from the whole box, the painted area can grow with overflowing strokes but
        // never gets smaller than the box.
        QRectF local(0.0, 0.0, m_itemRectMm.width(), m_itemRectMm.height());
        const TemplateBoxRenderCache &cache = m_session->renderCache();
        const bool suppressed = !m_isBackground && cache.isSuppressed(m_itemId);
        if (const TemplateBoxRenderCache::Entry *entry = cache.entryFor(m_itemId)) {
            m_hasEntry = true;
            m_state = entry->state;
            m_serial = entry->serial;
            bool entryStrokes = true;
            if (suppressed) {
                m_live = true;
                unite(local, liveStrokes(strokes));
                // liveStrokes() has just set the count; below zero it had nothing to show, and the
                // cached drawing is used although the box is suppressed.
                entryStrokes = m_livePublishCount < 0;
            } else {
                // Once suppression has ended the saved strokes are dropped, so they can't reappear
                // the next time the box is suppressed.
                m_cachedLive = {};
            }
            if (entryStrokes) {
                strokes = entry->strokes;
                if (!m_isBackground && entry->boundsMm.width() > 0.0 && entry->boundsMm.height() > 0.0)
                    unite(local, entry->boundsMm);
            }
        } else if (suppressed) {
            m_live = true;
            unite(local, liveStrokes(strokes));
        } else {
            m_cachedLive = {};
        }
        // The background keeps to the page whatever its strokes cover. Another box grows: at (20,
        // 30), 40 by 10 mm, with strokes from x = -2 to 45, it gets local (-2, 0, 47, 10) and the
        // paint rectangle (18, 30, 47, 10).
        if (m_isBackground)
            m_paintRectMm = m_itemRectMm;
        else
            m_paintRectMm = QRectF(m_itemRectMm.topLeft() + local.topLeft(), local.size());
    }();
    // Stored before the signals go out, so that a handler sees strokes, rectangle and state that
    // belong together.
    m_strokes = std::move(strokes);

    if (!fuzzyEqual(oldPaintRect, m_paintRectMm))
        emit paintRectChanged();
    if (oldReady != ready() || oldFailed != failed())
        emit renderStateChanged();
    const QPointF offset = m_itemRectMm.topLeft() - m_paintRectMm.topLeft();
    // The position alone is left out: a box that only moves keeps its size and offset, and its
    // texture stays valid. The offset is compared because overflow can shift from one side to the
    // other at equal size.
    const bool repaint = forceRepaint || !fuzzyEqual(oldPaintRect.width(), m_paintRectMm.width())
        || !fuzzyEqual(oldPaintRect.height(), m_paintRectMm.height()) || !fuzzyEqual(oldOffset, offset)
        || oldHasEntry != m_hasEntry || oldState != m_state || oldSerial != m_serial
        || oldGroups != m_strokes.size() || oldBackground != m_isBackground || oldLive != m_live
        || oldLiveSerial != m_liveSerial || oldLivePublishCount != m_livePublishCount;
    if (repaint)
        update();
}

void TemplateBoxItem::paint(QPainter *painter)
{
    if (m_strokes.empty() || m_paintRectMm.width() <= 0.0 || m_paintRectMm.height() <= 0.0)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Scaling comes before the translation, so the offset is in mm: 2 mm at 10 pixels per mm moves
    // the strokes by 20 pixels.
    painter->scale(m_pxPerMm, m_pxPerMm);
    if (!m_isBackground)
        painter->translate(m_itemRectMm.topLeft() - m_paintRectMm.topLeft());
    painter->setBrush(Qt::NoBrush);
    for (const TemplateBoxRenderCache::StrokeGroup &group : m_strokes) {
        // Width 0: one device pixel at any zoom.
        painter->setPen(QPen(QBrush(group.color), 0.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(group.path);
    }
    painter->restore();
}

void TemplateBoxItem::updateTextureSize()
{
    const double w = width();
    const double h = height();
    if (w <= 0.0 || h <= 0.0) {
        setTextureSize(QSize(-1, -1));
        return;
    }
    const double dpr = m_window ? m_window->effectiveDevicePixelRatio() : 1.0;
    // The limit applies to device pixels. An item of 6000 by 1000 at ratio 1.5 has 9000 on its
    // long side, so s is about 0.455 and the texture becomes 2730 by 455, which is 4095 device
    // pixels wide.
    const double longest = std::max(w, h) * dpr;
    if (longest <= kMaxTextureSide) {
        // The scene graph applies the device pixel ratio itself.
        setTextureSize(QSize(int(w + 0.5), int(h + 0.5)));
        return;
    }
    const double s = kMaxTextureSide / longest;
    // Rounding down keeps the result within the limit, and the minimum of 1 keeps a very thin item
    // from getting a side of zero.
    setTextureSize(QSize(std::max(1, int(std::floor(s * w))), std::max(1, int(std::floor(s * h)))));
}

void TemplateBoxItem::attachWindow(QQuickWindow *window)
{
    // The old window is let go first, so that just one window at a time can trigger a resize; a
    // null window, when the item leaves its scene, ends here.
    QObject::disconnect(m_screenConnection);
    if (m_window)
        m_window->removeEventFilter(&m_dprWatcher);
    m_window = window;
    if (!window)
        return;
    m_screenConnection = connect(window, &QWindow::screenChanged, this, &TemplateBoxItem::updateTextureSize);
    window->installEventFilter(&m_dprWatcher);
}

}  // namespace rv::templateeditor
