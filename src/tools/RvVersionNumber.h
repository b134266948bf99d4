#pragma once

#include <QtGlobal>

#include "tools/RvSerializable.h"

namespace rv::tools {

// The version triple the JSON formats carry. Stored and written back only;
// nothing refuses a file because of its version.
class RvVersionNumber : public RvSerializable
{
public:
    RvVersionNumber() = default;
    RvVersionNumber(quint32 major, quint32 minor, quint32 patch)
        : versionMajor(major)
        , versionMinor(minor)
        , versionPatch(patch)
    { }

    QJsonObject toJson() const override;
    // False and unchanged when a key is missing; each value keeps the low
    // 32 bits of its 64-bit reading, a non-integer reads as 0.
    bool fromJson(const QJsonObject &json) override;

    bool operator==(const RvVersionNumber &other) const
    {
        return versionMajor == other.versionMajor && versionMinor == other.versionMinor
            && versionPatch == other.versionPatch;
    }

    quint32 versionMajor = 0;
    quint32 versionMinor = 0;
    quint32 versionPatch = 0;
};

}  // namespace rv::tools
