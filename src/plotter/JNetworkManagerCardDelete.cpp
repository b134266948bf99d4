#include <QTimer>
#include <QUrl>

#include "plotter/JNetworkManager.h"
#include "plotter/NetworkingLog.h"
#include "plotter/ReplyValidators.h"
#include "plotter/SdCardFiles.h"
#include "plotter/SdDeleteCommand.h"
#include "settings/JSettings.h"

namespace {

// Runs done at most once, always from a later turn of the event loop, so a
// caller may start the next delete from inside it.
struct DeleteFinisher
{
    QPointer<JNetworkManager> manager;
    rvsvg::SdCardLink::DeleteDone done;
    std::shared_ptr<bool> finished = std::make_shared<bool>(false);

    void operator()(bool ok, const QString &message) const
    {
        if (*finished)
            return;
        *finished = true;
        if (!done || !manager)
            return;
        QTimer::singleShot(0, manager, [done = done, ok, message] { done(ok, message); });
    }
};

}  // namespace

void JNetworkManager::deleteSdPath(const QString &path, bool isDir, DeleteDone done)
{
    const DeleteFinisher finish {this, std::move(done)};
    if (path.isEmpty()) {
        finish(false, tr("No file was specified."));
        return;
    }
    // A line break in the name would reach the controller as a command of its own.
    const QString unusable = rvsvg::unusableSdCommandPath(path);
    if (!unusable.isEmpty()) {
        finish(false, unusable);
        return;
    }
    if (m_serialOpen) {
        QueuedCommand command
            = rvsvg::makeSdDeleteCommand(isDir, path, true, QString(), m_tuning.sdDeleteTimeoutMs);
        command.onSuccess = [finish](const QByteArray &) { finish(true, QString()); };
        command.onError = [finish](const QString &text) { finish(false, text); };
        m_usbQueue->enqueue(std::move(command));
        return;
    }
    if (!isWebSocketConnected()) {
        finish(false, tr("The plotter is not connected."));
        return;
    }
    const QString ip = m_settings ? m_settings->plotterIP() : QString();
    if (ip.isEmpty()) {
        finish(false, tr("The plotter's address is not known."));
        return;
    }
    QueuedCommand command = rvsvg::makeSdDeleteCommand(isDir, path, false, ip, m_tuning.sdDeleteTimeoutMs);
    command.validator = rvsvg::sdDeleteValidator();
    command.onSuccess = [finish](const QByteArray &) { finish(true, QString()); };
    command.onError = [finish](const QString &text) { finish(false, text); };
    m_httpQueue->enqueue(std::move(command));
}

void JNetworkManager::deleteSdPathGated(const QString &path, bool isDir, DeleteDone done)
{
    QString busy;
    rvsvg::SdOpToken token = m_sdOperationOwner.tryAcquire(rvsvg::SdOpKind::Delete, &busy);
    if (!token) {
        QTimer::singleShot(0, this, [done = std::move(done), busy] {
            if (done)
                done(false, busy);
        });
        return;
    }
    // The card stays held until the last copy of the wrapper is gone: after
    // done has run and the request's handlers were dropped.
    auto holder = std::make_shared<rvsvg::SdOpToken>(std::move(token));
    deleteSdPath(path, isDir, [holder, done = std::move(done)](bool ok, const QString &message) {
        if (done)
            done(ok, message);
    });
}

void JNetworkManager::requestWifiFileDelete(const QString &name)
{
    const QString ip = m_settings ? m_settings->plotterIP() : QString();
    if (ip.isEmpty()) {
        Q_EMIT wifiFileDeleteReply(name, false);
        return;
    }
    QueuedCommand command = rvsvg::makeSdDeleteCommand(false, name, false, ip, m_tuning.sdDeleteTimeoutMs);
    command.onSuccess = [this, name](const QByteArray &) { Q_EMIT wifiFileDeleteReply(name, true); };
    command.onError = [this, name](const QString &) { Q_EMIT wifiFileDeleteReply(name, false); };
    m_httpQueue->enqueue(std::move(command));
}

void JNetworkManager::sdCreateDir(const QString &dirName)
{
    if (dirName.isEmpty())
        return;
    if (m_serialOpen) {
        qWarning() << "sdCreateDir: not supported over USB serial";
        return;
    }
    if (!isWebSocketConnected() || m_fileTransferInProgress)
        return;
    const QString ip = m_settings ? m_settings->plotterIP() : QString();
    if (ip.isEmpty())
        return;
    // Encoded, so a name can't add parameters of its own (such as another action).
    const QByteArray url = m_urlPrefix.toLatin1() + ip.toLatin1()
        + "/upload?path=%2F&action=createdir&filename=" + QUrl::toPercentEncoding(dirName);
    QueuedCommand command;
    command.payload = HttpGetPayload {QUrl::fromEncoded(url, QUrl::StrictMode)};
    command.onSuccess = [this](const QByteArray &reply) { m_cardFiles->applyJsonFileList(reply); };
    m_httpQueue->enqueue(std::move(command));
}
