/*
 * Turns each reported connection error into banner state, a log line, a recent line, sometimes a
 * support file, and one signal to listeners. The detail is redacted before anything is stored or
 * sent on, and the later steps work from that cleaned text. An attention error holds the banner
 * until another attention error replaces it or its own transport is cleared. Repeats are counted
 * instead of stored, and the same time window limits both toasts and anomaly reports.
 */
#include "plotter/ConnectionErrorReport.h"

#include <QDateTime>
#include <QDir>
#include <QTextStream>

#include "base/FileReplacing.h"
#include "plotter/ConnectionError.h"
#include "plotter/ILinkDiagnostics.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PeerText.h"
#include "settings/JSettings.h"

namespace rv::plotter {

ConnectionErrorReport::ConnectionErrorReport(SnapshotSource snapshot, QObject *parent)
    : QObject(parent)
    , m_snapshot(std::move(snapshot))
{ }

void ConnectionErrorReport::setSettings(rv::settings::JSettings *settings)
{
    m_settings = settings;
}

bool ConnectionErrorReport::isAttentionCode(int code)
{
    // The probe codes are tested as a range, so they must stay contiguous in the enum between
    // these two ends.
    return (code >= int(ConnectionError::Code::ProbeNonPlotter)
               && code <= int(ConnectionError::Code::ProbeInputUnresponsive))
        || code == int(ConnectionError::Code::WifiReconnectExhausted);
}

qint64 ConnectionErrorReport::clockMs() const
{
    // The timer must be running before it is read; report() starts it before asking for the time.
    return m_nowMs ? m_nowMs() : m_clock.elapsed();
}

QString ConnectionErrorReport::redact(const QString &text) const
{
    return m_diagnostics ? m_diagnostics->redact(text) : text;
}

void ConnectionErrorReport::report(int code, const QString &detail, const QString &transport)
{
    // With no settings object set, or once it has been destroyed and the QPointer reads null,
    // errors are still reported.
    if (m_settings && !m_settings->showControl())
        return;
    // Times count from the first report, so a valid time can be 0; that is why -1 marks "not yet"
    // for toasts and anomaly reports.
    if (!m_clock.isValid())
        m_clock.start();
    const qint64 now = clockMs();

    const auto typed = ConnectionError::Code(code);
    const QString displayCode = ConnectionError::displayCode(typed);
    const QString summary = ConnectionError::describe(typed);
    // HTTP error texts carry the request URL, which may hold the plotter's
    // password; nothing of the detail leaves unredacted.
    const QString cleanDetail = redact(detail);

    // An attention error replaces whatever is shown, an ordinary one only another ordinary one or
    // none. An ordinary error that loses here still reaches the log, the recent lines and
    // occurred().
    if (isAttentionCode(code) || !isAttentionCode(m_lastCode)) {
        m_lastCode = code;
        m_lastDetail = cleanDetail;
        m_lastSummary = summary;
        m_lastTransport = transport;
        Q_EMIT changed();
    }

    // A link that fails in a loop reports the same error hundreds of times a
    // second: the log and the recent lines keep it once, with its count.
    const QString logLine = QStringLiteral("connection error %1 %2 transport= %3 detail= %4")
                                .arg(displayCode, summary, transport, peerTextForLog(cleanDetail));
    // The log line carries no time, so two equal errors give equal text; the recent line below has
    // a timestamp and could not be compared this way.
    const bool repeat = !m_log.warn(logLine);
    const QString recentLine = QStringLiteral("%1 %2 %3 [%4] %5")
                                   .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), displayCode,
                                       summary, transport, peerTextForLog(cleanDetail));
    // The last line is rebuilt from its text without the count, or the suffixes would pile up. The
    // third equal report in a row reads "(repeated 2 more times)" and keeps the time of the first.
    // An empty list takes the other branch, since last() needs an element.
    if (repeat && !m_recentLines.isEmpty()) {
        ++m_recentRepeats;
        m_recentLines.last()
            = m_recentRepeatedLine + QStringLiteral(" (repeated %1 more times)").arg(m_recentRepeats);
    } else {
        m_recentRepeats = 0;
        m_recentRepeatedLine = recentLine;
        m_recentLines.append(recentLine);
        while (m_recentLines.size() > m_tuning.recentErrorLines)
            m_recentLines.removeFirst();
        if (m_diagnostics && m_diagnostics->isTracing())
            m_diagnostics->trace(QStringLiteral("Transport"), QStringLiteral("connectionError"),
                {{QStringLiteral("code"), displayCode}, {QStringLiteral("summary"), summary},
                    {QStringLiteral("transport"), transport}});
    }

    if (isAttentionCode(code)) {
        // The window is kept per code, while the maximum counts reports of all codes together and
        // is not reset. Time and count are taken before the write, so they advance whatever its
        // outcome.
        const qint64 last = m_anomalyReportMs.value(code, -1);
        const bool recent = last >= 0 && now - last < m_tuning.errorRepeatWindowMs;
        if (!recent && m_anomalyReportCount < m_tuning.maxAnomalyReports) {
            m_anomalyReportMs.insert(code, now);
            ++m_anomalyReportCount;
            writeAnomalyReport(displayCode, summary, transport, cleanDetail);
        }
    }

    // Only the latest toasted code is remembered: A, A inside the window toasts once, but A, B, A
    // toasts three times. The window runs from the last toast, not the last error, so an error
    // that keeps looping toasts again after each window.
    const bool toastWorthy
        = code != m_lastToastCode || m_lastToastMs < 0 || now - m_lastToastMs >= m_tuning.errorRepeatWindowMs;
    if (toastWorthy) {
        m_lastToastCode = code;
        m_lastToastMs = now;
    }

    Q_EMIT occurred(code, displayCode, summary, cleanDetail, transport, toastWorthy);
}

void ConnectionErrorReport::clearOfTransport(const QString &transport)
{
    // An error left by another transport stays, and with no error stored nothing is announced.
    if (m_lastCode == 0 || m_lastTransport != transport)
        return;
    m_lastCode = 0;
    m_lastDetail.clear();
    m_lastSummary.clear();
    m_lastTransport.clear();
    Q_EMIT changed();
}

void ConnectionErrorReport::writeAnomalyReport(const QString &displayCode, const QString &summary,
    const QString &transport, const QString &redactedDetail)
{
    if (!m_diagnostics)
        return;
    const QString root = m_diagnostics->supportRoot();
    if (root.isEmpty() || !QDir().mkpath(root))
        return;
    const QString path = m_diagnostics->anomalyReportPath(root, displayCode);
    // Without a snapshot source the report shows an empty machine state and both links as closed.
    const LinkSnapshot link = m_snapshot ? m_snapshot() : LinkSnapshot {};
    QString error;
    const bool written = rv::base::writeFileReplacing(
        path,
        [&] {
            QString text;
            QTextStream out(&text);
            out << displayCode << "  " << summary << '\n'
                << "transport: " << transport << '\n'
                << "detail: " << peerTextForLog(redactedDetail) << '\n'
                << "machineStat: " << link.machineStat << '\n'
                << "serialUSB_open: " << (link.usbOpen ? "true" : "false") << '\n'
                << "wsConnected: " << (link.webSocketConnected ? "true" : "false") << "\n\n"
                << "--- recent trace ---\n";
            if (m_diagnostics->isTracing())
                out << m_diagnostics->recentTraceText(200);
            out.flush();
            return text.toUtf8();
        },
        &error);
    // The report only helps support; the link goes on either way.
    if (!written)
        qCWarning(logNetworking).noquote() << "anomaly report not written:" << error;
}

QString ConnectionErrorReport::diagnosticsText() const
{
    // The recent lines run from oldest to newest; the events heading is added only when tracing
    // has something to show under it.
    QString text = m_recentLines.join(QLatin1Char('\n'));
    if (m_diagnostics && m_diagnostics->isTracing()) {
        const QString events = m_diagnostics->recentTraceText(60);
        if (!events.isEmpty())
            text += QStringLiteral("\n\n--- recent events ---\n") + events;
    }
    return text;
}

}  // namespace rv::plotter
