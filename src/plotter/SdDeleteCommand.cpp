/*
 * Builds the delete request for either transport: a command line over USB, or a GET with the path
 * in its query over HTTP.
 */
#include "plotter/SdDeleteCommand.h"

#include <QUrl>

namespace rv::plotter {

namespace {

constexpr int kFileNotFound = 65;

}  // namespace

QueuedCommand makeSdDeleteCommand(
    bool isDir, const QString &path, bool overUsb, const QString &ip, int timeoutMs)
{
    QueuedCommand command;
    command.timeoutMs = timeoutMs;
    command.label = QStringLiteral("delete:") + path;
    if (overUsb) {
        command.payload = UsbPayload {"$SD/Delete=/" + path.toUtf8() + "\n", "ok\n", {}, false};
        command.toleratedErrors = {kFileNotFound};
        return command;
    }
    // The name is percent-encoded so that its characters can't split the query: "dir/a&b.nc" is
    // sent as "dir%2Fa%26b.nc".
    const QByteArray url = "http://" + ip.toLatin1()
        + "/upload?path=%2F&action=" + (isDir ? QByteArrayLiteral("deletedir") : QByteArrayLiteral("delete"))
        + "&filename=" + QUrl::toPercentEncoding(path) + "&dontlist=yes";
    command.payload = HttpGetPayload {QUrl::fromEncoded(url, QUrl::StrictMode)};
    return command;
}

}  // namespace rv::plotter
