/*
 * Turns a tool into a map from setting key to displayed text, then compares two such maps and
 * makes a row for each text that differs. Plain keys are property names; keys with a leading
 * underscore are made up here for the colour, the macro depths and the macro locations. Both maps
 * must be built with the same units and the same marks for differing fields, or equal settings
 * would show as changes. Toolset mode travels as an extra key inside the map of marks, so it
 * reaches each step without a parameter of its own.
 */
#include "tools/ToolChangeRows.h"

#include <QSet>
#include <QStringList>

#include "settings/ZFieldLabels.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolModel.h"
#include "tools/RvToolRecords.h"
#include "tools/ToolCatalog.h"
#include "tools/ToolColorChannels.h"
#include "tools/ToolSettingTexts.h"

namespace rv::tools {

namespace {

const QString kToolsetMode = QStringLiteral("_toolsetMode");
const QString kVarious = QStringLiteral("Various");
// In the order red, green, blue, alpha. addColor() and addColorNumbers() pair these keys with
// their own arrays by index, so the order must stay the same in all three places.
const QStringList kColorNumberKeys = {"_colorR", "_colorG", "_colorB", "_colorA"};

const QStringList kBaselineKeys = {"name", "type", "manufacturer", "versionNumber", "toolWidth",
    "penUpHeight", "setupBlockHeight", "drawDepth", "zOffset", "waterDishZOffset", "paintPanZOffset",
    "xyFeedrate", "xAccel", "yAccel", "zFeedrate", "zAccel", "refillMode", "refillDist", "refillInterval",
    "holdOnToolchange", "autoChangeColors", "reInkAfterDistance", "reInkPerStroke", "preDipInWater",
    "postDipInWater", "reInkWithWaterOnly", "refillAfterInstall", "enableLeadInOut", "leadAngle",
    "approachAbovePaper", "slowPastContact", "touchdownSpeed", "enableTwoStageLift", "liftApproachHeight",
    "liftTouchdownSpeed"};
// Read only for tools with macros enabled, unlike the keys above.
const QStringList kCountKeys = {"primeActionCount", "preRefillActionCount", "preRefillInterval",
    "refillActionCount", "postRefillActionCount", "postRefillInterval"};

// One macro action's properties and baseline keys, in action order.
struct ActionKeys
{
    const char *role;
    const char *sourceProperty;
    const char *customProperty;
    const char *locationsProperty;
    QList<size_t> (RvTool::*locations)(const QUuid &) const;
};
// The member pointers let one loop handle all four actions. The role becomes part of the "_depth_"
// and "_loc_" keys, which syntheticKeyLabel() later turns into labels.
const ActionKeys kActionKeys[] = {
    {"prime", "primeActionSource", "primeCustomZ", "palettePrimeLocations",
        &RvTool::getPalettePrimeLocations},
    {"preRefill", "preRefillActionSource", "preRefillCustomZ", "palettePreRefillLocations",
        &RvTool::getPalettePreRefillLocations},
    {"refill", "refillActionSource", "refillCustomZ", "paletteRefillLocations",
        &RvTool::getPaletteRefillLocations},
    {"postRefill", "postRefillActionSource", "postRefillCustomZ", "palettePostRefillLocations",
        &RvTool::getPalettePostRefillLocations},
};

// The pan's or dish's offset for their sources, else the custom height:
// "Paint Z" and "Water Z" then show what the absolute display field shows.
float dipHeight(const RvTool *tool, const ActionKeys &action)
{
    switch (tool->property(action.sourceProperty).toInt()) {
    case MacroZSource::Paint:
        return tool->paintPanZOffset();
    case MacroZSource::Water:
        return tool->waterDishZOffset();
    default:
        return tool->property(action.customProperty).toFloat();
    }
}

// The property whose value the editor shows for a plain key.
QString displayProperty(const QString &key, bool absoluteZ)
{
    static const QHash<QString, QString> kDisplayed = {{"penUpHeight", "displayPenUpHeight"},
        {"drawDepth", "displayPenDownHeight"}, {"setupBlockHeight", "displaySetupHeight"},
        {"waterDishZOffset", "displayWaterHeight"}, {"paintPanZOffset", "displayPaintHeight"}};
    // Only the property read changes with the mode, not the key. The text is still stored under
    // "zOffset", so the label lookup and the comparison go on using one name.
    if (key == u"zOffset" && absoluteZ)
        return QStringLiteral("userCanvasZ");
    return kDisplayed.value(key, key);
}

bool isMarkedVarious(const QVariantMap &variousFields, const QString &key)
{
    return variousFields.value(key).toBool();
}

// Adds the text of a plain setting unless the edit copy holds the Various
// marker or no value.
void addSettingText(QVariantMap &baseline, const RvTool *tool, const QString &key, const QString &property,
    bool unitsInMM, const QVariantMap &variousFields)
{
    // The mark wins over the tool's own value. When both sides are built with the same marks, both
    // read "Various" and the setting gives no row.
    if (isMarkedVarious(variousFields, key)) {
        baseline.insert(key, kVarious);
        return;
    }
    const QVariant value = tool->property(property.toLatin1().constData());
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    // The tool itself can hold the marker number. Leaving the key out keeps that number off the
    // screen, and changes() skips a plain setting that has text on one side only.
    if (isNumber && isVariousValue(number))
        return;
    if (value.isValid() && !value.isNull())
        baseline.insert(key, ToolSettingTexts::formatSettingValue(value, key, unitsInMM));
}

void addColor(QVariantMap &baseline, const RvTool *tool, const QVariantMap &variousFields)
{
    if (isMarkedVarious(variousFields, QStringLiteral("color"))) {
        baseline.insert(QStringLiteral("_color"), kVarious);
        // The numbers are set to -1 as well, so a row's colour fields say "no colour" instead of
        // naming one tool's colour.
        for (const QString &key : kColorNumberKeys)
            baseline.insert(key, ToolColorChannels::kNoColorChannel);
        return;
    }
    // Without a colour no key is added, so gaining or losing a colour gives no row; a change from
    // one colour to another does.
    if (!tool->color())
        return;
    const ToolColorChannels::Channels c = ToolColorChannels::of(tool);
    baseline.insert(QStringLiteral("_color"), RvColor::rgbaToHex(c.r, c.g, c.b, c.a));
    const int numbers[] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i)
        baseline.insert(kColorNumberKeys[i], numbers[i]);
}

void addMacroTexts(
    QVariantMap &baseline, const RvTool *tool, bool unitsInMM, const QVariantMap &variousFields)
{
    const bool absoluteZ = tool->effectiveAbsoluteZ();
    for (const ActionKeys &action : kActionKeys) {
        const QString key = QStringLiteral("_depth_") + QLatin1String(action.role);
        // The depth text is made from both the source and the custom height, so a mark on either
        // one makes the whole text "Various".
        if (isMarkedVarious(variousFields, QLatin1String(action.sourceProperty))
            || isMarkedVarious(variousFields, QLatin1String(action.customProperty))) {
            baseline.insert(key, kVarious);
            continue;
        }
        baseline.insert(key,
            ToolSettingTexts::locationDepthText(tool->property(action.sourceProperty).toInt(), unitsInMM,
                absoluteZ, dipHeight(tool, action), tool->userCanvasZ()));
    }
    for (const QString &key : kCountKeys)
        addSettingText(baseline, tool, key, key, unitsInMM, variousFields);
    for (const QUuid &palette : tool->getPalettesWithMacroLocations()) {
        const QString paletteText = palette.toString();
        for (const ActionKeys &action : kActionKeys) {
            // The palette text is the UUID with braces, so a key looks like "_loc_{...}_refill".
            // locationPaletteNames() uses the same text for its keys, and the nested map of marks
            // is read with it too; the three forms must stay alike.
            const QString key = QStringLiteral("_loc_%1_%2").arg(paletteText, QLatin1String(action.role));
            // Location marks are nested one level deeper than the others: property name, then
            // palette text, then a bool. A missing level reads as an empty map and so as false.
            const bool various = variousFields.value(QLatin1String(action.locationsProperty))
                                     .toMap()
                                     .value(paletteText)
                                     .toBool();
            if (various) {
                baseline.insert(key, kVarious);
                continue;
            }
            QList<int> numbers;
            for (const size_t number : (tool->*action.locations)(palette))
                numbers.append(static_cast<int>(number));
            baseline.insert(key, ToolSettingTexts::locationListText(numbers));
        }
    }
}

// A missing key must give -1. A plain toInt() would give 0, which is a real channel value and
// would read as black or fully transparent.
int colorNumber(const QVariantMap &baseline, const QString &key)
{
    return baseline.contains(key) ? baseline.value(key).toInt() : ToolColorChannels::kNoColorChannel;
}

void addColorNumbers(QVariantMap &entry, const QVariantMap &original, const QVariantMap &current)
{
    const char *suffixes[] = {"R", "G", "B", "A"};
    for (int i = 0; i < 4; ++i) {
        entry.insert(QStringLiteral("origColor") + QLatin1String(suffixes[i]),
            colorNumber(original, kColorNumberKeys[i]));
        entry.insert(QStringLiteral("newColor") + QLatin1String(suffixes[i]),
            colorNumber(current, kColorNumberKeys[i]));
    }
}

}  // namespace

ToolChangeRows::ToolChangeRows(const ToolCatalog &catalog)
    : m_catalog(catalog)
{ }

QVariantMap ToolChangeRows::baseline(
    const RvTool *tool, bool unitsInMM, const QVariantMap &variousFields) const
{
    if (!tool)
        return {};
    const bool absoluteZ = tool->effectiveAbsoluteZ();
    const bool toolsetMode = variousFields.contains(kToolsetMode);
    QVariantMap baseline;
    for (const QString &key : kBaselineKeys) {
        // The tools of a toolset have names of their own, so the first tool's name is no baseline
        // for the whole set. Brush tools get no draw depth entry. Both skips drop the key from the
        // map, so no row can come of it.
        if ((key == u"name" && toolsetMode) || (key == u"drawDepth" && tool->isBrushTool()))
            continue;
        addSettingText(baseline, tool, key, displayProperty(key, absoluteZ), unitsInMM, variousFields);
    }
    addColor(baseline, tool, variousFields);
    if (tool->enableMacros())
        addMacroTexts(baseline, tool, unitsInMM, variousFields);
    return baseline;
}

// Maps the palette texts used in "_loc_" keys to names for the row labels. A palette the catalog
// doesn't know is numbered by its place in this pass: if the second of three is unknown, it is
// called "Palette 2".
QHash<QString, QString> ToolChangeRows::locationPaletteNames(const RvTool *tool) const
{
    QHash<QString, QString> names;
    if (!tool->enableMacros())
        return names;
    for (const QUuid &palette : tool->getPalettesWithMacroLocations()) {
        const RvPaletteWrapper *wrapper = m_catalog.findPalette(palette);
        names.insert(palette.toString(),
            wrapper ? wrapper->name() : QStringLiteral("Palette %1").arg(names.size() + 1));
    }
    return names;
}

QVariantList ToolChangeRows::changes(const QVariantMap &originalBaseline, const RvTool *modifiedTool,
    const ToolChangeWording &wording, const QVariantMap &variousFields) const
{
    if (!modifiedTool)
        return {};
    // Built in the same way as the original baseline, so the comparison below is between texts the
    // user would see. Two values that format to the same text count as unchanged.
    const QVariantMap current = baseline(modifiedTool, wording.unitsInMM, variousFields);
    const ToolSettingTexts::LabelMap zLabels
        = ToolSettingTexts::zFieldLabelMap(settings::zFieldLabelsFor(modifiedTool->machineID(),
            modifiedTool->isBrushTool(), modifiedTool->effectiveAbsoluteZ(), wording.parkHeightSource));
    const QHash<QString, QString> paletteNames = locationPaletteNames(modifiedTool);
    const bool toolsetMode = variousFields.contains(kToolsetMode);

    // The union is needed because a key may stand on one side only, for example the location keys
    // when macros have just been switched on.
    QSet<QString> keys(originalBaseline.keyBegin(), originalBaseline.keyEnd());
    keys.unite(QSet<QString>(current.keyBegin(), current.keyEnd()));
    QVariantList rows;
    for (const QString &key : std::as_const(keys)) {
        // The channel numbers get no rows of their own; they travel inside the "_color" row.
        if (kColorNumberKeys.contains(key))
            continue;
        QString oldText = originalBaseline.value(key).toString();
        QString newText = current.value(key).toString();
        if (oldText == newText)
            continue;
        const bool location = key.startsWith(u"_loc_");
        // A missing location list is a real state, so it is shown as "None". With macros off
        // before and locations set now, the row reads from "None" to the new list. Toolset mode
        // drops these rows altogether.
        if (location) {
            if (toolsetMode)
                continue;
            if (oldText.isEmpty())
                oldText = QStringLiteral("None");
            if (newText.isEmpty())
                newText = QStringLiteral("None");
            // Compared again because an empty text and "None" differ above but are the same once
            // the empty one is replaced.
            if (oldText == newText)
                continue;
        } else if (oldText.isEmpty() || newText.isEmpty()) {
            // Other settings need text on both sides. Switching macros on adds "_depth_prime" to
            // the new map only, and that gives no row.
            continue;
        }
        const QString label = key.startsWith(u'_')
            ? ToolSettingTexts::syntheticKeyLabel(key, paletteNames)
            : ToolSettingTexts::settingLabelFor(key, zLabels, wording.isOvoline, wording.isBottle);
        QVariantMap entry {{QStringLiteral("settingName"), label}, {QStringLiteral("originalValue"), oldText},
            {QStringLiteral("newValue"), newText}};
        // Only the colour row carries the eight channel numbers, four for each side, beside its
        // hex texts.
        if (key == u"_color")
            addColorNumbers(entry, originalBaseline, current);
        rows.append(entry);
    }
    return rows;
}

QVariantList ToolChangeRows::changes(
    const RvTool *originalTool, const RvTool *modifiedTool, const ToolChangeWording &wording) const
{
    if (!originalTool || !modifiedTool)
        return {};
    return changes(baseline(originalTool, wording.unitsInMM), modifiedTool, wording);
}

QVariantList ToolChangeRows::toolsetChanges(const RvToolGrouping *grouping, const RvTool *modifiedTool,
    const QVariantMap &variousFields, const ToolChangeWording &wording) const
{
    const RvTool *first = grouping ? grouping->toolModel()->getTool(0) : nullptr;
    if (!first || !modifiedTool)
        return {};
    QVariantMap toolsetFields = variousFields;
    // The same marks go to both sides. Fields that differ within the toolset then read "Various"
    // in both maps and cancel out, and the name is left out of both.
    toolsetFields.insert(kToolsetMode, true);
    return changes(baseline(first, wording.unitsInMM, toolsetFields), modifiedTool, wording, toolsetFields);
}

}  // namespace rv::tools
