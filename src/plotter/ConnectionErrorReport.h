#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "plotter/LinkTuning.h"
#include "plotter/RepeatedLineLog.h"

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::plotter {

class ILinkDiagnostics;

// The connection-error report behind the banner, the toasts and the
// diagnostics text: the last error that needs attention, the recent error
// lines, the toast repeat window and the anomaly reports for support.
class ConnectionErrorReport : public QObject
{
    Q_OBJECT

public:
    // What an anomaly report says of the link beside the error itself.
    struct LinkSnapshot
    {
        QString machineStat;
        bool usbOpen = false;
        bool webSocketConnected = false;
    };
    using SnapshotSource = std::function<LinkSnapshot()>;

    explicit ConnectionErrorReport(SnapshotSource snapshot, QObject *parent = nullptr);

    void setTuning(const LinkTuning &tuning) { m_tuning = tuning; }
    // Nothing is reported while the settings hide the plotter control.
    void setSettings(rv::settings::JSettings *settings);
    void setDiagnostics(ILinkDiagnostics *diagnostics) { m_diagnostics = diagnostics; }
    // The clock of the repeat windows; a monotonic one when empty.
    void setClock(std::function<qint64()> nowMs) { m_nowMs = std::move(nowMs); }

    void report(int code, const QString &detail, const QString &transport);
    // A sign of life on a link clears the error that link left.
    void clearOfTransport(const QString &transport);

    int lastCode() const { return m_lastCode; }
    QString lastDetail() const { return m_lastDetail; }
    QString lastSummary() const { return m_lastSummary; }
    bool needsAttention() const { return isAttentionCode(m_lastCode); }
    QString diagnosticsText() const;

    // Identification failures and an exhausted Wi-Fi reconnection: the
    // user must act, and no ordinary error replaces them.
    static bool isAttentionCode(int code);

Q_SIGNALS:
    void changed();
    void occurred(
        int code, QString displayCode, QString summary, QString detail, QString transport, bool toastWorthy);

private:
    qint64 clockMs() const;
    QString redact(const QString &text) const;
    void writeAnomalyReport(const QString &displayCode, const QString &summary, const QString &transport,
        const QString &redactedDetail);

    SnapshotSource m_snapshot;
    LinkTuning m_tuning;
    QPointer<rv::settings::JSettings> m_settings;
    ILinkDiagnostics *m_diagnostics = nullptr;
    std::function<qint64()> m_nowMs;

    int m_lastCode = 0;
    QString m_lastDetail;
    QString m_lastSummary;
    QString m_lastTransport;
    QStringList m_recentLines;
    RepeatedLineLog m_log;
    // The recent line that is repeating, without its count.
    QString m_recentRepeatedLine;
    qint64 m_recentRepeats = 0;
    QElapsedTimer m_clock;
    int m_lastToastCode = 0;
    qint64 m_lastToastMs = -1;
    QHash<int, qint64> m_anomalyReportMs;
    int m_anomalyReportCount = 0;
};

}  // namespace rv::plotter
