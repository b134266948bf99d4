/*
 * Sorts what arrives from outside into signals for the window. Open events pass through
 * eventFilter: custom-scheme URLs go on to processUrl, project files go out on their own, and
 * other documents wait in a list until the drop timer runs out. URLs and projects share the
 * m_qmlReady switch, which decides between sending at once and queueing. Receivers should be
 * connected before markQmlReadyAndDrain, because the queues are emptied there once and not
 * replayed.
 */
#include "app/FileOpenEventHandler.h"

#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>

#include <utility>

#include "app/ActionUrl.h"
#include "app/MergeRequest.h"
#include "app/RvOpenRouter.h"
#include "document/OpenableType.h"
#include "document/PrivateTempFiles.h"

namespace rv::app {

FileOpenEventHandler::FileOpenEventHandler(QObject *parent)
    : QObject(parent)
{
    // Single shot: one timeout ends one batch, and the next path starts the timer again.
    m_dropTimer.setSingleShot(true);
    m_dropTimer.setInterval(kDropWindowMs);
    connect(&m_dropTimer, &QTimer::timeout, this, &FileOpenEventHandler::flushAggregatedDrops);
}

bool FileOpenEventHandler::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FileOpen)
        return QObject::eventFilter(watched, event);
    const auto *openEvent = static_cast<QFileOpenEvent *>(event);
    const QUrl url = openEvent->url();
    if (url.isValid() && url.scheme() == QLatin1String("rivvel")) {
        if (m_qmlReady)
            processUrl(url);
        else
            m_pendingUrls.append(url);
        // The event counts as handled even when the URL was only queued.
        return true;
    }
    if (handleOpenedPath(openEvent->file()))
        return true;
    return QObject::eventFilter(watched, event);
}

bool FileOpenEventHandler::handleOpenedPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        // Takes only the files directly in the folder, sorted by name. QDir name filters ignore
        // case by default, so "A.SVG" matches too, while symbolic links are left out.
        const QStringList names
            = QDir(path).entryList({QStringLiteral("*.svg")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
        for (const QString &name : names)
            addDroppedPath(QDir(path).absoluteFilePath(name));
        return true;
    }
    const rv::document::OpenableType type = rv::document::openableTypeForPath(path);
    // isFile() keeps a project path that does not exist from being announced.
    if (type == rv::document::OpenableType::Project && info.isFile()) {
        const QString fileUrl = QUrl::fromLocalFile(path).toString();
        if (m_qmlReady) {
            Q_EMIT deliveryDue();
            Q_EMIT projectOpenRequested(fileUrl);
        } else {
            m_pendingProjectUrls.append(fileUrl);
        }
        return true;
    }
    // Images are gathered too: the window hands one to the image tool.
    if (type == rv::document::OpenableType::Svg || type == rv::document::OpenableType::Image
        || rv::document::isTextDocumentType(type)) {
        addDroppedPath(path);
        return true;
    }
    return false;
}

void FileOpenEventHandler::addDroppedPath(const QString &path)
{
    m_aggregatedPaths.append(path);
    // Starting a running timer restarts it, so the window counts from the last path: files
    // arriving at 0, 100 and 200 ms leave together at about 350 ms.
    m_dropTimer.start();
}

void FileOpenEventHandler::flushAggregatedDrops()
{
    if (m_aggregatedPaths.isEmpty())
        return;
    // The list is emptied before any signal goes out, so a path added by a slot begins a new batch
    // instead of joining this one.
    const QStringList paths = std::exchange(m_aggregatedPaths, {});
    Q_EMIT deliveryDue();
    const RouteResult route = RvOpenRouter::route(paths);
    // One batch is opened as a whole or not at all: files that do not belong together are refused
    // with a single signal.
    if (!RvOpenRouter::sameOpenBucket(route)) {
        Q_EMIT mixedFileTypesDropped();
        return;
    }
    if (paths.size() == 1)
        Q_EMIT fileOpenRequested(paths.first());
    else
        Q_EMIT folderOpenRequested(paths);
}

void FileOpenEventHandler::handleExternalUrl(const QString &urlString)
{
    const QUrl url(urlString, QUrl::TolerantMode);
    if (m_qmlReady)
        processUrl(url);
    else
        m_pendingUrls.append(url);
}

void FileOpenEventHandler::markQmlReadyAndDrain()
{
    // Set before the queues are drained, so a URL that arrives from within a slot is processed
    // directly and not added to a list already taken.
    m_qmlReady = true;
    // URLs go before the projects, even those that arrived earlier.
    for (const QUrl &url : std::exchange(m_pendingUrls, {}))
        processUrl(url);
    // Several queued projects share one deliveryDue and then go out in the order they arrived.
    const QStringList projects = std::exchange(m_pendingProjectUrls, {});
    if (!projects.isEmpty())
        Q_EMIT deliveryDue();
    for (const QString &fileUrl : projects)
        Q_EMIT projectOpenRequested(fileUrl);
}

void FileOpenEventHandler::reportUrlError(const QString &message)
{
    Q_EMIT deliveryDue();
    Q_EMIT urlError(message);
}

void FileOpenEventHandler::processUrl(const QUrl &url)
{
    QString action;
    QString data;
    if (!parseActionUrl(url, action, data))
        return;
    Q_EMIT deliveryDue();
    // Goes out for each parsed action, merge included; a merge then also produces its own signals.
    Q_EMIT urlSchemeReceived(action, data);
    if (action == QLatin1String("merge"))
        processMergeUrl(url);
}

void FileOpenEventHandler::processMergeUrl(const QUrl &url)
{
    const MergeRequest request = parseMergeRequest(url, kMergePayloadLimit);
    if (request.kind == MergeRequest::Nothing) {
        if (request.error == MergeRequest::NotCsv)
            Q_EMIT urlError(tr("Received URL data is not valid CSV."));
        else if (request.error == MergeRequest::CsvTooLarge)
            Q_EMIT urlError(tr("Received CSV file is too large (limit: 50 MB)."));
        return;
    }
    // Only a warning: the merge goes on without the template.
    if (request.templateTooLarge)
        Q_EMIT urlError(tr("Template too large — merging without the layout template."));

    // Both files of one request carry the same stamp; the random part keeps
    // requests of the same millisecond apart.
    const QString stamp = rv::document::tempFileStamp();
    // The CSV is written first because both kinds of merge need it; an empty path means the write
    // failed and ends the request.
    const QString csvPath = rv::document::writePrivateTempFile(
        QStringLiteral("rivvel-merge-"), stamp, QStringLiteral("csv"), request.csv);
    if (csvPath.isEmpty()) {
        Q_EMIT urlError(tr("Could not write temporary CSV file. Check disk space."));
        return;
    }
    if (request.kind == MergeRequest::CsvOnly) {
        Q_EMIT mergeCsvReady(csvPath, request.autoProcess, request.requestedFont, request.jobName);
        return;
    }
    QString templatePath;
    if (!request.templateSvg.isEmpty()) {
        templatePath = rv::document::writePrivateTempFile(
            QStringLiteral("rivvel-template-"), stamp, QStringLiteral("svg"), request.templateSvg);
        // A failed template write is reported, but the package still goes out with an empty
        // template path.
        if (templatePath.isEmpty())
            Q_EMIT urlError(tr("Could not write temporary template SVG. Check disk space."));
    }
    Q_EMIT mergePackageReady(csvPath, templatePath, request.paperW, request.paperH, request.marginTop,
        request.marginRight, request.marginBottom, request.marginLeft, request.autoProcess,
        request.requestedFont, request.jobName);
}

}  // namespace rv::app
