/*
 * Converts stored metric values for display and back with one inch factor, and builds texts from a
 * table of decimals and suffixes per value type. The functions named after a value type go through
 * formatValue(), which works out the number and then takes precision and suffix from the same
 * table row. formatCustom() and formatRefillDistance() bypass the table and use other decimals and
 * unit texts.
 */
#include "settings/UnitFormatter.h"

#include <array>

namespace rv::settings {

namespace {

constexpr float kMillimetresPerInch = 25.4f;

struct ValueTypeFormat
{
    int decimalsMetric;
    int decimalsInches;
    const char *suffixMetric;
    const char *suffixInches;
    const char *suffixDegrees;  // null: the same as without degrees
};

// Indexed by UnitFormatter::ValueType. UTF-8.
constexpr std::array<ValueTypeFormat, 7> kFormats {{
    {2, 3, " mm", " in", nullptr},
    {3, 4, " mm", " in", nullptr},
    {2, 2, " mm", " in", nullptr},
    {0, 0, " mm/min", " in/min", " °/min"},
    {0, 0, " mm/s²", " in/s²", " °/s²"},
    {2, 2, " %", " %", " %"},
    {3, 3, " m", " in", nullptr},
}};

constexpr int kUnknownTypeDecimals = 2;

// Value types arrive as plain int, so the range is checked before indexing; null makes the callers
// fall back to two decimals and an empty suffix.
const ValueTypeFormat *formatOf(int valueType)
{
    if (valueType < 0 || valueType >= static_cast<int>(kFormats.size()))
        return nullptr;
    return &kFormats[static_cast<std::size_t>(valueType)];
}

bool isType(int valueType, UnitFormatter::ValueType type)
{
    return valueType == static_cast<int>(type);
}

QString fixed(float value, int decimals)
{
    return QString::number(static_cast<double>(value), 'f', decimals);
}

}  // namespace

UnitFormatter::UnitFormatter(QObject *parent)
    : QObject(parent)
{ }

float UnitFormatter::toDisplayUnits(float valueMM, bool useInches)
{
    return useInches ? valueMM / kMillimetresPerInch : valueMM;
}

// Inverse of toDisplayUnits() up to float rounding: 2 inches are stored as 50.8 mm.
float UnitFormatter::toStorageUnits(float displayValue, bool useInches)
{
    return useInches ? displayValue * kMillimetresPerInch : displayValue;
}

int UnitFormatter::getDecimalPrecision(int valueType, bool useInches)
{
    const ValueTypeFormat *format = formatOf(valueType);
    if (!format)
        return kUnknownTypeDecimals;
    return useInches ? format->decimalsInches : format->decimalsMetric;
}

QString UnitFormatter::getUnitSuffix(int valueType, bool useInches, bool useDegrees)
{
    const ValueTypeFormat *format = formatOf(valueType);
    if (!format)
        return {};
    // Degrees win over inches, but only where the table has a degree suffix; a length asked for
    // with degrees keeps its mm or inch suffix.
    if (useDegrees && format->suffixDegrees)
        return QString::fromUtf8(format->suffixDegrees);
    return QString::fromUtf8(useInches ? format->suffixInches : format->suffixMetric);
}

QString UnitFormatter::formatValue(float valueMM, int valueType, bool useInches, bool useDegrees)
{
    // These two types must stay in step with the table rows whose suffix has a degree sign; a row
    // missing here would have its degrees divided by 25.4. In degrees 1500 stays "1500 °/min",
    // while in inches without degrees it becomes "59 in/min".
    const bool rotary = useDegrees
        && (isType(valueType, ValueType::Feedrate) || isType(valueType, ValueType::Acceleration));
    // Metric distances are stored in millimetres but shown in metres: 2500 gives "2.500 m", while
    // 254 shown in inches gives "10.000 in".
    float shown = 0;
    if (isType(valueType, ValueType::Percentage) || rotary)
        shown = valueMM;
    else if (isType(valueType, ValueType::Distance))
        shown = useInches ? valueMM / kMillimetresPerInch : valueMM / 1000.0f;
    else
        shown = toDisplayUnits(valueMM, useInches);
    return QStringLiteral("%1%2").arg(fixed(shown, getDecimalPrecision(valueType, useInches)),
        getUnitSuffix(valueType, useInches, useDegrees));
}

QString UnitFormatter::formatCustom(float valueMM, bool useInches, int decimals, const QString &suffix)
{
    // The suffix comes from the caller; filling both places in one arg() call keeps a "%1" inside
    // it as plain text.
    return QStringLiteral("%1%2").arg(fixed(toDisplayUnits(valueMM, useInches), decimals), suffix);
}

QString UnitFormatter::formatLength(float valueMM, bool useInches)
{
    return formatValue(valueMM, static_cast<int>(ValueType::Length), useInches);
}

QString UnitFormatter::formatPrecision(float valueMM, bool useInches)
{
    return formatValue(valueMM, static_cast<int>(ValueType::Precision), useInches);
}

QString UnitFormatter::formatZHeight(float valueMM, bool useInches)
{
    return formatValue(valueMM, static_cast<int>(ValueType::ZHeight), useInches);
}

QString UnitFormatter::formatFeedrate(float valueMM, bool useInches, bool useDegrees)
{
    return formatValue(valueMM, static_cast<int>(ValueType::Feedrate), useInches, useDegrees);
}

QString UnitFormatter::formatAcceleration(float valueMM, bool useInches, bool useDegrees)
{
    return formatValue(valueMM, static_cast<int>(ValueType::Acceleration), useInches, useDegrees);
}

QString UnitFormatter::formatDistance(float distanceMM, bool useInches)
{
    return formatValue(distanceMM, static_cast<int>(ValueType::Distance), useInches);
}

// A limit belongs to the larger unit: exactly 1000 mm is already metres, 12 inches are feet and
// 120 inches are yards. Negative distances stay in the smallest unit.
int UnitFormatter::getRefillDistanceUnitIndex(float distanceMM, bool useInches)
{
    if (!useInches)
        return distanceMM < 1000.0f ? 0 : 1;
    const float inches = distanceMM / kMillimetresPerInch;
    if (inches < 12.0f)
        return 0;
    return inches < 120.0f ? 1 : 2;
}

QString UnitFormatter::formatRefillDistance(float distanceMM, bool useInches)
{
    constexpr int kDecimals = 2;
    // Taking the unit from the index function keeps text and index in agreement: 6000 mm is 236.22
    // inches, index 2, and prints as "6.56 yards".
    const int unit = getRefillDistanceUnitIndex(distanceMM, useInches);
    if (!useInches) {
        if (unit == 0)
            return QStringLiteral("%1 mm").arg(fixed(distanceMM, kDecimals));
        return QStringLiteral("%1 m").arg(fixed(distanceMM / 1000.0f, kDecimals));
    }
    const float inches = distanceMM / kMillimetresPerInch;
    if (unit == 0)
        return QStringLiteral("%1 inches").arg(fixed(inches, kDecimals));
    if (unit == 1)
        return QStringLiteral("%1 feet").arg(fixed(inches / 12.0f, kDecimals));
    return QStringLiteral("%1 yards").arg(fixed(inches / 36.0f, kDecimals));
}

}  // namespace rv::settings
