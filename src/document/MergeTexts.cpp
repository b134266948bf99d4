#include "document/MergeTexts.h"

#include <QStringList>

namespace rv {

QString firstMessageClipped(const QString &text, int maxChars)
{
    const qsizetype separator = text.indexOf(QStringLiteral("; "));
    const QString first = separator < 0 ? text : text.left(separator);
    if (maxChars < 1 || first.size() <= maxChars)
        return first;
    return first.left(maxChars - 1) + QChar(0x2026);
}

bool isMergeDataError(const QString &text)
{
    static const QStringList kMarkers {QStringLiteral("CSV missing column"), QStringLiteral("CSV file"),
        QStringLiteral("No CSV path"), QStringLiteral("CSV parse error"), QStringLiteral("out of range"),
        QStringLiteral("Malformed merge field")};
    for (const QString &marker : kMarkers) {
        if (text.contains(marker))
            return true;
    }
    return false;
}

}  // namespace rv
