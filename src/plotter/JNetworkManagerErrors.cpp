#include <QDateTime>
#include <QDir>
#include <QTextStream>

#include "plotter/ConnectionError.h"
#include "plotter/ILinkDiagnostics.h"
#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"
#include "settings/FileReplacing.h"
#include "settings/JSettings.h"

using rvsvg::ConnectionError;

bool JNetworkManager::isAttentionCode(int code)
{
    return (code >= int(ConnectionError::Code::ProbeNonPlotter)
               && code <= int(ConnectionError::Code::ProbeInputUnresponsive))
        || code == int(ConnectionError::Code::WifiReconnectExhausted);
}

qint64 JNetworkManager::errorClockMs() const
{
    return m_nowMs ? m_nowMs() : m_errorClock.elapsed();
}

void JNetworkManager::reportConnectionError(int code, const QString &detail, const QString &transport)
{
    if (m_settings && !m_settings->showControl())
        return;
    if (!m_errorClock.isValid())
        m_errorClock.start();
    const qint64 now = errorClockMs();

    const auto typed = ConnectionError::Code(code);
    const QString displayCode = ConnectionError::displayCode(typed);
    const QString summary = ConnectionError::describe(typed);
    // HTTP error texts carry the request URL, which may hold the plotter's
    // password; nothing of the detail leaves unredacted.
    const QString cleanDetail = redact(detail);

    if (isAttentionCode(code) || !isAttentionCode(m_lastErrorCode)) {
        m_lastErrorCode = code;
        m_lastErrorDetail = cleanDetail;
        m_lastErrorSummary = summary;
        m_lastErrorTransport = transport;
        Q_EMIT connectionErrorChanged();
    }

    m_recentErrorLines.append(QStringLiteral("%1 %2 %3 [%4] %5")
                                  .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), displayCode,
                                      summary, transport, cleanDetail));
    while (m_recentErrorLines.size() > m_tuning.recentErrorLines)
        m_recentErrorLines.removeFirst();

    trace(QStringLiteral("Transport"), QStringLiteral("connectionError"),
        {{QStringLiteral("code"), displayCode}, {QStringLiteral("summary"), summary},
            {QStringLiteral("transport"), transport}});

    if (isAttentionCode(code)) {
        const qint64 last = m_anomalyReportMs.value(code, -1);
        const bool recent = last >= 0 && now - last < m_tuning.errorRepeatWindowMs;
        if (!recent && m_anomalyReportCount < m_tuning.maxAnomalyReports) {
            m_anomalyReportMs.insert(code, now);
            ++m_anomalyReportCount;
            writeAnomalyReport(displayCode, summary, transport, cleanDetail);
        }
    }

    const bool toastWorthy
        = code != m_lastToastCode || m_lastToastMs < 0 || now - m_lastToastMs >= m_tuning.errorRepeatWindowMs;
    if (toastWorthy) {
        m_lastToastCode = code;
        m_lastToastMs = now;
    }

    qCWarning(logNetworking).noquote() << "connection error" << displayCode << summary
                                       << "transport=" << transport << "detail=" << cleanDetail;
    Q_EMIT connectionErrorOccurred(code, displayCode, summary, cleanDetail, transport, toastWorthy);
}

void JNetworkManager::clearErrorOfTransport(const QString &transport)
{
    if (m_lastErrorCode == 0 || m_lastErrorTransport != transport)
        return;
    m_lastErrorCode = 0;
    m_lastErrorDetail.clear();
    m_lastErrorSummary.clear();
    m_lastErrorTransport.clear();
    Q_EMIT connectionErrorChanged();
}

void JNetworkManager::writeAnomalyReport(const QString &displayCode, const QString &summary,
    const QString &transport, const QString &redactedDetail)
{
    if (!m_diagnostics)
        return;
    const QString root = m_diagnostics->supportRoot();
    if (root.isEmpty() || !QDir().mkpath(root))
        return;
    const QString path = m_diagnostics->anomalyReportPath(root, displayCode);
    QString error;
    const bool written = writeFileReplacing(
        path,
        [&] {
            QString text;
            QTextStream out(&text);
            out << displayCode << "  " << summary << '\n'
                << "transport: " << transport << '\n'
                << "detail: " << redactedDetail << '\n'
                << "machineStat: " << machineStat() << '\n'
                << "serialUSB_open: " << (m_serialOpen ? "true" : "false") << '\n'
                << "wsConnected: "
                << "false"
                << "\n\n"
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

QString JNetworkManager::connectionDiagnosticsText() const
{
    QString text = m_recentErrorLines.join(QLatin1Char('\n'));
    if (m_diagnostics && m_diagnostics->isTracing()) {
        const QString events = m_diagnostics->recentTraceText(60);
        if (!events.isEmpty())
            text += QStringLiteral("\n\n--- recent events ---\n") + events;
    }
    return text;
}
