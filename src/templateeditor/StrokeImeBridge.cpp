/*
 * Routes input method events for the target through eventFilter(), which either answers them or
 * lets them pass. A position query is answered by the TextEdit first and then has its rectangles
 * overwritten from the controller's layout. A preedit is recorded in m_preedit, handed to the
 * controller, and in stroke mode delivered to the TextEdit as a transparent copy. m_hiding
 * remembers which form the TextEdit was last meant to have, so a change of mode can resend the
 * preedit. m_ownEvent marks the bridge's own deliveries, so the filter does not catch them again.
 */
#include "templateeditor/StrokeImeBridge.h"

#include "templateeditor/StrokeEditController.h"

#include <QBrush>
#include <QColor>
#include <QGuiApplication>
#include <QInputMethod>
#include <QQuickItem>
#include <QTextCharFormat>
#include <QTimer>

namespace rv::templateeditor {

namespace {

// The TextEdit keeps the preedit's text, cursor and selection but draws none of it.
QList<QInputMethodEvent::Attribute> hidden(const QList<QInputMethodEvent::Attribute> &attributes)
{
    QList<QInputMethodEvent::Attribute> out;
    out.reserve(attributes.size());
    for (QInputMethodEvent::Attribute attribute : attributes) {
        if (attribute.type == QInputMethodEvent::TextFormat) {
            // Only character formats are made transparent; cursor and selection attributes go
            // through unchanged, since the TextEdit needs them to keep its state.
            QTextFormat format = qvariant_cast<QTextFormat>(attribute.value);
            if (format.isCharFormat()) {
                format.setProperty(QTextFormat::ForegroundBrush, QBrush(Qt::transparent));
                format.setProperty(QTextFormat::BackgroundBrush, QBrush(Qt::transparent));
                format.setProperty(QTextFormat::TextUnderlineColor, QColor(Qt::transparent));
                attribute.value = format;
            }
        }
        out.append(attribute);
    }
    return out;
}

bool sameLine(const QRectF &a, const QRectF &b)
{
    // qFuzzyCompare is relative and practically never matches against 0, so 1.0 is added to both:
    // tops of 0 and 1e-14 then count as one line.
    return qFuzzyCompare(a.top() + 1.0, b.top() + 1.0);
}

bool isZero(const QRectF &r)
{
    // A rectangle without width and height is the sign for "no geometry" here. A caret with zero
    // width but some height still counts as real.
    return r.width() == 0.0 && r.height() == 0.0;
}

}  // namespace

StrokeImeBridge::StrokeImeBridge(QObject *parent)
    : QObject(parent)
{ }

StrokeImeBridge::~StrokeImeBridge()
{
    if (m_target)
        m_target->removeEventFilter(this);
}

void StrokeImeBridge::setTarget(QObject *target)
{
    if (target == m_target.data())
        return;
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = target;
    if (target)
        target->installEventFilter(this);
    // The preedit belonged to the previous target; if kept, updateHiding() could send it to the
    // new one.
    m_preedit = Preedit {};
    emit targetChanged();
}

QObject *StrokeImeBridge::controller() const
{
    return m_controller.data();
}

void StrokeImeBridge::setController(QObject *object)
{
    // An object of another type casts to null, so setting one clears the controller.
    auto *controller = qobject_cast<StrokeEditController *>(object);
    if (controller == m_controller.data())
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_controllerConnections))
        disconnect(connection);
    m_controllerConnections.clear();
    m_controller = controller;
    // The queued call runs after the controller's destructor has returned. strokeActive() is false
    // by then, so a hidden preedit becomes visible in the TextEdit again.
    if (controller) {
        m_controllerConnections << connect(
            controller, &StrokeEditController::imeRectsChanged, this, &StrokeImeBridge::updateRects)
                                << connect(controller, &StrokeEditController::modeChanged, this,
                                       &StrokeImeBridge::updateHiding)
                                << connect(controller, &QObject::destroyed, this,
                                       &StrokeImeBridge::updateHiding, Qt::QueuedConnection);
    }
    emit controllerChanged();
    updateHiding();
}

void StrokeImeBridge::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    updateHiding();
}

bool StrokeImeBridge::strokeActive() const
{
    return m_active && m_controller && !m_controller->nativeMode();
}

bool StrokeImeBridge::eventFilter(QObject *watched, QEvent *event)
{
    // An event sent by sendOwn() must reach the target unfiltered, otherwise the filter would
    // handle it again and recurse.
    if (!m_target || watched != m_target.data() || event == m_ownEvent)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::InputMethodQuery)
        return handleQuery(event);
    if (event->type() == QEvent::InputMethod)
        return handleInputMethod(static_cast<QInputMethodEvent *>(event));
    return QObject::eventFilter(watched, event);
}

void StrokeImeBridge::sendOwn(QEvent *event)
{
    // Deliveries can nest, for instance when the TextEdit's handling of a preedit triggers a
    // position query. Restoring the outer event keeps it recognised once the inner one is done.
    QEvent *outer = m_ownEvent;
    m_ownEvent = event;
    QCoreApplication::sendEvent(m_target, event);
    m_ownEvent = outer;
}

bool StrokeImeBridge::handleQuery(QEvent *event)
{
    auto *query = static_cast<QInputMethodQueryEvent *>(event);
    const Qt::InputMethodQueries asked = query->queries();
    if (!strokeActive() || !(asked & (Qt::ImCursorRectangle | Qt::ImAnchorRectangle)))
        return false;
    const QRectF cursor = cursorRect();
    // Without a usable caret the TextEdit answers the query alone.
    if (isZero(cursor))
        return false;
    // The TextEdit fills in everything asked for first; the rectangles set afterwards replace its
    // values. In the reverse order the TextEdit's own would win.
    sendOwn(query);
    if (asked & Qt::ImCursorRectangle)
        query->setValue(Qt::ImCursorRectangle, cursor);
    if (asked & Qt::ImAnchorRectangle) {
        const QRectF anchor = anchorRect();
        query->setValue(Qt::ImAnchorRectangle, isZero(anchor) ? cursor : anchor);
    }
    query->accept();
    return true;
}

bool StrokeImeBridge::handleInputMethod(QInputMethodEvent *event)
{
    m_preedit.text = event->preeditString();
    // Without a Cursor attribute the cursor stands visibly at the end, at 4 for a preedit of four
    // UTF-16 units. An attribute with length 0 hides it.
    m_preedit.cursor = static_cast<int>(m_preedit.text.size());
    m_preedit.cursorVisible = true;
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            m_preedit.cursor = attribute.start;
            m_preedit.cursorVisible = attribute.length != 0;
        }
    }
    // Kept in their visible form, both for preeditDecorations() and for resending when hiding
    // ends.
    m_preedit.attributes = event->attributes();

    const bool live = m_controller && !m_controller->isStopped();
    if (live)
        m_controller->setPreedit(*event);

    bool filtered = false;
    // Asked only after setPreedit(), so a mode change made during that call already counts.
    if (strokeActive() && m_target) {
        QInputMethodEvent own(event->preeditString(), hidden(event->attributes()));
        // The constructor takes only preedit and attributes; without this the committed text and
        // its replacement range would never reach the TextEdit.
        own.setCommitString(event->commitString(), event->replacementStart(), event->replacementLength());
        sendOwn(&own);
        event->setAccepted(own.isAccepted());
        filtered = true;
    }
    m_hiding = m_active && m_controller && !m_controller->nativeMode();

    if (live) {
        // The zero timer defers this until the current event has been handled. Either object may
        // be gone by then, and a slot on inputProcessed() may delete the controller, hence the
        // separate checks.
        QPointer<StrokeImeBridge> self(this);
        QPointer<StrokeEditController> controller = m_controller;
        QTimer::singleShot(0, controller.data(), [self, controller] {
            if (self)
                emit self->inputProcessed();
            if (controller)
                controller->afterInputProcessed();
        });
    }
    return filtered;
}

bool StrokeImeBridge::targetHasFocus() const
{
    const auto *item = qobject_cast<const QQuickItem *>(m_target.data());
    return item && item->hasActiveFocus();
}

void StrokeImeBridge::updateHiding()
{
    const bool want = strokeActive();
    if (want == m_hiding)
        return;
    // Recorded even when nothing is resent, so the next change is compared with the current mode.
    m_hiding = want;
    if (!m_target || m_preedit.text.isEmpty() || !targetHasFocus())
        return;
    // Carries no commit string, so it only restyles the preedit. Going through sendOwn() keeps it
    // from reaching the controller a second time.
    QInputMethodEvent resend(m_preedit.text, want ? hidden(m_preedit.attributes) : m_preedit.attributes);
    sendOwn(&resend);
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImAnchorRectangle);
}

void StrokeImeBridge::updateRects()
{
    if (strokeActive() && m_target && targetHasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImAnchorRectangle);
}

int StrokeImeBridge::codePointsBefore(int utf16) const
{
    const QString &text = m_preedit.text;
    const int end = std::min(utf16, static_cast<int>(text.size()));
    int count = 0;
    for (int i = 0; i < end; ++i) {
        // A surrogate pair counts once, at its high half. For "a", a pair and "b", offsets 2 and 3
        // both give 2, and offset 4 gives 3.
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++count;
    }
    return count;
}

QRectF StrokeImeBridge::preeditCaret(int codePoint) const
{
    // Callers must have checked the controller and layoutValid() first.
    return m_controller->layout()->preeditCaretRect(m_controller->caretPosition(), codePoint);
}

QRectF StrokeImeBridge::cursorRect() const
{
    if (!m_controller || !m_controller->layoutValid())
        return {};
    if (m_preedit.text.isEmpty() || !m_preedit.cursorVisible)
        return m_controller->caretRect();
    return preeditCaret(codePointsBefore(m_preedit.cursor));
}

QRectF StrokeImeBridge::anchorRect() const
{
    if (!m_controller || !m_controller->layoutValid())
        return {};
    // A separate anchor exists only for a selection without a preedit; otherwise it coincides with
    // the cursor. At a wrap, true picks the later line.
    if (m_preedit.text.isEmpty() && m_controller->anchorPosition() != m_controller->caretPosition())
        return m_controller->layout()->caretRect({m_controller->anchorPosition(), true});
    return cursorRect();
}

QVariantList StrokeImeBridge::preeditDecorations() const
{
    QVariantList out;
    if (!m_controller || m_preedit.text.isEmpty() || !m_controller->geometryCurrent()
        || !m_controller->layoutValid())
        return out;

    struct Range
    {
        QTextCharFormat format;
        int start;
        int end;
    };
    const int length = static_cast<int>(m_preedit.text.size());
    std::vector<Range> ranges;
    for (const QInputMethodEvent::Attribute &attribute : m_preedit.attributes) {
        if (attribute.type != QInputMethodEvent::TextFormat || attribute.length <= 0)
            continue;
        // Clamping keeps ranges inside the preedit: start 3 and length 10 in five units become 3
        // to 5.
        const int start = std::clamp(attribute.start, 0, length);
        const int end = std::clamp(attribute.start + attribute.length, 0, length);
        ranges.push_back({qvariant_cast<QTextFormat>(attribute.value).toCharFormat(), start, end});
    }
    // With no usable format the whole preedit still gets one plain decoration.
    if (ranges.empty())
        ranges.push_back({QTextCharFormat(), 0, length});

    for (const Range &range : ranges) {
        const int first = codePointsBefore(range.start);
        const int last = codePointsBefore(range.end);
        if (first >= last)
            continue;
        const QBrush background = range.format.background();
        const QString backgroundName
            = background.style() != Qt::NoBrush ? background.color().name(QColor::HexArgb) : QString();
        const QColor underline = range.format.underlineColor();
        const QString underlineName = underline.isValid() ? underline.name(QColor::HexArgb) : QString();
        const int weight = range.format.hasProperty(QTextFormat::FontWeight)
            ? range.format.intProperty(QTextFormat::FontWeight)
            : 400;
        const bool thick = !backgroundName.isEmpty() || weight > 400;

        QRectF accumulator;
        const auto emitAccumulator = [&] {
            if (accumulator.width() > 0.0 && accumulator.height() > 0.0) {
                out.append(QVariantMap {{QStringLiteral("rect"), accumulator},
                    {QStringLiteral("background"), backgroundName},
                    {QStringLiteral("underlineColor"), underlineName}, {QStringLiteral("thick"), thick}});
            }
            accumulator = QRectF();
        };
        QRectF prev = preeditCaret(first);
        for (int k = first + 1; k <= last; ++k) {
            const QRectF cur = preeditCaret(k);
            // When the next caret is on another line or further left, no span can be measured to
            // it, so the previous caret's own rectangle stands in.
            const QRectF segment = sameLine(cur, prev) && cur.x() >= prev.x()
                ? QRectF(prev.left(), prev.top(), cur.left() - prev.left(), prev.height())
                : prev;
            // Flushing at a line change gives each line its own rectangle. Carets at x 10, 18 and
            // 26 on one line merge into one rectangle from 10 to 26.
            if (!isZero(accumulator) && !sameLine(segment, accumulator))
                emitAccumulator();
            accumulator = isZero(accumulator) ? segment : accumulator.united(segment);
            prev = cur;
        }
        // The loop emits only on a line change, so the last line is still pending here.
        emitAccumulator();
    }
    return out;
}

}  // namespace rv::templateeditor
