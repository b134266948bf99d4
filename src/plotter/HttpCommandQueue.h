#pragma once

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

#include "plotter/CommandQueueBase.h"
#include "plotter/INetworkAccessor.h"

namespace rv::plotter {

// The command queue of the plotter's HTTP interface. Each request waits for
// its grant at the shared admission gate, so no two exchanges overlap; likely
// passing failures are retried with exponential back-off, giving the gate
// back during the pause.
class HttpCommandQueue : public CommandQueueBase
{
    Q_OBJECT

public:
    explicit HttpCommandQueue(INetworkAccessor *accessor, QObject *parent = nullptr);
    ~HttpCommandQueue() override;

    // The page id the controller gave our WebSocket connection, if any.
    std::function<std::optional<int>()> pageIdProvider;
    // The network error of the last reply (NoError when it had none).
    QNetworkReply::NetworkError lastNetworkError() const { return m_lastNetworkError; }

Q_SIGNALS:
    // Once per failed command, after its last attempt. networkError is -1 when
    // the validator refused a reply that came without a network error.
    void commandFailed(int networkError, QString url, QString detail);

protected:
    bool dispatch(const QueuedCommand &head) override;
    bool acceptsPayload(const QueuedCommand &command) const override;
    void abortInFlight() override;
    void onHeadTimeoutHook() override;

private Q_SLOTS:
    void onRetryTimerFired();

private:
    QUrl withPageId(const QUrl &url) const;
    void onReplyFinished(QNetworkReply *reply, const QString &url);
    bool shouldRetry(QNetworkReply::NetworkError error, const QByteArray &body) const;

    INetworkAccessor *m_accessor;
    QPointer<QNetworkReply> m_reply;
    QTimer m_retryTimer;
    int m_retryAttempts = 0;
    QNetworkReply::NetworkError m_lastNetworkError = QNetworkReply::NoError;
};

}  // namespace rv::plotter
