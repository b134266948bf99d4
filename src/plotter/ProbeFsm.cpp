/*
 * Decides from the text a USB device sends whether it is a plotter. start opens in one of three
 * phases: holding back writes during a boot, listening, or querying. onTransportLine gathers the
 * incoming text, notes where the latest boot output ended and hands over to the current phase's
 * evaluate method, while timers move the phases on when the device is silent. A verdict goes
 * through finish, which stops the timers before it signals. Once a boot was seen, older text no
 * longer counts, so most searches start behind the last ROM line and keep a resume point to avoid
 * reading the text again.
 */
#include "plotter/ProbeFsm.h"

#include <QRegularExpression>

#include "plotter/CompiledPattern.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PeerText.h"

namespace rv::plotter {

namespace {

// Text that identifies a plotter when no boot was seen: a bracketed tag, or a status report such
// as "<Idle|MPos:".
const QRegularExpression &signaturePattern()
{
    static const QRegularExpression re
        = compiledPattern(QStringLiteral(R"(\[(OPT|VER|MSG):|<[A-Za-z]+(:\d+)?\|[MW]Pos:)"));
    return re;
}
const QRegularExpression &romBootPattern()
{
    // The multiline option lets "^" match at each line start, so "ets " and "entry 0x" inside a
    // line do not count as boot output.
    static const QRegularExpression re = compiledPattern(
        QStringLiteral(R"(ESP-ROM:|rst:0x[0-9A-Fa-f]+ \(|^(?:ets [A-Z][a-z]{2} |entry 0x[0-9A-Fa-f]+))"),
        QRegularExpression::MultilineOption);
    return re;
}
const QRegularExpression &downloadModePattern()
{
    static const QRegularExpression re
        = compiledPattern(QStringLiteral(R"(waiting for download|DOWNLOAD\()"));
    return re;
}
const QRegularExpression &bootLogPattern()
{
    static const QRegularExpression re = compiledPattern(QStringLiteral(
        R"(\[MSG:INFO: (?:Local filesystem type is|Starting hardware board detection|Detected board:))"));
    return re;
}
const QRegularExpression &appOutputPattern()
{
    // Wider than the signature by the two banner starts. While listening, a banner alone leads to
    // a query, not to acceptance.
    static const QRegularExpression re = compiledPattern(
        QStringLiteral(R"(\[(?:OPT|VER|MSG):|<[A-Za-z]+(?::\d+)?\|[MW]Pos:|Grbl \d|\[FluidNC )"));
    return re;
}
const QRegularExpression &bannerLinePattern()
{
    // The newline is required, so a banner counts only once its whole line has arrived.
    static const QRegularExpression re
        = compiledPattern(QStringLiteral(R"(Grbl \d[^\n]*\n|\[FluidNC [^\n]*\n)"));
    return re;
}
// Where a banner line begins; the line may still be unfinished.
const QRegularExpression &bannerStartPattern()
{
    static const QRegularExpression re = compiledPattern(QStringLiteral(R"(Grbl \d|\[FluidNC )"));
    return re;
}
const QRegularExpression &buildInfoPattern()
{
    // These tags answer "$I". After a boot they are the proof asked for, because a banner or a
    // message comes without any input being read.
    static const QRegularExpression re = compiledPattern(QStringLiteral(R"(\[(?:VER|OPT):)"));
    return re;
}
const QRegularExpression &statusReportPattern()
{
    static const QRegularExpression re = compiledPattern(QStringLiteral(R"(<[A-Za-z]+(?::\d+)?\|[MW]Pos:)"));
    return re;
}

// A report this shortly before a query suggests that the device reports unasked, so the next one
// proves nothing.
constexpr qint64 kStatusQuietBeforeQueryMs = 1000;
// Searches begin this far before the new bytes, so that text split over two deliveries is still
// matched.
constexpr qsizetype kStatusLookBack = 64;

bool isTagRunChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ':' || u == '|';
}

bool isHexChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// The earliest place where a firmware tag ("[VER:", a status report, a
// banner start) not yet complete at the end of the text may begin: the tags
// are short, except a status report's state word after its "<".
// The walk back stops at floor, where an earlier search already resumed.
qsizetype tagResumePoint(const QString &text, qsizetype floor)
{
    // Nine characters are enough for a partial "[FluidNC ", the longest fixed tag. A status report
    // can reach further back: for text ending in "<Hold:0|MP" the "<" is ten from the end, and the
    // walk below finds it.
    qsizetype resume = qMax<qsizetype>(text.size() - 9, floor);
    qsizetype run = text.size();
    while (run > floor && isTagRunChar(text.at(run - 1)))
        --run;
    if (run > floor && text.at(run - 1) == QLatin1Char('<'))
        resume = qMin(resume, run - 1);
    return qMax(resume, floor);
}

// The same for boot-ROM lines: short markers, except a reset cause's hex
// number after "rst:0x".
qsizetype romResumePoint(const QString &text, qsizetype floor)
{
    // Eight characters are enough for the unfinished fixed markers, such as "ESP-ROM:" without its
    // colon.
    qsizetype resume = qMax<qsizetype>(text.size() - 8, floor);
    qsizetype end = text.size();
    // The pattern wants a space and "(" after the number. For "rst:0x10 " the space is skipped,
    // then "10", and the search resumes at the "r".
    if (end > floor && text.at(end - 1) == QLatin1Char(' '))
        --end;
    qsizetype run = end;
    while (run > floor && isHexChar(text.at(run - 1)))
        --run;
    if (run - 6 >= floor && QStringView(text).mid(run - 6, 6) == QLatin1String("rst:0x"))
        resume = qMin(resume, run - 6);
    return qMax(resume, floor);
}

// The end of the last match at or after from, or -1.
qsizetype lastMatchEnd(const QRegularExpression &pattern, const QString &text, qsizetype from)
{
    qsizetype end = -1;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text, from);
    while (it.hasNext())
        end = it.next().capturedEnd();
    return end;
}

}  // namespace

ProbeFsm::ProbeFsm(QObject *parent, Durations durations)
    : QObject(parent)
    , m_durations(durations)
{
    // m_retryTimer is left out because it repeats, giving one query round per tick until it is
    // stopped.
    for (QTimer *timer : {&m_budgetTimer, &m_phaseTimer, &m_floorTimer, &m_quietTimer, &m_noEvidenceTimer,
             &m_roundCeilingTimer})
        timer->setSingleShot(true);
    connect(&m_budgetTimer, &QTimer::timeout, this, &ProbeFsm::onBudgetTimeout);
    connect(&m_retryTimer, &QTimer::timeout, this, &ProbeFsm::onRetryTick);
    connect(&m_phaseTimer, &QTimer::timeout, this, &ProbeFsm::onPhaseTimeout);
    connect(&m_floorTimer, &QTimer::timeout, this, &ProbeFsm::onFloorTick);
    connect(&m_quietTimer, &QTimer::timeout, this, &ProbeFsm::onQuietTimeout);
    connect(&m_noEvidenceTimer, &QTimer::timeout, this, &ProbeFsm::onNoEvidenceTimeout);
    connect(&m_roundCeilingTimer, &QTimer::timeout, this, &ProbeFsm::onRoundCeiling);
}

// m_bytesSeen and m_rejectReason are left as they are, so the last verdict's details outlive a
// reset.
void ProbeFsm::clearProbe()
{
    m_buffer.clear();
    m_text.clear();
    m_phase = Phase::None;
    m_romSeen = false;
    m_romEnd = -1;
    m_bootLogEnd = 0;
    m_appSeen = false;
    m_floorReached = false;
    m_rounds = 0;
    m_lastQueryAt = -1;
    m_queryCountsStatus = false;
    m_lastStatusAt = -1;
    m_signatureFound = false;
    m_appOutputFound = false;
    // The resume points are offsets into m_text and must go back to the start when it is emptied.
    m_signatureResume = m_appOutputResume = m_romResume = m_buildInfoResume = m_appAfterRomResume
        = m_bannerResume = m_downloadResume = Resume {};
}

void ProbeFsm::stopTimers()
{
    for (QTimer *timer : {&m_budgetTimer, &m_retryTimer, &m_phaseTimer, &m_floorTimer, &m_quietTimer,
             &m_noEvidenceTimer, &m_roundCeilingTimer})
        timer->stop();
}

void ProbeFsm::reset()
{
    stopTimers();
    if (m_transport)
        disconnect(m_transport, &IUsbTransport::lineReceived, this, &ProbeFsm::onTransportLine);
    m_transport = nullptr;
    clearProbe();
    m_state = Idle;
    Q_EMIT stateChanged(Idle);
}

void ProbeFsm::start(IUsbTransport *transport, const Options &options)
{
    // Going through reset disconnects the previous transport, whose lines would otherwise run into
    // the new probe.
    if (m_state != Idle)
        reset();
    m_transport = transport;
    clearProbe();
    m_options = options;
    m_clock.start();
    if (m_transport)
        connect(m_transport, &IUsbTransport::lineReceived, this, &ProbeFsm::onTransportLine,
            Qt::UniqueConnection);
    m_state = Probing;
    Q_EMIT stateChanged(Probing);

    // Strict probes start as if a boot had been seen: listening cannot accept, and a verdict needs
    // build info or a status report that answers a query.
    if (options.strict)
        m_romSeen = true;
    if (options.bootOutputSeen) {
        m_romSeen = true;
        enterBootHold();
        // The caller saw boot output before this probe began. If none shows up here, this shorter
        // timer ends the hold instead of the full cap. A negative bootHoldMs selects the default.
        m_noEvidenceTimer.start(options.bootHoldMs < 0 ? m_durations.bootHoldDefaultMs : options.bootHoldMs);
    } else if (options.listenMs > 0) {
        m_phase = Phase::Listening;
        m_phaseTimer.start(options.listenMs);
        // The floor cannot lie beyond the listening time, or it would not be reached before the
        // phase ends.
        m_floorTimer.start(qMin(m_durations.floorMs, options.listenMs));
    } else {
        m_phase = Phase::Querying;
        sendQuery(true);
        m_budgetTimer.start(m_durations.budgetMs);
        m_retryTimer.start(m_durations.retryMs);
    }
    // Neither a boot hold nor a new query phase restarts this timer, so a device that keeps
    // rebooting cannot prolong the probe for ever. With listenMs 1500 and the default durations it
    // fires after 1500 + 20000 + 20000 = 41500 ms.
    m_roundCeilingTimer.start(
        qMax(options.listenMs, 0) + 2 * m_durations.bootHoldCapMs + m_durations.budgetMs);
}

void ProbeFsm::sendQuery(bool countsStatus)
{
    if (!m_transport)
        return;
    m_transport->writeBinary(QByteArrayLiteral("$I\n"));
    // "?" is a realtime command and takes no line end.
    m_transport->writeBinary(QByteArrayLiteral("?"));
    ++m_rounds;
    m_lastQueryAt = m_clock.elapsed();
    // Tells evaluateQuerying whether a status report may pass as the answer to this query.
    m_queryCountsStatus = countsStatus;
}

void ProbeFsm::enterQuerying(bool countsStatus)
{
    for (QTimer *timer : {&m_phaseTimer, &m_floorTimer, &m_quietTimer, &m_noEvidenceTimer})
        timer->stop();
    m_phase = Phase::Querying;
    // Rounds count from the latest entry into querying, so finish does not blame queries sent
    // before a reboot on the input.
    m_rounds = 0;
    sendQuery(countsStatus);
    m_budgetTimer.start(m_durations.budgetMs);
    m_retryTimer.start(m_durations.retryMs);
}

void ProbeFsm::enterBootHold()
{
    m_phase = Phase::BootHold;
    // Stopping the retry timer keeps queries from being written while the controller boots. The
    // budget stops too and starts afresh in enterQuerying, so booting does not use it up.
    for (QTimer *timer : {&m_budgetTimer, &m_retryTimer, &m_floorTimer, &m_quietTimer})
        timer->stop();
    m_phaseTimer.start(m_durations.bootHoldCapMs);
}

void ProbeFsm::finish(State outcome)
{
    stopTimers();
    m_bytesSeen = qint32(m_buffer.size());
    if (outcome == Rejected) {
        if (m_buffer.isEmpty() && !m_options.strict)
            m_rejectReason = RejectReason::Mute;
        else if (m_romSeen && (m_options.strict || appOutputAfterRom()) && m_rounds > 1)
            m_rejectReason = RejectReason::InputUnresponsive;
        else
            m_rejectReason = RejectReason::NoSignature;
    }
    m_phase = Phase::None;
    // Lines arriving after the verdict are cut off before the signals go out, and m_state is set
    // first so that a handler reads the final state.
    if (m_transport)
        disconnect(m_transport, &IUsbTransport::lineReceived, this, &ProbeFsm::onTransportLine);
    if (outcome == Accepted) {
        m_state = Accepted;
        Q_EMIT stateChanged(Accepted);
        Q_EMIT accepted();
        return;
    }
    qCInfo(logNetworking).noquote() << "ProbeFsm: rejecting after" << m_bytesSeen << "bytes, reason"
                                    << int(m_rejectReason) << "— first 500:" << peerTextForLog(m_buffer);
    m_state = Rejected;
    Q_EMIT stateChanged(Rejected);
    Q_EMIT rejected();
}

bool ProbeFsm::signatureAnywhere()
{
    if (m_signatureFound)
        return true;
    // A hit is remembered; a miss moves the resume point to where an unfinished tag may begin, so
    // long output is not searched again from the start.
    m_signatureFound = signaturePattern().match(m_text, m_signatureResume.from).hasMatch();
    if (!m_signatureFound)
        m_signatureResume.from = tagResumePoint(m_text, m_signatureResume.from);
    return m_signatureFound;
}

bool ProbeFsm::appOutputAnywhere()
{
    if (m_appOutputFound)
        return true;
    m_appOutputFound = appOutputPattern().match(m_text, m_appOutputResume.from).hasMatch();
    if (!m_appOutputFound)
        m_appOutputResume.from = tagResumePoint(m_text, m_appOutputResume.from);
    return m_appOutputFound;
}

bool ProbeFsm::buildInfoAfterRom()
{
    // Hits are not remembered here, since a later ROM line makes them stale. The larger start
    // wins, so neither old boots nor searched text is read again.
    const qsizetype from = qMax(romBase(), m_buildInfoResume.from);
    if (buildInfoPattern().match(m_text, from).hasMatch())
        return true;
    // A tag is five characters long, so at most four of them can be waiting at the end.
    m_buildInfoResume.from = qMax(from, m_text.size() - 4);
    return false;
}

bool ProbeFsm::appOutputAfterRom()
{
    const qsizetype from = qMax(romBase(), m_appAfterRomResume.from);
    if (appOutputPattern().match(m_text, from).hasMatch())
        return true;
    m_appAfterRomResume.from = tagResumePoint(m_text, from);
    return false;
}

bool ProbeFsm::bannerAfterRom()
{
    const qsizetype from = qMax(romBase(), m_bannerResume.from);
    if (bannerLinePattern().match(m_text, from).hasMatch())
        return true;
    // A banner whose line has not ended yet: resume at its start.
    const QRegularExpressionMatch started = bannerStartPattern().match(m_text, from);
    m_bannerResume.from = started.hasMatch() ? started.capturedStart() : qMax(from, m_text.size() - 8);
    return false;
}

bool ProbeFsm::downloadModeAfterRom()
{
    const qsizetype from = qMax(romBase(), m_downloadResume.from);
    if (downloadModePattern().match(m_text, from).hasMatch())
        return true;
    // "waiting for download" has 20 characters, so a partial one is at most 19.
    m_downloadResume.from = qMax(from, m_text.size() - 19);
    return false;
}

bool ProbeFsm::hasSignature()
{
    // After a boot, text that came unasked is not enough.
    return m_romSeen ? buildInfoAfterRom() : signatureAnywhere();
}

void ProbeFsm::onTransportLine(QByteArray line)
{
    if (m_state != Probing)
        return;
    const qsizetype old = m_buffer.size();
    m_buffer.append(line);
    // Latin-1 gives one character per byte, so an offset taken from m_buffer also fits m_text.
    m_text.append(QString::fromLatin1(line));
    const qint64 now = m_clock.elapsed();
    // Kept from before this line: the code below overwrites the time of the last report, and a
    // query sent on the way overwrites the other two.
    const qint64 q = m_lastQueryAt;
    const bool f = m_queryCountsStatus;
    const qint64 p = m_lastStatusAt;

    bool statusArrived = false;
    QRegularExpressionMatchIterator status
        = statusReportPattern().globalMatch(m_text, qMax<qsizetype>(old - kStatusLookBack, 0));
    while (status.hasNext()) {
        // A match that ends within the older text was counted when it arrived; only one completed
        // by the new bytes is a new report.
        if (status.next().capturedEnd() > old) {
            m_lastStatusAt = now;
            statusArrived = true;
            break;
        }
    }

    const qsizetype romFrom = qMax(romBase(), m_romResume.from);
    const qsizetype romEnd = lastMatchEnd(romBootPattern(), m_text, romFrom);
    // A later ROM line means that the controller has restarted. What came before belongs to the
    // earlier boot, so the program must show itself again.
    if (romEnd > m_romEnd) {
        m_romEnd = qint32(romEnd);
        m_romResume.from = romEnd;
        m_romSeen = true;
        m_appSeen = false;
        m_noEvidenceTimer.stop();
        m_quietTimer.stop();
        // Further ROM lines during a hold do not restart its cap.
        if (m_phase != Phase::BootHold) {
            qCInfo(logNetworking) << "ProbeFsm: ROM boot output seen — holding writes until the app is up";
            enterBootHold();
        }
    } else {
        m_romResume.from = romResumePoint(m_text, romFrom);
    }

    if (m_phase == Phase::BootHold && downloadModeAfterRom())
        enterQuerying(true);  // the chip waits for a download and won't boot by itself

    // Without ROM lines, the firmware's own boot log shows that a boot is under way. It is program
    // output already, so m_appSeen is set and the hold waits just for the banner or for quiet.
    if (m_romEnd < 0) {
        // Starting behind the last log line found keeps that line from opening a second hold once
        // querying has begun.
        const qsizetype logEnd
            = lastMatchEnd(bootLogPattern(), m_text, qMax<qsizetype>(m_bootLogEnd, old - kStatusLookBack));
        if (logEnd >= 0) {
            m_bootLogEnd = qint32(logEnd);
            if (m_phase != Phase::BootHold) {
                qCInfo(logNetworking)
                    << "ProbeFsm: boot log seen without ROM lines — holding writes until the banner";
                m_romSeen = true;
                enterBootHold();
                m_appSeen = true;
            }
        }
    }

    switch (m_phase) {
    case Phase::BootHold:
        evaluateBootHold(statusArrived, q, f, p, now);
        break;
    case Phase::Listening:
        evaluateListening();
        break;
    case Phase::Querying:
        evaluateQuerying(statusArrived, q, f, p, now);
        break;
    case Phase::None:
        break;
    }
}

void ProbeFsm::evaluateBootHold(bool statusArrived, qint64 q, bool f, qint64 p, qint64 now)
{
    if (!m_appSeen && appOutputAfterRom())
        m_appSeen = true;
    if (!m_appSeen)
        return;
    m_noEvidenceTimer.stop();
    if (!bannerAfterRom()) {
        // Each further line restarts the wait, so querying begins when the output pauses for
        // quietMs, even if no banner comes.
        m_quietTimer.start(m_durations.quietMs);
        return;
    }
    // A status report right after a fresh banner is no answer to a query.
    enterQuerying(false);
    // The values from before the new query go along, so this line is not taken for an answer to
    // it.
    evaluateQuerying(statusArrived, q, f, p, now);
}

void ProbeFsm::evaluateListening()
{
    // Until the floor is reached text is only collected; onFloorTick then looks at it, as no
    // further line may come.
    if (!m_floorReached || m_romSeen)
        return;
    if (signatureAnywhere())
        finish(Accepted);
    else if (appOutputAnywhere())
        enterQuerying(true);
}

void ProbeFsm::evaluateQuerying(bool statusArrived, qint64 q, bool f, qint64 p, qint64 now)
{
    if (!m_romSeen) {
        if (signatureAnywhere())
            finish(Accepted);
        return;
    }
    const bool sig = buildInfoAfterRom();
    // Take a query at 5000 and a report at 5200, inside the 300 ms window. With the previous
    // report at 3900 it is accepted; with one at 4500 it is not, because that lies after 4000.
    if (statusArrived && f && q >= 0 && !sig && now - q <= m_durations.answerWindowMs) {
        // Only a report with none in the second before the query answers "?".
        if (p < 0 || p < q - kStatusQuietBeforeQueryMs)
            finish(Accepted);
        return;
    }
    // Build info is proof whenever it arrives after the boot, with no window to meet.
    if (sig)
        finish(Accepted);
}

void ProbeFsm::onFloorTick()
{
    if (m_state != Probing || m_phase != Phase::Listening)
        return;
    m_floorReached = true;
    if (m_romSeen)
        return;
    if (signatureAnywhere())
        finish(Accepted);
    else if (appOutputAnywhere())
        enterQuerying(true);
}

void ProbeFsm::onPhaseTimeout()
{
    if (m_state != Probing)
        return;
    if (m_phase == Phase::Listening) {
        // A device that stayed silent is queried too, and a strict probe goes on to querying
        // whatever it has heard.
        if (!m_romSeen && signatureAnywhere())
            finish(Accepted);
        else
            enterQuerying(true);
    } else if (m_phase == Phase::BootHold) {
        qCInfo(logNetworking) << "ProbeFsm: boot hold cap reached — querying";
        enterQuerying(true);
    }
}

void ProbeFsm::onQuietTimeout()
{
    if (m_state == Probing && m_phase == Phase::BootHold)
        enterQuerying(true);
}

void ProbeFsm::onNoEvidenceTimeout()
{
    // The announced boot left no trace here, so querying starts early. Once ROM lines or program
    // output have come, the quiet timer or the cap ends the hold.
    if (m_state == Probing && m_phase == Phase::BootHold && m_romEnd < 0 && !m_appSeen)
        enterQuerying(true);
}

void ProbeFsm::onRetryTick()
{
    if (m_state != Probing || m_phase != Phase::Querying || !m_transport)
        return;
    if (hasSignature())
        finish(Accepted);
    else
        sendQuery(true);
}

void ProbeFsm::onBudgetTimeout()
{
    if (m_state != Probing || m_phase != Phase::Querying)
        return;
    // Text that arrived unasked is checked once more before the device is turned down.
    finish(hasSignature() ? Accepted : Rejected);
}

void ProbeFsm::onRoundCeiling()
{
    if (m_state != Probing)
        return;
    qCInfo(logNetworking) << "ProbeFsm: round ceiling reached in phase" << int(m_phase);
    // A signature counts only while querying; a probe still listening or holding for a boot ends
    // as rejected.
    finish(hasSignature() && m_phase == Phase::Querying ? Accepted : Rejected);
}

}  // namespace rv::plotter
