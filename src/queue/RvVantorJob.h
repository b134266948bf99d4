#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>

#include "queue/RvVantorJobQueue.h"

namespace rv::queue {

// One job of the persistent queue: its payload, its place in the queue's
// state machine and what QML shows of it. The queue owns it; QML borrows it.
// Fields are public so the queue can drive them; the persisted ones are
// listed by toManifestJson.
class RvVantorJob : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString idString READ idString CONSTANT)
    Q_PROPERTY(QString jobName READ jobNameValue WRITE setJobName NOTIFY metaChanged)
    Q_PROPERTY(int stateInt READ stateInt NOTIFY stateChanged)
    Q_PROPERTY(QString metaLabel READ metaLabel NOTIFY metaChanged)
    Q_PROPERTY(QString failureReason READ failureReasonValue WRITE setFailureReason NOTIFY metaChanged)
    Q_PROPERTY(int transport READ transportValue WRITE setTransport NOTIFY metaChanged)
    Q_PROPERTY(int originInt READ originInt CONSTANT)
    Q_PROPERTY(
        bool requiresManualPlot READ requiresManualPlotValue WRITE setRequiresManualPlot NOTIFY metaChanged)
    Q_PROPERTY(bool uploadCheckPending READ uploadCheckPendingValue NOTIFY metaChanged)
    Q_PROPERTY(bool canUploadUsb READ canUploadUsbValue NOTIFY transportAvailabilityChanged)
    Q_PROPERTY(bool canUploadWifi READ canUploadWifiValue NOTIFY transportAvailabilityChanged)
    Q_PROPERTY(bool waitingForTransport READ waitingForTransportValue NOTIFY transportAvailabilityChanged)
    Q_PROPERTY(QString holdReason READ holdReasonValue NOTIFY holdReasonChanged)

public:
    enum class Kind { Merge = 0, GCodeUpload = 1, SdPlotExisting = 2 };
    Q_ENUM(Kind)
    enum class Origin { Interactive = 0, Shopify = 1 };
    Q_ENUM(Origin)

    using JobState = RvVantorJobQueue::JobState;

    static constexpr int kManifestSchemaVersion = 3;

    RvVantorJob() = default;

    QUuid id;
    QString jobName;
    QByteArray csvData;
    QByteArray templateData;
    double paperWmm = 0;
    double paperHmm = 0;
    double marginTopMm = -1;
    double marginRightMm = -1;
    double marginBottomMm = -1;
    double marginLeftMm = -1;
    QString requestedFont;
    bool autoProcess = true;
    QDateTime createdAt;
    JobState state = JobState::Queued;
    QString failureReason;
    int retryCount = 0;
    QString generatedGCodePath;
    QString uploadedSdFileName;
    Kind kind = Kind::Merge;
    Origin origin = Origin::Interactive;
    int uploadOrigin = 2;  // 0 userSingle, 1 userBatch, 2 automation
    QString gcodePath;
    bool autoStartPlot = false;
    QDateTime plotStartedAt;
    bool requiresManualPlot = false;
    // The upload's verification could not run (its link went first): the card
    // is asked before the job may plot.
    bool uploadCheckPending = false;
    bool awaitPlotPress = false;
    // A merge whose order made several files keeps the first; the others were
    // queued as jobs of their own once, and a later run of the job (a retry,
    // a restart) makes its first file only, or those rows would plot twice.
    bool furtherFilesQueued = false;
    bool replaceConsented = false;
    int transport = 0;  // 0 USB, 1 Wi-Fi
    bool cancelRequested = false;
    bool payloadReady = false;
    quint64 generationToken = 0;
    quint64 uploadRequestId = 0;
    quint64 plotAttemptId = 0;
    bool plotNowRequested = false;
    bool plotConfirmed = false;
    bool restoredWhilePlotting = false;
    bool readyWatchdogExtended = false;
    bool canUploadUsb = false;
    bool canUploadWifi = false;
    bool waitingForTransport = false;
    QString holdReason;

    QString idString() const { return id.toString(QUuid::WithoutBraces); }
    // The name the window gives the job in its messages.
    QString shownName() const { return jobName.isEmpty() ? QStringLiteral("Vantor") : jobName; }
    int stateInt() const { return static_cast<int>(state); }
    int originInt() const { return static_cast<int>(origin); }
    QString metaLabel() const;
    // Uploaded, and the card is still to confirm the upload before it plots.
    bool awaitsCardCheck() const { return state == JobState::AwaitingPlot && uploadCheckPending; }

    QString jobNameValue() const { return jobName; }
    QString failureReasonValue() const { return failureReason; }
    int transportValue() const { return transport; }
    bool requiresManualPlotValue() const { return requiresManualPlot; }
    bool uploadCheckPendingValue() const { return uploadCheckPending; }
    bool canUploadUsbValue() const { return canUploadUsb; }
    bool canUploadWifiValue() const { return canUploadWifi; }
    bool waitingForTransportValue() const { return waitingForTransport; }
    QString holdReasonValue() const { return holdReason; }

    void setJobName(const QString &name);
    void setFailureReason(const QString &reason);
    void setTransport(int code);
    void setRequiresManualPlot(bool required);
    void setHoldReason(const QString &reason);
    void setTransportAvailability(bool usb, bool wifi, bool waiting);

    QJsonObject toManifestJson() const;
    // Null when the object isn't a manifest this version can read.
    static std::unique_ptr<RvVantorJob> fromManifestJson(const QJsonObject &manifest);

signals:
    void stateChanged();
    void metaChanged();
    void transportAvailabilityChanged();
    void holdReasonChanged();
};

}  // namespace rv::queue
