// The link's verification members: UploadVerifier checks the card file, the
// link hands it the file and the link, and settles the upload on its verdict.
#include <QFileInfo>
#include <QUrl>

#include "plotter/ConnectionError.h"
#include "plotter/ConnectionState.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManager.h"
#include "plotter/JNetworkManagerPrivate.h"
#include "plotter/NetworkingLog.h"
#include "plotter/UploadStatus.h"
#include "plotter/UploadVerifier.h"
#include "plotter/XModemTransfer.h"

namespace rv::plotter {

void JNetworkManager::Private::buildVerifier()
{
    cardQueries = std::make_unique<CardQueries>(CardQueries {settings, *webSocket, *firmware});
    verifier = std::make_unique<UploadVerifier>(*cardQueries, uploadFile, usbQueue, httpQueue, q);
    verifier->setTuning(tuning);
    // The upload ends on the verdict.
    const UploadVerifier *v = verifier.get();
    QObject::connect(v, &UploadVerifier::finished, &q,
        [this](bool ok, const QString &reason) { finishVerify(ok, reason); });
    QObject::connect(v, &UploadVerifier::unverified, &q,
        [this](const QString &reason, bool relist) { finishVerifyUnverified(reason, relist); });
    QObject::connect(v, &UploadVerifier::interrupted, &q,
        [this](const QString &reason) { finishVerifyInterrupted(reason); });
    cardCheck = std::make_unique<CardFileCheck>(*cardQueries, *connection, usbQueue, httpQueue, q);
    QObject::connect(cardCheck.get(), &CardFileCheck::checkFinished, &q,
        [this](quint64 checkId, CardFileCheck::Verdict verdict, const QString &reason) {
            Q_EMIT q.cardFileChecked(checkId, int(verdict), reason);
        });
    cardCheck->setTuning(tuning);
}

quint64 JNetworkManager::checkCardFile(const QString &localPath, const QString &cardName)
{
    return d->cardCheck->start(localPath, cardName);
}

bool JNetworkManager::uploadVerifySkippedForSize() const
{
    return d->verifier->checksumWanted() && d->firmware->supportsVerification()
        && QFileInfo(d->uploadFile).size() > UploadVerifier::kChecksumSizeLimit;
}

void JNetworkManager::startDeferredVerify()
{
    if (const std::optional<QString> path = d->verifier->takeDeferred())
        d->beginUploadVerify(*path, false);
}

void JNetworkManager::Private::beginUploadVerify(const QString &sdPath, bool overWifi)
{
    uploadStatus.setUnverifiedReason(QString());
    verifier->begin(sdPath, overWifi);
}

void JNetworkManager::Private::finishVerify(bool ok, const QString &reason)
{
    verifier->markFinished();
    if (!ok) {
        uploadStatus.setLastError(reason.isEmpty() ? tr("Upload verification failed") : reason);
        uploadStatus.setSucceeded(false);
        q.reportConnectionError(int(ConnectionError::Code::UploadChecksumMismatch), uploadStatus.lastError(),
            transportText(verifier->overWifi() ? WiFi : USB));
        setUploadState(UploadState::Error);
        Q_EMIT q.uploadErrorChanged();
        Q_EMIT q.uploadCompleted(false);
        return;
    }
    uploadStatus.setVerified(true);
    uploadStatus.setSucceeded(true);
    uploadStatus.setUnverifiedReason(QString());
    setUploadState(UploadState::Completing);
    Q_EMIT q.uploadCompleted(true);
    if (q.autoTriggerPlotRequested()) {
        qCInfo(logNetworking).noquote() << "finishVerify: auto-plot armed — post-upload"
                                        << "listing skipped; settle-to-Idle re-lists";
    } else {
        q.sdList();
    }
    pollAfterUpload();
}

void JNetworkManager::Private::finishVerifyInterrupted(const QString &reason)
{
    verifier->stop();
    finishVerifyUnverified(reason, false, true);
}

void JNetworkManager::Private::finishVerifyUnverified(const QString &reason, bool relist, bool interrupted)
{
    verifier->markFinished();
    uploadStatus.setVerified(false);
    uploadStatus.setSucceeded(true);
    uploadStatus.setUnverifiedReason(
        reason.isEmpty() ? QStringLiteral("size check failed") : reason, interrupted);
    disarmAutoPlot();
    endUploadSession(UploadOutcome::Inconclusive, uploadStatus.unverifiedReason());
    setUploadState(UploadState::Completing);
    Q_EMIT q.uploadCompleted(true);
    if (relist)
        q.sdList();
    pollAfterUpload();
}

void JNetworkManager::Private::pollAfterUpload()
{
    if (connection->serialOpen())
        transfer->startPoll();
    else if (isWebSocketConnected())
        webSocket->sendTextMessage(QStringLiteral("?"));
}

}  // namespace rv::plotter
