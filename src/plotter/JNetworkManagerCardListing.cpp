#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include "plotter/CompiledPattern.h"
#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"
#include "plotter/ReplyValidators.h"
#include "plotter/SdFilesModel.h"
#include "settings/JSettings.h"

using rvsvg::isQuietCancellation;
using rvsvg::MachineState;

QString JNetworkManager::plotterIp() const
{
    return isWifiConfigured() ? m_settings->plotterIP() : QString();
}

bool JNetworkManager::isWebSocketConnected() const
{
    return m_webSocket->state() == QAbstractSocket::ConnectedState;
}

QMetaObject::Connection JNetworkManager::connectFilelistCompletedFor(QObject *context, RefreshHandler handler)
{
    return connect(this, &JNetworkManager::filelistCompletedFor, context,
        [handler = std::move(handler)](quint64 id, bool ok) { handler(id, ok); });
}

bool JNetworkManager::isPlottableSdPath(const QString &sdPath) const
{
    return rvsvg::isPlottableSdPath(sdPath);
}

void JNetworkManager::setRefreshBlockedUntilMs(qint64 ms)
{
    m_refreshBlockedUntilMs = ms;
    Q_EMIT canRefreshChanged();
}

QString JNetworkManager::refreshBlockedReason() const
{
    if (plotterBusy())
        return tr("The plotter is busy. The file list refreshes when it is idle.");
    if (m_refreshBlockedUntilMs > 0 && nowMs() < m_refreshBlockedUntilMs)
        return tr("A plot is starting. The file list refreshes when it is idle.");
    if (m_sdListRunning && m_sdFilesModel->listingState() == sdFilesModel::ListingState::Loading)
        return tr("A refresh is already running.");
    return {};
}

void JNetworkManager::sdList()
{
    if (plotterBusy()) {
        qCInfo(logNetworking).noquote()
            << "sdList: plotter busy (" + machineStat() + ") — listing skipped; settle-to-Idle re-lists";
        refuseFreshListing(QStringLiteral("plotter busy"));
        return;
    }
    if (m_refreshBlockedUntilMs > 0 && nowMs() < m_refreshBlockedUntilMs) {
        qCInfo(logNetworking).noquote() << "sdList: $SD/Run acknowledged, no status frame yet"
                                        << "— listing skipped; settle-to-Idle re-lists";
        refuseFreshListing(QStringLiteral("post-run motion hold-off"));
        return;
    }
    if (m_sdListRunning) {
        m_sdListAgain = true;
        return;
    }
    const quint64 id = m_sdListReservedId != 0 ? m_sdListReservedId : ++m_sdListSeq;
    m_sdListInFlightId = id;
    m_sdListReservedId = 0;
    m_reservedListingTimer.stop();
    m_sdMenuConfirmSent = false;
    m_listingBackstopTimer.start(m_tuning.sdListBackstopMs);
    m_sdFilesModel->beginLoading(id);
    m_sdListRunning = true;
    Q_EMIT canRefreshChanged();

    if (m_serialOpen) {
        enqueueUsbListing(id);
        return;
    }
    const QString ip = plotterIp();
    if (ip.isEmpty() || !isWebSocketConnected() || m_fileTransferInProgress) {
        finishSdListing(id, false, false);
        m_lastAutoListMs = 0;
        return;
    }
    if (m_sdMenuUnsupported)
        enqueueLegacySdListFallback(ip, id);
    else
        enqueueSdMenuAttempt(ip, id);
}

quint64 JNetworkManager::requestFileListRefresh()
{
    if (m_sdListReservedId != 0)
        return m_sdListReservedId;
    const quint64 id = ++m_sdListSeq;
    m_sdListReservedId = id;
    m_reservedListingTimer.start(m_tuning.sdListBackstopMs);
    if (m_sdListInFlightId == 0)
        sdList();
    return id;
}

void JNetworkManager::finishSdListing(quint64 id, bool ok, bool refusedBySdJob)
{
    if (id == 0 || id != m_sdListInFlightId)
        return;
    m_sdListInFlightId = 0;
    m_sdMenuConfirmSent = false;
    m_sdMenuEmptyCount = 0;
    m_listingBackstopTimer.stop();
    m_sdListRunning = false;
    Q_EMIT canRefreshChanged();
    const bool deferred = !ok && (refusedBySdJob || plotterBusy());
    m_sdFilesModel->finishLoading(id, ok, deferred);
    Q_EMIT filelistCompletedFor(id, ok);
    if (m_sdListReservedId != 0 && m_sdListInFlightId == 0) {
        m_sdListAgain = false;
        dispatchReservedListingLater();
    }
}

void JNetworkManager::dispatchReservedListingLater()
{
    QTimer::singleShot(0, this, [this] {
        if (m_sdListReservedId != 0 && m_sdListInFlightId == 0)
            sdList();
    });
}

void JNetworkManager::afterListingSettled()
{
    if (!m_sdListAgain)
        return;
    m_sdListAgain = false;
    QTimer::singleShot(0, this, &JNetworkManager::sdList);
}

void JNetworkManager::refuseFreshListing(const QString &reason)
{
    if (m_sdListReservedId == 0 || m_sdListInFlightId != 0)
        return;
    const quint64 id = std::exchange(m_sdListReservedId, 0);
    m_reservedListingTimer.stop();
    qCInfo(logNetworking).noquote() << "sdListFresh refused:" << reason;
    QTimer::singleShot(0, this, [this, id] { Q_EMIT filelistCompletedFor(id, false); });
}

void JNetworkManager::onListingBackstop()
{
    if (m_sdListInFlightId == 0)
        return;
    const quint64 id = m_sdListInFlightId;
    qCWarning(logNetworking).noquote() << "sdList: operation backstop fired -- no attempt settled listing"
                                       << id << "; reporting failure so waiters are released";
    m_lastAutoListMs = 0;
    finishSdListing(id, false, false);
}

void JNetworkManager::onReservedListingBackstop()
{
    if (m_sdListReservedId == 0)
        return;
    const quint64 id = std::exchange(m_sdListReservedId, 0);
    qCWarning(logNetworking).noquote() << "sdList: reserved fresh listing" << id
                                       << "was never dispatched; reporting failure so waiters are released";
    Q_EMIT filelistCompletedFor(id, false);
}

void JNetworkManager::enqueueUsbListing(quint64 id)
{
    static const QRegularExpression complete
        = compiledPattern(QStringLiteral("SDCACHE-END[^\\n]*\\nok\\s*\\n?$"));
    QueuedCommand command;
    UsbPayload payload;
    payload.line = "$SD/ListMenu\n";
    payload.completionPattern = complete;
    command.payload = payload;
    command.timeoutMs = m_tuning.usbListTimeoutMs;
    command.label = QStringLiteral("SdListMenu");
    command.onSuccess = [this, id](const QByteArray &reply) {
        if (id == 0 || id != m_sdListInFlightId)
            return;
        applySdCacheListing(reply);
        Q_EMIT filelistCompleted();
        finishSdListing(id, true, false);
        afterListingSettled();
    };
    command.onError = [this, id](const QString &text) {
        if (id == 0 || id != m_sdListInFlightId)
            return;
        // The card is busy with a job: not again until the plotter is idle.
        const bool refused = text.contains(QLatin1String("error:120"));
        finishSdListing(id, false, refused);
        qCWarning(logNetworking).noquote() << "sdList failed:" << text;
        if (refused) {
            qCInfo(logNetworking).noquote() << "sdList: firmware refused the listing"
                                            << "(SD job active) — not retrying until Idle";
            m_sdListAgain = false;
            return;
        }
        m_lastAutoListMs = 0;
        afterListingSettled();
    };
    m_usbQueue->enqueue(std::move(command));
}

void JNetworkManager::enqueueSdMenuAttempt(const QString &ip, quint64 id)
{
    QueuedCommand command;
    command.payload = HttpGetPayload {QUrl(m_urlPrefix + ip + QStringLiteral("/sdmenu"))};
    command.timeoutMs = m_tuning.httpListTimeoutMs;
    command.label = QStringLiteral("SdListMenu");
    command.validator = [](int, const QByteArray &body, QString &detail) {
        return sdFilesModel::validateSdCacheReply(body, detail);
    };
    command.onSuccess = [this, ip, id](const QByteArray &reply) {
        if (id == 0 || id != m_sdListInFlightId)
            return;
        if (sdFilesModel::countSdCacheEntryLines(reply) > 0) {
            m_sdMenuEmptyCount = 0;
        } else {
            const int before = m_sdMenuEmptyCount++;
            if (before < 1 && !m_sdFilesModel->entries().isEmpty() && !m_sdMenuConfirmSent) {
                qCWarning(logNetworking).noquote()
                    << "sdList: empty /sdmenu listing over a non-empty model —"
                    << "holding last-known-good, confirming attempt dispatched";
                m_sdMenuConfirmSent = true;
                QTimer::singleShot(m_tuning.sdMenuConfirmDelayMs, this, [this, ip, id] {
                    if (m_sdListInFlightId == id)
                        enqueueSdMenuAttempt(ip, id);
                });
                return;
            }
        }
        applySdCacheListing(reply);
        Q_EMIT filelistCompleted();
        finishSdListing(id, true, false);
        afterListingSettled();
    };
    command.onError = [this, ip, id](const QString &text) {
        if (id == 0 || id != m_sdListInFlightId)
            return;
        qCWarning(logNetworking).noquote() << "sdList /sdmenu failed:" << text;
        m_lastAutoListMs = 0;
        if (isQuietCancellation(text)) {
            finishSdListing(id, false, false);
            afterListingSettled();
            return;
        }
        if (text == QLatin1String("missing sdcache header")
            || text == QLatin1String("missing sdcache terminator")) {
            m_sdMenuUnsupported = true;
            qCWarning(logNetworking).noquote()
                << "/sdmenu unsupported this session; using legacy flat listing";
        }
        enqueueLegacySdListFallback(ip, id);
    };
    m_httpQueue->enqueue(std::move(command));
}

void JNetworkManager::enqueueLegacySdListFallback(const QString &ip, quint64 id)
{
    QueuedCommand command;
    command.payload = HttpGetPayload {QUrl(m_urlPrefix + ip + QStringLiteral("/upload?path=%2F"))};
    command.timeoutMs = m_tuning.httpListTimeoutMs;
    command.label = QStringLiteral("SdListLegacy");
    command.onSuccess = [this, id](const QByteArray &body) {
        if (id == 0 || id != m_sdListInFlightId)
            return;
        const bool ok = applyJsonFileList(body);
        if (!ok) {
            qCWarning(logNetworking).noquote() << "sdList legacy fallback: unparseable body; listing failed";
            m_lastAutoListMs = 0;
        }
        finishSdListing(id, ok, false);
        afterListingSettled();
    };
    command.onError = [this, id](const QString &text) {
        if (id == 0 || id != m_sdListInFlightId)
            return;
        finishSdListing(id, false, false);
        qCWarning(logNetworking).noquote() << "sdList legacy fallback failed:" << text;
        m_lastAutoListMs = 0;
        afterListingSettled();
    };
    m_httpQueue->enqueue(std::move(command));
}

void JNetworkManager::applySdCacheListing(const QByteArray &reply)
{
    const int declared = sdFilesModel::sdCacheDeclaredCount(reply);
    const int lines = sdFilesModel::countSdCacheEntryLines(reply);
    const bool flagged = sdFilesModel::sdCacheListingComplete(reply);
    const bool complete = flagged && (declared == -1 || declared == lines);
    if (!complete) {
        qCWarning(logNetworking).noquote()
            << "SD listing incomplete: complete=" << (flagged ? "true" : "false") << "declared=" << declared
            << "rawLines=" << lines;
    }
    m_sdFilesModel->setFiles(sdFilesModel::parseSdCacheListing(reply), complete, false);
}

bool JNetworkManager::applyJsonFileList(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    m_sdFilesModel->setFiles(sdFilesModel::parseJsonFileList(body), false, true);
    Q_EMIT filelistCompleted();
    return true;
}

void JNetworkManager::maybeRefreshFileList()
{
    if (m_fileTransferInProgress)
        return;
    if (m_uploadState == UploadState::Connecting || m_uploadState == UploadState::WaitingForMachine
        || m_uploadState == UploadState::Uploading)
        return;
    if (m_reprobePending || plotterBusy())
        return;
    if (m_sdJobActive) {
        m_relistAfterSdJob = true;
        return;
    }
    const qint64 now = nowMs();
    if (m_lastAutoListMs > 0 && now - m_lastAutoListMs < m_tuning.autoListMinGapMs)
        return;
    m_lastAutoListMs = now;
    if (!m_serialOpen && m_machineState == MachineState::Unknown)
        return;
    m_relistAfterSdJob = false;
    sdList();
}
