#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <QDateTime>

#include <functional>
#include <memory>

#include "plotter/SdReservation.h"

class JNetworkManager;
class JSettings;

namespace rv {

class RvVantorJob;

// The persistent queue of plotting jobs: one folder per job under
// "vantor-queue", restored at start-up, advanced one step per event by the
// pump. GUI thread only. The modal registry and the project manager live on
// the same or a higher floor, so the queue reads them through their
// properties and change signals (hasEditorSession, replaySuspended,
// hasSystemBusyModal, hasUserReviewModal, changed; hasUnsavedAuthoredWork,
// hasUnsavedAuthoredWorkChanged).
class RvVantorJobQueue : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(rv::RvVantorJob *activeJob READ activeJob NOTIFY changed)
    Q_PROPERTY(bool bannerActive READ bannerActive NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerReason READ bannerReason NOTIFY bannerChanged)
    Q_PROPERTY(bool pregenerateEnabled READ pregenerateEnabled NOTIFY changed)
    Q_PROPERTY(bool autoProcessEnabled READ autoProcessEnabled NOTIFY autoProcessEnabledChanged)
    Q_PROPERTY(bool autoStartPlotEnabled READ autoStartPlotEnabled NOTIFY autoStartPlotEnabledChanged)

public:
    enum class JobState {
        Queued = 0,
        WaitingForModal = 1,
        GeneratingGCode = 2,
        ReadyToUpload = 3,
        WaitingForPlotter = 4,
        Uploading = 5,
        AwaitingPlot = 6,
        Plotting = 7,
        Done = 8,
        Failed = 9,
        Cancelled = 10,
    };
    Q_ENUM(JobState)
    enum class ToastSeverity { Info = 0, Warning = 1, Error = 2 };
    Q_ENUM(ToastSeverity)

    static constexpr qint64 kPayloadLimitBytes = 52428800;
    static constexpr qint64 kDiskBudgetBytes = 209715200;
    static constexpr qint64 kMergeAllowanceBytes = 2048;

    explicit RvVantorJobQueue(QObject *parent = nullptr);
    ~RvVantorJobQueue() override;

    void setModalRegistry(QObject *registry);
    void setNetworkManager(JNetworkManager *link);
    void setProjectManager(QObject *projectManager);
    void setSettings(JSettings *settings);
    // The queue folder; empty means the application-local data location's
    // "vantor-queue". Set before initialize().
    void setStorageRoot(const QString &root);
    QString storageRoot() const;
    void initialize();
    // The clock that start-up pruning measures job ages by (the system's
    // UTC clock unless set).
    void setClock(std::function<QDateTime()> now);

    int count() const;
    RvVantorJob *activeJob() const;
    // Queue order.
    QList<RvVantorJob *> jobs() const;
    RvVantorJob *jobById(const QUuid &id) const;
    bool bannerActive() const;
    QString bannerReason() const;
    bool pregenerateEnabled() const;
    bool autoProcessEnabled() const;
    bool autoStartPlotEnabled() const;
    int restoreFailureCount() const;
    bool diskFull() const;
    qint64 storageBytesUsed() const;
    QString jobFolderPath(const QUuid &id) const;

    // The card file names queued jobs hold, leaving out excludeJobId's own.
    QList<rvsvg::SdReservation> sdReservations(const QUuid &excludeJobId) const;
    Q_INVOKABLE QStringList inUseSdFileNames(const QUuid &excludeJobId = QUuid()) const;

    Q_INVOKABLE void enqueueMergePackage(const QString &csvPath, const QString &templatePath, double paperW,
        double paperH, double mTop, double mRight, double mBottom, double mLeft, bool autoProcess,
        const QString &requestedFont, const QString &jobName, int origin = 0);
    Q_INVOKABLE void enqueueCsvOnly(const QString &csvPath, bool autoProcess, const QString &requestedFont,
        const QString &jobName, int origin = 0);
    Q_INVOKABLE bool enqueueGCodeUpload(const QString &gcodePath, bool autoStartPlot, const QString &jobName,
        int transport = 0, int origin = 0, int uploadOrigin = 2);
    Q_INVOKABLE bool enqueueSdPlotExisting(const QString &sdFileName, int origin = 0);
    Q_INVOKABLE void confirmReplaceQueued(const QUuid &token);
    Q_INVOKABLE void declineReplaceQueued(const QUuid &token);
    // Hides the restore-failure banner for the rest of the run.
    Q_INVOKABLE void dismissRestoreFailures();

    // True when the queue refused an upload from the machine controls or
    // asked to replace a queued file; the direct upload must not start.
    bool checkControlsUploadConflict(const QString &sourcePath);
    void removeJob(RvVantorJob *job, bool announce);
    void withdrawReplaceQuestion();
    // Rewrites the job's manifest; a failed write is logged, not reported.
    void persistManifest(RvVantorJob *job);

    // Advances the queue; a call while it runs asks for one more run on the
    // next turn of the event loop.
    void pump();
    // 0 none, 1 the template editor is open, 2 unsaved authored work.
    int generationHoldReason(const RvVantorJob *job) const;

signals:
    void changed();
    void bannerChanged();
    void autoProcessEnabledChanged();
    void autoStartPlotEnabledChanged();
    void canAcceptUserUploadChanged();
    void inFlightChanged();
    void jobAdded(const QUuid &id);
    void jobStateChanged(const QUuid &id, rv::RvVantorJobQueue::JobState newState);
    void marginDecisionWithdrawn(const QUuid &jobId);
    void toast(const QString &message, rv::RvVantorJobQueue::ToastSeverity severity);
    void replaceQueuedFileConfirmationRequired(const QString &fileName, const QUuid &token);
    void replaceQueuedQuestionWithdrawn(const QUuid &token);
    void dismissUserReviewModalsRequested();

private slots:
    void releaseGenerationHolds();
    void onModalRegistryChanged();

private:
    struct Private;
    struct PendingReplace;

    // Store and start-up recovery.
    void rehydrate();
    void finishInterruptedReplace(const QString &jobFolder);
    static bool replaceFile(const QString &source, const QString &target);
    std::unique_ptr<RvVantorJob> loadJobFromFolder(const QString &jobFolder);
    void quarantineJobFolder(const QString &jobFolder);
    void writeIndex();
    QDateTime currentTimeUtc() const;
    bool writeIndexWith(const QUuid &extraId);

    // Engine.
    void setJobState(RvVantorJob *job, JobState state);
    void setJobStateDirectly(RvVantorJob *job, JobState state);
    void emitStateSignals(RvVantorJob *job);
    bool holdIfNeeded(RvVantorJob *job);
    bool startGenerationUnlessHeld(RvVantorJob *job);
    void pregenerateNext();
    void pumpActiveJob();
    bool pumpPlots();
    void updateBanner();
    void refreshHoldReasons();
    QString bannerText();
    void onAutoProcessChanged();
    void onAutoStartPlotChanged(bool enabled);
    bool modalFlag(const char *name) const;
    bool editorSuspended() const;
    bool unsavedAuthoredWork() const;
    QString machineState() const;
    void startQueuedPlot(RvVantorJob *job);

    // Hand-offs to the job lifecycle (generation, upload, watchdogs): the
    // steps that follow them arrive as link and converter events.
    void startGeneration(RvVantorJob *job);
    // False when no upload was started (the job then waits for a transport).
    bool enterUploading(RvVantorJob *job);
    void armGenerationWatchdog(RvVantorJob *job);
    void armPlotterReadyWatchdog(RvVantorJob *job);

    // Enqueueing.
    // A new job with a fresh id, created now.
    std::unique_ptr<RvVantorJob> newJob(JobState state, int origin) const;
    bool passesDiskBudget(qint64 bytes);
    bool checkUploadLimits(const QString &sourcePath);
    bool resolveQueuedNameConflict(const QString &sourcePath, const QString &cardName, qint64 size,
        const QString &displayName, bool autoStartPlot, int transport, int uploadOrigin);
    void addJob(std::unique_ptr<RvVantorJob> job);
    void abandonJobFolder(const QString &folder, const QString &message);
    void applyReplacement(RvVantorJob *job, const PendingReplace &question) const;
    QByteArray replacementManifest(const RvVantorJob *job, const PendingReplace &question) const;
    void installReplacement(RvVantorJob *job, const PendingReplace &question);
    void refuseHeldName(const QString &cardName, bool plotting);
    void emitToast(const QString &message, ToastSeverity severity);

    friend struct QueueProbe;
    std::unique_ptr<Private> d;
};

}  // namespace rv
