#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <variant>

class QHttpMultiPart;

namespace rv::plotter {

// A command line for the USB queue. It completes when completionPattern (if
// not empty) matches the collected reply text, else when terminator occurs in
// the collected bytes.
struct UsbPayload
{
    QByteArray line;  // written as is, line ending included
    QByteArray terminator;
    QRegularExpression completionPattern;
    bool fireAndForget = false;
};

struct HttpGetPayload
{
    QUrl url;  // absolute and fully percent-encoded by the caller
};

struct HttpPostPayload
{
    using MultipartFactory = std::function<QHttpMultiPart *()>;

    QUrl url;
    QByteArray body;
    // Builds a fresh multipart for every attempt; when set, body is not sent.
    std::shared_ptr<MultipartFactory> multipartFactory;
    std::function<void(qint64 sent, qint64 total)> onUploadProgress;
};

// The payload's index is its kind: 0 USB, 1 HTTP GET, 2 HTTP POST.
using QueuedCommandPayload = std::variant<UsbPayload, HttpGetPayload, HttpPostPayload>;

// One plotter command for a command queue. The caller fills it and moves it
// in; the queue reports the outcome through the callbacks.
struct QueuedCommand
{
    using Validator = std::function<bool(int httpStatus, const QByteArray &body, QString &detail)>;

    quint64 id = 0;  // assigned by the queue
    QueuedCommandPayload payload;
    // HTTP: judges a reply that came without a network error.
    Validator validator;
    // Time-out of the command in flight; 0 or less means none.
    int timeoutMs = 5000;
    bool retryEnabled = false;
    int maxRetries = 0;  // retries after the first attempt
    int retryBaseDelayMs = 500;  // doubles with each further retry
    // HTTP: a 500 whose body starts "Error: Another interface is busy" may be retried.
    bool retryOnBusy = false;
    // USB: firmware error numbers that count as success.
    QSet<int> toleratedErrors;
    QString label;
    QElapsedTimer enqueuedAt;
    std::function<void(const QByteArray &reply)> onSuccess;
    std::function<void(const QString &text)> onError;
    // USB: an "error:" reply that is not tolerated.
    std::function<void(int number, const QByteArray &reply)> onFirmwareError;
};

// A USB command line (its ending included) that completes on "ok".
inline QueuedCommand usbLineCommand(const QByteArray &line, const QString &label, int timeoutMs = 5000)
{
    QueuedCommand command;
    UsbPayload payload;
    payload.line = line;
    payload.terminator = "ok\n";
    command.payload = payload;
    command.label = label;
    command.timeoutMs = timeoutMs;
    return command;
}

}  // namespace rv::plotter
