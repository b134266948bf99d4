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

// What the verifier asks of the link.
class JNetworkManager::Private::VerifierLink final : public rvsvg::UploadVerifier::Link
{
public:
    explicit VerifierLink(JNetworkManager &manager)
        : m(manager)
    { }

    QString plotterAddress() const override { return m.plotterIp(); }
    bool wifiChannelUp() const override { return m.isWebSocketConnected(); }
    QUrl commandUrl(const QString &address, const QString &commandText) const override
    {
        return m.espCommandUrl(address, commandText);
    }
    bool firmwareVerifies() const override { return m.d->firmware->supportsVerification(); }
    QString sourcePath() const override { return m.d->uploadFile; }
    void verifyFinished(bool ok, const QString &reason) override { m.finishVerify(ok, reason); }
    void verifyUnverified(const QString &reason, bool relist) override
    {
        m.finishVerifyUnverified(reason, relist);
    }

private:
    JNetworkManager &m;
};

void JNetworkManager::buildVerifier()
{
    d->verifier = std::make_unique<rvsvg::UploadVerifier>(
        std::make_unique<Private::VerifierLink>(*this), d->usbQueue, d->httpQueue, *this);
    d->verifier->setTuning(d->tuning);
}

QUrl JNetworkManager::espCommandUrl(const QString &ip, const QString &commandText) const
{
    return QUrl(d->urlPrefix + ip + QStringLiteral("/command?commandText=")
        + QString::fromLatin1(QUrl::toPercentEncoding(commandText)));
}

bool JNetworkManager::uploadVerifySkippedForSize() const
{
    return d->verifier->checksumWanted() && d->firmware->supportsVerification()
        && QFileInfo(d->uploadFile).size() > rvsvg::UploadVerifier::kChecksumSizeLimit;
}

void JNetworkManager::startDeferredVerify()
{
    if (const std::optional<QString> path = d->verifier->takeDeferred())
        beginUploadVerify(*path, false);
}

void JNetworkManager::beginUploadVerify(const QString &sdPath, bool overWifi)
{
    d->uploadStatus->setUnverifiedReason(QString());
    d->verifier->begin(sdPath, overWifi);
}

void JNetworkManager::finishVerify(bool ok, const QString &reason)
{
    d->verifier->markFinished();
    if (!ok) {
        d->uploadStatus->setLastError(reason.isEmpty() ? tr("Upload verification failed") : reason);
        d->uploadStatus->setSucceeded(false);
        reportConnectionError(int(rvsvg::ConnectionError::Code::UploadChecksumMismatch),
            d->uploadStatus->lastError(), transportText(d->verifier->overWifi() ? WiFi : USB));
        setUploadState(UploadState::Error);
        Q_EMIT uploadErrorChanged();
        Q_EMIT uploadCompleted(false);
        return;
    }
    d->uploadStatus->setVerified(true);
    d->uploadStatus->setSucceeded(true);
    d->uploadStatus->setUnverifiedReason(QString());
    setUploadState(UploadState::Completing);
    Q_EMIT uploadCompleted(true);
    if (autoTriggerPlotRequested()) {
        qCInfo(logNetworking).noquote() << "finishVerify: auto-plot armed — post-upload"
                                        << "listing skipped; settle-to-Idle re-lists";
    } else {
        sdList();
    }
    pollAfterUpload();
}

void JNetworkManager::finishVerifyUnverified(const QString &reason, bool relist)
{
    d->verifier->markFinished();
    d->uploadStatus->setVerified(false);
    d->uploadStatus->setSucceeded(true);
    d->uploadStatus->setUnverifiedReason(reason.isEmpty() ? QStringLiteral("size check failed") : reason);
    disarmAutoPlot();
    endUploadSession(UploadOutcome::Inconclusive, d->uploadStatus->unverifiedReason());
    setUploadState(UploadState::Completing);
    Q_EMIT uploadCompleted(true);
    if (relist)
        sdList();
    pollAfterUpload();
}

void JNetworkManager::pollAfterUpload()
{
    if (d->connection->serialOpen())
        d->transfer->startPoll();
    else if (isWebSocketConnected())
        d->webSocket->sendTextMessage(QStringLiteral("?"));
}
