/*
 * Follows an edit document, an input method's preedit, font changes and view input, and keeps a
 * matching stroke layout with caret, selection and mode state. A change marks the geometry stale
 * and leads to dispatch(), which sends one background render; requests made during that render are
 * remembered in a flag. An answer is applied if its key still equals currentKey(), and input
 * queued in the meantime is then replayed against the new layout. Render durations, failures and
 * cut-off text set reason bits, and while one is set renders wait for the debounce and queued
 * input is refused. Signal handlers can stop the controller from inside an emit, which is why
 * m_stopped is tested again between emits.
 */
#include "templateeditor/StrokeEditController.h"

#include "templateeditor/TemplateBoxRenderCache.h"

#include "text/TextEngineExecutor.h"

#include <QInputMethodEvent>
#include <QKeySequence>
#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace rv::templateeditor {

namespace {

constexpr int kDebounceMs = 250;
constexpr int kAllReasons
    = StrokeEditController::Slow | StrokeEditController::Failed | StrokeEditController::Truncated;
constexpr qsizetype kDurationSamples = 8;
// Slow isn't judged on fewer than 4 samples, so the first few renders alone decide nothing.
constexpr qsizetype kDurationsToJudge = 4;
// Hysteresis of Slow, in milliseconds: set at a median or maximum this slow,
// cleared only well below it.
constexpr double kSlowMedianMs = 16.0;
constexpr double kSlowMaxMs = 33.0;
constexpr double kFastMedianMs = 8.0;
constexpr double kFastMaxMs = 16.0;

// NaN marks "no goal column" because every finite x, 0 and negative ones included, is a possible
// goal. It has to be tested with std::isnan, since NaN compares unequal even to itself.
const double kNoGoal = std::numeric_limits<double>::quiet_NaN();

// Serials start at 1 and go into both the render key and the job key, so an answer or job of one
// controller can't be taken for that of another one editing the same box.
quint64 nextSerial()
{
    static std::atomic<quint64> serial {0};
    return ++serial;
}

// Takes its own copy because sorting reorders it. The list must hold at least one value;
// addDuration() ensures that by judging from 4 samples on. An even count averages the middle two:
// {4, 10, 6, 20} gives (6 + 10) / 2 = 8.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace

// A null source is accepted: nothing is suppressed then, and dispatch() and refresh() return
// early. A scale that isn't finite and positive becomes 1 px per mm.
StrokeEditController::StrokeEditController(
    StrokeEditSource *source, TemplateEditHost *host, const QString &boxId, QObject *parent, double pxPerMm)
    : QObject(parent)
    , m_source(source)
    , m_sourceLifetime(source ? source->sourceLifetime() : nullptr)
    , m_host(host)
    , m_boxId(boxId)
    , m_serial(nextSerial())
    , m_jobKey(QStringLiteral("rv-stroke-edit-%1").arg(m_serial))
    , m_pxPerMm(std::isfinite(pxPerMm) && pxPerMm > 0.0 ? pxPerMm : 1.0)
    , m_goalX(kNoGoal)
{
    if (source) {
        m_renderCache = &source->renderCache();
        // Held for the whole edit; stop() is the counterpart that hands the box back.
        m_renderCache->setSuppressed(boxId, true);
    }
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        if (m_stopped)
            return;
        m_debounce.stop();
        dispatchOrRemember();
    });
    // The font generation is part of the render key, so refresh() sees a changed key and renders
    // again. The connection is kept so that stop() can cut it.
    m_fontConnection = connect(&rv::text::TextEngineExecutor::instance(),
        &rv::text::TextEngineExecutor::fontGenerationChanged, this, &StrokeEditController::refresh);
}

StrokeEditController::~StrokeEditController()
{
    // Cancels the jobs and releases the cache when the owner didn't stop the edit itself; after an
    // earlier stop() this does nothing.
    stop();
}

QString StrokeEditController::statusText() const
{
    // Reasons can be set together, so the graver ones are tested before Slow. A stopped controller
    // without reasons is in native mode but has no text to show.
    const int r = reasons();
    if (r & (Failed | Truncated))
        return tr("This box's text doesn't fit or couldn't be drawn. Showing plain text.");
    if (r & Slow)
        return tr("Showing plain text while this box renders.");
    return {};
}

void StrokeEditController::setDebounceInterval(int ms)
{
    m_debounce.setInterval(std::max(ms, 0));
}

void StrokeEditController::attachDocument(QQuickTextDocument *document)
{
    attachDocument(document ? document->textDocument() : nullptr);
}

// A null document is ignored and leaves the current one attached.
void StrokeEditController::attachDocument(QTextDocument *document)
{
    if (!document || m_stopped)
        return;
    // Without this, attaching a second time would leave the old connection in place, and one edit
    // of the same document would bump the revision twice.
    disconnect(m_documentConnection);
    m_document = document;
    m_documentConnection
        = connect(document, &QTextDocument::contentsChange, this, &StrokeEditController::onContentsChange);
    markStale();
    scheduleDispatch();
}

void StrokeEditController::onContentsChange()
{
    if (m_stopped)
        return;
    // The revision is part of the key, so a render started before this edit no longer matches when
    // it answers and is dropped.
    ++m_documentRevision;
    m_goalX = kNoGoal;
    markStale();
    // markStale() emits geometryChanged, and a handler may have stopped the controller.
    if (m_stopped)
        return;
    scheduleDispatch();
}

// Marks the geometry stale but starts no render; afterInputProcessed() does that once the event
// has been handled.
void StrokeEditController::setPreedit(const QInputMethodEvent &event)
{
    if (m_stopped)
        return;
    // A commit or a replacement counts as a change even if the preedit string stays the same, for
    // instance empty before and after, because it alters the text around the caret.
    const bool changed = event.preeditString() != m_preedit || !event.commitString().isEmpty()
        || event.replacementLength() != 0;
    m_preedit = event.preeditString();
    if (!changed)
        return;
    ++m_preeditRevision;
    m_goalX = kNoGoal;
    markStale();
}

// Emits on the change from current to stale, not on each further edit. The old layout stays in
// place for drawing the overlay, while canApplyAtOnce() now sends new input to the queue.
void StrokeEditController::markStale()
{
    if (!m_geometryCurrent)
        return;
    m_geometryCurrent = false;
    if (!m_signalsHeld)
        emit geometryChanged();
}

// Gathers the changes of one event loop turn into one render: three edits in a row find the flag
// set after the first and schedule nothing more. The timer has this object as its context, so it
// doesn't fire after destruction.
void StrokeEditController::scheduleDispatch()
{
    if (m_stopped || m_dispatchScheduled)
        return;
    m_dispatchScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_dispatchScheduled = false;
        if (!m_stopped)
            renderSoon();
    });
}

void StrokeEditController::renderSoon()
{
    // Each call restarts the wait. With 250 ms, requests at 0, 100 and 200 ms lead to one render
    // at about 450 ms.
    if (nativeMode()) {
        m_debounce.start();
        return;
    }
    m_debounce.stop();
    dispatchOrRemember();
}

// One flag is enough for many requests, because dispatch() reads the text and key afresh when it
// finally runs.
void StrokeEditController::dispatchOrRemember()
{
    if (m_renderInFlight)
        m_redispatchPending = true;
    else
        dispatch();
}

// In stroke mode this renders without waiting for the event loop. The call that the same edit
// scheduled then finds a render in flight or a matching result, so an unchanged key costs no
// second render.
void StrokeEditController::afterInputProcessed()
{
    if (!m_stopped)
        renderSoon();
}

// Empty optional when the source object is gone. A key with an empty boxId is read by the callers
// as the box itself being gone.
std::optional<StrokeEditKey> StrokeEditController::currentKey() const
{
    StrokeEditSource *source = liveSource();
    if (!source)
        return std::nullopt;
    return source->strokeEditRequest(m_serial, m_boxId, m_documentRevision, m_preeditRevision).key();
}

// Can be called on mere suspicion of a change: if the applied result has the current key, nothing
// happens. The key can be dereferenced unchecked because liveSource() was tested just before.
void StrokeEditController::refresh()
{
    if (m_stopped || !liveSource())
        return;
    const std::optional<StrokeEditKey> key = currentKey();
    if (key->boxId.isEmpty()) {
        stopForGoneBox();
        return;
    }
    if (m_applied && m_applied->key == *key)
        return;
    markStale();
    scheduleDispatch();
}

void StrokeEditController::stopForGoneBox()
{
    // Read before stop(), which turns nativeMode() on. Views are told only if they were showing
    // strokes until now.
    const bool wasStroke = !nativeMode();
    stop();
    if (wasStroke)
        emit modeChanged();
}

// Sends a render for the present state, or just marks the geometry current again if the applied
// result already fits. Callers keep it from running while a render is in flight by going through
// dispatchOrRemember().
void StrokeEditController::dispatch()
{
    StrokeEditSource *source = liveSource();
    if (m_stopped || !source || !m_host)
        return;
    // Comes before the text and key are read, so the request holds what the flush leaves behind.
    // The flush may also end this edit, hence the test after it.
    source->flushPendingEdit();
    if (m_stopped)
        return;
    StrokeEditRequest request;
    if (!source->fillStrokeEditState(request)) {
        // A failed fill ends the edit only if the box no longer exists; otherwise the request is
        // given up and a later change tries again.
        if (!source->textBoxForEdit(m_boxId))
            stopForGoneBox();
        return;
    }
    // Assigns just the key part of the request and leaves the filled-in text and box data alone.
    // Using currentKey() here keeps the key comparable with the one onRenderResult() builds.
    static_cast<StrokeEditKey &>(request) = *currentKey();
    m_redispatchPending = false;

    // Happens when something marked the geometry stale without changing the key, such as attaching
    // a document. Input queued meanwhile has to be replayed here, as no result will arrive to do
    // it.
    if (m_applied && m_applied->key == request.key()) {
        if (!m_geometryCurrent) {
            m_geometryCurrent = true;
            if (!m_signalsHeld)
                emit geometryChanged();
            if (!m_stopped) {
                if (layoutValid())
                    replayQueue();
                refreshOverlay();
            }
        }
        return;
    }

    request.preeditText = m_preedit;
    // The caret may still stem from a longer text: index 12 in a text of 9 characters becomes 9.
    // Without preedit the position is -1.
    request.preeditPosition
        = m_preedit.isEmpty() ? -1 : std::clamp(m_caret.index, 0, static_cast<int>(request.text.size()));
    request.pxPerMm = m_pxPerMm;
    // Kept because the zoom or the box may change during the render, while the answer has to be
    // read with the values it was made from.
    m_dispatched = {request.text, request.pxPerMm, request.boxRect, request.quarterTurns};
    m_renderInFlight = true;
    ++m_dispatchCount;

    const StrokeEditRenderHooks hooks {m_renderOverride, m_renderClock, m_jobKey};
    // Lets the callback tell an answer given before renderEditedBox() returns. Applying it there
    // could dispatch again and nest a second render call inside the first.
    m_insideDispatch = true;
    renderEditedBox(
        *m_host, request,
        [guard = QPointer<StrokeEditController>(this)](StrokeEditResult result) {
            // The callback can outlive the controller.
            if (!guard)
                return;
            if (guard->m_insideDispatch)
                guard->m_heldResult = std::move(result);
            else
                guard->onRenderResult(std::move(result));
        },
        hooks);
    m_insideDispatch = false;
    // An answer given during the call is applied only now, outside it.
    if (m_heldResult) {
        // Moved out and reset first, because onRenderResult() may dispatch again and store a new
        // held result.
        StrokeEditResult held = std::move(*m_heldResult);
        m_heldResult.reset();
        onRenderResult(std::move(held));
    }
}

void StrokeEditController::onRenderResult(StrokeEditResult result)
{
    if (m_stopped)
        return;
    // Cleared before anything else so that a dispatch made further down isn't merely remembered.
    m_renderInFlight = false;
    const std::optional<StrokeEditKey> key = currentKey();
    if (!key || key->boxId.isEmpty()) {
        stopForGoneBox();
        return;
    }
    // A render made for document revision 7 is dropped if the edit is at revision 8 by now; the
    // last applied layout stays.
    if (result.key == *key)
        applyResult(std::move(result));
    else
        ++m_droppedCount;
    if (m_stopped)
        return;
    // Goes straight to dispatch(), even in native mode: the remembered request had already passed
    // the debounce or come from stroke mode.
    if (m_redispatchPending) {
        dispatch();
        return;
    }
    if (m_applied && m_applied->key == *currentKey())
        return;
    // The answer was out of date and no request was waiting, so without this the box would stay
    // stale until the next change.
    renderSoon();
}

// Builds a layout from the stored placement, so a new zoom needs no new render. The summary has to
// belong to this result: a text of another length makes the layout invalid.
std::shared_ptr<const StrokeEditLayout> StrokeEditController::layoutAt(
    const StrokeEditResult &result, const Summary &summary, double pxPerMm) const
{
    return std::make_shared<const StrokeEditLayout>(result.elementLayout, result.compositionMap, summary.text,
        summary.quarterTurns, pxPerMm, summary.boxRect.x, summary.boxRect.y);
}

void StrokeEditController::applyResult(StrokeEditResult result)
{
    const int before = reasons();
    // The state is brought up to date as a whole before views hear of it. The replay still emits
    // setCursorRequested, and a cursorChanged() coming back from it just recomputes the overlay.
    m_signalsHeld = true;
    auto applied = std::make_shared<const StrokeEditResult>(std::move(result));
    std::shared_ptr<const StrokeEditLayout> layout = applied->layout;
    m_appliedSummary = m_dispatched;
    // The view zoomed while the render ran.
    if (layout && m_appliedSummary.pxPerMm != m_pxPerMm)
        layout = layoutAt(*applied, m_appliedSummary, m_pxPerMm);
    m_appliedSummary.pxPerMm = m_pxPerMm;
    // The first render, and the first after a change of style, context or fonts, isn't counted, so
    // it can't make typing look slow.
    if (m_applied && sameSetup(m_applied->key, applied->key))
        addDuration(applied->elapsedMs);
    m_applied = std::move(applied);
    m_layout = std::move(layout);
    ++m_publishCount;
    m_geometryCurrent = true;
    setReason(Failed, m_applied->failed || !layoutValid());
    // Replayed before the overlay is computed, so the rectangles show the final caret. Without a
    // valid layout there is nothing to hit-test, and the input is discarded.
    if (layoutValid())
        replayQueue();
    else
        m_queue.clear();
    recomputeOverlay();
    m_signalsHeld = false;
    emit geometryChanged();
    if (!m_stopped)
        emit overlayChanged();
    if (!m_stopped)
        emit imeRectsChanged();
    if (!m_stopped)
        reasonsMaybeChanged(before);
}

// Leaves the two revisions out, so renders that differ only in typed text count as comparable.
bool StrokeEditController::sameSetup(const StrokeEditKey &a, const StrokeEditKey &b)
{
    return a.serial == b.serial && a.boxId == b.boxId && a.boxStyleHash == b.boxStyleHash
        && a.contextHash == b.contextHash && a.fontGeneration == b.fontGeneration;
}

// Durations of 5, 6, 7 and 40 ms set Slow through the maximum, although the median is 6.5. It
// clears once 8 newer samples have pushed the 40 out, if they stay below 16 ms with a median below
// 8. A median of 12 with a maximum of 20 changes nothing either way.
void StrokeEditController::addDuration(double ms)
{
    m_durations.append(ms);
    while (m_durations.size() > kDurationSamples)
        m_durations.removeFirst();
    if (m_durations.size() < kDurationsToJudge)
        return;
    const double mid = median(m_durations);
    const double most = *std::max_element(m_durations.cbegin(), m_durations.cend());
    if (m_naturalReasons & Slow) {
        if (mid < kFastMedianMs && most < kFastMaxMs)
            setReason(Slow, false);
    } else if (mid >= kSlowMedianMs || most >= kSlowMaxMs) {
        setReason(Slow, true);
    }
}

// Changes the bits silently. Callers that need the signal take reasons() first and pass it to
// reasonsMaybeChanged().
void StrokeEditController::setReason(int reason, bool on)
{
    m_naturalReasons = on ? (m_naturalReasons | reason) : (m_naturalReasons & ~reason);
}

void StrokeEditController::reasonsMaybeChanged(int before)
{
    // Compares the whole bit set, not just native against stroke mode, because statusText shares
    // the signal and differs between reasons.
    if (reasons() == before)
        return;
    emit modeChanged();
    // Back in stroke mode there is no cause to sit out the debounce, so the waiting render starts
    // at once.
    if (!m_stopped && !nativeMode() && m_debounce.isActive()) {
        m_debounce.stop();
        dispatchOrRemember();
    }
}

void StrokeEditController::setForcedReasonsForTest(int reasons)
{
    if (m_stopped)
        return;
    const int before = this->reasons();
    // Unknown bits are masked off; they would force native mode with no status text to explain it.
    // Forced bits stay set whatever later renders find.
    m_forcedReasons = reasons & kAllReasons;
    reasonsMaybeChanged(before);
}

void StrokeEditController::recomputeOverlay()
{
    m_selectionRects.clear();
    if (!layoutValid()) {
        m_caretRect = QRectF();
        // With no usable layout nothing can be judged as cut off; applyResult() reports that case
        // as Failed.
        setReason(Truncated, false);
        return;
    }
    m_caretRect = m_layout->caretRect(m_caret);
    if (m_anchor != m_caret.index) {
        for (const QRectF &rect : m_layout->rangeRects({m_anchor, true}, m_caret))
            m_selectionRects.append(rect);
    }
    // A stale layout may lack text typed since, which would look cut off and flip the mode for a
    // moment, so Truncated keeps its last value until the geometry is current.
    if (m_geometryCurrent) {
        const bool cut = !m_layout->isWithinDrawnText(m_caret.index) || !m_layout->isWithinDrawnText(m_anchor)
            || (!m_preedit.isEmpty() && !m_layout->isPreeditDrawn());
        setReason(Truncated, cut);
    }
}

void StrokeEditController::refreshOverlay()
{
    const int before = reasons();
    recomputeOverlay();
    // applyResult() is running and emits these signals itself when it is done.
    if (m_signalsHeld)
        return;
    emit overlayChanged();
    if (!m_stopped)
        emit imeRectsChanged();
    if (!m_stopped)
        reasonsMaybeChanged(before);
}

// Takes the view's cursor as given. A plain index can't say on which side of a wrap the caret
// stands, so a new position gets the downstream side, the start of the later line.
void StrokeEditController::cursorChanged(int pos, int anchor)
{
    if (m_stopped)
        return;
    // The echo of setCursorRequested carries the same position and keeps both.
    if (pos != m_caret.index) {
        m_goalX = kNoGoal;
        m_caret.downstream = true;
    }
    m_caret.index = pos;
    m_anchor = anchor;
    refreshOverlay();
}

// The queue must be empty as well, or new input would overtake input that is still waiting.
bool StrokeEditController::canApplyAtOnce() const
{
    return m_geometryCurrent && layoutValid() && m_queue.empty();
}

// Applies input at once if the layout is current, else queues it in a condensed form so that the
// queue stays short while a render runs.
void StrokeEditController::enqueue(const QueuedInput &input)
{
    if (canApplyAtOnce()) {
        applyInput(input);
        return;
    }
    switch (input.kind) {
    case QueuedInput::Navigation:
        // Neighbouring moves of the same sort merge: Down, Down, Up becomes one vertical move by
        // 1. Repeated line or document moves add nothing, so they are dropped.
        if (!m_queue.empty() && m_queue.back().kind == QueuedInput::Navigation
            && m_queue.back().navOperation == input.navOperation && m_queue.back().select == input.select) {
            if (input.navOperation == QueuedInput::Vertical)
                m_queue.back().navDelta += input.navDelta;
            return;
        }
        break;
    case QueuedInput::Drag: {
        // One drag at most is waiting, since the last point alone decides where the selection
        // ends.
        const auto drag = std::find_if(
            m_queue.begin(), m_queue.end(), [](const QueuedInput &q) { return q.kind == QueuedInput::Drag; });
        if (drag != m_queue.end()) {
            drag->x = input.x;
            drag->y = input.y;
            return;
        }
        break;
    }
    default:
        // A new press makes older pointer input moot; navigations keep their order.
        std::erase_if(m_queue, [](const QueuedInput &q) { return q.kind != QueuedInput::Navigation; });
        break;
    }
    m_queue.push_back(input);
}

void StrokeEditController::queuePress(const QPointF &px, int modifiers, int clickCount)
{
    if (m_stopped || nativeMode())
        return;
    QueuedInput input;
    input.kind = QueuedInput::Press;
    input.x = px.x();
    input.y = px.y();
    input.modifiers = modifiers;
    input.clickCount = std::max(clickCount, 1);
    enqueue(input);
}

void StrokeEditController::queueDrag(const QPointF &px)
{
    if (m_stopped || nativeMode())
        return;
    QueuedInput input;
    input.kind = QueuedInput::Drag;
    input.x = px.x();
    input.y = px.y();
    enqueue(input);
}

// Returns false for keys it doesn't take and in native mode, so the caller can handle them
// otherwise. The Select keys set the select flag and fall through to the plain move.
bool StrokeEditController::queueNavigation(int standardKey, bool select)
{
    if (m_stopped || nativeMode())
        return false;
    QueuedInput input;
    input.kind = QueuedInput::Navigation;
    switch (static_cast<QKeySequence::StandardKey>(standardKey)) {
    case QKeySequence::SelectNextLine:
        select = true;
        [[fallthrough]];
    case QKeySequence::MoveToNextLine:
        input.navOperation = QueuedInput::Vertical;
        input.navDelta = 1;
        break;
    case QKeySequence::SelectPreviousLine:
        select = true;
        [[fallthrough]];
    case QKeySequence::MoveToPreviousLine:
        input.navOperation = QueuedInput::Vertical;
        input.navDelta = -1;
        break;
    case QKeySequence::SelectStartOfLine:
        select = true;
        [[fallthrough]];
    case QKeySequence::MoveToStartOfLine:
        input.navOperation = QueuedInput::LineStart;
        break;
    case QKeySequence::SelectEndOfLine:
        select = true;
        [[fallthrough]];
    case QKeySequence::MoveToEndOfLine:
        input.navOperation = QueuedInput::LineEnd;
        break;
    // Page keys act as moves to the start or end of the document.
    case QKeySequence::SelectPreviousPage:
    case QKeySequence::SelectStartOfDocument:
        select = true;
        [[fallthrough]];
    case QKeySequence::MoveToPreviousPage:
    case QKeySequence::MoveToStartOfDocument:
        input.navOperation = QueuedInput::DocumentStart;
        break;
    case QKeySequence::SelectNextPage:
    case QKeySequence::SelectEndOfDocument:
        select = true;
        [[fallthrough]];
    case QKeySequence::MoveToNextPage:
    case QKeySequence::MoveToEndOfDocument:
        input.navOperation = QueuedInput::DocumentEnd;
        break;
    default:
        return false;
    }
    input.select = select;
    enqueue(input);
    return true;
}

void StrokeEditController::replayQueue()
{
    std::vector<QueuedInput> queue;
    // Swapped out first, because applyInput() emits a signal whose handler may queue more input
    // and would otherwise invalidate this loop's iterators.
    queue.swap(m_queue);
    for (const QueuedInput &input : queue) {
        if (m_stopped)
            return;
        applyInput(input);
    }
}

// Needs a valid m_layout; the callers check layoutValid() first. Sets caret and anchor, then asks
// the view to follow.
void StrokeEditController::applyInput(const QueuedInput &input)
{
    const StrokeEditLayout &layout = *m_layout;
    if (input.kind == QueuedInput::Press) {
        // characterCount() includes the final paragraph separator: "abc" counts 4, so the last
        // cursor position is 3.
        const int last = m_document ? std::max(m_document->characterCount() - 1, 0) : layout.textLength();
        const StrokeCaretPosition hit = layout.hitTest(input.x, input.y);
        m_goalX = kNoGoal;
        const int clamped = std::clamp(hit.index, 0, last);
        // Selects the whole paragraph, which may span several wrapped lines.
        if (input.clickCount >= 3 && m_document) {
            QTextCursor cursor(m_document);
            cursor.setPosition(clamped);
            cursor.movePosition(QTextCursor::StartOfBlock);
            m_anchor = cursor.position();
            cursor.movePosition(QTextCursor::EndOfBlock);
            m_caret = {cursor.position(), true};
        } else if (input.clickCount == 2 && m_document) {
            QTextCursor cursor(m_document);
            cursor.setPosition(clamped);
            cursor.select(QTextCursor::WordUnderCursor);
            // Where there is no word under the cursor, a double click acts like a single one.
            if (cursor.hasSelection()) {
                m_caret = {cursor.selectionEnd(), true};
                m_anchor = cursor.selectionStart();
            } else {
                m_caret = hit;
                m_anchor = hit.index;
            }
        } else {
            m_caret = hit;
            // With Shift the old anchor stays, so the press extends the selection.
            if (!(input.modifiers & Qt::ShiftModifier))
                m_anchor = hit.index;
        }
        // Later drags select from here: after a double click, from the start of the word.
        m_pressAnchor = m_anchor;
    } else if (input.kind == QueuedInput::Drag) {
        m_caret = layout.hitTest(input.x, input.y);
        m_anchor = m_pressAnchor;
        m_goalX = kNoGoal;
    } else {
        switch (input.navOperation) {
        case QueuedInput::Vertical:
            // The first vertical move stores its x in m_goalX and later ones reuse it, so passing
            // through a short line doesn't lose the column.
            m_caret = layout.verticalMove(m_caret, input.navDelta, m_goalX, false);
            break;
        case QueuedInput::LineStart:
            m_caret = layout.lineStart(m_caret);
            break;
        case QueuedInput::LineEnd:
            m_caret = layout.lineEnd(m_caret);
            break;
        case QueuedInput::DocumentStart:
            m_caret = layout.documentStart();
            break;
        default:
            m_caret = layout.documentEnd();
            break;
        }
        if (input.navOperation != QueuedInput::Vertical)
            m_goalX = kNoGoal;
        if (!input.select)
            m_anchor = m_caret.index;
    }
    emit setCursorRequested(m_caret.index, m_anchor);
    if (!m_stopped && !m_signalsHeld)
        refreshOverlay();
}

// Rebuilds the layout for a new zoom from the last result. A render still running is converted by
// applyResult() when it lands.
void StrokeEditController::setLayoutPxPerMm(double pxPerMm)
{
    if (!std::isfinite(pxPerMm) || pxPerMm <= 0.0 || m_stopped || pxPerMm == m_pxPerMm)
        return;
    m_pxPerMm = pxPerMm;
    // The goal is in pixels of the old scale: 120 px means 60 mm at 2 px per mm but 30 mm at 4.
    m_goalX = kNoGoal;
    if (m_applied && m_applied->layout) {
        m_layout = layoutAt(*m_applied, m_appliedSummary, pxPerMm);
        m_appliedSummary.pxPerMm = pxPerMm;
    }
    refreshOverlay();
}

// Final and repeatable: a second call returns at once. Emits nothing, so a caller that wants the
// views told has to do it, as stopForGoneBox() does.
void StrokeEditController::stop()
{
    if (m_stopped)
        return;
    // Set first, so that whatever the steps below set off finds the controller stopped.
    m_stopped = true;
    rv::text::TextEngineExecutor::instance().cancelJobsForKey(m_jobKey);
    m_debounce.stop();
    disconnect(m_documentConnection);
    disconnect(m_fontConnection);
    m_queue.clear();
    m_renderInFlight = false;
    m_redispatchPending = false;
    m_heldResult.reset();
    // The cache keeps the box hidden until its own render of it has landed.
    if (m_renderCache)
        m_renderCache->releaseAfterNextPass(m_boxId);
}

}  // namespace rv::templateeditor
