// The table of profile-governed settings, its value rules and the change
// summary built from them.
#include <QMetaObject>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <map>

#include "settings/JSettings.h"
#include "tools/profiles/RvProfileManager.h"

namespace rv::tools {

namespace {

// The rows below refer to these strings, and the change summary groups by order number and name
// together, so sharing one constant per group keeps all its rows under a single heading.
const QString kPaper = QStringLiteral("Paper Size");
const QString kPositioning = QStringLiteral("Content Positioning");
const QString kGeneration = QStringLiteral("Generation Options");
const QString kMachine = QStringLiteral("Machine Options");
const QString kText = QStringLiteral("Text Settings");

// The raw form of a table entry, made of pointers and a reference; settingDescriptors() turns each
// one into a descriptor that owns its strings.
struct Row
{
    // Must match the settings property name exactly, including case: a key that names no property
    // is skipped by the change summary without any message.
    const char *key;
    const char *label;
    const QString &group;
    // Has to be the same for all rows of a group. A text row given 4 instead of 5 would get a
    // second "Text Settings" heading among the groups of order 4.
    int order;
};

// clang-format off
const Row kRows[] = {
    {"paperXuser",            "Paper Width",             kPaper,       1},
    {"paperYuser",            "Paper Height",            kPaper,       1},
    {"svgScale",              "Scale",                   kPositioning, 2},
    {"svgXoffset",            "X Offset",                kPositioning, 2},
    {"svgYoffset",            "Y Offset",                kPositioning, 2},
    {"svgRotation",           "Rotation",                kPositioning, 2},
    {"scaleToMaterial",       "Scale to Material",       kPositioning, 2},
    {"centerOnMaterial",      "Center on Material",      kPositioning, 2},
    {"autoScaleAlsoCenters",  "Auto-Scale Also Centers", kPositioning, 2},
    {"useDocumentBounds",     "Use Document Bounds",     kPositioning, 2},
    {"xMargin",               "Left Margin",             kPositioning, 2},
    {"yMargin",               "Top Margin",              kPositioning, 2},
    {"xMarginRight",          "Right Margin",            kPositioning, 2},
    {"yMarginBottom",         "Bottom Margin",           kPositioning, 2},
    {"linkMargins",           "Link Margins",            kPositioning, 2},
    {"xMaterialOffset",       "Material X Offset",       kPositioning, 2},
    {"yMaterialOffset",       "Material Y Offset",       kPositioning, 2},
    {"addPaletteToPaper",     "Add Palette to Paper",    kPositioning, 2},
    {"paletteXoffset",        "Palette X Offset",        kPositioning, 2},
    {"paletteYoffset",        "Palette Y Offset",        kPositioning, 2},
    {"precision",             "Precision",               kGeneration,  3},
    {"pathReorderMode",       "Path Reorder Mode",       kGeneration,  3},
    {"connectNearbyEnds",     "Connect Nearby Ends",     kGeneration,  3},
    {"randomizeClosedStarts", "Randomize Closed Starts", kGeneration,  3},
    {"groupByColor",          "Minimize Toolchanges",    kGeneration,  3},
    {"keepOrientation",       "Preserve Orientation",    kGeneration,  3},
    {"hiddenLineRemoval",     "Hidden Line Removal",     kGeneration,  3},
    {"useCurves",             "Use Curves",              kGeneration,  3},
    {"splitColorFiles",       "Split by Toolset",        kGeneration,  3},
    {"splitCommands",         "Split Long Moves",        kGeneration,  3},
    {"noRapids",              "Disable Rapids",          kGeneration,  3},
    {"noRapidsZ",             "Disable Rapids in Z",     kGeneration,  3},
    {"parkHeightSource",      "Pen Parking Height",      kGeneration,  3},
    {"quality",               "Quality Preset",          kMachine,     4},
    {"zFeedrate",             "Z Feedrate",              kMachine,     4},
    {"xyFeedrate",            "XY Feedrate",             kMachine,     4},
    {"xAccel",                "X Acceleration",          kMachine,     4},
    {"yAccel",                "Y Acceleration",          kMachine,     4},
    {"zPenUpOverPaper",       "Pen Up Height",           kMachine,     4},
    {"zBlockHeight",          "Block Height",            kMachine,     4},
    {"zPenDown",              "Pen Down Depth",          kMachine,     4},
    {"zOffset",               "Z Offset",                kMachine,     4},
    {"textRenderingEnabled",  "Text Rendering",          kText,        5},
    {"textFontSelection",     "Font",                    kText,        5},
    {"textDefaultFontSize",   "Font Size",               kText,        5},
    {"textDataMergeEnabled",  "Data Merge",              kText,        5},
    {"textStripWhitespace",   "Strip Whitespace",        kText,        5},
    {"textDefectsEnabled",    "Defects Enabled",         kText,        5},
    {"textDefectLeading",     "Defect Leading",          kText,        5},
    {"textDefectBaseline",    "Defect Baseline",         kText,        5},
    {"textDefectIndent",      "Defect Indent",           kText,        5},
    {"textDefectKerning",     "Defect Kerning",          kText,        5},
    {"textDefectLetterSize",  "Defect Letter Size",      kText,        5},
    {"textDefectScrunch",     "Defect Scrunch",          kText,        5},
    {"textLetterSpacing",     "Letter Spacing",          kText,        5},
    {"textWordSpacing",       "Word Spacing",            kText,        5},
    {"textOverflow",          "Overflow",                kText,        5},
    {"signaturePath",         "Signature File",          kText,        5},
    {"signatureScale",        "Signature Size",          kText,        5},
};
// clang-format on

// Equal within a relative tolerance; adding 1 first makes values near zero
// compare by their absolute difference.
template <typename T> bool fuzzyEqual(T a, T b, T factor)
{
    // With the float factor 100000, 0 and 0.000005 become 1 and 1.000005; the difference times the
    // factor is about 0.5, not above 1, so they are equal. 4000 and 4000.1 give about 10000
    // against 4001, so they differ.
    const T x = a + 1;
    const T y = b + 1;
    // Multiplying the difference avoids dividing by a value that may be zero, and taking the
    // smaller magnitude gives the same answer whichever way round the arguments come.
    return std::abs(x - y) * factor <= std::min(std::abs(x), std::abs(y));
}

}  // namespace

namespace ProfileSettingValues {

Kind kindOf(const QMetaProperty &property)
{
    // Types without a case of their own, such as enums, unsigned or 64-bit integers, end up as
    // Text, and so does an invalid property.
    switch (property.metaType().id()) {
    case QMetaType::Bool:
        return Kind::Bool;
    case QMetaType::Float:
        return Kind::Float;
    case QMetaType::Double:
        return Kind::Double;
    case QMetaType::Int:
        return Kind::Int;
    default:
        return Kind::Text;
    }
}

QMetaProperty propertyFor(const QObject *settings, const QString &key)
{
    if (!settings)
        return {};
    const QMetaObject *meta = settings->metaObject();
    // Finds declared properties, inherited ones included, but not dynamic ones. The temporary
    // Latin-1 array lives until the end of this statement, so the pointer stays valid for the
    // lookup.
    const int index = meta->indexOfProperty(key.toLatin1().constData());
    return index < 0 ? QMetaProperty() : meta->property(index);
}

QJsonValue toJson(const QMetaProperty &property, const QVariant &value)
{
    switch (kindOf(property)) {
    case Kind::Bool:
        return value.toBool();
    case Kind::Float:
        // Narrowing to float first stores exactly what the property can hold: 0.1 is written as
        // roughly 0.100000001, and fromJson() turns that back into the same float.
        return static_cast<double>(value.toFloat());
    case Kind::Double:
        return value.toDouble();
    case Kind::Int:
        return value.toInt();
    case Kind::Text:
        return value.toString();
    }
    // Each Kind returns inside the switch, so only a value outside the enum would get here, giving
    // a JSON null.
    return {};
}

QVariant fromJson(const QMetaProperty &property, const QJsonValue &value)
{
    // The variant does the conversions: the text "4000" becomes the number 4000 for a numeric
    // property, while text that is no number, or a JSON null, becomes 0.
    const QVariant variant = value.toVariant();
    switch (kindOf(property)) {
    case Kind::Bool:
        // Text counts as false when it is empty, "0" or "false", and as true otherwise.
        return variant.toBool();
    case Kind::Float:
        return variant.toFloat();
    case Kind::Double:
        return variant.toDouble();
    case Kind::Int:
        return variant.toInt();
    case Kind::Text:
        // Passed on with the type JSON gave it, because this kind also stands for property types
        // other than strings.
        return variant;
    }
    return variant;
}

}  // namespace ProfileSettingValues

using ProfileSettingValues::Kind;
using ProfileSettingValues::kindOf;

const QList<ProfileSettingDescriptor> &RvProfileManager::settingDescriptors()
{
    // Built on the first call and kept for the life of the program, so callers may hold on to the
    // reference. The rows keep the order of kRows, which is also the order of changes within a
    // summary group.
    static const QList<ProfileSettingDescriptor> table = [] {
        QList<ProfileSettingDescriptor> rows;
        for (const Row &row : kRows) {
            rows.append({QString::fromLatin1(row.key), QString::fromLatin1(row.label), row.group, row.order});
        }
        return rows;
    }();
    return table;
}

bool RvProfileManager::settingValuesEqual(const QMetaProperty &property, const QVariant &a, const QVariant &b)
{
    // Both values should already have the property's type, as a property read and fromJson() give
    // them. Floating-point kinds allow for rounding; the others must match exactly.
    switch (kindOf(property)) {
    case Kind::Float:
        return fuzzyEqual(a.toFloat(), b.toFloat(), 100000.0f);
    case Kind::Double:
        return fuzzyEqual(a.toDouble(), b.toDouble(), 1e12);
    default:
        return a == b;
    }
}

QString RvProfileManager::formatSettingValue(const QMetaProperty &property, const QVariant &value)
{
    switch (kindOf(property)) {
    case Kind::Bool:
        return value.toBool() ? QStringLiteral("On") : QStringLiteral("Off");
    case Kind::Float:
    case Kind::Double:
        // Coarser than the comparison: 1.001 and 1.002 count as different, yet both are shown as
        // 1.00.
        return QString::number(value.toDouble(), 'f', 2);
    case Kind::Int:
        return QString::number(value.toInt());
    case Kind::Text:
        return value.toString();
    }
    return {};
}

// Compares the live settings with the target and writes nothing. The loop follows the table, so
// keys in the target that the table lacks are ignored. The result is empty both without settings
// and when nothing would change.
QVariantList RvProfileManager::buildChangeSummary(const QJsonObject &target) const
{
    if (!m_settings)
        return {};
    // Keyed by (order, name) so groups come out in summary order.
    std::map<std::pair<int, QString>, QVariantList> changesByGroup;
    for (const ProfileSettingDescriptor &row : settingDescriptors()) {
        // A missing key means the target leaves that setting alone. Without this test the missing
        // value would convert to 0 or false and show up as a change.
        if (!target.contains(row.key))
            continue;
        const QMetaProperty property = ProfileSettingValues::propertyFor(m_settings, row.key);
        if (!property.isValid())
            continue;
        const QVariant current = property.read(m_settings);
        // Converted before comparing, so an integer setting of 4000 and a target holding the text
        // "4000" yield no entry.
        const QVariant proposed = ProfileSettingValues::fromJson(property, target.value(row.key));
        if (settingValuesEqual(property, current, proposed))
            continue;
        // The group's list is created by its first real change, so groups without changes don't
        // appear in the summary.
        changesByGroup[{row.groupOrder, row.groupName}].append(QVariantMap {
            {QStringLiteral("settingName"), row.label},
            {QStringLiteral("currentValue"), formatSettingValue(property, current)},
            {QStringLiteral("newValue"), formatSettingValue(property, proposed)},
        });
    }
    QVariantList summary;
    // The map sorts by order number first and by name only on a tie, so "Paper Size" (1) comes
    // before "Content Positioning" (2) despite the alphabet.
    for (const auto &[group, changes] : changesByGroup) {
        summary.append(QVariantMap {
            {QStringLiteral("groupName"), group.second},
            {QStringLiteral("groupOrder"), group.first},
            {QStringLiteral("changes"), changes},
        });
    }
    return summary;
}

}  // namespace rv::tools
