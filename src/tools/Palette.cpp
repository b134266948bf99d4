/*
 * Turns a palette into JSON and back, leaving the fields of a well to PaletteLocation. Reading
 * replaces the wells first, then overwrites the version and macro only where the JSON has them.
 */
#include "tools/Palette.h"

#include <QJsonArray>

namespace rv::tools {

namespace {
const QString kLocations = QStringLiteral("locations");
const QString kPaletteVersion = QStringLiteral("paletteVersion");
const QString kFallbackMacro = QStringLiteral("fallbackMacro");
}  // namespace

QJsonObject Palette::toJson() const
{
    QJsonArray wells;
    for (const PaletteLocation &location : locations)
        wells.append(location.toJson());
    return QJsonObject {
        {kLocations, wells}, {kPaletteVersion, paletteVersion.toJson()}, {kFallbackMacro, fallbackMacro}};
}

bool Palette::fromJson(const QJsonObject &json)
{
    locations.clear();
    const QJsonValue wells = json.value(kLocations);
    if (!wells.isArray())
        return false;
    for (const QJsonValue &element : wells.toArray()) {
        PaletteLocation location;
        if (!element.isObject() || !location.fromJson(element.toObject())) {
            locations.clear();
            return false;
        }
        // Moving hands over the well's colour object; copying would create a second one.
        locations.push_back(std::move(location));
    }
    // The reader's result isn't checked, so a rejected version doesn't fail the palette.
    if (json.value(kPaletteVersion).isObject())
        paletteVersion.fromJson(json.value(kPaletteVersion).toObject());
    if (json.contains(kFallbackMacro))
        fallbackMacro = json.value(kFallbackMacro).toString();
    return true;
}

}  // namespace rv::tools
