/*
 * Turns setting keys and their values into the English labels and texts of the change lists. A
 * label comes from the axis table, the machine's Z-field labels or the general table, in that
 * order, while synthetic keys that start with an underscore are taken apart by
 * syntheticKeyLabel(). A value is sorted by its key and its QVariant type, and numbers then go
 * through numberText(), where the key decides the unit. Lengths and speeds come in as millimetres
 * and are converted only for display. Apart from constant tables the functions share no state.
 */
#include "tools/ToolSettingTexts.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "settings/UnitFormatter.h"
#include "settings/ZFieldLabels.h"
#include "tools/RvToolRecords.h"

namespace rv::tools {

namespace ToolSettingTexts {

namespace {

// The size is written out and must match the rows: one row too many doesn't compile, and a size
// too large leaves null entries at the end.
constexpr std::array<std::pair<const char *, const char *>, 41> kSettingLabels = {{
    {"name", "Tool Name"},
    {"type", "Tool Type"},
    {"toolWidth", "Tool Width"},
    {"refillDist", "Refill Distance"},
    {"refillInterval", "Refill Stroke Count"},
    {"penUpHeight", "Pen Up Height"},
    {"setupBlockHeight", "Setup Block Height"},
    {"drawDepth", "Draw Depth"},
    {"zOffset", "Z Offset"},
    {"waterDishZOffset", "Water Dish Z Offset"},
    {"paintPanZOffset", "Paint Pan Z Offset"},
    {"xyFeedrate", "XY Feedrate"},
    {"zFeedrate", "Z Feedrate"},
    {"xAccel", "X Acceleration"},
    {"yAccel", "Y Acceleration"},
    {"zAccel", "Z Acceleration"},
    {"manufacturer", "Manufacturer"},
    {"versionNumber", "Version"},
    {"autoChangeColors", "Auto Change Colors"},
    {"reInkAfterDistance", "Re-ink After Distance"},
    {"reInkPerStroke", "Re-ink Per Stroke"},
    {"preDipInWater", "Pre-dip in Water"},
    {"postDipInWater", "Post-dip in Water"},
    {"reInkWithWaterOnly", "Re-ink with Water Only"},
    {"refillAfterInstall", "Refill After Install"},
    {"holdOnToolchange", "Hold Position on Tool Change"},
    {"refillMode", "Refill Mode"},
    {"preRefillInterval", "Pre-Refill Interval"},
    {"postRefillInterval", "Post-Refill Interval"},
    {"primeActionCount", "Prime/Wash Count"},
    {"preRefillActionCount", "Pre-Refill Action Count"},
    {"refillActionCount", "Refill Action Count"},
    {"postRefillActionCount", "Post-Refill Action Count"},
    {"enableLeadInOut", "Enable Lead-In/Out"},
    {"leadAngle", "Lead Angle"},
    {"approachAbovePaper", "Approach Above Paper"},
    {"slowPastContact", "Slow Past Contact"},
    {"touchdownSpeed", "Touchdown Speed"},
    {"enableTwoStageLift", "Soft Lift"},
    {"liftApproachHeight", "Soft Lift Top-Zone Height"},
    {"liftTouchdownSpeed", "Soft Lift Top-Zone Speed"},
}};

// Holds whole keys, prefix included, because nothing variable stands in them; the location table
// below holds bare roles, since a palette ID comes between prefix and role.
constexpr std::array<std::pair<const char *, const char *>, 4> kDepthLabels = {{
    {"_depth_prime", "Prime/Wash Depth"},
    {"_depth_preRefill", "Pre-Refill Depth"},
    {"_depth_refill", "Refill Depth"},
    {"_depth_postRefill", "Post-Refill Depth"},
}};

constexpr std::array<std::pair<const char *, const char *>, 4> kLocationRoleLabels = {{
    {"prime", "Prime/Wash Location"},
    {"preRefill", "Pre-Refill Location"},
    {"refill", "Refill Location"},
    {"postRefill", "Post-Refill Location"},
}};

// Scans the table in order and gives a null string for an unknown key, which callers detect with
// isEmpty() before using their own fallback.
template <std::size_t N>
QString lookUp(const std::array<std::pair<const char *, const char *>, N> &table, const QString &key)
{
    for (const auto &[entryKey, label] : table) {
        if (key == QLatin1String(entryKey))
            return QString::fromLatin1(label);
    }
    return {};
}

// These lists decide the unit of a number. A key in none of them, such as "leadAngle", is shown as
// a plain number, so a new length or speed setting has to be added here to be converted to inches.
const QStringList kLengthKeys = {"toolWidth", "penUpHeight", "setupBlockHeight", "drawDepth", "zOffset",
    "waterDishZOffset", "paintPanZOffset", "approachAbovePaper", "slowPastContact", "liftApproachHeight"};
const QStringList kSpeedKeys = {"xyFeedrate", "zFeedrate", "touchdownSpeed", "liftTouchdownSpeed"};
const QStringList kAccelerationKeys = {"xAccel", "yAccel", "zAccel"};
const QStringList kCountKeys
    = {"primeActionCount", "preRefillActionCount", "refillActionCount", "postRefillActionCount"};
const QStringList kCycleKeys = {"preRefillInterval", "postRefillInterval"};

// An unlisted number stays visible: 7 gives "Unknown (7)".
QString toolTypeText(int type)
{
    switch (type) {
    case 0:
        return QStringLiteral("Ballpoint");
    case 1:
        return QStringLiteral("Fountain");
    case 2:
        return QStringLiteral("Gel");
    case 3:
        return QStringLiteral("Felt");
    case 4:
        return QStringLiteral("Paintbrush");
    case 5:
        return QStringLiteral("Calligraphy");
    case 99:
        return QStringLiteral("Other");
    default:
        return QStringLiteral("Unknown (%1)").arg(type);
    }
}

QString refillModeText(int mode)
{
    switch (mode) {
    case 2:
        return QStringLiteral("By Stroke");
    case 1:
        return QStringLiteral("By Distance");
    case 0:
        return QStringLiteral("No Refills");
    default:
        return QString::number(mode);
    }
}

// Other integer types, such as qlonglong, don't count as numbers here and are shown through
// toString(), without a unit.
bool isNumber(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::Int || type == QMetaType::Double || type == QMetaType::Float;
}

// Speeds and accelerations: whole millimetres, or inches with 1 decimal.
QString perTimeText(double mm, bool unitsInMM, const QString &mmSuffix, const QString &inchSuffix)
{
    if (unitsInMM)
        return QString::number(mm, 'f', 0) + mmSuffix;
    // 1000 mm/min gives 1000 / 25.4 = 39.37, shown as "39.4 in/min".
    return QString::number(mm / 25.4, 'f', 1) + inchSuffix;
}

QString numberText(const QString &key, double d, bool unitsInMM)
{
    // Truncated for modes and counts, so 2.9 counts as 2; lengths and speeds use the unrounded
    // value.
    const int n = static_cast<int>(d);
    if (key == u"refillMode")
        return refillModeText(n);
    if (key == u"refillDist")
        return settings::UnitFormatter::formatRefillDistance(static_cast<float>(d), !unitsInMM);
    if (kCycleKeys.contains(key))
        return QString::number(n) + QStringLiteral(" refills");
    if (kCountKeys.contains(key))
        return QString::number(n) + QStringLiteral(" times");
    if (kLengthKeys.contains(key))
        return settings::UnitFormatter::formatLength(static_cast<float>(d), !unitsInMM);
    if (kSpeedKeys.contains(key))
        return perTimeText(d, unitsInMM, QStringLiteral(" mm/min"), QStringLiteral(" in/min"));
    if (kAccelerationKeys.contains(key))
        return perTimeText(d, unitsInMM, QStringLiteral(" mm/s²"), QStringLiteral(" in/s²"));
    // Whole values lose their decimals and others get two: 45.0 reads "45" and 22.5 reads "22.50".
    double whole = 0.0;
    if (std::modf(d, &whole) == 0.0)
        return QString::number(whole, 'f', 0);
    return QString::number(d, 'f', 2);
}

}  // namespace

const LabelMap &settingLabels()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const LabelMap labels = [] {
        LabelMap map;
        for (const auto &[key, label] : kSettingLabels)
            map.insert(QString::fromLatin1(key), QString::fromLatin1(label));
        return map;
    }();
    return labels;
}

// Empty labels are copied as well; settingLabelFor() passes over them and falls back to the
// general table.
LabelMap zFieldLabelMap(const settings::ZFieldLabels &labels)
{
    return {{QStringLiteral("penUpHeight"), labels.penUp.label},
        {QStringLiteral("drawDepth"), labels.drawDepth.label},
        {QStringLiteral("setupBlockHeight"), labels.setupBlockHeight.label},
        {QStringLiteral("zOffset"), labels.zOffset.label},
        {QStringLiteral("waterDishZOffset"), labels.water.label},
        {QStringLiteral("paintPanZOffset"), labels.paint.label}};
}

QString axisSettingLabel(const QString &key, bool isOvoline, bool isBottle)
{
    // Picks the label column; isOvoline wins when both flags are set. For "yAccel" the columns
    // read "B Acceleration", "X Acceleration" and "Y Acceleration".
    const int column = isOvoline ? 0 : (isBottle ? 1 : 2);
    static const std::array<std::pair<const char *, std::array<const char *, 3>>, 3> kAxisLabels = {{
        {"xyFeedrate", {"AB Feedrate", "AX Feedrate", "XY Feedrate"}},
        {"xAccel", {"A Acceleration", "A Acceleration", "X Acceleration"}},
        {"yAccel", {"B Acceleration", "X Acceleration", "Y Acceleration"}},
    }};
    for (const auto &[axisKey, labels] : kAxisLabels) {
        if (key == QLatin1String(axisKey))
            return QString::fromLatin1(labels[column]);
    }
    return {};
}

QString settingLabelFor(const QString &key, const LabelMap &zFieldLabels, bool isOvoline, bool isBottle)
{
    // "xyFeedrate", "xAccel" and "yAccel" end here on every machine, because the last column
    // covers those that are neither egg nor bottle.
    const QString axis = axisSettingLabel(key, isOvoline, isBottle);
    if (!axis.isEmpty())
        return axis;
    const QString zField = zFieldLabels.value(key);
    if (!zField.isEmpty())
        return zField;
    return settingLabels().value(key, key);
}

QString syntheticKeyLabel(const QString &key, const PaletteNames &paletteNames)
{
    if (key == u"_color")
        return QStringLiteral("Color");
    if (key.startsWith(u"_depth_")) {
        // An unknown depth role returns the whole key, so the row still shows something that can
        // be traced.
        const QString label = lookUp(kDepthLabels, key);
        return label.isEmpty() ? key : label;
    }
    if (!key.startsWith(u"_loc_"))
        return key;
    // The palette ID starts at 5, after "_loc_". UUID text has hyphens but no underscore, so the
    // next underscore ends it: "_loc_{uuid}_refill" splits into "{uuid}" and "refill". A palette
    // name with underscores would not work in its place.
    const qsizetype split = key.indexOf(QLatin1Char('_'), 5);
    const QString paletteText = key.mid(5, split < 0 ? -1 : split - 5);
    const QString role = split < 0 ? QString() : key.mid(split + 1);
    QString roleLabel = lookUp(kLocationRoleLabels, role);
    // A role missing from the table is used as it stands: "rinse" becomes "rinse Location".
    if (roleLabel.isEmpty())
        roleLabel = role + QStringLiteral(" Location");
    // An ID without a name gets a number one above the count of known names, so with three names
    // it reads "Palette 4".
    const QString paletteName
        = paletteNames.value(paletteText, QStringLiteral("Palette %1").arg(paletteNames.size() + 1));
    return roleLabel + QStringLiteral(" (") + paletteName + QLatin1Char(')');
}

QString formatSettingValue(const QVariant &value, const QString &key, bool unitsInMM)
{
    bool isInt = false;
    // Tried before the type checks, so a tool type stored as the text "4" also reads "Paintbrush";
    // text that isn't an integer falls through and is shown unchanged.
    if (key == u"type") {
        const int type = value.toInt(&isInt);
        if (isInt)
            return toolTypeText(type);
    }
    // Must come before the number check, which refuses booleans; they would otherwise be shown as
    // "true" or "false".
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    if (!isNumber(value)) {
        const QString text = value.isValid() && !value.isNull() ? value.toString() : QString();
        return text.isEmpty() ? QStringLiteral("-") : text;
    }
    return numberText(key, value.toDouble(), unitsInMM);
}

QString dipHeightText(
    int source, bool unitsInMM, bool absoluteZ, float height, float userCanvasZ, DipWording wording)
{
    // Millimetres get one decimal and inches two, so 12.7 reads "12.7" or "0.50".
    const auto number = [unitsInMM](float mm) {
        return unitsInMM ? QString::number(mm, 'f', 1) : QString::number(mm / 25.4f, 'f', 2);
    };
    const QString unit = unitsInMM ? QStringLiteral("mm") : QStringLiteral("in.");
    if (source == MacroZSource::Paint || source == MacroZSource::Water) {
        const QString name
            = source == MacroZSource::Paint ? QStringLiteral("Paint") : QStringLiteral("Water");
        // Without absolute Z the height isn't shown for paint and water; only the name tells the
        // dips apart.
        if (!absoluteZ)
            return wording == DipWording::Narrative ? name + QStringLiteral(" depth") : name;
        // A paint offset of -3 on a canvas at 20 gives "Paint Z (17.0 mm)".
        return QStringLiteral("%1 Z (%2 %3)").arg(name, number(userCanvasZ + height), unit);
    }
    if (!absoluteZ)
        return QStringLiteral("%1 %2 above paper surface").arg(number(height), unit);
    // A custom height of 5 over a canvas at 20 gives "Z 25.0 mm"; in relative mode it reads "5.0
    // mm above paper surface".
    return QStringLiteral("Z %1 %2").arg(number(height + userCanvasZ), unit);
}

QString locationDepthText(int source, bool unitsInMM, bool absoluteZ, float height, float userCanvasZ)
{
    return dipHeightText(source, unitsInMM, absoluteZ, height, userCanvasZ, DipWording::Short);
}

// Order and duplicates are kept, and an empty list gives an empty text, unlike locationListText().
QString joinedNumbers(const QList<size_t> &numbers)
{
    QStringList texts;
    for (const size_t number : numbers)
        texts.append(QString::number(number));
    return texts.join(QStringLiteral(", "));
}

QString locationListText(QList<int> locations)
{
    if (locations.isEmpty())
        return QStringLiteral("None");
    // Sorted as numbers before they become text, so 10, 2, 9 reads "2, 9, 10". The list is passed
    // by value, which leaves the caller's order alone; duplicates stay.
    std::sort(locations.begin(), locations.end());
    QStringList numbers;
    for (const int location : locations)
        numbers.append(QString::number(location));
    return numbers.join(QStringLiteral(", "));
}

}  // namespace ToolSettingTexts

}  // namespace rv::tools
