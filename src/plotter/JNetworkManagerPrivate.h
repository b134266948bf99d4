#pragma once

// The link manager's own state and its parts, shared by its source files
// only.

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include "plotter/CardFileCheck.h"
#include "plotter/ConnectionState.h"
#include "plotter/HttpCommandQueue.h"
#include "plotter/IWebSocketChannel.h"
#include "plotter/JMachineWatcher.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JUSBChannel.h"
#include "plotter/LinkClock.h"
#include "plotter/LinkSettings.h"
#include "plotter/LinkTrace.h"
#include "plotter/LinkTuning.h"
#include "plotter/PlotEndCheck.h"
#include "plotter/PlotStart.h"
#include "plotter/PlotterHttpAdmission.h"
#include "plotter/ProbeFsm.h"
#include "plotter/ReceivePath.h"
#include "plotter/SdCardFiles.h"
#include "plotter/SdOperationOwner.h"
#include "plotter/SdReservation.h"
#include "plotter/SettingsReadBack.h"
#include "plotter/UploadRequest.h"
#include "plotter/UploadStatus.h"
#include "plotter/UsbCommandQueue.h"
#include "plotter/UsbLineGate.h"
#include "plotter/UsbLink.h"
#include "plotter/WifiProvisioning.h"
#include "settings/JSettings.h"

namespace rv::plotter {

class ControllerFileUpload;
class LinkStatusPoll;
class MachineControl;
class PlotStarter;
class PortQuarantine;
class WifiChannel;
class WifiUpload;
class XModemTransfer;

struct JNetworkManager::Private
{
    Private(JNetworkManager &q, JMachineWatcher::SourceFactory portSource);
    ~Private();

    // The concerns built before the link's constructor body runs.
    std::unique_ptr<ConnectionState> makeConnectionState();
    std::unique_ptr<UploadSessions> makeUploadSessions();
    std::unique_ptr<XModemTransfer> makeXModemTransfer();
    std::unique_ptr<WifiChannel> makeWifiChannel();
    std::unique_ptr<DefaultConfigChoice> makeDefaultConfigChoice();
    std::unique_ptr<DetectedFirmware> makeDetectedFirmware();

    // What the link does on its own state, grouped by the concern it serves.
    void configureTimers();
    // The link's waits, handed to every concern that times something.
    void applyTuning(const LinkTuning &next);
    void applyTimerIntervals();
    // The clock of plot times and of the error repeat windows.
    void setClock(std::function<qint64()> nowMs);

    // Plot starts and machine control.
    void buildPlotStarter();
    void checkAutoPlot();
    void sendWebSocketLine(const QString &text);

    // The Wi-Fi status channel: what the link does once it is up, as it goes
    // down and once it is down.
    bool isWebSocketConnected() const;
    void wireWifiChannel();
    void onWifiChannelReady();
    void onWifiChannelClosing();
    void onWifiChannelClosed();
    void resetWifiSessionState(bool clearWifiFirmware);
    void loseMachineStateOfWifi();
    // The reachability probe and firmware identification.
    void buildWifiProbe();
    void buildWifiIdentification();
    void requestWifiFileContentEsp3d(const QString &ip, const QString &name);
    // The Wi-Fi upload (WifiUpload runs the POST), and the firmware's own
    // word on it from the status channel.
    void buildWifiUpload();
    void onFirmwareUploadEnd();
    void onFirmwareUploadRefusal(bool noSpace, const QString &value);
    void abortWifiUploadForAddressChange();
    void startWifiTransfer(const QString &filePath, const QString &destination);
    void onTransferProgress(qint64 sent, qint64 total);
    void runDeferredFirmwareRequest();
    void verifyWifiUpload();
    void failWifiUpload(const QString &message);
    void abandonUploadAdmission();

    // USB connection and identification (UsbLink identifies the device and
    // watches the line).
    void buildUsbLink();
    void suppressAutoConnect();
    // The device proved to be a plotter: the line is wired and asked for its build.
    void onUsbLinkIdentified();
    void reinitializeUsbPort();
    // An upload still needs the link: a session short of its auto-plot
    // wait, a request parked until the link is back, or a reset and retry.
    bool uploadWaitsForLink() const;
    // No upload uses the line: it may be asked for the build information.
    bool uploadLeavesLineFree() const;
    void dropUsbLinkWiring();
    // Closes the channel; the link ends unless the port refuses to close.
    void closeUsbPort();
    // The setup wizard's readiness (UsbSetupReadiness), with the hold for a
    // firmware update, and the quarantine (PortQuarantine sets failing ports
    // aside), which reads the hold.
    void buildSetupReadiness();
    void buildPortQuarantine();

    // Upload sessions (UploadSessions admits, asks consent, parks and ends
    // them), and the upload state they move.
    void wireUploadSessions();
    bool uploadIdle() const;
    bool sessionOutlivedItsUpload() const;
    void endUploadSession(UploadOutcome outcome, const QString &reason);
    void dispatchUploadSession();
    void startUsbTransfer();
    bool usbTransferStartWaits() const;
    void setUploadState(UploadState state);
    // Its changes drive the link's timers and signals.
    void wireUploadStatus();
    void disarmAutoPlot();
    bool uploadWaitsToResend() const;
    void withdrawParkedSetupFileUpload();
    void restAfterWithdrawal();
    void restAfterWithdrawnUpload();
    void failUploadOnLinkLoss(const QString &reason);
    void settlePendingPlotStartOnCancel(quint64 pendingAttemptId);
    void doResetAndRetryUpload();
    void resendLastUpload(const std::function<void()> &send);
    void closePortForRetry();

    // The XModem transfer (XModemTransfer runs the sender and the quiet
    // after it), and the upload's end on its events.
    void wireXModemTransfer();
    void onTransferComplete();
    void onTransferCancelled();
    void onXModemError(const QString &message);
    bool usbDeviceStillPresent() const;
    void markTransferEnded();
    bool inPostTransferQuiet() const;
    void abortTransferOnPortLoss();

    // Verification (UploadVerifier), and the upload's end on its verdict.
    void buildVerifier();
    void beginUploadVerify(const QString &sdPath, bool overWifi);
    void finishVerify(bool ok, const QString &reason);
    void finishVerifyUnverified(const QString &reason, bool relist, bool interrupted = false);
    // The verification stops because its link went: nothing was checked.
    void finishVerifyInterrupted(const QString &reason);
    void pollAfterUpload();

    JNetworkManager &q;

    // Members are declared in the order the link is built; the destructor
    // takes them down in reverse.
    // Built first and gone last: every concern asks whether the line is open.
    const std::unique_ptr<ConnectionState> connection;
    const std::unique_ptr<UploadSessions> sessions;

    Tuning tuning;
    LinkSettings settings;
    QMetaObject::Connection showControlConnection;
    LinkTrace diagnostics;
    std::unique_ptr<ConnectionErrorReport> errors;
    LinkClock clock;
    // Built first: every concern may ask for the machine state.
    std::unique_ptr<ReceivePath> receive;
    std::unique_ptr<PlotEndCheck> plotEndCheck;

    IWebSocketChannel *webSocket;
    INetworkAccessor *networkAccessor;
    QString uploadFile;
    SdOperationOwner sdOperationOwner;
    JMachineWatcher machineWatcher;
    JUSBChannel usbChannel;
    const std::unique_ptr<XModemTransfer> transfer;
    UsbCommandQueue *usbQueue = nullptr;
    HttpCommandQueue *httpQueue = nullptr;
    std::shared_ptr<PlotterHttpAdmission> httpAdmission;
    ProbeFsm *probe = nullptr;
    std::unique_ptr<SdCardFiles> cardFiles;
    std::unique_ptr<WifiProvisioning> provisioning;
    std::unique_ptr<SettingsReadBack> readBack;
    std::unique_ptr<CardQueries> cardQueries;
    std::unique_ptr<UploadVerifier> verifier;
    std::unique_ptr<CardFileCheck> cardCheck;
    std::unique_ptr<WifiUpload> wifiUpload;
    std::unique_ptr<ControllerFileUpload> controllerFiles;
    std::unique_ptr<rv::settings::toolheadModel> toolheads;

    rv::settings::PlotterConfigManager *plotterConfigManager = nullptr;
    QMetaObject::Connection plotterAddressConnection;

    const std::unique_ptr<WifiChannel> wifiChannel;
    std::unique_ptr<WifiProbe> wifiProbe;
    std::unique_ptr<WifiIdentification> wifiIdentification;
    // The built-in configuration the user picks (DefaultConfigChoice).
    const std::unique_ptr<DefaultConfigChoice> defaultConfig;

    std::unique_ptr<PlotStarter> plotStarter;

    std::unique_ptr<MachineControl> machineControl;
    SdDeleteBatch *sdDeleteBatch = nullptr;
    bool usbWatchingWanted = false;

    std::unique_ptr<UsbLink> usb;
    // The USB line's writer outside the command queue; built after the USB link.
    std::unique_ptr<UsbLineGate> lineGate;
    int detectedPlotterVersion = 0;

    std::unique_ptr<UsbSetupReadiness> setupReadiness;
    std::unique_ptr<PortQuarantine> quarantine;

    const std::unique_ptr<DetectedFirmware> firmware;
    std::unique_ptr<LinkStatusPoll> linkStatusPoll;

    // The link's timers, in the order they are built. Those whose handlers
    // belong to uploads and the USB link are configured here and connected
    // by that behaviour: USB detection time-out and USB status poll.
    QTimer usbDetectionTimeoutTimer;
    QTimer usbStatusPollTimer;
    // A USB transfer start waiting for the line to be free (startUsbTransfer).
    QTimer transferStartTimer;
    quint64 transferStartSession = 0;
    // The session whose upload a resend carries on: the next request is
    // announced as its continuation.
    quint64 resendOf = 0;
    QString transferStartCommand;
    QElapsedTimer transferStartWaited;

    // The state of the upload the sessions run.
    UploadStatus uploadStatus;
};

}  // namespace rv::plotter
