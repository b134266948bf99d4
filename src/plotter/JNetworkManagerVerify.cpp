// The link's verification members: UploadVerifier checks the card file, the
// link hands it the file and the link, and settles the upload on its verdict.
#include <QFileInfo>
#include <QUrl>

#include "plotter/ConnectionError.h"
#include "plotter/ConnectionState.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"
#include "plotter/UploadStatus.h"
#include "plotter/UploadVerifier.h"
#include "plotter/XModemTransfer.h"

// What the verifier asks of the link.
class JNetworkManager::VerifierLink final : public rvsvg::UploadVerifier::Link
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
    bool firmwareVerifies() const override { return m.m_firmware->supportsVerification(); }
    QString sourcePath() const override { return m.m_uploadFile; }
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
    m_verifier = std::make_unique<rvsvg::UploadVerifier>(
        std::make_unique<VerifierLink>(*this), m_usbQueue, m_httpQueue, *this);
    m_verifier->setTuning(m_tuning);
}

QUrl JNetworkManager::espCommandUrl(const QString &ip, const QString &commandText) const
{
    return QUrl(m_urlPrefix + ip + QStringLiteral("/command?commandText=")
        + QString::fromLatin1(QUrl::toPercentEncoding(commandText)));
}

bool JNetworkManager::uploadVerifySkippedForSize() const
{
    return m_verifier->checksumWanted() && m_firmware->supportsVerification()
        && QFileInfo(m_uploadFile).size() > rvsvg::UploadVerifier::kChecksumSizeLimit;
}

void JNetworkManager::startDeferredVerify()
{
    if (const std::optional<QString> path = m_verifier->takeDeferred())
        beginUploadVerify(*path, false);
}

void JNetworkManager::beginUploadVerify(const QString &sdPath, bool overWifi)
{
    m_uploadStatus->setUnverifiedReason(QString());
    m_verifier->begin(sdPath, overWifi);
}

void JNetworkManager::finishVerify(bool ok, const QString &reason)
{
    m_verifier->markFinished();
    if (!ok) {
        m_uploadStatus->setLastError(reason.isEmpty() ? tr("Upload verification failed") : reason);
        m_uploadStatus->setSucceeded(false);
        reportConnectionError(int(rvsvg::ConnectionError::Code::UploadChecksumMismatch),
            m_uploadStatus->lastError(), transportText(m_verifier->overWifi() ? WiFi : USB));
        setUploadState(UploadState::Error);
        Q_EMIT uploadErrorChanged();
        Q_EMIT uploadCompleted(false);
        return;
    }
    m_uploadStatus->setVerified(true);
    m_uploadStatus->setSucceeded(true);
    m_uploadStatus->setUnverifiedReason(QString());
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
    m_verifier->markFinished();
    m_uploadStatus->setVerified(false);
    m_uploadStatus->setSucceeded(true);
    m_uploadStatus->setUnverifiedReason(reason.isEmpty() ? QStringLiteral("size check failed") : reason);
    disarmAutoPlot();
    endUploadSession(UploadOutcome::Inconclusive, m_uploadStatus->unverifiedReason());
    setUploadState(UploadState::Completing);
    Q_EMIT uploadCompleted(true);
    if (relist)
        sdList();
    pollAfterUpload();
}

void JNetworkManager::pollAfterUpload()
{
    if (m_connection->serialOpen())
        m_transfer->startPoll();
    else if (isWebSocketConnected())
        m_webSocket->sendTextMessage(QStringLiteral("?"));
}
