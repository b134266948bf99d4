#include "plotter/ProbeReplyInfo.h"

#include <QRegularExpression>
#include <QStringList>

namespace rv::plotter {

namespace {

const QString kFirmwarePrefix = QStringLiteral("FW version: Rivvel Tovera Firmware v");
const QString kHostnameField = QStringLiteral("hostname:");
const QString kApModeSuffix = QStringLiteral("(AP mode)");

}  // namespace

ProbeReplyInfo parseProbeReply(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes).trimmed();
    const QString firstLine = text.left(text.indexOf(QLatin1Char('\n'))).trimmed();
    const QStringList parts = firstLine.split(QLatin1Char('#'));
    const QString head = parts.first().trimmed();

    ProbeReplyInfo info;
    if (!head.startsWith(kFirmwarePrefix))
        return info;
    info.confirmed = true;

    static const QRegularExpression version(QStringLiteral("^v\\d+(?:\\.\\d+)*"));
    info.firmwareVersion = version.match(head.mid(kFirmwarePrefix.size() - 1)).captured(0);

    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        if (!part.startsWith(kHostnameField))
            continue;
        QString name = part.mid(kHostnameField.size()).trimmed();
        if (name.endsWith(kApModeSuffix))
            name = name.chopped(kApModeSuffix.size()).trimmed();
        info.hostname = name;
        break;
    }
    return info;
}

}  // namespace rv::plotter
