/*
 * Sends the head of the command queue as an HTTP request and settles it from the reply. dispatch
 * issues the request and remembers it in m_reply; onReplyFinished then retries, fails or completes
 * the head. A retry waits on m_retryTimer, whose slot kicks the queue so that the same head is
 * sent again. A reply that is no longer m_reply is stale and is only deleted, which is how aborted
 * requests are ignored.
 */
#include "plotter/HttpCommandQueue.h"

#include <QHttpMultiPart>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace rv::plotter {

namespace {
const QByteArray kBusyBody = QByteArrayLiteral("Error: Another interface is busy");
}

HttpCommandQueue::HttpCommandQueue(INetworkAccessor *accessor, QObject *parent)
    : CommandQueueBase(parent)
    , m_accessor(accessor)
{
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &HttpCommandQueue::onRetryTimerFired);
}

HttpCommandQueue::~HttpCommandQueue()
{
    // A request still running would otherwise outlive its queue.
    abortInFlight();
}

bool HttpCommandQueue::acceptsPayload(const QueuedCommand &command) const
{
    return !std::holds_alternative<UsbPayload>(command.payload);
}

// Adds the page id to GET commands: with id 3, "/command?commandText=X" becomes
// "/command?commandText=X&PAGEID=3". A URL with another path, without commandText or already
// carrying PAGEID comes back unchanged.
QUrl HttpCommandQueue::withPageId(const QUrl &url) const
{
    if (!pageIdProvider)
        return url;
    const std::optional<int> pageId = pageIdProvider();
    if (!pageId || url.path(QUrl::FullyDecoded) != QLatin1String("/command"))
        return url;
    const QUrlQuery query(url);
    const QString commandText = QStringLiteral("commandText");
    // The controller's own "[ESP" commands never carry the page id.
    if (!query.hasQueryItem(commandText)
        || query.queryItemValue(commandText, QUrl::FullyDecoded).contains(QLatin1String("[ESP"))
        || query.hasQueryItem(QStringLiteral("PAGEID")))
        return url;
    return QUrl(url.toString(QUrl::FullyEncoded) + QStringLiteral("&PAGEID=") + QString::number(*pageId),
        QUrl::TolerantMode);
}

// Returns false when no request was issued; m_reply is then left untouched and no finished signal
// will follow.
bool HttpCommandQueue::dispatch(const QueuedCommand &head)
{
    if (!m_accessor)
        return false;
    const auto *get = std::get_if<HttpGetPayload>(&head.payload);
    const auto *post = std::get_if<HttpPostPayload>(&head.payload);
    if (!get && !post)
        return false;
    const QUrl url = get ? withPageId(get->url) : post->url;

    QNetworkRequest request(url);
    if (head.timeoutMs > 0)
        request.setTransferTimeout(head.timeoutMs);

    QNetworkReply *reply = nullptr;
    if (get) {
        reply = m_accessor->get(request);
    } else if (post->multipartFactory && *post->multipartFactory) {
        // Built afresh for every attempt: a sent multipart is used up.
        QHttpMultiPart *multiPart = (*post->multipartFactory)();
        if (!multiPart)
            return false;
        reply = m_accessor->post(request, multiPart);
        if (!reply) {
            // Without a reply there is no parent to hand the multipart to, so it is still ours to
            // delete.
            delete multiPart;
            return false;
        }
        // The multipart has to live as long as the request reads from it; as a child it is freed
        // with the reply.
        multiPart->setParent(reply);
    } else {
        reply = m_accessor->post(request, post->body);
    }
    if (!reply)
        return false;

    if (post && post->onUploadProgress)
        connect(reply, &QNetworkReply::uploadProgress, this, post->onUploadProgress);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this,
        [this, reply, requested = url.toString()] { onReplyFinished(reply, requested); });
    return true;
}

// Needs a head. m_retryAttempts counts the retries already made, so maxRetries of 3 allows four
// sends in total.
bool HttpCommandQueue::shouldRetry(QNetworkReply::NetworkError error, const QByteArray &body) const
{
    const QueuedCommand &command = head();
    if (!command.retryEnabled || m_retryAttempts >= command.maxRetries)
        return false;
    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    case QNetworkReply::InternalServerError:
        // A server error is repeated only if the command asks for it and the body begins with the
        // busy text; other server errors are final.
        return command.retryOnBusy && body.startsWith(kBusyBody);
    default:
        return false;
    }
}

void HttpCommandQueue::onReplyFinished(QNetworkReply *reply, const QString &url)
{
    if (reply != m_reply || !hasHead()) {
        // Deletion is deferred because this runs inside the reply's own finished signal.
        reply->deleteLater();
        return;
    }
    const QByteArray body = reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    m_lastNetworkError = error;
    QString detail = error != QNetworkReply::NoError ? reply->errorString() : QString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Cleared before the head is settled, since a later dispatch stores its own reply here.
    m_reply = nullptr;
    reply->deleteLater();

    if (error != QNetworkReply::NoError && shouldRetry(error, body)) {
        // The delay doubles with each retry and must be computed before the counter goes up: a
        // base of 500 ms gives 500, 1000, then 2000.
        const int delay = head().retryBaseDelayMs << m_retryAttempts;
        ++m_retryAttempts;
        suspendHeadForRetry();
        m_retryTimer.start(delay);
        return;
    }
    // The counter belongs to the current head; the next command starts with its full number of
    // retries.
    m_retryAttempts = 0;

    if (error != QNetworkReply::NoError) {
        Q_EMIT commandFailed(error, url, detail);
        failHead(detail);
        return;
    }
    const QueuedCommand::Validator validator = head().validator;
    if (validator && !validator(status, body, detail)) {
        Q_EMIT commandFailed(-1, url, detail);
        failHead(detail);
        return;
    }
    succeedHead(body);
}

void HttpCommandQueue::abortInFlight()
{
    // Stopping the timer also cancels a retry that is still waiting, when there is no reply to
    // abort.
    m_retryTimer.stop();
    m_retryAttempts = 0;
    // Forgotten first, so its finished signal counts as stale.
    if (QNetworkReply *reply = m_reply.data()) {
        m_reply = nullptr;
        reply->abort();
    }
}

void HttpCommandQueue::onHeadTimeoutHook()
{
    abortInFlight();
}

void HttpCommandQueue::onRetryTimerFired()
{
    // The head may have left the queue during the pause, and then there is nothing to send again.
    if (hasHead())
        kick();
}

}  // namespace rv::plotter
