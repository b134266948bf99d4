/*
 * Copies wells and moves them to and from JSON, giving each copy a colour object of its own. New
 * colours come from makeColor or copyColor, which mark them before anyone can hand them to QML.
 */
#include "tools/PaletteLocation.h"

#include <QJsonValue>

#include "tools/CppOwnership.h"

namespace rv::tools {

namespace {
const QString kX = QStringLiteral("x");
const QString kY = QStringLiteral("y");
const QString kColor = QStringLiteral("color");
const QString kFallbackMacro = QStringLiteral("fallbackMacro");
}  // namespace

PaletteLocation::PaletteLocation(float x, float y)
    : x(x)
    , y(y)
    , color(makeColor())
{ }

PaletteLocation::PaletteLocation(const PaletteLocation &other)
    : RvSerializable(other)
    , x(other.x)
    , y(other.y)
    , fallbackMacro(other.fallbackMacro)
{
    if (other.color)
        color = copyColor(*other.color);
}

PaletteLocation &PaletteLocation::operator=(const PaletteLocation &other)
{
    // The full copy exists before the old colour is released. The right-hand side is a temporary,
    // so this calls the defaulted move assignment and doesn't recurse.
    if (this != &other)
        *this = PaletteLocation(other);
    return *this;
}

std::unique_ptr<RvColor> PaletteLocation::makeColor()
{
    auto color = std::make_unique<RvColor>();
    // The well owns it even when QML reads it through a parentless pointer.
    markCppOwned(color.get());
    return color;
}

std::unique_ptr<RvColor> PaletteLocation::copyColor(const RvColor &source)
{
    auto color = source.copy();
    markCppOwned(color.get());
    return color;
}

QJsonObject PaletteLocation::toJson() const
{
    return QJsonObject {{kX, double(x)}, {kY, double(y)}, {kFallbackMacro, fallbackMacro},
        {kColor, color ? color->toJson() : QJsonObject()}};
}

bool PaletteLocation::fromJson(const QJsonObject &json)
{
    if (!json.contains(kX) || !json.contains(kY))
        return false;
    x = static_cast<float>(json.value(kX).toDouble());
    y = static_cast<float>(json.value(kY).toDouble());
    if (json.contains(kFallbackMacro))
        fallbackMacro = json.value(kFallbackMacro).toString();
    const QJsonValue colorValue = json.value(kColor);
    // Without colour data the well keeps the colour it has. toJson writes an empty object for a
    // well without a colour, and a new well reads that back as the default colour.
    if (!colorValue.isObject() || colorValue.toObject().isEmpty())
        return true;
    // This destroys the earlier colour object, so pointers to it are dead from here on, even when
    // the reading fails.
    color = makeColor();
    const bool accepted = color->fromJson(colorValue.toObject());
    if (!accepted)
        color.reset();
    return accepted;
}

}  // namespace rv::tools
