/*
 * Redoes just the detail trace layer on top of a cached base drawing, which saves a full pipeline
 * run when only that layer changes. A full run fills the cache with its base SVG and adjusted
 * image; processDetailTraceOnly() checks it, claims the run slot and starts a worker that rebuilds
 * or drops the layer and publishes the result. The cache fields are read and written together
 * under m_detailTraceCacheMutex. Without a usable cache the request becomes a full processImage().
 */
#include "imagetool/PictorineBackend.h"

#include <QDebug>
#include <QMutexLocker>

#include <stdexcept>

#include "imagetool/PictorineDetailTrace.h"

namespace rv::imagetool {

bool PictorineBackend::hasValidDetailTraceCache() const
{
    QMutexLocker lock(&m_detailTraceCacheMutex);
    // An empty drawing or a null image counts as no cache even if the flag is set, since the layer
    // needs both.
    return m_detailTraceCacheValid && !m_detailTraceBaseSvg.isEmpty() && !m_detailTraceImage.isNull();
}

void PictorineBackend::invalidateDetailTraceCache()
{
    {
        QMutexLocker lock(&m_detailTraceCacheMutex);
        m_detailTraceCacheValid = false;
        m_detailTraceBaseSvg = QString();
        m_detailTraceImage = QImage();
    }
    qDebug() << "Detail trace cache invalidated";
}

void PictorineBackend::storeDetailTraceCache(const QString &baseSvg, const QImage &image)
{
    {
        QMutexLocker lock(&m_detailTraceCacheMutex);
        m_detailTraceBaseSvg = baseSvg;
        m_detailTraceImage = image;
        m_detailTraceCacheValid = true;
    }
    qDebug() << "✅ Detail trace cache updated";
}

void PictorineBackend::processDetailTraceOnly()
{
    // Comes before the busy check because processImage() makes its own checks and claims the run
    // itself; claiming here first would make it refuse.
    if (!hasValidDetailTraceCache()) {
        qDebug() << "No valid cache - falling back to full processImage()";
        processImage();
        return;
    }
    if (isProcessingClaimed()) {
        qDebug() << "processDetailTraceOnly() called while already processing - ignoring";
        return;
    }
    if (!claimStartedRun())
        return;
    qDebug() << "Launching async detail trace regeneration";
    PictorineSettings settings;
    {
        QMutexLocker lock(&m_textMutex);
        settings = m_settings;
    }
    startTask([this, settings] { processDetailTraceOnlyWorker(settings); });
}

void PictorineBackend::processDetailTraceOnlyWorker(const PictorineSettings &settings)
{
    emit processingStarted();
    logMessage(QStringLiteral("Regenerating detail trace..."));
    // Turns a failure into processingFailed and frees the run slot, which also lets startTask()
    // reach finishTask().
    try {
        runDetailTraceOnly(settings);
    } catch (const std::exception &e) {
        failProcessing(QStringLiteral("Detail trace error: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        failProcessing(QStringLiteral("Unknown error during detail trace generation"));
    }
}

void PictorineBackend::runDetailTraceOnly(const PictorineSettings &settings)
{
    QString baseSvg;
    QImage image;
    {
        QMutexLocker lock(&m_detailTraceCacheMutex);
        // Checked again because the cache may have been invalidated between the first check and
        // the start of this worker. The exception ends the run through the worker's catch block.
        if (!m_detailTraceCacheValid)
            throw std::runtime_error("Cache became invalid during processing");
        // Both are copied out so that the mutex is free during the slow tracing.
        baseSvg = m_detailTraceBaseSvg;
        image = m_detailTraceImage;
    }

    QString status;
    // Starts from the base drawing, not from the last output, so repeated runs replace the layer
    // and don't stack it. With the trace disabled this base is the result, which removes the
    // layer.
    QString svg = baseSvg;
    if (!settings.detailTraceEnabled) {
        status = QStringLiteral("Detail trace removed");
    } else {
        // The cached image is converted back from the form that toCacheImage() gave it in the full
        // run.
        const pictorine::DetailTraceLayer layer
            = pictorine::buildDetailTraceLayer(pictorine::fromCacheImage(image), baseSvg, settings,
                [this] { logMessage(QStringLiteral("Generating detail trace paths...")); });
        svg = layer.svg;
        status = QStringLiteral("Detail trace updated (%1 paths)").arg(layer.pathCount);
    }
    // The per-brush drawings stay those of the full run.
    publishResult(svg, nullptr);
    m_isProcessing = false;
    emit isProcessingChanged(false);
    emit processingCompleted();
    logMessage(status);
}

}  // namespace rv::imagetool
