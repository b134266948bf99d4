/*
 * Builds the controller's HTTP addresses; the percent-encoding keeps a "&" or "#" in a command
 * from ending the query value early.
 */
#include "plotter/ControllerUrl.h"

namespace rv::plotter {

QString controllerUrlPrefix()
{
    return QStringLiteral("http://");
}

QUrl controllerCommandUrl(const QString &address, const QString &commandText)
{
    return QUrl(controllerUrlPrefix() + address + QStringLiteral("/command?commandText=")
        + QString::fromLatin1(QUrl::toPercentEncoding(commandText)));
}

}  // namespace rv::plotter
