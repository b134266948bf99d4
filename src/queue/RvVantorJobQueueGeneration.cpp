// Unattended generation of merge jobs through the document controller: the
// payload goes into a private folder of the job, paper, margins and merge
// data into the settings, the G-code into the job's own folder, and the
// converter's end signals, or the end of the window's page batch for an
// order of several pages, move the job on.
#include "queue/RvVantorJobQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include "base/FileReplacing.h"
#include "document/BlockingRules.h"
#include "document/CsvDataRows.h"
#include "document/PrivateTempFiles.h"
#include "document/svgConverter.h"
#include "plotter/JNetworkManager.h"
#include "queue/QueueFiles.h"
#include "queue/RvVantorJobQueuePrivate.h"
#include "settings/JSettings.h"
#include "settings/PlotterConfig.h"
#include "settings/PlotterConfigManager.h"
#include "tools/LogCategories.h"

namespace rv::queue {

namespace {

using JobState = RvVantorJobQueue::JobState;

// Payload files are best effort: a file that can't be written leaves the
// generation to whatever the folder holds.
void writePayload(const QString &path, const QByteArray &bytes)
{
    [[maybe_unused]] const bool written = base::writeFileReplacing(path, [&bytes] { return bytes; });
}

// The G-code file's base name: the converter's input file name without
// ".svg", or "autoprocess" without a document.
QString outputBaseName(const rv::document::svgConverter &converter)
{
    QString name = converter.inputFileName();
    if (name == QLatin1String("Unassigned"))
        name.clear();
    name.remove(QStringLiteral(".svg"));
    return name.isEmpty() ? QStringLiteral("autoprocess") : name;
}

// Waits for the converter to finish loading one template file, then runs
// its action once, on the next turn of the event loop.
class TemplateLoadListener : public QObject
{
public:
    TemplateLoadListener(QObject *parent, rv::document::svgConverter *converter, QString templatePath,
        std::function<void()> action)
        : QObject(parent)
        , m_converter(converter)
        , m_templatePath(std::move(templatePath))
        , m_action(std::move(action))
    {
        connect(converter, &rv::document::svgConverter::assignmentsReady, this,
            &TemplateLoadListener::onAssignmentsReady);
    }

private:
    void onAssignmentsReady(bool fullLoad)
    {
        if (!fullLoad || !m_converter || QFileInfo(m_converter->inputFile()) != QFileInfo(m_templatePath))
            return;
        QTimer::singleShot(0, parent(), m_action);
        deleteLater();
        disconnect(m_converter, nullptr, this, nullptr);
    }

    QPointer<rv::document::svgConverter> m_converter;
    QString m_templatePath;
    std::function<void()> m_action;
};

}  // namespace

RvVantorJobQueue::MarginSnap RvVantorJobQueue::snapMarginsToMachine(
    const rv::settings::PlotterConfig &config, float left, float top, float right, float bottom)
{
    MarginSnap snap {false, left, top, right, bottom, {}};
    const struct
    {
        const char *label;
        float *value;
        float minimum;
    } sides[] = {{"Left", &snap.left, config.leftMarginMin}, {"Top", &snap.top, config.topMarginMin},
        {"Right", &snap.right, config.rightMarginMin}, {"Bottom", &snap.bottom, config.bottomMarginMin}};
    for (const auto &side : sides) {
        if (*side.value >= side.minimum)
            continue;
        snap.violations.append({QString::fromLatin1(side.label), *side.value, side.minimum});
        *side.value = side.minimum;
    }
    snap.snapped = !snap.violations.isEmpty();
    return snap;
}

QVariantList RvVantorJobQueue::marginViolationList(const MarginSnap &snap)
{
    QVariantList list;
    for (const MarginViolation &violation : snap.violations) {
        list.append(QVariantMap {{QStringLiteral("label"), violation.label},
            {QStringLiteral("requested"), double(violation.requested)},
            {QStringLiteral("minimum"), double(violation.minimum)}});
    }
    return list;
}

void RvVantorJobQueue::setConverter(QObject *converter)
{
    d->converter = qobject_cast<rv::document::svgConverter *>(converter);
}

void RvVantorJobQueue::setPlotterConfigManager(rv::settings::PlotterConfigManager *manager)
{
    d->configManager = manager;
}

bool RvVantorJobQueue::lastGenerationWasQueueJob() const
{
    return d->lastGenerationWasQueueJob;
}

void RvVantorJobQueue::setLastGenerationWasQueueJob(bool queueJob)
{
    d->lastGenerationWasQueueJob = queueJob;
    emit lastGenerationWasQueueJobChanged();
}

QString RvVantorJobQueue::generationFolderPath(const QUuid &id) const
{
    const auto found = d->generationFolders.find(id);
    return found == d->generationFolders.end() ? QString() : found->second->path();
}

QString RvVantorJobQueue::ensureGenerationFolder(const QUuid &id)
{
    const QString existing = generationFolderPath(id);
    if (!existing.isEmpty() && QFileInfo(existing).isDir())
        return existing;
    // The payload is outside data and the G-code gets plotted: a private
    // folder with an unpredictable name, not a guessable shared one.
    const QString parent = rv::document::privateTempFolder();
    if (parent.isEmpty())
        return {};
    auto folder = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/rivvel-autoprocess-")
        + id.toString(QUuid::WithoutBraces) + QStringLiteral("-XXXXXX"));
    if (!folder->isValid())
        return {};
    const QString path = folder->path();
    d->generationFolders[id] = std::move(folder);
    return path;
}

void RvVantorJobQueue::forgetGenerationFolder(const QUuid &id)
{
    d->generationFolders.erase(id);
}

void RvVantorJobQueue::startGeneration(RvVantorJob *job)
{
    executeGeneration(job);
}

void RvVantorJobQueue::executeGeneration(RvVantorJob *job)
{
    rv::document::svgConverter *converter = d->converter;
    rv::settings::JSettings *settings = d->settings;
    if (!converter || !settings)
        return;  // the generation watchdog fails the job
    converter->onLayoutSettingsReplaced();

    const QString folder = ensureGenerationFolder(job->id);
    if (folder.isEmpty()) {
        failJob(job, tr("Generation failed: %1").arg(tr("no private temporary folder")));
        return;
    }
    const QString outputFolder = outputFolderPath(job->id);
    if (!QDir().mkpath(outputFolder)) {
        failJob(job, tr("Generation failed: %1").arg(tr("the job's folder can't be written")));
        return;
    }

    if (!job->csvData.isEmpty()) {
        const QString csvPath = folder + QStringLiteral("/payload.csv");
        writePayload(csvPath, job->csvData);
        settings->setTextCsvFilePath(csvPath);
        settings->setTextDataMergeEnabled(true);
        rv::document::setMergeRowRangeToAllRows(settings, job->csvData);
    }

    // The order's font, applied with its job so that jobs generated between
    // the request and this one keep theirs. The converter only reports a
    // font that isn't installed; unattended, the job would be drawn in
    // another font, so it fails instead.
    if (!job->requestedFont.isEmpty()) {
        converter->applyRequestedFont(job->requestedFont);
        if (converter->fontSelectionUnavailable()) {
            failJob(job, tr("Generation failed: %1").arg(converter->blockingRules().fontMessage()));
            return;
        }
    }

    if (job->paperWmm > 0 && job->paperHmm > 0) {
        const float width = float(job->paperWmm);
        const float height = float(job->paperHmm);
        settings->setPaperXuser(width);
        settings->setPaperYuser(height);
        settings->setPaperX(std::max(settings->paperXmin(), std::min(settings->paperXmax(), width)));
        settings->setPaperY(std::max(settings->paperYmin(), std::min(settings->paperYmax(), height)));
    }

    if (job->marginTopMm >= 0) {
        const std::shared_ptr<const rv::settings::PlotterConfig> config
            = d->configManager ? d->configManager->currentConfig() : nullptr;
        if (!config) {
            applyRequestedMargins(job);
        } else {
            const MarginSnap snap = snapMarginsToMachine(*config, float(job->marginLeftMm),
                float(job->marginTopMm), float(job->marginRightMm), float(job->marginBottomMm));
            const QString machineName = QString::fromStdString(config->machineName);
            if (!snap.snapped) {
                applyRequestedMargins(job);
            } else if (autoProcessEnabled() && job->origin == RvVantorJob::Origin::Shopify
                && job->autoProcess) {
                applySnappedMargins(snap);
                emit marginsSnapped(job->id, machineName, marginViolationList(snap));
            } else {
                d->marginDecision = {job->id, snap.left, snap.top, snap.right, snap.bottom, true};
                emit marginViolationRequiresDecision(job->id, machineName, marginViolationList(snap));
                return;
            }
        }
    }

    const QPointer<RvVantorJobQueue> self(this);
    const QUuid jobId = job->id;
    auto next = [self, jobId, outputFolder] {
        if (self)
            self->continueGeneration(jobId, outputFolder);
    };
    if (!job->templateData.isEmpty()) {
        const QString templatePath = folder + QStringLiteral("/template.svg");
        writePayload(templatePath, job->templateData);
        delete d->templateLoadListener.data();
        d->templateLoadListener = new TemplateLoadListener(this, converter, templatePath, next);
        converter->setInputFile(templatePath);
    } else {
        converter->onRenderOptionsChanged();
        QTimer::singleShot(d->timings.rerenderSettleMs, this, next);
    }
}

void RvVantorJobQueue::applyRequestedMargins(const RvVantorJob *job)
{
    rv::settings::JSettings *settings = d->settings;
    settings->setLinkMargins(false);
    settings->setXMargin(float(job->marginLeftMm));
    settings->setYMargin(float(job->marginTopMm));
    settings->setXMarginRight(float(job->marginRightMm));
    settings->setYMarginBottom(float(job->marginBottomMm));
}

void RvVantorJobQueue::applySnappedMargins(const MarginSnap &snap)
{
    rv::settings::JSettings *settings = d->settings;
    settings->setLinkMargins(false);
    settings->setXMargin(snap.left);
    settings->setYMargin(snap.top);
    settings->setXMarginRight(snap.right);
    settings->setYMarginBottom(snap.bottom);
}

void RvVantorJobQueue::continueGeneration(const QUuid &jobId, const QString &outputFolder)
{
    RvVantorJob *job = d->find(jobId);
    if (!job || job->state != JobState::GeneratingGCode || job->cancelRequested)
        return;
    // The active job's own run, or the next job's made ahead while the
    // active one uploads or plots: the run's end goes to it the same way.
    const RvVantorJob *active = d->activeJob;
    if (job != active && (!active || active->state == JobState::GeneratingGCode))
        return;
    // The window's save may have begun while the job's document settled.
    if (holdIfNeeded(job))
        return;
    triggerGeneration(job, outputFolder);
}

void RvVantorJobQueue::triggerGeneration(RvVantorJob *job, const QString &outputFolder)
{
    rv::document::svgConverter *converter = d->converter;
    if (!converter || !d->settings)
        return;
    // A flowed merge shows its pages as they are laid out, so its count may
    // still be one: loaded as a merge of single pages it would lose the
    // pages after each row's first. It goes as a batch, which lays every
    // page out first.
    const bool flowed = converter->documentMode() == rv::document::DocumentKinds::FlowMerge;
    if (!flowed && converter->fileCount() <= 1
        && converter->documentText() != rv::document::svgConverter::NoText
        && d->settings->textDataMergeEnabled() && !d->settings->textCsvFilePath().isEmpty())
        converter->loadDocumentsFromMerge();

    // What keeps the window from making G-code keeps the job from it too:
    // unattended, the program would leave out the fields, the cut text or
    // the font the window refuses without.
    const rv::document::BlockingRules::Block block = converter->blockingRules().current();
    if (block.kind != rv::document::DocumentKinds::None) {
        const bool signature = block.kind == rv::document::DocumentKinds::Signature;
        const QString reason = !block.message.isEmpty() ? block.message
            : signature                                 ? tr("the signature can't be used")
                                                        : tr("the merge data can't be used");
        failJob(job, tr("Generation failed: %1").arg(reason));
        return;
    }

    const int pages = converter->fileCount();
    if (pages >= 2 || flowed) {
        d->batchFolder = outputFolder;
        emit batchGenerationRequested(pages, true, outputFolder);
        return;
    }
    d->batchFolder.clear();
    converter->setOutputFile(QStringLiteral("file://") + outputFolder + QLatin1Char('/')
        + outputBaseName(*converter) + QStringLiteral(".nc"));
    converter->convertSvgOnTimer();
}

RvVantorJob *RvVantorJobQueue::jobBeingGenerated() const
{
    RvVantorJob *active = d->activeJob;
    if (!active)
        return nullptr;
    if (active->state == JobState::GeneratingGCode)
        return active;
    for (const auto &job : d->jobs) {
        if (job.get() != active && job->state == JobState::GeneratingGCode)
            return job.get();
    }
    return nullptr;
}

QString RvVantorJobQueue::outputFolderPath(const QUuid &id) const
{
    return pathIn(jobFolderPath(id), QLatin1String(kOutputFolder));
}

bool RvVantorJobQueue::batchRunsFor(const RvVantorJob *job) const
{
    return !d->batchFolder.isEmpty() && d->batchFolder == outputFolderPath(job->id);
}

void RvVantorJobQueue::onGenerationComplete()
{
    RvVantorJob *job = jobBeingGenerated();
    if (job && batchRunsFor(job)) {
        // One page of the job's batch: the job takes the batch's files when
        // it ends, and its watchdog gives the next page its own time.
        setLastGenerationWasQueueJob(true);
        armGenerationWatchdog(job);
        return;
    }
    if (!job) {
        setLastGenerationWasQueueJob(false);
        return;
    }
    // What was just written: recorded now so that the job uploads its own
    // G-code, whatever is generated before its upload.
    takeGeneratedGCode(job, d->converter ? d->converter->outputFile() : QString());
}

void RvVantorJobQueue::takeGeneratedGCode(RvVantorJob *job, const QString &output)
{
    if (job == d->activeJob) {
        job->generatedGCodePath = output;
        persistManifest(job);
        setLastGenerationWasQueueJob(true);
        if (modalShown(&QueueModalState::hasUserReviewModal))
            emit dismissUserReviewModalsRequested();
        const bool automatic = !d->settings || d->settings->vantorQueueAutoProcess();
        const bool controlsShown = !d->settings || d->settings->showControl();
        if (automatic && job->origin == RvVantorJob::Origin::Shopify && controlsShown) {
            if (!chooseTransport(job)) {
                setJobState(job, JobState::ReadyToUpload);
                d->activeJob = nullptr;
                refreshTransportAvailability();
                updateBanner();
                return;
            }
            uploadWhenPlotterIdle(job, true);
            return;
        }
        if (job->state != JobState::ReadyToUpload)
            setJobState(job, JobState::ReadyToUpload);
        d->activeJob = nullptr;
        refreshTransportAvailability();
        return;
    }

    // Made ahead for a later job: its G-code waits with it, whatever the
    // active job does meanwhile (it may await its plot while the card is checked).
    job->generatedGCodePath = output;
    setLastGenerationWasQueueJob(true);
    job->payloadReady = true;
    setJobStateDirectly(job, JobState::Queued);
    persistManifest(job);
    emit jobStateChanged(job->id, JobState::Queued);
    emit changed();
}

void RvVantorJobQueue::onGenerationLoadError(const QString &reason)
{
    // A job made ahead fails at once too, rather than by its timeout.
    if (RvVantorJob *job = jobBeingGenerated())
        failJob(job, tr("Generation failed: %1").arg(reason));
}

void RvVantorJobQueue::onGenerationBlocked(const QString &reason)
{
    // A page of a batch that draws nothing gets no file and the batch goes
    // on; one that can't be made stops the batch, whose end says why.
    const RvVantorJob *job = jobBeingGenerated();
    if (job && batchRunsFor(job))
        return;
    onGenerationLoadError(reason);
}

// Both ends are told from the window's batch, while its request or a
// converter signal may still be on the stack: the job moves on once they return.
void RvVantorJobQueue::batchGenerationFinished(
    const QString &outputFolder, const QStringList &files, const QString &withoutDrawing)
{
    QTimer::singleShot(0, this,
        [this, outputFolder, files, withoutDrawing] { takeBatchFiles(outputFolder, files, withoutDrawing); });
}

void RvVantorJobQueue::batchGenerationStopped(const QString &outputFolder, const QString &reason)
{
    QTimer::singleShot(0, this, [this, outputFolder, reason] {
        if (RvVantorJob *job = jobOfEndedBatch(outputFolder))
            failJob(job,
                tr("Generation failed: %1").arg(reason.isEmpty() ? tr("the batch was cancelled") : reason));
    });
}

RvVantorJob *RvVantorJobQueue::jobOfEndedBatch(const QString &outputFolder)
{
    if (outputFolder.isEmpty() || outputFolder != d->batchFolder)
        return nullptr;
    d->batchFolder.clear();
    // A job cancelled meanwhile goes with its cancel.
    RvVantorJob *job = jobBeingGenerated();
    if (!job || job->cancelRequested || outputFolderPath(job->id) != outputFolder)
        return nullptr;
    return job;
}

void RvVantorJobQueue::takeBatchFiles(
    const QString &outputFolder, const QStringList &files, const QString &withoutDrawing)
{
    RvVantorJob *job = jobOfEndedBatch(outputFolder);
    if (!job)
        return;
    if (files.isEmpty()) {
        failJob(job, tr("Generation failed: %1").arg(tr("no page of the job draws anything")));
        return;
    }
    // The files are moved into the queue's jobs: only the job's own.
    const QString folder = QFileInfo(outputFolder).absoluteFilePath();
    for (const QString &file : files) {
        if (!QFileInfo(file).isFile() || QFileInfo(file).absolutePath() != folder) {
            failJob(job, tr("Generation failed: %1").arg(tr("a file of the batch is missing")));
            return;
        }
    }

    std::vector<std::unique_ptr<RvVantorJob>> further;
    if (files.size() > 1 && !job->furtherFilesQueued) {
        QString error;
        further = storeFurtherFiles(*job, files, &error);
        if (further.empty()) {
            failJob(job, tr("Generation failed: %1").arg(error));
            return;
        }
        job->furtherFilesQueued = true;
    } else if (files.size() > 1) {
        qCInfo(rv::tools::logVantor).noquote() << "Job" << job->idString() << "made" << files.size()
                                               << "files again; its further files are queued already";
    }
    const QString name = job->shownName();
    takeGeneratedGCode(job, files.first());
    // Told once: where the order's other files wait, and the rows that got
    // none, without which the order would look complete on paper.
    QStringList told;
    if (!further.empty()) {
        told << (files.size() == 2
                ? tr("the other one waits in the queue as a job of its own")
                : tr("the other %1 wait in the queue as jobs of their own").arg(files.size() - 1));
        placeAfter(job, std::move(further));
    }
    if (!withoutDrawing.isEmpty())
        told << withoutDrawing;
    if (told.isEmpty())
        return;
    const QString makes = files.size() == 1 ? tr("Job '%1' makes 1 file").arg(name)
                                            : tr("Job '%1' makes %2 files").arg(name).arg(files.size());
    emitToast(makes + QStringLiteral(": ") + told.join(QStringLiteral("; ")) + QLatin1Char('.'),
        withoutDrawing.isEmpty() ? ToastSeverity::Info : ToastSeverity::Warning);
}

void RvVantorJobQueue::onGenerationCancelled()
{
    for (const auto &job : d->jobs) {
        if (job->cancelRequested && job->state == JobState::GeneratingGCode) {
            setJobState(job.get(), JobState::Cancelled);
            removeJob(job.get(), true);
            return;
        }
    }
}

void RvVantorJobQueue::closeMarginDecisionFor(const QUuid &jobId)
{
    if (!d->marginDecision.open || d->marginDecision.jobId != jobId)
        return;
    d->marginDecision.open = false;
    emit marginDecisionWithdrawn(jobId);
}

RvVantorJob *RvVantorJobQueue::answerMarginDecision(const QUuid &jobId)
{
    if (!d->marginDecision.open || d->marginDecision.jobId != jobId)
        return nullptr;
    d->marginDecision.open = false;
    RvVantorJob *job = d->find(jobId);
    if (!job || job->state != JobState::GeneratingGCode || job->cancelRequested)
        return nullptr;
    return job;
}

void RvVantorJobQueue::acceptMarginSnap(const QUuid &jobId)
{
    RvVantorJob *job = answerMarginDecision(jobId);
    if (!job)
        return;
    // The decision keeps its snapped values after it is closed.
    job->marginTopMm = d->marginDecision.top;
    job->marginRightMm = d->marginDecision.right;
    job->marginBottomMm = d->marginDecision.bottom;
    job->marginLeftMm = d->marginDecision.left;
    armGenerationWatchdog(job);
    if (!holdIfNeeded(job))
        executeGeneration(job);
}

void RvVantorJobQueue::rejectJobForMarginViolation(const QUuid &jobId, const QString &reason)
{
    RvVantorJob *job = answerMarginDecision(jobId);
    if (!job)
        return;
    setJobState(job, JobState::Cancelled);
    removeJob(job, true);
    qInfo().noquote() << "RvVantorJobQueue: margin-violation cancel for job"
                      << jobId.toString(QUuid::WithoutBraces) << "reason:" << reason;
}

}  // namespace rv::queue
