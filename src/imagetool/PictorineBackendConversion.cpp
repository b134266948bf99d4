/*
 * Runs an image-to-SVG conversion on the global thread pool and reports its course through signals
 * and log messages. processImage() claims the single run slot, copies settings and image into a
 * snapshot and hands it to startTask(); the worker then goes through resizing, palette,
 * adjustments and the SVG pipeline, with cancel checks between stages. A run ends in completion,
 * endCancelled() or failProcessing(), and each of these clears m_isProcessing before it tells
 * listeners. Drawings are shared between threads under m_textMutex, while reportProgress() moves
 * to the object's own thread before it touches the progress fields.
 */
#include "imagetool/PictorineBackend.h"

#include <QDebug>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

#include <stdexcept>

#include "imagetool/PictorineConversion.h"
#include "imagetool/PictorineDetailTrace.h"
#include "imagetool/PictorinePreparation.h"
#include "imagetool/PipelineAdapter.h"

namespace rv::imagetool {

namespace {

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

void PictorineBackend::startTask(std::function<void()> task)
{
    {
        QMutexLocker lock(&m_taskMutex);
        // Counted before the task is queued, so a task still waiting for a pool thread already
        // shows in m_runningTasks; finishTask() takes it off again.
        ++m_runningTasks;
    }
    m_futureWatcher->setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), [this, task = std::move(task)] {
            task();
            finishTask();
        }));
}

void PictorineBackend::finishTask()
{
    // The last use of this object by the task: the destructor may go on once
    // the lock is released.
    QMutexLocker lock(&m_taskMutex);
    --m_runningTasks;
    m_tasksDone.wakeAll();
}

// Takes the mutex to wait out a claim that is half done. The answer can be out of date once the
// lock is gone, so it serves for an early exit only; claimProcessing() makes the binding decision.
bool PictorineBackend::isProcessingClaimed() const
{
    QMutexLocker lock(&m_processingMutex);
    return m_isProcessing.load();
}

// Of several callers at once, exactly one gets true, because the exchange succeeds only while the
// flag is false. The winner also clears a cancel left over from an earlier run, which would
// otherwise end the new one at its first check.
bool PictorineBackend::claimProcessing()
{
    QMutexLocker lock(&m_processingMutex);
    bool idle = false;
    if (!m_isProcessing.compare_exchange_strong(idle, true))
        return false;
    // A destructor that already asked every task to stop keeps its request.
    m_cancelRequested = false;
    if (m_shuttingDown)
        m_cancelRequested = true;
    return true;
}

void PictorineBackend::processImage()
{
    if (isProcessingClaimed()) {
        qDebug() << "processImage() called while already processing - ignoring";
        return;
    }
    if (!m_imageLoaded) {
        logMessage(QStringLiteral("Error: No image loaded"));
        emit processingFailed(QStringLiteral("No image loaded"));
        return;
    }
    if (!claimStartedRun())
        return;
    qDebug() << "Launching async processing on worker thread";
    // The worker gets its own snapshot, so settings changed or an image loaded during the run
    // affect the next run, not this one.
    RunSnapshot snapshot;
    {
        QMutexLocker lock(&m_textMutex);
        snapshot.settings = m_settings;
    }
    snapshot.image = workingImage();
    startTask([this, snapshot] { processImageWorker(snapshot); });
}

// A caller that gets true must start a task that ends by clearing m_isProcessing; otherwise later
// starts are refused. The signal goes out before the task is queued, so listeners see true ahead
// of anything the worker emits.
bool PictorineBackend::claimStartedRun()
{
    // Claimed here rather than on the pool thread: a second start or a cancel
    // that comes before the worker begins then sees the run.
    if (!claimProcessing())
        return false;
    emit isProcessingChanged(true);
    return true;
}

// Runs on a pool thread, so its signals are emitted there and reach objects of other threads
// through queued delivery under Qt's automatic connections. Exceptions from runConversion() are
// turned into failProcessing() here: one that escaped would skip finishTask() in startTask() and
// leave the task count too high.
void PictorineBackend::processImageWorker(const RunSnapshot &snapshot)
{
    emit processingStarted();
    logMessage(QStringLiteral("Processing image..."));
    reportProgress(QStringLiteral("Starting..."), 0.0);

    try {
        runConversion(snapshot);
    } catch (const std::invalid_argument &e) {
        failProcessing(QStringLiteral("Validation error: ") + QString::fromUtf8(e.what()));
    } catch (const std::runtime_error &e) {
        failProcessing(QStringLiteral("Runtime error: ") + QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        failProcessing(QStringLiteral("Unexpected error: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        failProcessing(QStringLiteral("Unknown error during processing"));
    }
}

// Each return path must release the run itself, through endCancelled(), failProcessing() or the
// closing lines; a thrown exception is released by processImageWorker().
void PictorineBackend::runConversion(const RunSnapshot &snapshot)
{
    const PictorineSettings &settings = snapshot.settings;
    const QImage &image = snapshot.image;
    // Sends one text to the log and another to the progress display, since the two may be worded
    // differently.
    const auto step = [this](const char *status, double progress, const char *stage) {
        logMessage(QString::fromUtf8(status));
        reportProgress(QString::fromUtf8(stage), progress);
    };

    step("Resizing image...", 0.05, "Resizing image...");
    const QImage resized = pictorine::resizeForMode(image, settings);
    if (m_cancelRequested) {
        endCancelled();
        return;
    }

    step("Converting image format...", 0.1, "Converting format...");
    tracewright::Image engineImage = pictorine::toEngineImage(resized);

    step("Generating color palette...", 0.15, "Generating palette...");
    std::vector<tracewright::Color> palette = pictorine::buildPalette(engineImage, settings);
    pictorine::substituteWhite(engineImage, palette, settings);

    step("Applying image adjustments...", 0.2, "Applying adjustments...");
    const tracewright::Image adjusted = pictorine::applyAdjustments(
        engineImage, settings, [this](const QString &text) { logMessage(text); });

    // The palette is final here; the pipeline does its own quantising.
    step("Quantizing colors...", 0.3, "Quantizing colors...");
    if (m_cancelRequested) {
        endCancelled();
        return;
    }

    step("Generating SVG...", 0.4, "Generating SVG...");
    qDebug() << "🔬 Using Pipeline V2 for mode:" << settings.renderMode;
    const ConversionSettings conversion = pictorine::conversionSettingsFor(settings);
    qDebug() << "[DEBUG] UIConfig water wash - enable:"
             << (settings.paintV5EnableWaterWash ? "true" : "false")
             << "before color:" << (settings.paintV5WaterWashBeforeColor ? "true" : "false");

    step("Running base pipeline (for caching)...", 0.5, "Running SVG pipeline...");
    // Called on the library's pool threads: reportProgress posts to ours.
    const QPointer<PictorineBackend> self(this);
    const PipelineAdapter::ProgressCallback progress
        = [self](double fraction, const std::string &stage, const std::string &detail) {
              if (!self)
                  return;
              QString text = fromUtf8(stage);
              if (!detail.empty())
                  text += QStringLiteral(": ") + fromUtf8(detail);
              // Maps the pipeline's own 0 to 1 onto the 0.5 to 0.85 share of the whole run: a
              // fraction of 0.4 gives 0.5 + 0.35 * 0.4 = 0.64, and 1.0 gives 0.85, where the
              // detail trace step takes over.
              self->reportProgress(text, 0.5 + 0.35 * fraction);
          };
    // The pipeline gets the address of the cancel flag, so a request can be noticed during this
    // long call and not just after it.
    const ConversionResult result
        = PipelineAdapter::generateSvg(adjusted, palette, conversion, progress, &m_cancelRequested);
    // A stage that stopped for the cancel reports failure; the user asked for it.
    if (m_cancelRequested) {
        endCancelled();
        return;
    }
    if (!result.success) {
        qDebug() << "❌ Pipeline V2 FAILED:" << fromUtf8(result.error);
        failProcessing(QStringLiteral("Pipeline error: ") + fromUtf8(result.error));
        return;
    }
    const QString baseSvg = fromUtf8(result.svg);
    const QString summary = fromUtf8(result.summary);
    // Stores the drawing before any detail layer is added, and does so even with the layer
    // switched off, so processDetailTraceOnly() can later add, change or remove it without a new
    // pipeline run.
    storeDetailTraceCache(baseSvg, pictorine::toCacheImage(adjusted));

    QString svg = baseSvg;
    if (settings.detailTraceEnabled) {
        step("Generating detail trace layer...", 0.85, "Generating detail trace...");
        const pictorine::DetailTraceLayer layer
            = pictorine::buildDetailTraceLayer(adjusted, baseSvg, settings);
        svg = layer.svg;
        logMessage(
            QStringLiteral("✅ Pipeline V2 + Detail Trace (%1 paths): %2").arg(layer.pathCount).arg(summary));
    } else {
        logMessage(QStringLiteral("✅ Pipeline V2: ") + summary);
    }

    qDebug() << "Pipeline V2 SUCCESS";
    // The per-brush drawings come straight from the pipeline and carry no detail trace layer. QMap
    // keeps them sorted by brush width.
    QMap<double, QString> brushes;
    for (const auto &[width, text] : result.brushSvgs)
        brushes.insert(width, fromUtf8(text));
    if (!brushes.isEmpty())
        qDebug() << "Stored" << brushes.size() << "separate SVGs for multi-brush export";
    // The map is passed even when empty: a run without separate brushes then replaces the drawings
    // of an earlier multi-brush run.
    publishResult(svg, &brushes);

    // Cleared after the result is published and before the signals, so a slot on
    // processingCompleted finds the new drawing and may start another run at once.
    m_isProcessing = false;
    emit isProcessingChanged(false);
    emit processingCompleted();
    logMessage(QStringLiteral("%1 complete!").arg(pictorine::renderModeDisplayName(settings.renderMode)));
    reportProgress(QStringLiteral("Complete"), 1.0);
}

// A null brushSvgs leaves the stored brush drawings alone, while an empty map clears them. Both
// values change under one lock, so exportSVG() can't copy a new drawing with old brushes halfway
// through. The lock ends before the signal because a directly connected slot may call brushSvgs(),
// which takes the same mutex.
void PictorineBackend::publishResult(const QString &svg, const QMap<double, QString> *brushSvgs)
{
    {
        QMutexLocker lock(&m_textMutex);
        if (brushSvgs)
            m_brushSvgs = *brushSvgs;
        m_svgOutput = svg;
    }
    emit svgOutputChanged(svg);
}

// Publishes nothing, so the drawing of the last completed run stays available after a cancel.
void PictorineBackend::endCancelled()
{
    m_isProcessing = false;
    emit isProcessingChanged(false);
    logMessage(QStringLiteral("Processing cancelled"));
    emit processingCancelled();
}

void PictorineBackend::failProcessing(const QString &message)
{
    m_isProcessing = false;
    emit isProcessingChanged(false);
    logMessage(message);
    emit processingFailed(message);
}

// Can be called from any thread: off the object's thread it posts a copy of the arguments to
// itself and returns at once.
void PictorineBackend::reportProgress(const QString &stage, double progress)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, stage, progress] { reportProgress(stage, progress); }, Qt::QueuedConnection);
        return;
    }
    // Drops an update only if the stage is unchanged and progress moved by no more than 0.01. The
    // comparison is with the last value sent, so small steps add up: after 0.500, a 0.507 is
    // dropped but 0.514 goes out.
    if (std::abs(m_processingProgress - progress) <= 0.01 && stage == m_processingStage)
        return;
    m_processingProgress = progress;
    m_processingStage = stage;
    emit processingProgressChanged(progress);
    emit processingStageChanged(stage);
}

QMap<double, QString> PictorineBackend::brushSvgs() const
{
    QMutexLocker lock(&m_textMutex);
    return m_brushSvgs;
}

}  // namespace rv::imagetool
