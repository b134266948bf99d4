/*
 * Keeps the state of one box edit in a QObject that views read through properties and feed through
 * invokable calls. Two growing revisions go into a key, and that key decides whether a finished
 * render may replace the published result and layout. Input that meets a stale layout waits as
 * QueuedInput until the geometry is current again. A stopped controller can't be restarted, so a
 * new edit needs a new instance.
 */
#pragma once

// Drives the in-place edit of one text box drawn in stroke glyphs. The
// session's edit document stays the text model; the controller follows its
// changes and the input method's preedit, renders the box from them in the
// background, keeps the newest result that still matches the edit, and
// answers what needs the stroke geometry: caret and selection rectangles,
// presses, drags and line moves. While the box renders too slowly, failed or
// is cut off it stays in native mode, where the TextEdit shows plain text.

#include "templateeditor/EditedBoxRender.h"
#include "templateeditor/StrokeEditLayout.h"
#include "templateeditor/StrokeEditSource.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QInputMethodEvent;
class QQuickTextDocument;
class QTextDocument;

namespace rv::templateeditor {

class TemplateBoxRenderCache;
class TemplateEditHost;

// Holds the source and host as plain pointers. The source's end is noticed through
// m_sourceLifetime, but the host isn't tracked and must live at least until the controller is
// stopped.
class StrokeEditController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool geometryCurrent READ geometryCurrent NOTIFY geometryChanged)
    Q_PROPERTY(bool nativeMode READ nativeMode NOTIFY modeChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY modeChanged)
    Q_PROPERTY(QRectF caretRect READ caretRect NOTIFY overlayChanged)
    Q_PROPERTY(QVariantList selectionRects READ selectionRects NOTIFY overlayChanged)

public:
    // Bits that can be set together; stroke mode needs all of them clear.
    enum Reason { Slow = 1, Failed = 2, Truncated = 4 };
    Q_ENUM(Reason)

    using RenderFunction
        = std::function<rv::text::TextRenderResult(const std::string &, const rv::text::TextRenderRequest &)>;
    using Clock = std::function<std::int64_t()>;

    StrokeEditController(StrokeEditSource *source, TemplateEditHost *host, const QString &boxId,
        QObject *parent = nullptr, double pxPerMm = 1.0);
    ~StrokeEditController() override;

    bool geometryCurrent() const { return m_geometryCurrent; }
    // Also true once stopped, whatever the reasons say.
    bool nativeMode() const { return m_stopped || reasons() != 0; }
    QString statusText() const;
    QRectF caretRect() const { return m_caretRect; }
    QVariantList selectionRects() const { return m_selectionRects; }

    Q_INVOKABLE void setForcedReasonsForTest(int reasons);
    // To be called after an input event has been handled, since setPreedit() by itself starts no
    // render.
    Q_INVOKABLE void afterInputProcessed();
    Q_INVOKABLE void cursorChanged(int pos, int anchor);
    Q_INVOKABLE void queuePress(const QPointF &px, int modifiers, int clickCount);
    Q_INVOKABLE void queueDrag(const QPointF &px);
    Q_INVOKABLE bool queueNavigation(int standardKey, bool select);
    Q_INVOKABLE void setLayoutPxPerMm(double pxPerMm);

    void attachDocument(QQuickTextDocument *document);
    void attachDocument(QTextDocument *document);
    void refresh();
    void stop();
    void setPreedit(const QInputMethodEvent &event);

    // Null before the first result, and possibly stale or invalid later, so check
    // geometryCurrent() and layoutValid() before relying on it. A holder keeps its copy intact
    // when a newer layout replaces it here.
    std::shared_ptr<const StrokeEditLayout> layout() const { return m_layout; }
    std::shared_ptr<const StrokeEditResult> publishedResult() const { return m_applied; }
    bool isStopped() const { return m_stopped; }
    QString boxId() const { return m_boxId; }
    quint64 instanceSerial() const { return m_serial; }
    int publishCount() const { return m_publishCount; }
    int caretPosition() const { return m_caret.index; }
    int anchorPosition() const { return m_anchor; }
    // Forced bits are added to the natural ones and can't hide them.
    int reasons() const { return m_naturalReasons | m_forcedReasons; }
    void setDebounceInterval(int ms);
    int debounceInterval() const { return m_debounce.interval(); }
    void setRenderOverrideForTest(RenderFunction render) { m_renderOverride = std::move(render); }
    void setRenderClockForTest(Clock clock) { m_renderClock = std::move(clock); }

    QString jobKey() const { return m_jobKey; }
    int dispatchCount() const { return m_dispatchCount; }
    int droppedCount() const { return m_droppedCount; }
    bool renderInFlight() const { return m_renderInFlight; }
    bool redispatchPending() const { return m_redispatchPending; }
    QString preeditText() const { return m_preedit; }
    QList<double> renderDurations() const { return m_durations; }
    bool debounceActive() const { return m_debounce.isActive(); }
    bool layoutValid() const { return m_layout && m_layout->isValid(); }

signals:
    // Sent both when the geometry goes stale and when it is current again.
    void geometryChanged();
    void modeChanged();
    void overlayChanged();
    // Asks the view to move its text cursor. The view's answer through cursorChanged() carries the
    // same position and so keeps the goal column and wrap side.
    void setCursorRequested(int pos, int anchor);
    void imeRectsChanged();

private:
    // One struct for three kinds of input: x and y serve presses and drags, modifiers and
    // clickCount presses, and the nav fields and select navigation.
    struct QueuedInput
    {
        enum Kind { Press = 0, Drag = 1, Navigation = 2 };
        enum Operation { Vertical = 0, LineStart = 1, LineEnd = 2, DocumentStart = 3, DocumentEnd = 4 };
        int kind = Press;
        double x = 0.0;
        double y = 0.0;
        int modifiers = 0;
        int clickCount = 1;
        int navOperation = Vertical;
        // Lines to move, positive downwards. Merged moves can add up to more than one line or to
        // 0.
        int navDelta = 0;
        bool select = false;
    };

    // What a request was laid out for.
    struct Summary
    {
        QString text;
        double pxPerMm = 1.0;
        tmpl::RectMm boxRect;
        int quarterTurns = 0;
    };

    void onContentsChange();
    void markStale();
    void scheduleDispatch();
    // Dispatches now in stroke mode, else restarts the debounce.
    void renderSoon();
    void dispatchOrRemember();
    void dispatch();
    void onRenderResult(StrokeEditResult result);
    void applyResult(StrokeEditResult result);
    // Stops because the box is gone, telling the views when the mode changed.
    void stopForGoneBox();
    std::optional<StrokeEditKey> currentKey() const;
    static bool sameSetup(const StrokeEditKey &a, const StrokeEditKey &b);
    void addDuration(double ms);
    void enqueue(const QueuedInput &input);
    bool canApplyAtOnce() const;
    void applyInput(const QueuedInput &input);
    void replayQueue();
    void recomputeOverlay();
    void refreshOverlay();
    void reasonsMaybeChanged(int before);
    std::shared_ptr<const StrokeEditLayout> layoutAt(
        const StrokeEditResult &result, const Summary &summary, double pxPerMm) const;
    void setReason(int reason, bool on);

    // The source while its object lives; null after.
    StrokeEditSource *liveSource() const { return m_sourceLifetime ? m_source : nullptr; }

    StrokeEditSource *m_source;
    // Becomes null when the source's QObject is destroyed, which makes liveSource() return null
    // instead of a dangling m_source.
    QPointer<QObject> m_sourceLifetime;
    TemplateEditHost *m_host;
    QPointer<TemplateBoxRenderCache> m_renderCache;
    QPointer<QTextDocument> m_document;
    QMetaObject::Connection m_documentConnection;
    QMetaObject::Connection m_fontConnection;
    QString m_boxId;
    // Must stay declared before m_jobKey, whose initializer reads it.
    quint64 m_serial;
    QString m_jobKey;
    double m_pxPerMm;
    // This and the preedit revision just count up; either one changing makes earlier renders
    // outdated.
    quint64 m_documentRevision = 0;
    quint64 m_preeditRevision = 0;
    QString m_preedit;
    bool m_stopped = false;
    bool m_geometryCurrent = false;
    bool m_renderInFlight = false;
    bool m_redispatchPending = false;
    bool m_dispatchScheduled = false;
    bool m_insideDispatch = false;
    bool m_signalsHeld = false;
    // An answer that came while dispatch() was still inside the render call; empty otherwise.
    std::optional<StrokeEditResult> m_heldResult;
    // Describes the render last sent, while m_appliedSummary describes the one shown, with its
    // scale kept at the current zoom.
    Summary m_dispatched;
    Summary m_appliedSummary;
    std::shared_ptr<const StrokeEditResult> m_applied;
    // Differs from m_applied->layout once the zoom has changed, as it is then rebuilt for the new
    // scale.
    std::shared_ptr<const StrokeEditLayout> m_layout;
    StrokeCaretPosition m_caret;
    int m_anchor = 0;
    // The x in layout pixels that vertical moves aim for; NaN when the next one has to take it
    // from the caret.
    double m_goalX;
    // Separate from m_anchor because a navigation or the view may move that one between a press
    // and its drag.
    int m_pressAnchor = 0;
    std::vector<QueuedInput> m_queue;
    QRectF m_caretRect;
    QVariantList m_selectionRects;
    int m_naturalReasons = 0;
    int m_forcedReasons = 0;
    // Milliseconds of the last 8 comparable renders, oldest first.
    QList<double> m_durations;
    QTimer m_debounce;
    RenderFunction m_renderOverride;
    Clock m_renderClock;
    int m_dispatchCount = 0;
    int m_publishCount = 0;
    int m_droppedCount = 0;
};

}  // namespace rv::templateeditor
