#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "plotter/JUSBChannel.h"
#include "plotter/MachineState.h"
#include "plotter/SdReservation.h"
#include "plotter/UsbCommandQueue.h"

class JSettings;

namespace rvsvg {
class ILinkDiagnostics;
}

// The application's one owner of the link to the connected plotter. This part
// holds the USB channel with its command queue, the receive path (lines,
// status frames, machine state, the running card file and its progress) and
// the connection-error report behind the banner, toasts and diagnostics.
class JNetworkManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString machineStat READ machineStat NOTIFY machineStatChanged)
    Q_PROPERTY(bool plotterBusy READ plotterBusy NOTIFY machineStatChanged)
    Q_PROPERTY(bool serialOpen READ isUsbLinkOpen NOTIFY serialStatusChanged)
    Q_PROPERTY(QString currentSdFile READ currentSdFile NOTIFY currentSdFileChanged)
    Q_PROPERTY(float drawProgress READ drawProgress NOTIFY drawProgressChanged)
    Q_PROPERTY(QString plotProgressText READ plotProgressText NOTIFY plotProgressDisplayChanged)
    Q_PROPERTY(
        bool drawProgressIndeterminate READ drawProgressIndeterminate NOTIFY plotProgressDisplayChanged)
    Q_PROPERTY(QString pauseInstruction READ pauseInstruction NOTIFY pauseInstructionChanged)
    Q_PROPERTY(bool homed READ homed NOTIFY homedChanged)
    Q_PROPERTY(int lastConnectionErrorCode READ lastConnectionErrorCode NOTIFY connectionErrorChanged)
    Q_PROPERTY(QString lastConnectionErrorDetail READ lastConnectionErrorDetail NOTIFY connectionErrorChanged)
    Q_PROPERTY(
        QString lastConnectionErrorSummary READ lastConnectionErrorSummary NOTIFY connectionErrorChanged)
    Q_PROPERTY(
        bool connectionErrorNeedsAttention READ connectionErrorNeedsAttention NOTIFY connectionErrorChanged)

public:
    enum Transport { USB = 0, WiFi = 1 };
    Q_ENUM(Transport)

    // Times the link waits for; tests shorten them.
    struct Tuning
    {
        int progressHoldMs = 6000;
        int progressRefreshMs = 1000;
        int idleCardCheckMs = 4000;
        int errorRepeatWindowMs = 30000;  // toasts and anomaly reports per code
        int maxAnomalyReports = 20;
        int maxUsbLineBytes = 8192;
        int recentErrorLines = 200;
    };

    explicit JNetworkManager(QObject *parent = nullptr);
    ~JNetworkManager() override;

    void setTuning(const Tuning &tuning) { m_tuning = tuning; }
    const Tuning &tuning() const { return m_tuning; }
    void setSettings(JSettings *settings);
    void setDiagnostics(rvsvg::ILinkDiagnostics *diagnostics) { m_diagnostics = diagnostics; }
    void setSdReservationProvider(rvsvg::SdReservationSource source) { m_sdReservations = std::move(source); }
    // The card file names queued jobs hold, asked for the upload of jobId.
    QList<rvsvg::SdReservation> sdReservations(const QUuid &jobId) const;

    static QMap<int, QString> machineStateNames();
    static QString machineStateWord(rvsvg::MachineState state);
    static QString machineStateDisplayText(rvsvg::MachineState state);
    static rvsvg::MachineState parseMachineState(const QString &text);
    static QString transportText(Transport transport);
    // The kind of a card file for traces: a known G-code or text suffix, else "other".
    static QString sdFileTypeTag(const QString &path);

    // The USB link.
    JUSBChannel &usbChannel() { return m_usbChannel; }
    rvsvg::UsbCommandQueue *usbQueue() const { return m_usbQueue; }
    // Takes the freshly opened channel into use: clears the line assembly and
    // marks the link open.
    void usbChannelOpened();
    // Ends the USB link: the channel closes and the machine state is unknown.
    void usbChannelClosed();
    bool isUsbLinkOpen() const { return m_serialOpen; }
    // The one writer of USB command lines outside the command queue. While
    // the plotter is busy only single real-time characters pass.
    bool sendUsbCommand(const QString &command, int commandType);

    // The receive path.
    void onUsbDataReceived(const QByteArray &data);
    void handleIncomingData(const QByteArray &data, Transport transport);
    void setMachineStat(rvsvg::MachineState state);
    void setCurrentSdFile(const QString &name);
    void sendReportIntervalAndQuery();

    rvsvg::MachineState machineState() const { return m_machineState; }
    QString machineStat() const { return machineStateDisplayText(m_machineState); }
    bool plotterBusy() const { return rvsvg::isMachineBusy(m_machineState); }
    QString currentSdFile() const { return m_currentSdFile; }
    float drawProgress() const { return m_drawProgress; }
    QString plotProgressText() const;
    bool drawProgressIndeterminate() const;
    QString pauseInstruction() const { return m_pauseInstruction; }
    bool homed() const { return m_homed; }
    bool sdJobActive() const { return m_sdJobActive; }
    bool statusPinQ() const { return m_statusPinQ; }
    // The clock of plot times and of the error repeat windows; tests set it.
    void setClock(std::function<qint64()> nowMs) { m_nowMs = std::move(nowMs); }

    // Connection errors.
    void reportConnectionError(int code, const QString &detail, const QString &transport);
    Q_INVOKABLE QString connectionDiagnosticsText() const;
    int lastConnectionErrorCode() const { return m_lastErrorCode; }
    QString lastConnectionErrorDetail() const { return m_lastErrorDetail; }
    QString lastConnectionErrorSummary() const { return m_lastErrorSummary; }
    bool connectionErrorNeedsAttention() const { return isAttentionCode(m_lastErrorCode); }
    static bool isAttentionCode(int code);

Q_SIGNALS:
    void serialStatusChanged();
    void machineStatChanged(QString status);
    void freshStatusReportReceived(QString status, JNetworkManager::Transport transport);
    void mPosUpdated();
    void currentSdFileChanged(QString fileName);
    void drawProgressChanged(float prog);
    void plotProgressDisplayChanged();
    void pauseInstructionChanged(QString text);
    void homedChanged(bool homed);
    void plotStarted(QString fileName);
    void plotEnded(QString fileName);
    void plotSucceeded(QString fileName);
    void canStartPlotChanged();
    void canRefreshChanged();
    void busyGateDroppedCommand(int commandType, QString machineStat);
    void connectionErrorChanged();
    void connectionErrorOccurred(
        int code, QString displayCode, QString summary, QString detail, QString transport, bool toastWorthy);

private:
    void dispatchLine(const QByteArray &line, Transport transport);
    void handleStatusFrame(const QByteArray &line, Transport transport);
    void handleSdField(const QByteArray &line);
    void handleReplyLine(const QByteArray &line, Transport transport);
    void handleBootBanner(const QByteArray &line, Transport transport);
    void requestStatusReport(Transport transport);
    void writeReportInterval(bool busy);
    bool sendBypassingGate(const QString &command, int commandType);
    void clearPauseInstruction();
    void onIdleCardCheck();
    void clearErrorOfTransport(const QString &transport);
    void writeAnomalyReport(const QString &displayCode, const QString &summary, const QString &transport,
        const QString &redactedDetail);
    QString redact(const QString &text) const;
    void trace(const QString &category, const QString &event, const QVariantMap &fields);
    qint64 nowMs() const;
    qint64 errorClockMs() const;

    Tuning m_tuning;
    QPointer<JSettings> m_settings;
    rvsvg::ILinkDiagnostics *m_diagnostics = nullptr;
    rvsvg::SdReservationSource m_sdReservations;
    std::function<qint64()> m_nowMs;

    JUSBChannel m_usbChannel;
    rvsvg::UsbCommandQueue *m_usbQueue = nullptr;
    bool m_serialOpen = false;
    bool m_sendGateBypass = false;

    QTimer m_progressHoldTimer;
    QTimer m_progressRefreshTimer;
    QTimer m_idleCardCheckTimer;

    QByteArray m_usbRxAssembly;
    rvsvg::MachineState m_machineState = rvsvg::MachineState::Unknown;
    QString m_currentSdFile;
    qint64 m_plotStartMs = 0;
    float m_drawProgress = -1.0f;
    bool m_progressHold = false;
    int m_idleWithoutSdCount = 0;
    bool m_sdJobActive = false;
    bool m_statusPinQ = false;
    QString m_pauseInstruction;
    bool m_homed = false;

    int m_lastErrorCode = 0;
    QString m_lastErrorDetail;
    QString m_lastErrorSummary;
    QString m_lastErrorTransport;
    QStringList m_recentErrorLines;
    QElapsedTimer m_errorClock;
    int m_lastToastCode = 0;
    qint64 m_lastToastMs = -1;
    QHash<int, qint64> m_anomalyReportMs;
    int m_anomalyReportCount = 0;
};
