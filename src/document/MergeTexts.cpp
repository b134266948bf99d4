/*
 * Shortens and words the error texts of a data merge and recognises them again by their wording.
 * The functions keep no state between calls; the messages built here contain phrases that
 * isMergeDataError looks for, so both have to change together.
 */
#include "document/MergeTexts.h"

#include <algorithm>

#include <QCoreApplication>

namespace rv::document {

// A limit below 1 means no limit.
QString firstMessageClipped(const QString &text, int maxChars)
{
    const qsizetype separator = text.indexOf(QStringLiteral("; "));
    const QString first = separator < 0 ? text : text.left(separator);
    if (maxChars < 1 || first.size() <= maxChars)
        return first;
    // The ellipsis takes one of the allowed characters: "abcdefgh" with a limit of 5 becomes
    // "abcd…".
    return first.left(maxChars - 1) + QChar(0x2026);
}

bool isMergeDataError(const QString &text)
{
    // Matching is case-sensitive and by substring, so a reworded message drops out unless its
    // marker follows.
    static const QStringList kMarkers {QStringLiteral("CSV missing column"), QStringLiteral("CSV file"),
        QStringLiteral("No CSV path"), QStringLiteral("CSV parse error"), QStringLiteral("out of range"),
        QStringLiteral("Malformed merge field")};
    for (const QString &marker : kMarkers) {
        if (text.contains(marker))
            return true;
    }
    return false;
}

QString csvErrorSummary(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("CSV file could not be loaded");
    const qsizetype stop = trimmed.indexOf(QStringLiteral(". "));
    // Keeps the full stop: "Bad quote. Row 3" gives "Bad quote.". A point without a space after
    // it, as in "3.5", does not end the sentence.
    return stop < 0 ? trimmed : trimmed.left(stop + 1);
}

QString missingFieldsMessage(const QStringList &fields)
{
    if (fields.isEmpty())
        return {};
    const auto nested = [](const QString &name) {
        return name.contains(QStringLiteral("{{")) || name.contains(QStringLiteral("}}"));
    };
    const auto found = std::find_if(fields.cbegin(), fields.cend(), nested);
    // A name with braces goes before the first one, since it is the one the hint below explains.
    const QString named = found != fields.cend() ? *found : fields.first();
    // Both values go into one arg call, which substitutes in a single pass, so a "%1" inside a
    // field name stays as text.
    QString message = fields.size() == 1
        ? QStringLiteral("Data merge error: CSV file missing column: %1").arg(named)
        : QStringLiteral("Data merge error: CSV file missing %1 columns, including %2")
              .arg(QString::number(fields.size()), named);
    if (nested(named))
        message += QStringLiteral(". ")
            + QCoreApplication::translate(
                "svgConverter", "Merge fields can't be nested: write a prefix as {{[[ for ]]column}}");
    return message;
}

// Unlike csvErrorSummary, this keeps the whole text; the prefix is only on the fallback.
QString csvLoadErrorMessage(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Data merge error: CSV file could not be loaded") : trimmed;
}

}  // namespace rv::document
