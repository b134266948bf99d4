#include "plotter/WifiIdentification.h"

#include <QTimer>
#include <QUrl>

#include "plotter/ControllerUrl.h"
#include "plotter/FirmwareLine.h"
#include "plotter/HttpCommandQueue.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PeerText.h"
#include "plotter/ReplyValidators.h"

namespace rv::plotter {

namespace {

constexpr int kMaxBareAnswerReasks = 2;

}  // namespace

WifiIdentification::WifiIdentification(
    std::unique_ptr<Link> link, HttpCommandQueue *httpQueue, QObject *parent)
    : QObject(parent)
    , m_link(std::move(link))
    , m_httpQueue(httpQueue)
{ }

WifiIdentification::~WifiIdentification() = default;

void WifiIdentification::requestVersion()
{
    const QString address = m_link->plotterAddress();
    if (address.isEmpty() || !m_link->channelUp())
        return;
    if (m_link->firmwareKnownOverUsb())
        return;
    if (m_link->transferInProgress()) {
        m_deferred = true;
        return;
    }
    m_deferred = false;
    const quint64 generation = m_generation;
    QueuedCommand command;
    command.payload = HttpGetPayload {controllerCommandUrl(address, QStringLiteral("[ESP800]"))};
    command.label = QStringLiteral("FirmwareVersion");
    command.retryEnabled = true;
    command.maxRetries = 2;
    command.onSuccess = [this, generation](const QByteArray &body) { onReply(body, generation); };
    command.onError = [](const QString &reason) {
        if (!isQuietCancellation(reason))
            qCWarning(logNetworking).noquote() << "[ESP800] firmware version request failed:" << reason;
    };
    m_httpQueue->enqueue(std::move(command));
}

void WifiIdentification::restart()
{
    ++m_generation;
    m_bareAnswers = 0;
    requestVersion();
}

void WifiIdentification::runDeferred()
{
    if (!m_deferred || m_link->transferInProgress())
        return;
    m_deferred = false;
    if (m_link->firmwareKnown() || !m_link->channelUp())
        return;
    restart();
}

void WifiIdentification::resetSession()
{
    m_bareAnswers = 0;
    m_deferred = false;
    ++m_generation;
}

void WifiIdentification::onReply(const QByteArray &body, quint64 generation)
{
    if (generation != m_generation)
        return;
    if (m_link->firmwareKnownOverUsb())
        return;
    const QString version = parseEspFirmwareVersion(body);
    if (!version.isEmpty()) {
        m_bareAnswers = 0;
        m_link->firmwareDetected(version);
        return;
    }
    // The controller sometimes drops its reply line and answers only "ok".
    if (body.trimmed() == "ok" && m_bareAnswers < kMaxBareAnswerReasks) {
        ++m_bareAnswers;
        qCInfo(logNetworking).noquote()
            << "[ESP800] answered bare \"ok\" (reply line dropped); re-asking"
            << QStringLiteral("%1/%2").arg(m_bareAnswers).arg(kMaxBareAnswerReasks);
        QTimer::singleShot(m_tuning.firmwareReaskMs, this, [this, generation] {
            if (generation == m_generation)
                requestVersion();
        });
        return;
    }
    qCWarning(logNetworking).noquote()
        << "[ESP800] firmware version not recognised:" << peerTextForLog(body.trimmed(), 120);
    m_link->trace(QStringLiteral("firmwareUnrecognized"), {{QStringLiteral("via"), QStringLiteral("wifi")}});
}

}  // namespace rv::plotter
