#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <QDateTime>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

#include "plotter/PlotStart.h"
#include "plotter/SdReservation.h"

namespace rv::settings {
class JSettings;
class PlotterConfig;
class PlotterConfigManager;
}  // namespace rv::settings

namespace rv::document {
class svgConverter;
class AuthoredWorkState;
}  // namespace rv::document

namespace rv::plotter {
class JNetworkManager;
}

namespace rv::queue {

class QueueModalState;
class RvVantorJob;

// The persistent queue of plotting jobs: one folder per job under
// "vantor-queue", restored at start-up, advanced one step per event by the
// pump. GUI thread only. The modal registry and the project manager live on
// a higher or the same floor, so the queue knows them as the modal state and
// the authored work state they implement.
class RvVantorJobQueue : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("queue/RvVantorJob.h")
    // QML writes the enumerations' values with their enumeration's name.
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY changed)
    Q_PROPERTY(int failedCount READ failedCount NOTIFY changed)
    Q_PROPERTY(int readyToUploadCount READ readyToUploadCount NOTIFY changed)
    Q_PROPERTY(int unplottedCandidateCount READ unplottedCandidateCount NOTIFY unplottedCandidatesChanged)
    Q_PROPERTY(bool transportAvailable READ transportAvailable NOTIFY transportAvailabilityChanged)
    Q_PROPERTY(rv::queue::RvVantorJob *activeJob READ activeJob NOTIFY changed)
    Q_PROPERTY(QList<rv::queue::RvVantorJob *> pendingJobs READ pendingJobs NOTIFY changed)
    Q_PROPERTY(QList<rv::queue::RvVantorJob *> failedJobs READ failedJobs NOTIFY changed)
    Q_PROPERTY(bool bannerActive READ bannerActive NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerReason READ bannerReason NOTIFY bannerChanged)
    Q_PROPERTY(bool pregenerateEnabled READ pregenerateEnabled NOTIFY changed)
    Q_PROPERTY(bool autoProcessEnabled READ autoProcessEnabled NOTIFY autoProcessEnabledChanged)
    Q_PROPERTY(bool autoStartPlotEnabled READ autoStartPlotEnabled NOTIFY autoStartPlotEnabledChanged)
    Q_PROPERTY(rv::queue::RvVantorJobQueue::PendingIntent pendingIntent READ pendingIntent NOTIFY
            pendingIntentChanged)
    Q_PROPERTY(bool canAcceptUserUpload READ canAcceptUserUpload NOTIFY canAcceptUserUploadChanged)
    Q_PROPERTY(bool inFlight READ hasInFlightJob NOTIFY inFlightChanged)
    Q_PROPERTY(
        bool lastGenerationWasQueueJob READ lastGenerationWasQueueJob NOTIFY lastGenerationWasQueueJobChanged)
    Q_PROPERTY(QUuid pendingBatchId READ pendingBatchId NOTIFY pendingBatchChanged)
    Q_PROPERTY(int pendingBatchCount READ pendingBatchCount NOTIFY pendingBatchChanged)
    Q_PROPERTY(QStringList pendingBatchNames READ pendingBatchNames NOTIFY pendingBatchChanged)
    Q_PROPERTY(bool canQueueUnplotted READ canQueueUnplotted NOTIFY queueUnplottedAvailabilityChanged)
    Q_PROPERTY(QStringList unverifiedCardNames READ unverifiedCardNames NOTIFY changed)
    Q_PROPERTY(QString queueUnplottedBlockedReason READ queueUnplottedBlockedReason NOTIFY
            queueUnplottedAvailabilityChanged)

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
    // The upload the user announced before its generation started.
    enum class PendingIntent { None = 0, SingleFile = 1, Batch = 2 };
    Q_ENUM(PendingIntent)
    // Why a user upload can't be announced now.
    enum class UploadBlockReason { None = 0, Paused = 1, Busy = 2, PendingIntent = 3, AutoUpload = 4 };
    Q_ENUM(UploadBlockReason)

    static constexpr qint64 kPayloadLimitBytes = 52428800;
    static constexpr qint64 kDiskBudgetBytes = 209715200;
    // Quarantined job folders are kept for the user to look at, outside the
    // budget: for a week and, newest first, up to this many bytes.
    static constexpr qint64 kQuarantineKeptBytes = 52428800;
    static constexpr int kQuarantineKeptDays = 7;
    static constexpr qint64 kMergeAllowanceBytes = 2048;

    // How long the queue waits for peers, in milliseconds; tests shorten them.
    struct Timings
    {
        int generationTimeoutMs = 60000;
        int plotLinkLossGraceMs = 60000;
        int completionVerifyTimeoutMs = 8000;
        int plotterReadyTimeoutMs = 60000;
        int postUploadReadyTimeoutMs = 60000;
        // A replace question the link asks for the job's upload.
        int overwriteAnswerTimeoutMs = 120000;
        int plotterWaitBannerMs = 10000;
        // Between re-rendering the open document and generating it, when the
        // job brings no template to wait for.
        int rerenderSettleMs = 250;
    };

    struct MarginViolation
    {
        QString label;
        float requested = 0;
        float minimum = 0;
    };
    // Requested margins raised to the machine's minimums (mm).
    struct MarginSnap
    {
        bool snapped = false;
        float left = 0;
        float top = 0;
        float right = 0;
        float bottom = 0;
        QList<MarginViolation> violations;
    };
    static MarginSnap snapMarginsToMachine(
        const rv::settings::PlotterConfig &config, float left, float top, float right, float bottom);
    static QVariantList marginViolationList(const MarginSnap &snap);

    explicit RvVantorJobQueue(QObject *parent = nullptr);
    ~RvVantorJobQueue() override;

    void setModalRegistry(QueueModalState *registry);
    void setNetworkManager(rv::plotter::JNetworkManager *link);
    void setProjectManager(rv::document::AuthoredWorkState *projectManager);
    void setSettings(rv::settings::JSettings *settings);
    // The document controller that generates merge jobs; anything but an
    // svgConverter counts as none.
    void setConverter(QObject *converter);
    void setPlotterConfigManager(rv::settings::PlotterConfigManager *manager);
    void setTimings(const Timings &timings);
    const Timings &timings() const;
    // The queue folder; empty means the application-local data location's
    // "vantor-queue". Set before initialize().
    void setStorageRoot(const QString &root);
    QString storageRoot() const;
    void initialize();
    // The clock that start-up pruning measures job ages by (the system's
    // UTC clock unless set).
    void setClock(std::function<QDateTime()> now);

    int count() const;
    int pendingCount() const;
    int failedCount() const;
    int readyToUploadCount() const;
    RvVantorJob *activeJob() const;
    // Queue order.
    QList<RvVantorJob *> jobs() const;
    // Every job but the active one and the failed ones.
    QList<RvVantorJob *> pendingJobs() const;
    QList<RvVantorJob *> failedJobs() const;
    RvVantorJob *jobById(const QUuid &id) const;
    bool bannerActive() const;
    QString bannerReason() const;
    bool pregenerateEnabled() const;
    bool autoProcessEnabled() const;
    bool autoStartPlotEnabled() const;
    int restoreFailureCount() const;
    bool diskFull() const;
    // Bytes of the jobs in the queue folder; quarantined folders don't count.
    qint64 storageBytesUsed() const;
    QString jobFolderPath(const QUuid &id) const;
    // The private folder a merge job is generated in; empty until its first
    // generation, removed when the job leaves the queue.
    QString generationFolderPath(const QUuid &id) const;
    // The path lies in the queue folder or in a job's private folder, which
    // go with their jobs and take whatever else was saved in them along.
    Q_INVOKABLE bool keepsPath(const QString &path) const;
    bool lastGenerationWasQueueJob() const;
    bool transportAvailable() const;
    bool canQueueUnplotted() const;
    QString queueUnplottedBlockedReason() const;
    Q_INVOKABLE QStringList unplottedCandidateNames() const;
    // Card files of jobs waiting to plot whose upload is not verified.
    QStringList unverifiedCardNames() const;
    int unplottedCandidateCount() const;

    // The user-upload intent and the gate it shares with the jobs in flight.
    PendingIntent pendingIntent() const;
    bool canAcceptUserUpload() const;
    Q_INVOKABLE bool hasInFlightJob() const;
    Q_INVOKABLE rv::queue::RvVantorJobQueue::UploadBlockReason uploadBlockReason() const;
    Q_INVOKABLE bool beginUserUpload(
        rv::queue::RvVantorJobQueue::PendingIntent kind, int transport = 0, int origin = 0);
    Q_INVOKABLE void cancelPendingUpload();
    // True when the file became a job; a refusal has said why in a toast.
    Q_INVOKABLE bool completeUserUpload(const QString &gcodePath, bool autoStartPlot);
    Q_INVOKABLE void completeBatchUpload();
    // The window's own G-code save or page batch is under way: no job starts
    // or continues its generation until it ends, so that neither run takes
    // the other's place (they share the document and its one pending run).
    Q_INVOKABLE void setWindowSaveRunning(bool running);
    // The end of the page batch a job asked the window for, told with the
    // job's `outputFolder`: the files it wrote there, in page order, and the
    // batch's words for the rows that drew nothing and got no file (empty when
    // none); or why it stopped before its last page or could not start (empty
    // when it was cancelled). The job then takes its files, or fails with the
    // reason rather than plotting part of its order or waiting for files that
    // never come.
    Q_INVOKABLE void batchGenerationFinished(
        const QString &outputFolder, const QStringList &files, const QString &withoutDrawing = QString());
    Q_INVOKABLE void batchGenerationStopped(const QString &outputFolder, const QString &reason);

    // Card batches: prepared, then confirmed with the id the prepare gave.
    QUuid pendingBatchId() const;
    int pendingBatchCount() const;
    QStringList pendingBatchNames() const;
    Q_INVOKABLE QUuid prepareUnplottedBatch();
    Q_INVOKABLE QUuid prepareSdPlotBatch(const QStringList &paths);
    Q_INVOKABLE void confirmPendingBatch(const QUuid &batchId);
    Q_INVOKABLE void discardPendingBatch(const QUuid &batchId);
    Q_INVOKABLE void queueSelectedSdFiles(const QStringList &paths);

    // Card deletion.
    static bool sdPathMatches(const QStringList &relPaths, bool isDir, const QString &cardName);
    Q_INVOKABLE QStringList queuedNamesForSdPaths(const QStringList &relPaths, bool isDir) const;
    // Empty when no job uploads or plots one of the paths.
    QString sdDeleteRefusal(const QStringList &relPaths, bool isDir) const;
    Q_INVOKABLE QString sdDeleteOutcomeMessage(
        int ok, int failed, const QStringList &failedNames, bool verified) const;

    // The card file names queued jobs hold, leaving out excludeJobId's own.
    QList<rv::plotter::SdReservation> sdReservations(const QUuid &excludeJobId) const;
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
    // The answers to queuedDuplicatesConfirmationRequired: replace the
    // waiting jobs' files with the new ones, or keep them as they are.
    Q_INVOKABLE void confirmQueuedDuplicates(const QUuid &token);
    Q_INVOKABLE void declineQueuedDuplicates(const QUuid &token);
    // Hides the restore-failure banner for the rest of the run.
    Q_INVOKABLE void dismissRestoreFailures();

    // The answer to a margin question.
    Q_INVOKABLE void acceptMarginSnap(const QUuid &jobId);
    Q_INVOKABLE void rejectJobForMarginViolation(const QUuid &jobId, const QString &reason);

    // The queue panel's controls. Transports: 0 USB, 1 Wi-Fi.
    Q_INVOKABLE void cancel(const QUuid &id);
    Q_INVOKABLE void retry(const QUuid &id);
    Q_INVOKABLE void plotNow(const QUuid &id);
    Q_INVOKABLE void plotAwaitingNow(const QUuid &id);
    Q_INVOKABLE void dismissFailed(const QUuid &id);
    Q_INVOKABLE void clearAllFailed();
    Q_INVOKABLE void clearAllJobs();
    Q_INVOKABLE bool uploadJob(const QUuid &id, int transport);
    Q_INVOKABLE int uploadAllReady(int transport);
    // The files it refused are told in one toast, each with its reason, as
    // are those of a batch under the user-upload intent once it ends.
    Q_INVOKABLE int enqueueBatchUploadList(const QVariantList &items, int transport);
    // That toast's text for the batch told last; empty when it refused none.
    Q_INVOKABLE QString batchRefusals() const;
    // The machine tab's own upload; 0 when the queue handled or refused it.
    Q_INVOKABLE qulonglong uploadFileFromControls(const QString &source, const QString &destRelDir);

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
    // 0 none, 1 the template editor is open, 2 unsaved authored work, 3 the
    // window's own save is under way.
    int generationHoldReason(const RvVantorJob *job) const;

signals:
    void changed();
    void bannerChanged();
    void autoProcessEnabledChanged();
    void autoStartPlotEnabledChanged();
    void pendingIntentChanged(rv::queue::RvVantorJobQueue::PendingIntent intent);
    void canAcceptUserUploadChanged();
    void inFlightChanged();
    void lastGenerationWasQueueJobChanged();
    void jobAdded(const QUuid &id);
    void jobStateChanged(const QUuid &id, rv::queue::RvVantorJobQueue::JobState newState);
    void marginsSnapped(const QUuid &jobId, const QString &machineName, const QVariantList &violations);
    void marginViolationRequiresDecision(
        const QUuid &jobId, const QString &machineName, const QVariantList &violations);
    void marginDecisionWithdrawn(const QUuid &jobId);
    void toast(const QString &message, rv::queue::RvVantorJobQueue::ToastSeverity severity);
    void replaceQueuedFileConfirmationRequired(const QString &fileName, const QUuid &token);
    void replaceQueuedQuestionWithdrawn(const QUuid &token);
    void unplottedCandidatesChanged();
    void transportAvailabilityChanged();
    void dismissUserReviewModalsRequested();
    void pendingBatchChanged();
    void queueUnplottedAvailabilityChanged();
    void batchQueued(const QString &summary);
    void batchRefused(const QString &reason);
    // The job's pages go into `outputFolder`, its own: the folder the user
    // last chose for a batch is left to the user.
    void batchGenerationRequested(int fileCount, bool skipEmpty, const QString &outputFolder);
    // Uploads whose file names jobs that wait to upload already carry: asked
    // once per upload or batch, with those names.
    void queuedDuplicatesConfirmationRequired(const QStringList &fileNames, const QUuid &token);

public slots:
    // The card delete batch removed these paths.
    void onSdPathsDeleted(const QStringList &relPaths, bool isDir);

private slots:
    void refreshTransportAvailability();
    void refreshUnplottedCandidates();
    void retryReadyToUploadShopifyJobs();
    void releaseGenerationHolds();
    void onModalRegistryChanged();

    // The converter's end signals.
    void onGenerationComplete();
    void onGenerationCancelled();
    void onGenerationLoadError(const QString &reason);
    void onGenerationBlocked(const QString &reason);

    // The link's upload and plot signals.
    void onUploadSessionStarted(qulonglong sessionId);
    void onUploadRequestResent(qulonglong previousId, qulonglong requestId);
    void onUploadOverwriteConfirmationRequired(qulonglong sessionId);
    void onUploadRequestRefused(qulonglong requestId, const QString &reason);
    void onUploadSessionFinished(qulonglong sessionId, int outcome, const QString &reason);
    void onUploadStateChanged();
    void onAutoPlotTriggered(const QString &fileName, qulonglong attemptId);
    void onPlotStartSettled(qulonglong attemptId, int outcome, const QString &reason, bool neverRan);
    void onPlotStarted(const QString &fileName);
    void onPlotEnded(const QString &fileName);
    void onPlotSucceeded(const QString &fileName);
    void onCompletionListReadyFor(qulonglong listingId, bool ok);
    void onMachineStatChanged(const QString &status);
    void onCardFileChecked(qulonglong checkId, int verdict, const QString &reason);
    void onPlotCancelRequested(const QString &fileName);
    void onPlotCancelSent(bool reached);

private:
    struct Private;
    struct PendingReplace;
    struct PendingBatch;
    struct QueuedDuplicate;
    struct PendingDuplicates;
    struct QueuedUpload;
    struct BatchRefusal;

    // Store and start-up recovery.
    void rehydrate();
    void finishInterruptedReplace(const QString &jobFolder);
    static bool replaceFile(const QString &source, const QString &target);
    std::unique_ptr<RvVantorJob> loadJobFromFolder(const QString &jobFolder);
    void quarantineJobFolder(const QString &jobFolder);
    void pruneQuarantine();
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
    // The first job in queue order neither awaiting its plot nor failed.
    RvVantorJob *firstJobToWorkOn() const;
    bool pumpPlots();
    // An uploaded job whose verification its link cut short is checked on
    // the card before any plot or upload; true when such a check starts.
    bool checkPendingUpload();
    // The first job in queue order awaiting its plot whose upload is still
    // to be checked on the card.
    RvVantorJob *firstJobAwaitingCardCheck() const;
    // The local G-code a job uploads.
    QString uploadSourcePath(const RvVantorJob *job) const;
    void updateBanner();
    void refreshHoldReasons();
    QString bannerText();
    void onAutoProcessChanged();
    void onAutoStartPlotChanged(bool enabled);
    bool modalShown(bool (QueueModalState::*kind)() const) const;
    bool editorSuspended() const;
    bool unsavedAuthoredWork() const;
    QString machineState() const;
    void startQueuedPlot(RvVantorJob *job);

    // Unattended generation.
    void startGeneration(RvVantorJob *job);
    void executeGeneration(RvVantorJob *job);
    void continueGeneration(const QUuid &jobId, const QString &outputFolder);
    void triggerGeneration(RvVantorJob *job, const QString &outputFolder);
    // The job's generated G-code goes into this folder of its own.
    QString outputFolderPath(const QUuid &id) const;
    // The job's run is the window's page batch, still under way.
    bool batchRunsFor(const RvVantorJob *job) const;
    // The job the ended batch of this folder was for, when it is still to
    // take its outcome; the batch is over either way.
    RvVantorJob *jobOfEndedBatch(const QString &outputFolder);
    void takeBatchFiles(const QString &outputFolder, const QStringList &files, const QString &withoutDrawing);
    // The job's run wrote `output`: the job moves on to its upload.
    void takeGeneratedGCode(RvVantorJob *job, const QString &output);
    void applyRequestedMargins(const RvVantorJob *job);
    void applySnappedMargins(const MarginSnap &snap);
    void closeMarginDecisionFor(const QUuid &jobId);
    // Closes the open margin question when it is this job's; the job when it
    // still waits for the answer.
    RvVantorJob *answerMarginDecision(const QUuid &jobId);
    void setLastGenerationWasQueueJob(bool queueJob);
    // The job the converter's run is for: the active job's own, or the one
    // made ahead while the active job uploads or plots.
    RvVantorJob *jobBeingGenerated() const;
    QString ensureGenerationFolder(const QUuid &id);
    void forgetGenerationFolder(const QUuid &id);

    // Upload and plot.
    // False when the job's transport is not ready (the job then waits for
    // one). While the card is checked the upload is held, not refused.
    bool enterUploading(RvVantorJob *job);
    // Keeps the job's turn in the upload queue, with its own transport,
    // until the running card check has its verdict.
    void holdUploadForCardCheck(RvVantorJob *job);
    // The job is ready to upload and waits for the card check to end.
    bool waitsForCardCheck(const RvVantorJob *job) const;
    // Uploads at once when the machine is idle, else waits for it.
    void uploadWhenPlotterIdle(RvVantorJob *job, bool bannerAfterDelay);
    void requestActiveUpload();
    bool chooseTransport(RvVantorJob *job);
    // A plotter is linked over USB or Wi-Fi, ready to take an upload.
    bool plotterLinked() const;
    rv::plotter::PlotStartResult requestJobPlotStart(RvVantorJob *job, rv::plotter::PlotStartOrigin origin);
    void failJob(RvVantorJob *job, const QString &reason);
    void reportPlotComplete(RvVantorJob *job);
    void dropCompletedJob(RvVantorJob *job);
    // Deletes the job with its folders and takes it out of the order.
    void discardJob(RvVantorJob *job);
    void completeJob(RvVantorJob *job);
    void beginCompletionCheck(RvVantorJob *job);
    void finishCompletionCheck(quint64 listingId, bool ok);
    void onCompletionCheckTimeout(const QUuid &jobId);
    void cancelActiveUpload();
    RvVantorJob *firstJobNotFailed() const;

    // Watchdogs.
    void armGenerationWatchdog(RvVantorJob *job);
    void armPlotterReadyWatchdog(RvVantorJob *job);
    void armPostUploadWatchdog(RvVantorJob *job);
    void armPlotterWaitBanner(RvVantorJob *job);
    void armLinkLossGrace(RvVantorJob *job);
    void onGenerationTimeout(const QUuid &jobId, quint64 token);
    void onPlotterReadyTimeout(const QUuid &jobId);
    void onPostUploadTimeout(const QUuid &jobId);
    void armOverwriteAnswerWatchdog(RvVantorJob *job);
    void onOverwriteAnswerTimeout(const QUuid &jobId, quint64 sessionId);
    void onLinkLossGraceExpired(const QUuid &jobId);
    void onPlotterWaitBannerDue(const QUuid &jobId);

    // Controls.
    void resetDisplacedJob(RvVantorJob *job);
    void moveBehindActiveJob(RvVantorJob *job);

    // Wiring to the converter and the link.
    void connectConverter();
    void connectLink();
    // Moves the delete guard and the deleted-paths connection to the new link.
    void rewireSdDeleteBatch(rv::plotter::JNetworkManager *previous, rv::plotter::JNetworkManager *next);
    // Clears the intent as a cancel does.
    void clearPendingIntent();

    // Enqueueing.
    // A new job with a fresh id, created now.
    std::unique_ptr<RvVantorJob> newJob(JobState state, int origin) const;
    // An upload's refusal names its file (`uploadName`, empty for other jobs).
    bool passesDiskBudget(qint64 bytes, const QString &uploadName = QString());
    bool checkUploadLimits(const QString &sourcePath);
    // An upload that is not queued: its toast, or, in a batch list, its file
    // and the reason for the batch's one summary.
    void refuseUpload(const QString &fileName, const QString &message, const QString &batchReason);
    void refuseAsWaiting(const QString &cardName);
    void tellBatchRefusals(const QList<BatchRefusal> &refusals);
    bool resolveQueuedNameConflict(const QString &sourcePath, const QString &cardName, qint64 size,
        const QString &displayName, bool autoStartPlot, int transport, int uploadOrigin);
    void addJob(std::unique_ptr<RvVantorJob> job);
    // The batch files after the first, each moved into an upload job of its
    // own, named after `first` and with its choices; none when one can't be
    // stored (`error` says why).
    std::vector<std::unique_ptr<RvVantorJob>> storeFurtherFiles(
        const RvVantorJob &first, const QStringList &files, QString *error) const;
    // Puts them right behind `first`, waiting as it does: ready to upload, or
    // queued to upload in their turn.
    void placeAfter(const RvVantorJob *first, std::vector<std::unique_ptr<RvVantorJob>> further);
    void abandonJobFolder(const QString &folder, const QString &message);
    void applyReplacement(RvVantorJob *job, const PendingReplace &question) const;
    QByteArray replacementManifest(const RvVantorJob *job, const PendingReplace &question) const;
    void installReplacement(RvVantorJob *job, const PendingReplace &question);
    void refuseHeldName(const QString &cardName, bool plotting);
    // The upload job that waits to send a file of this name, not yet on the card.
    RvVantorJob *waitingUploadNamed(const QString &cardName) const;
    // An upload of a name a waiting job carries: kept for the question, or
    // refused; true either way (nothing is queued for it).
    bool noteQueuedDuplicate(const RvVantorJob *waiting, const QString &sourcePath, const QString &cardName,
        const QString &displayName, int uploadOrigin);
    // Asks about the duplicates kept so far, when there are any.
    void askAboutQueuedDuplicates(int transport, bool uploadAll);
    bool replaceQueuedPayload(RvVantorJob *job, const QueuedDuplicate &duplicate);
    void emitToast(const QString &message, ToastSeverity severity);

    friend struct QueueProbe;
    std::unique_ptr<Private> d;
};

}  // namespace rv::queue
