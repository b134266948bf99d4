#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>

#include "settings/JSettings.h"
#include "settings/ZFieldLabels.h"
#include "tools/RvColor.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolLibrary.h"
#include "tools/RvToolModel.h"
#include "tools/ToolSettingTexts.h"

namespace {

constexpr int kNoColorChannel = -1;

struct Channels
{
    int r = kNoColorChannel;
    int g = kNoColorChannel;
    int b = kNoColorChannel;
    int a = kNoColorChannel;
};

Channels colorChannels(const RvTool *tool)
{
    const RvColor *color = tool->color();
    if (!color)
        return {};
    return {static_cast<int>(color->a()), static_cast<int>(color->b()), static_cast<int>(color->c()),
        static_cast<int>(color->alpha())};
}

// "#aarrggbb" for the views; an alpha outside 1-254 (0 too) reads opaque.
QString viewColorHex(const Channels &channels)
{
    const int alpha = channels.a >= 1 && channels.a <= 254 ? channels.a : 255;
    const auto part = [](int value) {
        return QStringLiteral("%1").arg(std::clamp(value, 0, 255), 2, 16, QLatin1Char('0'));
    };
    return QLatin1Char('#') + part(alpha) + part(channels.r) + part(channels.g) + part(channels.b);
}

QVariantMap refillToolRecord(const RvTool *tool)
{
    const Channels channels = colorChannels(tool);
    return {{QStringLiteral("name"), tool->name()}, {QStringLiteral("toolId"), tool->uniqueID()},
        {QStringLiteral("colorR"), channels.r}, {QStringLiteral("colorG"), channels.g},
        {QStringLiteral("colorB"), channels.b}, {QStringLiteral("colorA"), channels.a},
        {QStringLiteral("colorHex"), tool->color() ? viewColorHex(channels) : QString()}};
}

bool inRange(size_t number, int locationCount)
{
    return number >= 1 && number <= static_cast<size_t>(locationCount);
}

// The in-range numbers of the lists, sorted, each once.
QList<size_t> sortedInRange(const QList<QList<size_t>> &lists, int locationCount)
{
    QList<size_t> numbers;
    for (const QList<size_t> &list : lists) {
        for (const size_t number : list) {
            if (inRange(number, locationCount))
                numbers.append(number);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

QUuid paletteFromText(const QString &paletteUuid)
{
    return paletteUuid.isEmpty() ? QUuid() : QUuid::fromString(paletteUuid);
}

const QString kToolsetMode = QStringLiteral("_toolsetMode");
const QString kVarious = QStringLiteral("Various");
const QStringList kColorNumberKeys = {"_colorR", "_colorG", "_colorB", "_colorA"};

const QStringList kBaselineKeys = {"name", "type", "manufacturer", "versionNumber", "toolWidth",
    "penUpHeight", "setupBlockHeight", "drawDepth", "zOffset", "waterDishZOffset", "paintPanZOffset",
    "xyFeedrate", "xAccel", "yAccel", "zFeedrate", "zAccel", "refillMode", "refillDist", "refillInterval",
    "holdOnToolchange", "autoChangeColors", "reInkAfterDistance", "reInkPerStroke", "preDipInWater",
    "postDipInWater", "reInkWithWaterOnly", "refillAfterInstall", "enableLeadInOut", "leadAngle",
    "approachAbovePaper", "slowPastContact", "touchdownSpeed", "enableTwoStageLift", "liftApproachHeight",
    "liftTouchdownSpeed"};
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
    if (isMarkedVarious(variousFields, key)) {
        baseline.insert(key, kVarious);
        return;
    }
    const QVariant value = tool->property(property.toLatin1().constData());
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (isNumber && isVariousValue(number))
        return;
    if (value.isValid() && !value.isNull())
        baseline.insert(key, ToolSettingTexts::formatSettingValue(value, key, unitsInMM));
}

void addColor(QVariantMap &baseline, const RvTool *tool, const QVariantMap &variousFields)
{
    if (isMarkedVarious(variousFields, QStringLiteral("color"))) {
        baseline.insert(QStringLiteral("_color"), kVarious);
        for (const QString &key : kColorNumberKeys)
            baseline.insert(key, kNoColorChannel);
        return;
    }
    if (!tool->color())
        return;
    const Channels c = colorChannels(tool);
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
            const QString key = QStringLiteral("_loc_%1_%2").arg(paletteText, QLatin1String(action.role));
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

int colorNumber(const QVariantMap &baseline, const QString &key)
{
    return baseline.contains(key) ? baseline.value(key).toInt() : kNoColorChannel;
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

QString RvToolLibrary::contrastingTextColor(int r, int g, int b)
{
    const double luminance = 0.299 * r + 0.587 * g + 0.114 * b;
    return luminance > 127.5 ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF");
}

QVariantList RvToolLibrary::getPaletteLocationRoles(const QString &paletteUuid, int locationCount) const
{
    if (locationCount <= 0)
        return {};
    QList<QVariantList> refillTools(locationCount);
    QList<QSet<const RvTool *>> recorded(locationCount);
    QList<QStringList> waterRoles(locationCount);
    const QUuid palette = paletteFromText(paletteUuid);
    const RvToolGrouping *grouping = palette.isNull() ? nullptr : getSelectedGrouping();
    const auto addWaterRole = [&](const QList<size_t> &locations, const QString &role) {
        for (const size_t number : locations) {
            if (inRange(number, locationCount) && !waterRoles[number - 1].contains(role))
                waterRoles[number - 1].append(role);
        }
    };
    if (grouping) {
        for (const RvTool *tool : grouping->toolModel()->getTools()) {
            for (const size_t number : tool->getPaletteRefillLocations(palette)) {
                if (!inRange(number, locationCount) || recorded[number - 1].contains(tool))
                    continue;
                recorded[number - 1].insert(tool);
                refillTools[number - 1].append(refillToolRecord(tool));
            }
            addWaterRole(tool->getPalettePrimeLocations(palette), QStringLiteral("prime"));
            addWaterRole(tool->getPalettePreRefillLocations(palette), QStringLiteral("preRefill"));
            addWaterRole(tool->getPalettePostRefillLocations(palette), QStringLiteral("postRefill"));
        }
    }

    QVariantList roles;
    for (int i = 0; i < locationCount; ++i) {
        const QVariantList &tools = refillTools[i];
        QString state = QStringLiteral("unassigned");
        QString labelColor;
        if (!tools.isEmpty()) {
            state = tools.size() >= 2 ? QStringLiteral("shared") : QStringLiteral("paint");
            const QVariantMap first = tools.first().toMap();
            labelColor = contrastingTextColor(first.value(QStringLiteral("colorR")).toInt(),
                first.value(QStringLiteral("colorG")).toInt(), first.value(QStringLiteral("colorB")).toInt());
        } else if (!waterRoles[i].isEmpty()) {
            state = QStringLiteral("water");
        }
        roles.append(
            QVariantMap {{QStringLiteral("locationIndex"), i}, {QStringLiteral("locationNumber"), i + 1},
                {QStringLiteral("refillTools"), tools}, {QStringLiteral("waterRoles"), waterRoles[i]},
                {QStringLiteral("state"), state}, {QStringLiteral("labelColorHex"), labelColor}});
    }
    return roles;
}

QVariantList RvToolLibrary::getPaletteToolSummaries(const QString &paletteUuid, int locationCount) const
{
    const QUuid palette = paletteFromText(paletteUuid);
    const RvToolGrouping *grouping = locationCount < 1 || palette.isNull() ? nullptr : getSelectedGrouping();
    if (!grouping)
        return {};
    QVariantList summaries;
    for (const RvTool *tool : grouping->toolModel()->getTools()) {
        const QList<size_t> refills
            = sortedInRange({tool->getPaletteRefillLocations(palette)}, locationCount);
        const QList<size_t> washes = sortedInRange(
            {tool->getPalettePrimeLocations(palette), tool->getPalettePreRefillLocations(palette),
                tool->getPalettePostRefillLocations(palette)},
            locationCount);
        QStringList parts;
        if (!refills.isEmpty())
            parts.append(QStringLiteral("refills at ") + ToolSettingTexts::joinedNumbers(refills));
        if (!washes.isEmpty())
            parts.append(QStringLiteral("washes at ") + ToolSettingTexts::joinedNumbers(washes));
        if (parts.isEmpty())
            continue;
        summaries.append(
            QVariantMap {{QStringLiteral("name"), tool->name()}, {QStringLiteral("toolId"), tool->uniqueID()},
                {QStringLiteral("summary"), parts.join(QStringLiteral(", "))}});
    }
    return summaries;
}

RvTool *RvToolLibrary::getToolForPaletteLocation(const QString &paletteUuid, int locationIndex) const
{
    const QUuid palette = paletteFromText(paletteUuid);
    const RvToolGrouping *grouping = locationIndex < 0 || palette.isNull() ? nullptr : getSelectedGrouping();
    if (!grouping)
        return nullptr;
    const size_t number = static_cast<size_t>(locationIndex) + 1;
    for (RvTool *tool : grouping->toolModel()->getTools()) {
        if (tool->getPaletteRefillLocations(palette).contains(number))
            return tool;
    }
    return nullptr;
}

RvColor *RvToolLibrary::getToolColorForPaletteLocation(const QString &paletteUuid, int locationIndex) const
{
    const RvTool *tool = getToolForPaletteLocation(paletteUuid, locationIndex);
    return tool ? tool->color() : nullptr;
}

QVariantMap RvToolLibrary::captureDisplayBaseline(RvTool *tool, bool unitsInMM, bool /*isOvoline*/,
    bool /*isBottle*/, const QVariantMap &variousFields) const
{
    if (!tool)
        return {};
    const bool absoluteZ = tool->effectiveAbsoluteZ();
    const bool toolsetMode = variousFields.contains(kToolsetMode);
    QVariantMap baseline;
    for (const QString &key : kBaselineKeys) {
        if ((key == u"name" && toolsetMode) || (key == u"drawDepth" && tool->isBrushTool()))
            continue;
        addSettingText(baseline, tool, key, displayProperty(key, absoluteZ), unitsInMM, variousFields);
    }
    addColor(baseline, tool, variousFields);
    if (tool->enableMacros())
        addMacroTexts(baseline, tool, unitsInMM, variousFields);
    return baseline;
}

QHash<QString, QString> RvToolLibrary::locationPaletteNames(const RvTool *tool) const
{
    QHash<QString, QString> names;
    if (!tool->enableMacros())
        return names;
    for (const QUuid &palette : tool->getPalettesWithMacroLocations()) {
        const auto *wrapper = qobject_cast<const RvPaletteWrapper *>(
            m_combinedPaletteModel.paletteAt(m_combinedPaletteModel.findPaletteIndexByUuid(palette)));
        names.insert(palette.toString(),
            wrapper ? wrapper->name() : QStringLiteral("Palette %1").arg(names.size() + 1));
    }
    return names;
}

QVariantList RvToolLibrary::getToolChanges(const QVariantMap &originalBaseline, RvTool *modifiedTool,
    bool unitsInMM, bool isOvoline, bool isBottle, const QVariantMap &variousFields) const
{
    if (!modifiedTool)
        return {};
    const QVariantMap current
        = captureDisplayBaseline(modifiedTool, unitsInMM, isOvoline, isBottle, variousFields);
    const int parkHeightSource = m_settings ? m_settings->parkHeightSource() : 0;
    const ToolSettingTexts::LabelMap zLabels
        = ToolSettingTexts::zFieldLabelMap(zFieldLabelsFor(modifiedTool->machineID(),
            modifiedTool->isBrushTool(), modifiedTool->effectiveAbsoluteZ(), parkHeightSource));
    const QHash<QString, QString> paletteNames = locationPaletteNames(modifiedTool);
    const bool toolsetMode = variousFields.contains(kToolsetMode);

    QSet<QString> keys(originalBaseline.keyBegin(), originalBaseline.keyEnd());
    keys.unite(QSet<QString>(current.keyBegin(), current.keyEnd()));
    QVariantList changes;
    for (const QString &key : std::as_const(keys)) {
        if (kColorNumberKeys.contains(key))
            continue;
        QString oldText = originalBaseline.value(key).toString();
        QString newText = current.value(key).toString();
        if (oldText == newText)
            continue;
        const bool location = key.startsWith(u"_loc_");
        if (location) {
            if (toolsetMode)
                continue;
            if (oldText.isEmpty())
                oldText = QStringLiteral("None");
            if (newText.isEmpty())
                newText = QStringLiteral("None");
            if (oldText == newText)
                continue;
        } else if (oldText.isEmpty() || newText.isEmpty()) {
            continue;
        }
        const QString label = key.startsWith(u'_')
            ? ToolSettingTexts::syntheticKeyLabel(key, paletteNames)
            : ToolSettingTexts::settingLabelFor(key, zLabels, isOvoline, isBottle);
        QVariantMap entry {{QStringLiteral("settingName"), label}, {QStringLiteral("originalValue"), oldText},
            {QStringLiteral("newValue"), newText}};
        if (key == u"_color")
            addColorNumbers(entry, originalBaseline, current);
        changes.append(entry);
    }
    return changes;
}

QVariantList RvToolLibrary::getToolChanges(
    RvTool *originalTool, RvTool *modifiedTool, bool unitsInMM, bool isOvoline, bool isBottle) const
{
    if (!originalTool || !modifiedTool)
        return {};
    return getToolChanges(captureDisplayBaseline(originalTool, unitsInMM, isOvoline, isBottle), modifiedTool,
        unitsInMM, isOvoline, isBottle);
}

QVariantList RvToolLibrary::getToolsetChanges(const QVariantMap &originalBaseline, RvTool *modifiedTool,
    bool unitsInMM, bool isOvoline, bool isBottle, const QVariantMap &variousFields) const
{
    return getToolChanges(originalBaseline, modifiedTool, unitsInMM, isOvoline, isBottle, variousFields);
}

QVariantList RvToolLibrary::getToolsetChanges(RvToolGrouping *grouping, RvTool *modifiedTool,
    const QVariantMap &variousFields, bool unitsInMM, bool isOvoline, bool isBottle) const
{
    RvTool *first = grouping ? grouping->toolModel()->getTool(0) : nullptr;
    if (!first || !modifiedTool)
        return {};
    QVariantMap toolsetFields = variousFields;
    toolsetFields.insert(kToolsetMode, true);
    return getToolChanges(captureDisplayBaseline(first, unitsInMM, isOvoline, isBottle, toolsetFields),
        modifiedTool, unitsInMM, isOvoline, isBottle, toolsetFields);
}

bool RvToolLibrary::groupingNameExists(const QString &name) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || !m_groupingModel)
        return false;
    const QList<RvToolGrouping *> groupings = m_groupingModel->getGroupings();
    return std::any_of(groupings.begin(), groupings.end(),
        [&trimmed](const RvToolGrouping *grouping) { return grouping->name() == trimmed; });
}

// Reads and writes the same "name (n)" form, so each request proposes the
// next free number.
QString RvToolLibrary::generateUniqueGroupingName(const QString &baseName) const
{
    const QString base = baseName.trimmed();
    if (base.isEmpty())
        return QStringLiteral("Toolset");
    if (!groupingNameExists(base))
        return base;
    int highest = 0;
    if (m_groupingModel) {
        const QRegularExpression numbered(
            QStringLiteral("^%1\\s*\\((\\d+)\\)$").arg(QRegularExpression::escape(base)));
        for (const RvToolGrouping *grouping : m_groupingModel->getGroupings()) {
            const QRegularExpressionMatch match = numbered.match(grouping->name());
            if (match.hasMatch())
                highest = std::max(highest, match.captured(1).toInt());
        }
    }
    return QStringLiteral("%1 (%2)").arg(base).arg(highest + 1);
}
