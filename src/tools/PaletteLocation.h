#pragma once

#include <QString>

#include <memory>

#include "tools/RvColor.h"
#include "tools/RvSerializable.h"

namespace rv::tools {

// One paint well: its centre in millimetres in the palette's own frame, the
// colour of its paint and a macro text carried from file to file. Each well
// owns its colour; copies get a colour object of their own.
class PaletteLocation : public RvSerializable
{
public:
    explicit PaletteLocation(float x = 0, float y = 0);
    PaletteLocation(const PaletteLocation &other);
    PaletteLocation &operator=(const PaletteLocation &other);
    PaletteLocation(PaletteLocation &&) = default;
    PaletteLocation &operator=(PaletteLocation &&) = default;
    ~PaletteLocation() override = default;

    QJsonObject toJson() const override;
    // False when "x" or "y" is missing, or when the colour is rejected (the
    // well then has no colour); a colour error never leaves this reader.
    bool fromJson(const QJsonObject &json) override;

    // A new default colour (all zero, sRGB) that QML never takes over.
    static std::unique_ptr<RvColor> makeColor();
    // A copy of the given colour's five fields, owned like makeColor's.
    static std::unique_ptr<RvColor> copyColor(const RvColor &source);

    float x = 0;
    float y = 0;
    std::unique_ptr<RvColor> color;  // null after a rejected colour
    QString fallbackMacro;
};

}  // namespace rv::tools
