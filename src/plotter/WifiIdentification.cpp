/*
 * Learns the firmware version over Wi-Fi by queuing an HTTP command and parsing its reply.
 * requestVersion() asks or defers, onReply() stores the version, asks again or gives up, and
 * runDeferred() takes up a question that a transfer held back. A generation number ties replies
 * and delayed repeats to their session: restart() and resetSession() raise it, which makes older
 * ones void.
 */
#include "plotter/WifiIdentification.h"

#include <QTimer>
#include <QUrl>

#include "plotter/ConnectionState.h"
#include "plotter/ControllerUrl.h"
#include "plotter/DetectedFirmware.h"
#include "plotter/FirmwareLine.h"
#include "plotter/HttpCommandQueue.h"
#include "plotter/LinkSettings.h"
#include "plotter/LinkTrace.h"
#include "plotter/NetworkingLog.h"
#include "plotter/PeerText.h"
#include "plotter/ReplyValidators.h"
#include "plotter/WifiChannel.h"

namespace rv::plotter {

namespace {

// Two repeats make at most three questions in a row; a third bare "ok" is logged as not
// recognised.
constexpr int kMaxBareAnswerReasks = 2;

}  // namespace

WifiIdentification::WifiIdentification(const LinkSettings &settings, const ConnectionState &connection,
    const WifiChannel &channel, DetectedFirmware &firmware, const LinkTrace &trace,
    HttpCommandQueue *httpQueue, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_connection(connection)
    , m_channel(channel)
    , m_firmware(firmware)
    , m_trace(trace)
    , m_httpQueue(httpQueue)
{ }

WifiIdentification::~WifiIdentification() = default;

bool WifiIdentification::firmwareKnownOverUsb() const
{
    return !m_firmware.version().isEmpty() && m_firmware.transport() == DetectedFirmware::OverUsb;
}

void WifiIdentification::requestVersion()
{
    const QString address = m_settings.plotterAddress();
    if (address.isEmpty() || !m_channel.isConnected())
        return;
    if (firmwareKnownOverUsb())
        return;
    // Only a flag is kept, not the command, so runDeferred() builds a new question with the
    // address and connection of that moment.
    if (m_connection.transferInProgress()) {
        m_deferred = true;
        return;
    }
    m_deferred = false;
    // Copied into the callback, so the reply is measured against the session that asked and not
    // the one current when it arrives.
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
    // Raised before asking, because requestVersion() captures the number. The other way round, the
    // new question's own reply would be dropped.
    ++m_generation;
    m_bareAnswers = 0;
    requestVersion();
}

void WifiIdentification::runDeferred()
{
    if (!m_deferred || m_connection.transferInProgress())
        return;
    m_deferred = false;
    // A version from either transport settles the deferred question. Otherwise restart() also
    // clears the count of bare answers, so the repeats start over.
    if (!m_firmware.version().isEmpty() || !m_channel.isConnected())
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
    // Asked again on arrival, since the version may have been read over USB while the request was
    // out, and that one takes precedence.
    if (firmwareKnownOverUsb())
        return;
    const QString version = parseEspFirmwareVersion(body);
    if (!version.isEmpty()) {
        m_bareAnswers = 0;
        m_firmware.set(version, DetectedFirmware::OverWifi);
        return;
    }
    // The controller sometimes drops its reply line and answers only "ok".
    if (body.trimmed() == "ok" && m_bareAnswers < kMaxBareAnswerReasks) {
        ++m_bareAnswers;
        qCInfo(logNetworking).noquote()
            << "[ESP800] answered bare \"ok\" (reply line dropped); re-asking"
            << QStringLiteral("%1/%2").arg(m_bareAnswers).arg(kMaxBareAnswerReasks);
        // The pause gives the controller time before the next question. A session that ended
        // meanwhile has another generation, so its repeat is not sent; a transfer begun meanwhile
        // makes requestVersion() defer it.
        QTimer::singleShot(m_tuning.firmwareReaskMs, this, [this, generation] {
            if (generation == m_generation)
                requestVersion();
        });
        return;
    }
    qCWarning(logNetworking).noquote()
        << "[ESP800] firmware version not recognised:" << peerTextForLog(body.trimmed(), 120);
    m_trace.trace(QStringLiteral("Transport"), QStringLiteral("firmwareUnrecognized"),
        {{QStringLiteral("via"), QStringLiteral("wifi")}});
}

}  // namespace rv::plotter
