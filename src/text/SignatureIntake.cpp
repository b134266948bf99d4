/*
 * Turns signature bytes into path data through the gcodecore parser, picks the one SVG entry from
 * a ZIP's entry names, and tells whether a cached signature still fits its file. The functions
 * share no state.
 */
#include "text/SignatureIntake.h"

#include "gcodecore/svg/Signature.h"

namespace rv::text {

SignatureParseResult parseSignatureSvg(const QByteArray &bytes)
{
    SignatureParseResult result;
    if (bytes.isEmpty()) {
        result.error = "SVG data is empty";
        return result;
    }
    const rvsvgcore::SignatureOutline outline = rvsvgcore::svgToSignature(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    result.ok = outline.ok;
    if (!outline.ok) {
        result.error = outline.error;
        return result;
    }
    // Reached only with a successful outline, so a failed parse leaves pathData empty and aspect
    // at 0.0.
    result.pathData = outline.pathData;
    result.aspect = outline.aspect;
    return result;
}

QString singleSvgEntryName(const QStringList &entryNames, QString &error)
{
    QStringList svgNames;
    for (const QString &name : entryNames) {
        if (name.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
            svgNames.append(name);
    }
    if (svgNames.size() == 1) {
        error.clear();
        return svgNames.front();
    }
    error = QStringLiteral("ZIP must contain exactly one SVG file, found %1.").arg(svgNames.size());
    return {};
}

bool isSameSignatureFile(const QString &path, qint64 modifiedMs, const QString &cachedPath,
    qint64 cachedModifiedMs, bool hasCachedData)
{
    // Two times of -1 are equal but still give no match, so a missing file isn't taken for the
    // cached one.
    return hasCachedData && modifiedMs != -1 && modifiedMs == cachedModifiedMs && path == cachedPath;
}

}  // namespace rv::text
