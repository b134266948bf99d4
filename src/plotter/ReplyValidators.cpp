/*
 * Builds stateless callbacks that judge a reply body and put the reason for a refusal into error,
 * and tells by exact text which queue cancellations stay quiet.
 */
#include "plotter/ReplyValidators.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace rv::plotter {

QueuedCommand::Validator nonEspDispatchValidator()
{
    return [](int, const QByteArray &body, QString &error) {
        const QByteArray trimmed = body.trimmed();
        // Trimming lets "ok\r\n" or a lone line break pass, but "OK" is refused.
        if (trimmed.isEmpty() || trimmed == "ok")
            return true;
        error = QString::fromUtf8(trimmed);
        return false;
    };
}

QueuedCommand::Validator sdDeleteValidator()
{
    return [](int, const QByteArray &body, QString &error) {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        if (!document.isObject()) {
            error = QStringLiteral("unparseable delete reply");
            return false;
        }
        const QString status = document.object().value(QLatin1String("status")).toVariant().toString();
        // The leading space counts: "a.gcode deleted" passes, a bare "deleted" doesn't.
        if (status.endsWith(QLatin1String(" deleted")))
            return true;
        error = status.isEmpty() ? QStringLiteral("delete reply carried no status") : status;
        return false;
    };
}

QueuedCommand::Validator espOkValidator()
{
    return [](int, const QByteArray &body, QString &error) {
        const QByteArray trimmed = body.trimmed();
        if (trimmed == "ok")
            return true;
        // An empty body is refused here, and then the error text is empty too.
        error = QString::fromUtf8(trimmed);
        return false;
    };
}

bool isQuietCancellation(const QString &reason)
{
    // Whole strings are compared, so a reason reworded where it is raised stops being quiet.
    return reason == QLatin1String("WiFi disconnected") || reason == QLatin1String("WiFi upload retry")
        || reason == QLatin1String("plotter IP changed")
        || reason == QLatin1String("upload cancelled during verify");
}

}  // namespace rv::plotter
