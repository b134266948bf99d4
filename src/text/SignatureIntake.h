#pragma once

// The user's own signature, given as an SVG file or a ZIP holding exactly one
// SVG file, turned into the drawing data every render request carries.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>

namespace rv::text {

struct SignatureParseResult
{
    bool ok = false;
    std::string error;  // why not, when not ok
    std::string pathData;  // "M" and "C" commands, normalised
    double aspect = 0.0;  // width divided by height
};

// Never throws; failures come back as the error text.
SignatureParseResult parseSignatureSvg(const QByteArray &bytes);

// The one entry name ending in ".svg" (any case; sub-folders allowed), with
// the error cleared; otherwise an empty name and
// "ZIP must contain exactly one SVG file, found N.".
QString singleSvgEntryName(const QStringList &entryNames, QString &error);

// Whether the cached signature still belongs to the file: cached data exists,
// the file exists (time not -1) and both path and time are equal.
bool isSameSignatureFile(const QString &path, qint64 modifiedMs, const QString &cachedPath,
    qint64 cachedModifiedMs, bool hasCachedData);

}  // namespace rv::text
