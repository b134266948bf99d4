/*
 * Turns loosely typed upload wishes into an UploadRequest and holds the small rules on names,
 * paths and policies that admission uses. Enumerations are read from text by one helper, and the
 * text functions at the end give the same spellings for logging. The path functions work on text
 * alone and touch neither the disk nor the card.
 */
#include "plotter/UploadRequest.h"

#include <QCoreApplication>
#include <QUrl>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "plotter/NetworkingLog.h"

namespace rv::plotter {

namespace {

// Counted in UTF-8 bytes over folder, slash and name together, not in characters.
constexpr qsizetype kMaxCardPathBytes = 255;

// The value of key whose text names one of the choices; the default when the
// key is missing, empty or names none.
template <typename E>
E enumFromMap(const QVariantMap &map, const char *key, E fallback,
    std::initializer_list<std::pair<const char *, E>> choices)
{
    const QString text = map.value(QLatin1String(key)).toString().trimmed();
    // A missing or empty text takes the default silently; an unknown one takes it too, but with a
    // warning.
    if (text.isEmpty())
        return fallback;
    for (const auto &[name, value] : choices) {
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return value;
    }
    qCWarning(logNetworking).noquote() << "requestUploadFromMap: unrecognised" << key << "value" << text;
    return fallback;
}

}  // namespace

UploadRequest uploadRequestFromMap(const QVariantMap &map)
{
    UploadRequest request;
    request.sourcePath = map.value(QStringLiteral("sourcePath")).toString();
    request.destRelDir = map.value(QStringLiteral("destRelDir")).toString();
    request.destBasename = map.value(QStringLiteral("destBasename")).toString();
    request.transport = enumFromMap(map, "transport", RequestedTransport::Auto,
        {{"auto", RequestedTransport::Auto}, {"usb", RequestedTransport::Usb},
            {"wifi", RequestedTransport::Wifi}});
    request.origin = enumFromMap(map, "origin", UploadOrigin::Automation,
        {{"userSingle", UploadOrigin::UserSingle}, {"userBatch", UploadOrigin::UserBatch},
            {"automation", UploadOrigin::Automation}});
    // A missing or malformed id becomes the null id, which stands for an upload that is no queue
    // job.
    request.jobId = QUuid::fromString(map.value(QStringLiteral("jobId")).toString());
    request.autoPlot = map.value(QStringLiteral("autoPlot")).toBool();
    // "replaceConfirmed" is not among the choices, so a map can't claim a confirmation: that text
    // gives the default and a warning.
    request.overwrite = enumFromMap(map, "overwrite", OverwritePolicy::ReplaceAndRecord,
        {{"askUser", OverwritePolicy::AskUser}, {"ask", OverwritePolicy::AskUser},
            {"replaceAndRecord", OverwritePolicy::ReplaceAndRecord},
            {"replace", OverwritePolicy::ReplaceAndRecord}});
    request.kind = enumFromMap(map, "kind", UploadKind::GCode,
        {{"gcode", UploadKind::GCode}, {"wifiSetupText", UploadKind::WifiSetupText}});
    return request;
}

OverwritePolicy overwritePolicyForOrigin(UploadOrigin origin)
{
    return origin == UploadOrigin::UserSingle ? OverwritePolicy::AskUser : OverwritePolicy::ReplaceAndRecord;
}

QString lastPathComponent(const QString &path)
{
    // Without a separator both searches give -1, so the cut starts at 0 and the whole text is
    // returned. "a/b\c.g" gives "c.g", and a path that ends in a separator gives an empty text.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString localUploadPath(const QString &source)
{
    const QUrl url(source);
    // A Windows path such as "C:/x.g" parses with the scheme "c", so it falls through and is
    // returned unchanged.
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
        return url.toLocalFile();
    return source;
}

QString unusableCardPathReason(const QString &destRelDir, const QString &destBasename)
{
    const QString joined = destRelDir.isEmpty() ? destBasename : destRelDir + QLatin1Char('/') + destBasename;
    const auto refuse = [&] {
        // The context is the key under which translations are looked up; changing it would lose
        // the existing ones.
        return QCoreApplication::translate(
            "JNetworkManager", "\"%1\" isn't a usable name on the plotter's card.")
            .arg(joined);
    };
    // 127 two-byte letters and a ".g" make 256 bytes and are refused, although they are only 129
    // characters.
    if (destRelDir.startsWith(QLatin1Char('/')) || joined.toUtf8().size() > kMaxCardPathBytes)
        return refuse();
    for (const QChar c : joined) {
        if (c.category() == QChar::Other_Control || c == QLatin1Char('"'))
            return refuse();
    }
    // Whole components are compared, so "a..b" passes while "a/../b" does not. An empty name, a
    // doubled slash and a trailing slash each leave an empty component and are refused.
    for (const QString &component : joined.split(QLatin1Char('/'))) {
        if (component.isEmpty() || component == QLatin1String(".."))
            return refuse();
    }
    return {};
}

QString requestedTransportText(RequestedTransport transport)
{
    switch (transport) {
    case RequestedTransport::Usb:
        return QStringLiteral("usb");
    case RequestedTransport::Wifi:
        return QStringLiteral("wifi");
    case RequestedTransport::Auto:
        // Auto leaves the switch without a default label, so the compiler can still warn about a
        // new enumerator that has no case.
        break;
    }
    return QStringLiteral("auto");
}

QString uploadOriginText(UploadOrigin origin)
{
    switch (origin) {
    case UploadOrigin::UserSingle:
        return QStringLiteral("userSingle");
    case UploadOrigin::UserBatch:
        return QStringLiteral("userBatch");
    case UploadOrigin::Automation:
        break;
    }
    return QStringLiteral("automation");
}

QString overwritePolicyText(OverwritePolicy policy)
{
    switch (policy) {
    case OverwritePolicy::AskUser:
        return QStringLiteral("askUser");
    // This spelling is written to the log but is not one that uploadRequestFromMap() reads.
    case OverwritePolicy::ReplaceConfirmed:
        return QStringLiteral("replaceConfirmed");
    case OverwritePolicy::ReplaceAndRecord:
        break;
    }
    return QStringLiteral("replaceAndRecord");
}

}  // namespace rv::plotter
