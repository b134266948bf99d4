/*
 * Runs plotter commands one at a time from a deque whose front element is the command being worked
 * on. Enqueueing or finishing a command leads to resume(), which starts the head directly or first
 * waits for a grant from the admission gate; dispatch() then hands it to the subclass's transport.
 * A command ends through a reply line, the head timer, a fire-and-forget send or the subclass, and
 * these paths meet in finishHead(), which resets the shared state before anyone is told. That
 * order matters because signals and callbacks run synchronously and may re-enter the queue, so
 * code after one must check the head again.
 */
#include "plotter/CommandQueueBase.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

#include "plotter/NetworkingLog.h"

namespace rv::plotter {

namespace {

// Matches only at the start of a line and needs a word boundary after the digits: "error:9" gives
// 9, while "error:9x" or "[x] error:9" does not match.
const QRegularExpression &firmwareErrorPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^error:(\\d+)\\b"));
    return pattern;
}

// The queue's own texts for a failed command; shorter than the connection
// error summaries and worded for the log and the caller.
QString usbErrorText(int number)
{
    // A number without an entry keeps its bare form, so 11 becomes "error:11".
    static const QHash<int, QString> texts = {
        {1, QStringLiteral("error:1 (expected command letter)")},
        {2, QStringLiteral("error:2 (bad number format)")},
        {3, QStringLiteral("error:3 (invalid statement)")},
        {4, QStringLiteral("error:4 (value < 0)")},
        {5, QStringLiteral("error:5 (setting disabled)")},
        {6, QStringLiteral("error:6 (step pulse too short)")},
        {7, QStringLiteral("error:7 (EEPROM read fail)")},
        {8, QStringLiteral("error:8 (not idle)")},
        {9, QStringLiteral("error:9 (G-code locked)")},
        {10, QStringLiteral("error:10 (homing not enabled)")},
        {17, QStringLiteral("error:17 (setting disabled \u2014 laser mode)")},
        {20, QStringLiteral("error:20 (unsupported command)")},
        {22, QStringLiteral("error:22 (feed rate undefined)")},
        {33, QStringLiteral("error:33 (motion target invalid)")},
    };
    return texts.value(number, QStringLiteral("error:%1").arg(number));
}

}  // namespace

CommandQueueBase::CommandQueueBase(QObject *parent)
    : QObject(parent)
{
    m_headTimer.setSingleShot(true);
    connect(&m_headTimer, &QTimer::timeout, this, &CommandQueueBase::onHeadTimeout);
}

// Gives the grant and the ticket back while the admission object is still referenced here, and
// only then drops that reference. Commands still queued are destroyed without callback or signal.
CommandQueueBase::~CommandQueueBase()
{
    m_headTimer.stop();
    m_grant.release();
    m_ticket.cancel();
    m_admission.reset();
}

void CommandQueueBase::setAdmission(std::shared_ptr<PlotterHttpAdmission> admission)
{
    if (m_ticket.isPending() || m_grant.isActive()) {
        qCWarning(logNetworking).noquote()
            << "queue: setAdmission() refused — a ticket is pending or a grant is held against the current "
               "admission object; setAdmission() must be called exactly once, before this queue's first "
               "enqueue()";
        return;
    }
    // A null pointer leaves the queue ungated: kick() then dispatches at once.
    m_admission = std::move(admission);
}

bool CommandQueueBase::accept(QueuedCommand &command, const char *operation)
{
    // The id is used up even when the command is rejected, so ids rise steadily and are not
    // reused. onAdmission() and sent() rely on that to recognise their command.
    command.id = m_nextId++;
    if (acceptsPayload(command))
        return true;
    qCWarning(logNetworking).noquote()
        << QStringLiteral("queue: rejected %1 id=%2 \u2014 payload variant does not match this transport")
               .arg(QLatin1String(operation))
               .arg(command.id);
    // Both notices run before enqueue() has returned, so the caller does not know the id yet when
    // they arrive.
    if (command.onError)
        command.onError(QStringLiteral("internal: wrong payload type for queue"));
    Q_EMIT commandCompleted(command.id, false);
    return false;
}

quint64 CommandQueueBase::enqueue(QueuedCommand command)
{
    return offer(std::move(command), false);
}

quint64 CommandQueueBase::enqueueFront(QueuedCommand command)
{
    return offer(std::move(command), true);
}

quint64 CommandQueueBase::offer(QueuedCommand command, bool front)
{
    if (!accept(command, front ? "enqueueFront" : "enqueue"))
        return command.id;
    // Kept aside because the command is moved into the deque below, and resume() may even finish
    // and remove it before this method returns.
    const quint64 id = command.id;
    command.enqueuedAt.start();
    // With A busy and B waiting, enqueueFront(C) gives A, C, B; a further enqueueFront(D) gives A,
    // D, C, B. Commands put in front one after another while the head is busy therefore run in
    // reverse order.
    if (!front)
        m_commands.push_back(std::move(command));
    else if (m_state != DispatchState::Idle && !m_commands.empty())
        m_commands.insert(m_commands.begin() + 1, std::move(command));  // the busy head keeps its place
    else
        m_commands.push_front(std::move(command));
    if (m_state == DispatchState::Idle)
        resume();
    return id;
}

void CommandQueueBase::resume()
{
    if (m_state != DispatchState::Idle || m_commands.empty())
        return;
    // The state stays Idle while the transport is held, and nothing polls for the end of the hold:
    // the subclass has to call resume() when it is over.
    if (isTransportHeld())
        return;
    kick();
}

// Does not look at the state, unlike resume(). That lets a subclass restart a head that
// suspendHeadForRetry() left in WaitingToRetry, which resume() would skip.
void CommandQueueBase::kick()
{
    if (m_commands.empty())
        return;
    if (m_admission) {
        m_state = DispatchState::AwaitingAdmission;
        // The grant may arrive later, so the callback carries the id of the head it was requested
        // for instead of trusting whichever command is in front by then.
        const quint64 headId = m_commands.front().id;
        m_ticket.cancel();
        m_ticket = m_admission->requestTicket(
            false, this, [this, headId](AdmissionOutcome outcome, AdmissionGrant grant) {
                onAdmission(headId, outcome, std::move(grant));
            });
        return;
    }
    startInFlight();
}

void CommandQueueBase::startInFlight()
{
    m_state = DispatchState::InFlight;
    // A copy, since dispatch() may complete the command synchronously and remove it from the
    // deque. The check after the call serves the same case: a command that is already gone must
    // not be reported as sent or start the timer.
    const QueuedCommand command = m_commands.front();
    m_replyBytes.clear();
    m_replyText.clear();
    dispatch(command);
    if (m_state == DispatchState::InFlight && !m_commands.empty() && m_commands.front().id == command.id)
        sent(command);
}

void CommandQueueBase::onAdmission(quint64 headId, AdmissionOutcome outcome, AdmissionGrant grant)
{
    if (outcome != AdmissionOutcome::Granted)
        return;
    if (m_commands.empty() || m_commands.front().id != headId) {
        // Granted for a head that is gone: pass the gate on at once.
        grant.release();
        resume();
        return;
    }
    // The grant is held from here until the head finishes, is suspended for a retry or is dropped.
    m_grant = std::move(grant);
    m_state = DispatchState::InFlight;
    const QueuedCommand command = m_commands.front();
    m_replyBytes.clear();
    m_replyText.clear();
    if (dispatch(command)) {
        sent(command);
        return;
    }
    m_grant.release();
    failHead(QStringLiteral("dispatch failed"));
}

// Runs after each successful hand-over, so a retried command emits commandSent again.
void CommandQueueBase::sent(const QueuedCommand &command)
{
    Q_EMIT commandSent(command.id);
    // An observer may have cancelled the command from the signal.
    if (m_commands.empty() || m_commands.front().id != command.id)
        return;
    const auto *usb = std::get_if<UsbPayload>(&command.payload);
    // Nothing will answer such a command, so it succeeds now with an empty reply and the timer is
    // never started.
    if (usb && usb->fireAndForget) {
        succeedHead(QByteArray());
        return;
    }
    // A timeoutMs of 0 or less means no time limit. After a retry the saved remainder is used
    // instead: a 5000 ms command suspended after 1200 ms gets 3800 ms here. The remainder is good
    // for one start, hence the reset below.
    if (command.timeoutMs > 0)
        m_headTimer.start(m_timeoutOverrideMs >= 0 ? m_timeoutOverrideMs : command.timeoutMs);
    m_timeoutOverrideMs = -1;
}

// Everything is reset and the gate given back before the signal goes out, so a slot may enqueue at
// once. The next command can then start before the callbacks of the returned head have run. Gives
// nullopt, and no signal, when the queue is empty.
std::optional<QueuedCommand> CommandQueueBase::finishHead(bool success)
{
    m_headTimer.stop();
    if (m_commands.empty())
        return std::nullopt;
    QueuedCommand head = std::move(m_commands.front());
    m_commands.pop_front();
    m_replyBytes.clear();
    m_replyText.clear();
    m_state = DispatchState::Idle;
    m_grant.release();
    m_timeoutOverrideMs = -1;
    Q_EMIT commandCompleted(head.id, success);
    return head;
}

void CommandQueueBase::succeedHead(const QByteArray &reply)
{
    const std::optional<QueuedCommand> head = finishHead(true);
    if (head && head->onSuccess)
        head->onSuccess(reply);
    // Does nothing if the callback or a slot has already started the next command, because the
    // state is then no longer Idle.
    resume();
}

void CommandQueueBase::failHead(const QString &text)
{
    const std::optional<QueuedCommand> head = finishHead(false);
    if (head && head->onError)
        head->onError(text);
    resume();
}

void CommandQueueBase::suspendHeadForRetry()
{
    // Must be read before the timer stops. -1 means no remainder was saved, and the next start
    // uses the command's full time. The wait for the retry itself does not count against the
    // limit.
    m_timeoutOverrideMs = m_headTimer.isActive() ? m_headTimer.remainingTime() : -1;
    m_headTimer.stop();
    m_grant.release();
    m_state = DispatchState::WaitingToRetry;
}

void CommandQueueBase::onHeadTimeout()
{
    if (m_commands.empty())
        return;
    // The hook may empty the queue, so the head is checked again before its timeout is read.
    onHeadTimeoutHook();
    if (m_commands.empty())
        return;
    // The configured value, also when a shorter remaining time was in use.
    const QString text = QStringLiteral("timeout %1ms").arg(m_commands.front().timeoutMs);
    // Set before failHead(), which may start the next command straight away; that command has to
    // know that an old answer can still come in.
    m_lateReplyOwed = true;
    failHead(text);
}

void CommandQueueBase::handleUsbReplyLine(const QByteArray &line)
{
    if (m_state != DispatchState::InFlight || m_commands.empty()) {
        if (!m_lateReplyOwed)
            return;
        // The answer of a command that timed out: swallow it.
        if (line.trimmed() == "ok" || firmwareErrorPattern().match(QString::fromUtf8(line)).hasMatch())
            m_lateReplyOwed = false;
        return;
    }

    m_replyBytes += line;
    m_replyText += QString::fromUtf8(line);
    // Adds the missing line ending so that consecutive lines stay apart in the collected reply.
    // Bytes and text are kept in step: the terminator is searched in the bytes, the pattern in the
    // text.
    if (!line.endsWith('\n')) {
        m_replyBytes += '\n';
        m_replyText += QLatin1Char('\n');
    }

    const QRegularExpressionMatch error = firmwareErrorPattern().match(QString::fromUtf8(line));
    if (error.hasMatch()) {
        const int number = error.captured(1).toInt();  // 0 when it does not fit in 32 bits
        // A tolerated error counts as success, with an empty reply rather than the collected text.
        if (m_commands.front().toleratedErrors.contains(number)) {
            m_lateReplyOwed = false;
            succeedHead(QByteArray());
            return;
        }
        const QString text = usbErrorText(number);
        // Copied because finishHead() clears the buffer before the callback gets to see it.
        const QByteArray reply = m_replyBytes;
        const bool lateReply = std::exchange(m_lateReplyOwed, false);
        const std::optional<QueuedCommand> head = finishHead(false);
        // A late error belongs to the command that timed out, not to this one.
        if (head && !lateReply && head->onFirmwareError)
            head->onFirmwareError(number, reply);
        if (head && head->onError)
            head->onError(text);
        resume();
        return;
    }

    if (usbReplyComplete()) {
        m_lateReplyOwed = false;
        // The copy is needed here too: succeedHead() takes a reference, and passing the member
        // itself would hand onSuccess an emptied buffer.
        succeedHead(QByteArray(m_replyBytes));
    }
}

// A completion pattern takes precedence and the terminator is then ignored. Either is looked for
// in everything received so far, so a match may span lines. With neither set, only an error line,
// the time-out or a cancel ends the command.
bool CommandQueueBase::usbReplyComplete() const
{
    const auto *usb = std::get_if<UsbPayload>(&m_commands.front().payload);
    if (!usb)
        return false;
    if (!usb->completionPattern.pattern().isEmpty())
        return usb->completionPattern.match(m_replyText).hasMatch();
    return !usb->terminator.isEmpty() && m_replyBytes.contains(usb->terminator);
}

void CommandQueueBase::cancelAll(const QString &reason)
{
    std::deque<QueuedCommand> taken;
    // Taking the commands out first means that one enqueued from a callback below joins the fresh
    // queue and escapes this cancel. It also means the queue is already empty when abortInFlight()
    // runs, so an override must not call head().
    taken.swap(m_commands);
    dropAll();
    for (const QueuedCommand &command : taken) {
        if (command.onError)
            command.onError(reason);
        Q_EMIT commandCompleted(command.id, false);
    }
}

void CommandQueueBase::clear()
{
    std::deque<QueuedCommand> taken;
    taken.swap(m_commands);
    dropAll();
}

void CommandQueueBase::dropWaiting(const QString &label)
{
    if (m_commands.empty())
        return;
    // The head has been offered to the line unless the queue is idle.
    const auto firstWaiting = m_commands.begin() + (m_state == DispatchState::Idle ? 0 : 1);
    // Ids are collected and reported only after the erase, since a slot may change the deque and
    // invalidate the iterators. With A in flight and A, B, A waiting, dropping label A leaves the
    // busy A and B.
    std::vector<quint64> dropped;
    const auto kept = std::remove_if(firstWaiting, m_commands.end(), [&](const QueuedCommand &command) {
        if (command.label != label)
            return false;
        dropped.push_back(command.id);
        return true;
    });
    m_commands.erase(kept, m_commands.end());
    for (const quint64 id : dropped)
        Q_EMIT commandCompleted(id, false);
}

void CommandQueueBase::dropAll()
{
    m_headTimer.stop();
    // The transport is stopped before the gate is given back, so the line is not offered to others
    // while the old command still uses it.
    abortInFlight();
    m_ticket.cancel();
    m_grant.release();
    m_commands.clear();
    m_replyBytes.clear();
    m_replyText.clear();
    m_state = DispatchState::Idle;
    m_timeoutOverrideMs = -1;
    m_lateReplyOwed = false;
}

// Accepts either payload; a subclass tied to one transport overrides this to reject the other
// before it is queued.
bool CommandQueueBase::acceptsPayload(const QueuedCommand &) const
{
    return true;
}

bool CommandQueueBase::isTransportHeld() const
{
    return false;
}

void CommandQueueBase::abortInFlight() { }

void CommandQueueBase::onHeadTimeoutHook() { }

}  // namespace rv::plotter
