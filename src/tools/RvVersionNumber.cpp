/*
 * Writes a version triple to a JSON object and reads it back, checking that all three keys exist
 * before it changes a field.
 */
#include "tools/RvVersionNumber.h"

namespace rv::tools {

namespace {
const QString kMajor = QStringLiteral("versionMajor");
const QString kMinor = QStringLiteral("versionMinor");
const QString kPatch = QStringLiteral("versionPatch");

// The cast wraps modulo 2^32: 4294967297 gives 1 and -1 gives 4294967295, while the text "7" gives
// 0.
quint32 low32(const QJsonValue &value)
{
    return static_cast<quint32>(value.toInteger(0));
}
}  // namespace

QJsonObject RvVersionNumber::toJson() const
{
    return QJsonObject {
        {kMajor, qint64(versionMajor)}, {kMinor, qint64(versionMinor)}, {kPatch, qint64(versionPatch)}};
}

bool RvVersionNumber::fromJson(const QJsonObject &json)
{
    if (!json.contains(kMajor) || !json.contains(kMinor) || !json.contains(kPatch))
        return false;
    versionMajor = low32(json.value(kMajor));
    versionMinor = low32(json.value(kMinor));
    versionPatch = low32(json.value(kPatch));
    return true;
}

}  // namespace rv::tools
