#pragma once

#include <QString>

#include <vector>

#include "tools/PaletteLocation.h"
#include "tools/RvVersionNumber.h"

namespace rv::tools {

// The ordered wells of a palette; index 0 is location number 1.
class Palette : public RvSerializable
{
public:
    QJsonObject toJson() const override;
    // All or nothing: a malformed well leaves the palette without wells.
    bool fromJson(const QJsonObject &json) override;

    std::vector<PaletteLocation> locations;
    RvVersionNumber paletteVersion;
    QString fallbackMacro;
};

}  // namespace rv::tools
