#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <memory>

#include "plotter/IPlotterDiscovery.h"
#include "plotter/IUsbAvailabilitySource.h"
#include "plotter/IWifiConfigSource.h"
#include "plotter/JMachineWatcher.h"
#include "plotter/MachineState.h"
#include "plotter/SdCardLink.h"
#include "plotter/SdDeleteBatch.h"
#include "plotter/SdReservation.h"

struct LinkProbe;

namespace rv::settings {
class JSettings;
class PlotterConfigManager;
class toolheadModel;
}  // namespace rv::settings

namespace rv::plotter {

class INetworkAccessor;
class sdFilesModel;
class SdOperationOwner;
struct LinkTuning;
struct PlotStartResult;
struct UploadRequest;
enum class PlotStartOrigin : int;
class ConnectionErrorReport;
class DefaultConfigChoice;
class DetectedFirmware;
class ILinkDiagnostics;
class ReceivePath;
class SettingsReadBack;
class UploadPreflight;
class UploadSessions;
struct CardQueries;
class UploadVerifier;
class UsbLink;
class UsbSetupReadiness;
class WifiIdentification;
class WifiProbe;
class WifiProvisioning;

// The application's one owner of the link to the connected plotter: the USB
// line and the Wi-Fi link (HTTP commands and a WebSocket status channel), the
// command queues with their gates, the card file model and the timers of
// every link activity. Built here: the port watcher, the channel with its
// command queue, and controller restarts. What every part reads of the link
// has a home of its own that the parts take by reference: ConnectionState
// (below), LinkSettings (the settings the link was given) and LinkTrace (its
// diagnostics). Each other concern is a class of its own that takes what it
// reads by reference and announces by signals:
// - ReceivePath: lines, status frames, machine state, the running card file
//   and its progress, and the wait for a restart the link asked for.
// - Being connected: ConnectionState (the open line, the attempt, the card's
//   connection state, a transfer holding the line), DetectedFirmware (the controller's version and which
//   report counts), LinkStatusPoll (the status poll while the control shows).
// - USB: UsbLink (identification with re-probes and resets, the boot quiet,
//   the liveness watch), PortQuarantine (ports that fail identification),
//   UsbSetupReadiness (the setup wizard's hold of the port), XModemTransfer
//   (the transfer, its quiet and its poll).
// - Wi-Fi: WifiChannel (the status channel), WifiProbe (reachability),
//   WifiIdentification (the firmware question), WifiUpload (the upload POST).
// - The machine: MachineControl (control commands and the watch that status
//   reports confirm), PlotStarter (plot starts followed until known),
//   SettingsReadBack (settings read back), DefaultConfigChoice (the built-in
//   configuration chosen for the saved hardware).
// - Files: SdCardFiles (card listing, deletes, folders), UploadSessions (an
//   upload's session: consent, parked requests, the auto-plot wait and kick),
//   UploadStatus (the state of an upload as QML reads it),
//   UploadVerifier (the check of an uploaded file), ControllerFileUpload
//   (firmware and configuration), WifiProvisioning (provisioning and the
//   setup file).
// - ConnectionErrorReport: the report behind the banner, toasts and
//   diagnostics.
class JNetworkManager : public QObject,
                        public IWifiConfigSource,
                        public IUsbAvailabilitySource,
                        // Qualified: moc answers casts by the base's name as written here.
                        public rv::plotter::SdCardLink
{
    Q_OBJECT
    Q_INTERFACES(rv::plotter::IWifiConfigSource rv::plotter::IUsbAvailabilitySource)
    Q_MOC_INCLUDE("plotter/SdFilesModel.h")
    Q_MOC_INCLUDE("settings/ToolheadModel.h")
    Q_PROPERTY(QString uploadFile READ uploadFile NOTIFY uploadFileChanged)
    Q_PROPERTY(bool uploadVerifySkippedForSize READ uploadVerifySkippedForSize NOTIFY
            uploadVerifySkippedForSizeChanged)
    Q_PROPERTY(QString firmwareBinary READ firmwareBinary WRITE setFirmwareBinary NOTIFY fwBinaryChanged)
    Q_PROPERTY(QString configFile READ configFile WRITE setConfigFile)
    Q_PROPERTY(rv::plotter::sdFilesModel *filemodel READ filemodel CONSTANT)
    Q_PROPERTY(rv::plotter::SdDeleteBatch *sdDeleteBatch READ sdDeleteBatch CONSTANT)
    Q_PROPERTY(bool canStartPlot READ canStartPlot NOTIFY canStartPlotChanged)
    Q_PROPERTY(qulonglong uploadSessionId READ uploadSessionId NOTIFY uploadSessionIdChanged)
    Q_PROPERTY(QString uploadSdRelName READ uploadSdRelName NOTIFY uploadSdRelNameChanged)
    Q_PROPERTY(rv::settings::toolheadModel *toolheadmodel READ toolheadmodel NOTIFY toolheadmodelChanged)
    Q_PROPERTY(QString machineStat READ machineStat NOTIFY machineStatChanged)
    Q_PROPERTY(bool canRefresh READ canRefresh NOTIFY canRefreshChanged)
    Q_PROPERTY(QString refreshBlockedReason READ refreshBlockedReason NOTIFY canRefreshChanged)
    Q_PROPERTY(QString pauseInstruction READ pauseInstruction NOTIFY pauseInstructionChanged)
    Q_PROPERTY(int lastConnectionErrorCode READ lastConnectionErrorCode NOTIFY connectionErrorChanged)
    Q_PROPERTY(QString lastConnectionErrorDetail READ lastConnectionErrorDetail NOTIFY connectionErrorChanged)
    Q_PROPERTY(
        QString lastConnectionErrorSummary READ lastConnectionErrorSummary NOTIFY connectionErrorChanged)
    Q_PROPERTY(
        bool connectionErrorNeedsAttention READ connectionErrorNeedsAttention NOTIFY connectionErrorChanged)
    Q_PROPERTY(bool serialOpen READ isUsbLinkOpen NOTIFY serialStatusChanged)
    Q_PROPERTY(bool usbAvailable READ usbAvailable NOTIFY usbAvailableChanged)
    Q_PROPERTY(bool isWifiConfigured READ isWifiConfigured NOTIFY isWifiConfiguredChanged)
    Q_PROPERTY(WifiProbeState wifiProbeState READ wifiProbeState NOTIFY wifiProbeStateChanged)
    Q_PROPERTY(int wifiProbeStateInt READ wifiProbeStateInt NOTIFY wifiProbeStateChanged)
    Q_PROPERTY(bool homed READ homed NOTIFY homedChanged)
    Q_PROPERTY(float uploadPercent READ uploadPercent WRITE setUploadPercent NOTIFY uploadPercentChanged)
    Q_PROPERTY(QString lastUploadError READ lastUploadError NOTIFY uploadErrorChanged)
    Q_PROPERTY(QString lastUploadFileName READ lastUploadFileName NOTIFY lastUploadFileNameChanged)
    Q_PROPERTY(float drawProgress READ drawProgress WRITE setDrawProgress NOTIFY drawProgressChanged)
    Q_PROPERTY(
        bool drawProgressIndeterminate READ drawProgressIndeterminate NOTIFY plotProgressDisplayChanged)
    Q_PROPERTY(QString plotProgressText READ plotProgressText NOTIFY plotProgressDisplayChanged)
    Q_PROPERTY(QString currentSdFile READ currentSdFile NOTIFY currentSdFileChanged)
    Q_PROPERTY(int plotterVersionInt READ plotterVersionInt NOTIFY plotterVersionIntChanged)
    Q_PROPERTY(int toolheadVersionInt READ toolheadVersionInt WRITE setToolheadVersionInt NOTIFY
            toolheadVersionIntChanged)
    Q_PROPERTY(QString latestKnownFirmwareVersion READ latestKnownFirmwareVersion CONSTANT)
    Q_PROPERTY(QString latestKnownFirmwareChannel READ latestKnownFirmwareChannel CONSTANT)
    Q_PROPERTY(QString defaultConfigName READ defaultConfigName NOTIFY defaultConfigNameChanged)
    Q_PROPERTY(QStringList defaultConfigCandidates READ defaultConfigCandidates NOTIFY
            defaultConfigCandidatesChanged)
    Q_PROPERTY(int defaultConfigChoice READ defaultConfigChoice WRITE setDefaultConfigChoice NOTIFY
            defaultConfigChoiceChanged)
    Q_PROPERTY(QString bundledConfigsCommit READ bundledConfigsCommit CONSTANT)
    Q_PROPERTY(bool tryingToConnect READ tryingToConnect NOTIFY tryingToConnectChanged)
    Q_PROPERTY(QString connectionUiState READ connectionUiState NOTIFY connectionUiStateChanged)
    Q_PROPERTY(WifiConnState wifiConnState READ wifiConnState NOTIFY wifiConnStateChanged)
    Q_PROPERTY(UploadState uploadState READ uploadState NOTIFY uploadStateChanged)
    Q_PROPERTY(QString uploadStateMessage READ uploadStateMessage NOTIFY uploadStateChanged)
    Q_PROPERTY(bool uploadSucceeded READ uploadSucceeded NOTIFY uploadStateChanged)
    Q_PROPERTY(bool uploadUnverified READ uploadUnverified NOTIFY uploadStateChanged)
    Q_PROPERTY(bool uploadVerifyInterrupted READ uploadVerifyInterrupted NOTIFY uploadStateChanged)
    Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY uploadStateChanged)
    Q_PROPERTY(bool isWaitingForMachine READ isWaitingForMachine NOTIFY uploadStateChanged)
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY uploadStateChanged)
    Q_PROPERTY(bool plotterBusy READ plotterBusy NOTIFY machineStatChanged)
    Q_PROPERTY(bool uploadActive READ uploadActive NOTIFY uploadStateChanged)
    Q_PROPERTY(bool isResetting READ isResetting NOTIFY uploadStateChanged)
    Q_PROPERTY(bool hasUploadError READ hasUploadError NOTIFY uploadStateChanged)
    Q_PROPERTY(bool isUploadComplete READ isUploadComplete NOTIFY uploadStateChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY uploadStateChanged)
    Q_PROPERTY(bool isCleanupPrompt READ isCleanupPrompt NOTIFY uploadStateChanged)
    Q_PROPERTY(bool isCleaningUp READ isCleaningUp NOTIFY uploadStateChanged)
    Q_PROPERTY(bool isVerifying READ isVerifying NOTIFY uploadStateChanged)
    Q_PROPERTY(bool autoUploadRequested READ autoUploadRequested WRITE setAutoUploadRequested NOTIFY
            autoUploadRequestedChanged)
    Q_PROPERTY(bool autoTriggerPlotRequested READ autoTriggerPlotRequested WRITE setAutoTriggerPlotRequested
            NOTIFY autoTriggerPlotRequestedChanged)
    Q_PROPERTY(bool isFirmwareTooOldForProvisioning READ isFirmwareTooOldForProvisioning NOTIFY
            detectedFirmwareVersionChanged)
    Q_PROPERTY(QString minFirmwareVersionForProvisioning READ minFirmwareVersionForProvisioning CONSTANT)
    Q_PROPERTY(
        QString detectedFirmwareVersion READ detectedFirmwareVersion NOTIFY detectedFirmwareVersionChanged)
    Q_PROPERTY(QString detectedFirmwareTransport READ detectedFirmwareTransport NOTIFY
            detectedFirmwareVersionChanged)
    Q_PROPERTY(
        bool isDetectedFirmwareOutdated READ isDetectedFirmwareOutdated NOTIFY detectedFirmwareVersionChanged)
    Q_PROPERTY(QString usbSetupReadiness READ usbSetupReadiness NOTIFY usbSetupReadinessChanged)
    Q_PROPERTY(QString usbHoldFirmwareVersion READ usbHoldFirmwareVersion NOTIFY usbSetupReadinessChanged)

public:
    enum Transport { USB = 0, WiFi = 1 };
    Q_ENUM(Transport)
    enum class RestartKind { UserReboot = 0, UploadRetry = 1, UnresponsiveRecovery = 2, HwTest = 3 };
    Q_ENUM(RestartKind)
    enum class UploadState {
        Idle = 0,
        Connecting = 1,
        WaitingForMachine = 2,
        Scanning = 3,
        CleanupPrompt = 4,
        Cleaning = 5,
        Uploading = 6,
        Verifying = 7,
        Completing = 8,
        Error = 9,
        Resetting = 10
    };
    Q_ENUM(UploadState)
    enum WifiProbeState {
        WifiProbeIdle = 0,
        WifiProbing = 1,
        WifiProbeAvailable = 2,
        WifiProbeUnavailable = 3,
        WifiProbeUnreachable = 4,
        WifiProbeNotYetUp = 5,
        WifiProbeOffNetwork = 6
    };
    Q_ENUM(WifiProbeState)
    enum class WifiConnState {
        Disconnected = 0,
        Connecting = 1,
        Connected = 2,
        Reconnecting = 3,
        Offline = 4
    };
    Q_ENUM(WifiConnState)
    // How an upload session ended, as uploadSessionFinished reports it.
    enum class UploadOutcome {
        Completed = 0,
        Replaced = 1,
        Failed = 2,
        Cancelled = 3,
        Inconclusive = 4,
        Declined = 5
    };
    Q_ENUM(UploadOutcome)
    enum class UploadSessionPhase {
        Preflight = 0,
        AwaitingConsent = 1,
        Dispatched = 2,
        AwaitingAutoPlot = 3
    };
    Q_ENUM(UploadSessionPhase)
    // Times the link waits for; tests shorten them.
    using Tuning = LinkTuning;

    // portSource: where the port watcher learns of serial ports; the
    // system's ports when empty.
    explicit JNetworkManager(QObject *parent = nullptr, JMachineWatcher::SourceFactory portSource = {});
    ~JNetworkManager() override;

    void setSettings(rv::settings::JSettings *settings);
    void setDiagnostics(ILinkDiagnostics *diagnostics);
    void setSdReservationProvider(SdReservationSource source);
    void setPlotterConfigManager(rv::settings::PlotterConfigManager *manager);
    // The upload transport chooser's answer: 0 USB, 1 Wi-Fi, -1 wait.
    void setUploadTransportResolver(std::function<int()> resolver);
    void setPlotterDiscovery(IPlotterDiscovery *discovery);
    // Only the link status poll depends on it.
    void setApplicationActive(bool active);

    // What QML calls, in the order the interface declares it. The operations
    // are described where they are built.
    Q_INVOKABLE void setUploadTargetDir(const QString &dir);
    Q_INVOKABLE void uploadToServer(const QString &filePath);
    Q_INVOKABLE void flashFw();
    Q_INVOKABLE void uploadConfig();
    Q_INVOKABLE void uploadDefaultConfig();
    Q_INVOKABLE void initWebsocketConnection();
    Q_INVOKABLE void reconnectFromOffline();
    Q_INVOKABLE void initSerialConnection();
    Q_INVOKABLE void requestUsbConnectionForSetup();
    Q_INVOKABLE void holdUsbForFirmwareUpdate();
    Q_INVOKABLE void releaseUsbHold(bool reconnect);
    Q_INVOKABLE void disconnectWebsocket();
    Q_INVOKABLE void disconnectByUser();
    Q_INVOKABLE bool isWebsocketConnected() const;
    // The banner's Try Again: identification failures re-probe the set-aside ports.
    Q_INVOKABLE void retryLastConnectionError();
    Q_INVOKABLE QString connectionDiagnosticsText() const;
    Q_INVOKABLE void retryQuarantinedPorts();
    // 1: the WebSocket status channel is connected; any other value: the serial port is open.
    Q_INVOKABLE virtual bool isTransportReadyForUpload(int transport) const;
    Q_INVOKABLE void sendHome();
    Q_INVOKABLE quint64 requestUploadFromMap(const QVariantMap &request);
    Q_INVOKABLE bool uploadSessionIsWifi() const;
    Q_INVOKABLE void cancelUploadRequest(quint64 id);
    Q_INVOKABLE void confirmUploadOverwrite(quint64 id);
    Q_INVOKABLE virtual void testUploadFile();
    Q_INVOKABLE virtual void startWifiUpload();
    Q_INVOKABLE void retryWifiUpload();
    Q_INVOKABLE virtual void cancelUSBUpload();
    Q_INVOKABLE virtual void cancelWifiUpload();
    Q_INVOKABLE virtual void cancelActiveOperation();
    Q_INVOKABLE void resetAndRetryUpload();
    Q_INVOKABLE bool canUploadFile() const { return machineState() == MachineState::Idle; }
    Q_INVOKABLE QString uploadBlockedReason() const;
    Q_INVOKABLE virtual void sdList();
    Q_INVOKABLE virtual void sdRun(const QString &fileName);
    Q_INVOKABLE bool isPlottableSdPath(const QString &sdPath) const;
    Q_INVOKABLE virtual void filePause();
    Q_INVOKABLE virtual void fileResume();
    Q_INVOKABLE virtual void cancelJob();
    Q_INVOKABLE void requestMachineStatQuery() override;
    Q_INVOKABLE void pollMachine();
    Q_INVOKABLE virtual void clearAlarmState();
    Q_INVOKABLE void requestMachineRestart();
    Q_INVOKABLE void confirmPendingRestart();
    Q_INVOKABLE void declinePendingRestart();
    Q_INVOKABLE void restartMachineConsented();
    Q_INVOKABLE void resetUsbMcu();
    Q_INVOKABLE void checkHomed();
    Q_INVOKABLE void setESPSSID(const QString &ssid);
    Q_INVOKABLE void setESPPass(const QString &password);
    Q_INVOKABLE void setHostname(const QString &hostname);
    Q_INVOKABLE void setWifiMode(const QString &mode);
    Q_INVOKABLE void applyWifiCredentials(
        const QString &ssid, const QString &password, const QString &hostname, const QString &wifiMode);
    Q_INVOKABLE void applyWifiCredentials(
        const QString &ssid, const QString &password, const QString &hostname);
    // The setup file's text, or empty when the input is refused.
    Q_INVOKABLE QString buildWifiSetupFile(
        const QString &ssid, const QString &password, const QString &hostname);
    Q_INVOKABLE QString deriveHostname(const QString &name) const;
    Q_INVOKABLE QString plotterNameProblem(const QString &name) const;
    Q_INVOKABLE QString defaultMdnsHostname() const;
    Q_INVOKABLE bool wizardSessionHasUncommittedEspChanges() const;
    Q_INVOKABLE void resetWizardSessionEspTracking();
    Q_INVOKABLE bool isFirmwareTooOldForProvisioning() const;
    Q_INVOKABLE bool isCurrentMachineFirmwareSupported() const;
    // True only when the whole text reached the file.
    Q_INVOKABLE bool saveTextFile(const QUrl &fileUrl, const QString &content);
    // The request id of the setup file's upload; 0 when the file couldn't be written.
    Q_INVOKABLE quint64 uploadWifiSetupFile(const QString &content);
    Q_INVOKABLE void setConfigFilename(const QString &cfgfile);
    Q_INVOKABLE QString getDefaultConfigName() const { return defaultConfigName(); }
    Q_INVOKABLE void requestHostname();
    Q_INVOKABLE void switchToDetectedPlotter();
    Q_INVOKABLE void resetUploadState();
    Q_INVOKABLE void sdCreateDir(const QString &dirName);
    Q_INVOKABLE void probeWifi(bool quiet);
    Q_INVOKABLE void probeWifi() { probeWifi(false); }
    Q_INVOKABLE void requestWifiFileList();
    Q_INVOKABLE void requestWifiFileContent(const QString &name);
    Q_INVOKABLE void requestWifiFileDelete(const QString &name);
    Q_INVOKABLE void requestEspSetting(const QString &key);
    Q_INVOKABLE void requestEspWifiStatus();
    // Answers machineStatusOnceReply with the state of the next status report.
    Q_INVOKABLE void requestMachineStatusOnce();

    // What the upload transport chooser and the job queue ask.
    bool isWifiConfigured() const override;
    int wifiAvailability() const override;
    bool isWifiReadyForUpload() const override { return isTransportReadyForUpload(1); }
    bool isWifiConnecting() const override;
    // The pending plot-start attempt, 0 when none.
    virtual quint64 pendingPlotStartAttemptId() const;
    virtual bool isPlotStartAwaitingHoming() const;
    WifiProbeState wifiProbeState() const;
    int wifiProbeStateInt() const;
    WifiConnState wifiConnState() const;
    UploadState uploadState() const;
    // Firmware and configuration files for the controller (the developer panel's POSTs).
    QString firmwareBinary() const;
    // Both take a "file:" URL or a plain path.
    void setFirmwareBinary(const QString &path);
    QString configFile() const;
    void setConfigFile(const QString &path);
    QString lastUploadFileName() const;
    // The built-in configurations of the saved machine and toolhead.
    QString defaultConfigName() const;
    QStringList defaultConfigCandidates() const;
    int defaultConfigChoice() const;
    void setDefaultConfigChoice(int choice);
    QString bundledConfigsCommit() const;

    // The card objects.
    SdOperationOwner &sdOperationOwner() override;
    sdFilesModel *filemodel() const override;
    rv::settings::toolheadModel *toolheadmodel() const;

    // The USB link.
    bool isUsbLinkOpen() const;
    bool isUsbAvailable() const override;
    bool usbAvailable() const;
    bool tryingToConnect() const;
    QString connectionUiState() const;

    void startUsbWatching();
    QString usbSetupReadiness() const;
    QString usbHoldFirmwareVersion() const;

    QString detectedFirmwareVersion() const;
    QString detectedFirmwareTransport() const;
    bool isDetectedFirmwareOutdated() const;
    QString minFirmwareVersionForProvisioning() const;
    // The built-in firmware index: its version (the provisioning minimum) and channel.
    QString latestKnownFirmwareVersion() const { return minFirmwareVersionForProvisioning(); }
    QString latestKnownFirmwareChannel() const;

    // The selected machine type and the saved toolhead as zero-based indexes.
    int plotterVersionInt() const;
    int toolheadVersionInt() const;
    void setToolheadVersionInt(int index);

    MachineState machineState() const override;
    QString machineStateText() const override { return machineStateWord(machineState()); }
    QString lastStatusSdField() const override;
    QString machineStat() const { return machineStateDisplayText(machineState()); }
    bool plotterBusy() const { return isMachineBusy(machineState()); }
    QString currentSdFile() const;
    float drawProgress() const;
    // Announced on every write, changed or not.
    void setDrawProgress(float progress);
    QString plotProgressText() const;
    bool drawProgressIndeterminate() const;
    QString pauseInstruction() const;
    bool homed() const;

    // Connection errors.
    int lastConnectionErrorCode() const;
    QString lastConnectionErrorDetail() const;
    QString lastConnectionErrorSummary() const;
    bool connectionErrorNeedsAttention() const;

    // The card listing. Every refresh id is answered once by filelistCompletedFor,
    // possibly before requestFileListRefresh returns.
    quint64 requestFileListRefresh() override;
    QMetaObject::Connection connectFilelistCompletedFor(QObject *context, RefreshHandler handler) override;
    QString refreshBlockedReason() const override;
    bool canRefresh() const { return refreshBlockedReason().isEmpty(); }

    // Uploads to the card. The id is returned even for a refused request; the
    // refusal follows on a later turn of the event loop.
    virtual quint64 requestUpload(UploadRequest request);
    // The job gave up its upload: a request of it parked until the plotter is
    // ready is not sent, and a link that only waited for it is at rest again.
    void withdrawParkedUpload(const QUuid &jobId);
    void setAutoUploadRequested(bool requested);
    bool autoUploadRequested() const;
    bool autoTriggerPlotRequested() const;
    quint64 uploadSessionId() const;
    // The job queue reads the session's phase.
    UploadSessions &uploadSessions() const;
    QString uploadStateMessage() const;
    bool isConnecting() const;
    bool isWaitingForMachine() const;
    bool isScanning() const;
    bool isCleanupPrompt() const;
    bool isCleaningUp() const;
    bool isUploading() const;
    bool isVerifying() const;
    bool isUploadComplete() const;
    bool hasUploadError() const;
    bool isResetting() const;
    bool uploadActive() const;
    bool uploadSucceeded() const;
    bool uploadUnverified() const;
    // The last upload's verification could not run: its link went first.
    bool uploadVerifyInterrupted() const;
    QString uploadFile() const;
    QString lastUploadError() const;
    float uploadPercent() const;
    // Announced on every write, changed or not.
    void setUploadPercent(float percent);
    QString uploadSdRelName() const;
    // The card file name of the last completed upload.
    QString lastCompletedUploadName() const;
    bool uploadVerifySkippedForSize() const;
    void setAutoTriggerPlotRequested(bool requested);
    // Checks that a file uploaded earlier is on the card as sent (an upload
    // whose verification its link cut short); cardFileChecked gives the
    // verdict later. 0 while another check runs.
    quint64 checkCardFile(const QString &localPath, const QString &cardName);

    // Plot starts: the run command, then one attempt followed until the
    // plotter shows the file running, refuses it, or the reconciler decides.
    virtual PlotStartResult requestPlotStart(const QString &path, PlotStartOrigin origin);
    virtual void settlePendingPlotStart(quint64 attemptId, const QString &reason);
    bool canStartPlot() const;

    // Card deletes and folders.
    void deleteSdPath(const QString &path, bool isDir, DeleteDone done) override;
    SdDeleteBatch *sdDeleteBatch() const;

Q_SIGNALS:
    void receivedResponse(QByteArray data);
    void networkError(QString errorString);
    void uploadFileChanged(QString uploadFile);
    void fwBinaryChanged(QString fwBinary);
    void machineIpChanged(QString machineIp);
    void uploadCompleted(bool result);
    void uploadError(QString errorMessage);
    void restartPermissionRequested(QString title, QString message);
    void restartPromptDismissed();
    void connectionErrorOccurred(
        int code, QString displayCode, QString summary, QString detail, QString transport, bool toastWorthy);
    void connectionErrorChanged();
    void uploadErrorChanged();
    void uploadRetryStatus(QString statusText);
    void uploadFWCompleted(bool result);
    void uploadCfgCompleted(bool result);
    void fwOrConfigUploadFailed(QString message);
    void lastUploadFileNameChanged();
    void filelistCompleted();
    void filelistCompletedFor(qulonglong refreshId, bool ok);
    void uploadSessionStarted(qulonglong sessionId);
    void uploadRequestRefused(qulonglong requestId, QString reason);
    void uploadSessionFinished(qulonglong sessionId, int outcome, QString reason);
    // The link sent the upload of previousId again as requestId (once the
    // plotter was ready, after a restart or a retry): whoever followed the
    // first follows this one.
    void uploadRequestResent(qulonglong previousId, qulonglong requestId);
    void uploadSessionIdChanged();
    void uploadOverwriteConfirmationRequired(
        qulonglong sessionId, QString destRelPath, bool listingTrustworthy);
    void uploadConfirmationDismissed(qulonglong sessionId);
    void canStartPlotChanged();
    void plotStartRefused(QString reason);
    void plotStartSettled(qulonglong attemptId, int outcome, QString reason, bool neverRan);
    void uploadSdRelNameChanged();
    void mPosUpdated();
    void machineStatChanged(QString status);
    void canRefreshChanged();
    void pauseInstructionChanged(QString text);
    void serialStatusChanged(bool status);
    void usbAvailableChanged();
    void isWifiConfiguredChanged(bool configured);
    void wifiProbeStateChanged(JNetworkManager::WifiProbeState s);
    void wifiConnStateChanged(JNetworkManager::WifiConnState s);
    void wifiAddressChangedSuggestion(QString newIp);
    void wifiFileListReply(QStringList files);
    void wifiFileContentReply(QString name, QByteArray content);
    void wifiFileDeleteReply(QString name, bool success);
    void espSettingReply(QString key, QString value);
    void espWifiStatusReply(QVariantMap status);
    void machineStatusOnceReply(QString status);
    void espSettingResult(QString key, bool success, QString error);
    // Starts an XModem transfer: its handlers run in the order they were connected.
    void initFileTransfer(QString cmd, QString filePath);
    void homedChanged(bool homed);
    void resumeRefused();
    void tryingToConnectChanged(bool trying);
    void connectionUiStateChanged();
    void connectingToWebsocket();
    void websocketError();
    void connectionSuccessful();
    void websocketConnectionAlive();
    void websocketTimeout();
    void uploadPercentChanged(float percent);
    void drawProgressChanged(float prog);
    void plotProgressDisplayChanged();
    void settingUpdated();
    void settingError();
    void wifiCredentialsApplied(bool success, QString failureReason);
    void wifiCredentialsProgress(int completedSteps, int totalSteps);
    void plotterVersionIntChanged();
    void toolheadVersionIntChanged();
    void toolheadmodelChanged();
    void defaultConfigNameChanged();
    void defaultConfigCandidatesChanged();
    void defaultConfigChoiceChanged();
    void newHardwareDetected(QString plotterVers);
    void uploadStateChanged();
    void uploadVerifySkippedForSizeChanged();
    void firmwareOutdated(QString detected, QString latest);
    void detectedFirmwareVersionChanged();
    void usbSetupReadinessChanged();
    void autoUploadRequestedChanged(bool requested);
    void autoTriggerPlotRequestedChanged(bool requested);
    void autoPlotTriggered(QString fileName, qulonglong attemptId);
    void currentSdFileChanged(QString fileName);
    void plotStarted(QString fileName);
    void plotEnded(QString fileName);
    void plotSucceeded(QString fileName);
    // A card plot stopped part way by something nobody here asked for (the
    // controller restarted, or it ended unfinished while the link was down):
    // what the window tells the user.
    void plotInterrupted(QString fileName, QString text);
    // A card plot ended while the link was down, and the card could not tell
    // whether it ran to its end.
    void plotEndUnknown(QString fileName, QString text);
    // The verdict of checkCardFile: a CardFileCheck::Verdict.
    void cardFileChecked(qulonglong checkId, int verdict, QString reason);
    // The user cancels the plot that runs (or is being started) on the machine.
    void plotCancelRequested(QString fileName);
    // Follows each plotCancelRequested: false when the cancel could not reach
    // the controller, whose plot may then still run.
    void plotCancelSent(bool reached);
    void busyGateDroppedCommand(int commandType, QString machineStat);
    void freshStatusReportReceived(QString status, JNetworkManager::Transport transport);

protected Q_SLOTS:
    virtual void onAutoPlotKickFire();
    virtual void onPostXmodemPollFire();

private Q_SLOTS:
    void maybeRefreshFileList();
    void onFreshStatusReportForVerifier(QString status, JNetworkManager::Transport transport);

private:
    // What the link wires to its own signals and slots as it is built; the
    // rest of its private part lives in JNetworkManagerPrivate.h.
    void buildReceivePath();
    void buildUsbLineGate();
    void buildMachineControl();
    void buildControllerFileUpload();
    void wirePlotControl();
    void wireCardListing();
    void wireUploads();
    void wireCardModelPreferences();
    void wireWifiLink();
    void wireUsbTransfer();
    // Relay the concerns' signals as the link's own.
    void relayConnectionErrors();
    void relayCardFiles();
    void relayProvisioning();
    void relayReadBack();

    // Handlers connected to signals and timers.
    void onShowControlChanged(bool shown);
    void onPlotterAddressChanged();
    void onHttpCommandFailed(int networkError, const QString &url, const QString &detail);
    void onSerialError(QSerialPort::SerialPortError error);
    void queryFirmwareOfReopenedLink();
    void resumeUsbQueueLater();
    void retriggerUpload();
    void startDeferredVerify();

    // The USB port watcher's news, and its stop.
    // machineId: the catalogue's machine behind the port's USB id, 0 when none is.
    void onUsbPortDiscovered(const QString &port, int machineId);
    void onUsbPortRemoved(const QString &port);
    void stopUsbWatching();
    // Takes an opened channel into use as the link without identifying the
    // device, as a connect on request trusts a listed port.
    void usbChannelOpened();
    // Closes the port without reporting an error.
    void cleanUsbDisconnect();
    // Restarting the controller, with the user's consent where it aborts work.
    void executeMachineRestart(RestartKind kind);
    // Model identification from the hostname the plotter answers with.
    void detectHardwareFromHostname(const QByteArray &reply);
    void reportConnectionError(int code, const QString &detail, const QString &transport);

    // The clock tests set, else the wall clock.
    qint64 nowMs() const;
    // How connection errors name the transport.
    static QString transportText(Transport transport);

    // Tests reach the concern classes the link built through it.
    friend struct ::LinkProbe;

    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace rv::plotter
