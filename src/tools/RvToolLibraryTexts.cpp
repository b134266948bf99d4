/*
 * Works out, for a palette with a given number of locations, what each location holds and which
 * tools use it, and passes questions about changed tool settings on to m_changeRows. The palette
 * queries share one path: the uuid text becomes a QUuid, the selected grouping supplies the tools,
 * and each tool is asked for its locations on that palette. Tools store location numbers from 1,
 * while the views count indexes from 0, so every lookup converts between the two. The change
 * queries differ in what they compare against, a captured baseline, a tool or a whole grouping,
 * and the wording they need comes from changeWording.
 */
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>

#include "base/Luminance.h"
#include "settings/JSettings.h"
#include "tools/RvColor.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolGroupingModel.h"
#include "tools/RvToolLibrary.h"
#include "tools/RvToolModel.h"
#include "tools/ToolChangeRows.h"
#include "tools/ToolColorChannels.h"
#include "tools/ToolSettingTexts.h"
#include "tools/ToolStore.h"

namespace rv::tools {

namespace {

// "#aarrggbb" for the views; an alpha outside 1-254 (0 too) reads opaque.
QString viewColorHex(const ToolColorChannels::Channels &channels)
{
    // With a 128, r 255, g 0 and b 10 the result is "#80ff000a"; with a 0 it is "#ffff000a".
    const int alpha = channels.a >= 1 && channels.a <= 254 ? channels.a : 255;
    const auto part = [](int value) {
        return QStringLiteral("%1").arg(std::clamp(value, 0, 255), 2, 16, QLatin1Char('0'));
    };
    return QLatin1Char('#') + part(alpha) + part(channels.r) + part(channels.g) + part(channels.b);
}

// colorR to colorA carry the channels as read, while colorHex has the alpha rule of viewColorHex
// applied and is empty for a tool without a colour object.
QVariantMap refillToolRecord(const RvTool *tool)
{
    const ToolColorChannels::Channels channels = ToolColorChannels::of(tool);
    return {{QStringLiteral("name"), tool->name()}, {QStringLiteral("toolId"), tool->uniqueID()},
        {QStringLiteral("colorR"), channels.r}, {QStringLiteral("colorG"), channels.g},
        {QStringLiteral("colorB"), channels.b}, {QStringLiteral("colorA"), channels.a},
        {QStringLiteral("colorHex"), tool->color() ? viewColorHex(channels) : QString()}};
}

// Location numbers start at 1, so 0 is refused and number - 1 is a valid list index afterwards. A
// negative count would turn huge in the cast; the callers rule out counts below 1 first.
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
    // std::unique drops only neighbouring repeats, so the sort has to come first. With 8
    // locations, {5, 2} and {2, 9} give 5, 2, 2, then 2, 2, 5, then 2, 5.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// Empty and unreadable text both give the null QUuid, which the callers treat as no palette.
QUuid paletteFromText(const QString &paletteUuid)
{
    return paletteUuid.isEmpty() ? QUuid() : QUuid::fromString(paletteUuid);
}

}  // namespace

QString RvToolLibrary::contrastingTextColor(int r, int g, int b)
{
    // The threshold is half of 255; a luminance of exactly 127.5 still gets white text.
    const double luminance = rv::base::luminance<double>(r, g, b);
    return luminance > 127.5 ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF");
}

// Returns one record per location even without a palette or grouping; all of them are then
// "unassigned". Example with 6 locations: tool A refills at 1 and 3, tool B refills at 3 and
// primes at 5. Location 1 is "paint", 3 is "shared", 5 is "water", and 2, 4 and 6 are
// "unassigned".
QVariantList RvToolLibrary::getPaletteLocationRoles(const QString &paletteUuid, int locationCount) const
{
    if (locationCount <= 0)
        return {};
    QList<QVariantList> refillTools(locationCount);
    // Remembers which tools a location already has. A tool that lists the same location twice is
    // recorded once, otherwise it alone would make the location "shared".
    QList<QSet<const RvTool *>> recorded(locationCount);
    QList<QStringList> waterRoles(locationCount);
    const QUuid palette = paletteFromText(paletteUuid);
    const RvToolGrouping *grouping = palette.isNull() ? nullptr : getSelectedGrouping();
    // Several tools may wash at one location, yet each role is listed there once, in the order
    // first met.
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
            // Paint wins over water: a location used for both gets a paint state, and its
            // waterRoles still list the washing. The label contrasts with the first tool in list
            // order, also when the location is shared, and labelColorHex stays empty where no tool
            // refills.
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

// One line of text per tool that uses the palette, in the grouping's order. Numbers beyond
// locationCount are dropped first, so a tool whose locations all lie outside is left out like one
// that has none.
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
        // The three wash lists are merged, so a location used for priming and after refilling is
        // named once.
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

// If several tools refill at the location, the first in list order is returned, the same one whose
// colour decides the label in getPaletteLocationRoles. Only refill locations count; a location
// used just for washing gives null.
RvTool *RvToolLibrary::getToolForPaletteLocation(const QString &paletteUuid, int locationIndex) const
{
    const QUuid palette = paletteFromText(paletteUuid);
    const RvToolGrouping *grouping = locationIndex < 0 || palette.isNull() ? nullptr : getSelectedGrouping();
    if (!grouping)
        return nullptr;
    // Index 0 is location number 1.
    const size_t number = static_cast<size_t>(locationIndex) + 1;
    for (RvTool *tool : grouping->toolModel()->getTools()) {
        if (tool->getPaletteRefillLocations(palette).contains(number))
            return tool;
    }
    return nullptr;
}

// Null means either that no tool refills there or that the tool has no colour object.
RvColor *RvToolLibrary::getToolColorForPaletteLocation(const QString &paletteUuid, int locationIndex) const
{
    const RvTool *tool = getToolForPaletteLocation(paletteUuid, locationIndex);
    return tool ? tool->color() : nullptr;
}

ToolChangeWording RvToolLibrary::changeWording(bool unitsInMM, bool isOvoline, bool isBottle) const
{
    // Without settings the park height source counts as 0.
    return {
        unitsInMM, isOvoline, isBottle, m_store->settings() ? m_store->settings()->parkHeightSource() : 0};
}

// The map returned here is what the getToolChanges overload with originalBaseline compares
// against. The two machine flags have no effect on it; they enter later, through changeWording.
QVariantMap RvToolLibrary::captureDisplayBaseline(RvTool *tool, bool unitsInMM, bool /*isOvoline*/,
    bool /*isBottle*/, const QVariantMap &variousFields) const
{
    return m_changeRows->baseline(tool, unitsInMM, variousFields);
}

QVariantList RvToolLibrary::getToolChanges(const QVariantMap &originalBaseline, RvTool *modifiedTool,
    bool unitsInMM, bool isOvoline, bool isBottle, const QVariantMap &variousFields) const
{
    return m_changeRows->changes(
        originalBaseline, modifiedTool, changeWording(unitsInMM, isOvoline, isBottle), variousFields);
}

QVariantList RvToolLibrary::getToolChanges(
    RvTool *originalTool, RvTool *modifiedTool, bool unitsInMM, bool isOvoline, bool isBottle) const
{
    return m_changeRows->changes(originalTool, modifiedTool, changeWording(unitsInMM, isOvoline, isBottle));
}

// With a baseline, a toolset is compared exactly like a single tool.
QVariantList RvToolLibrary::getToolsetChanges(const QVariantMap &originalBaseline, RvTool *modifiedTool,
    bool unitsInMM, bool isOvoline, bool isBottle, const QVariantMap &variousFields) const
{
    return getToolChanges(originalBaseline, modifiedTool, unitsInMM, isOvoline, isBottle, variousFields);
}

// Here variousFields comes before the three flags, unlike in the baseline overloads.
QVariantList RvToolLibrary::getToolsetChanges(RvToolGrouping *grouping, RvTool *modifiedTool,
    const QVariantMap &variousFields, bool unitsInMM, bool isOvoline, bool isBottle) const
{
    return m_changeRows->toolsetChanges(
        grouping, modifiedTool, variousFields, changeWording(unitsInMM, isOvoline, isBottle));
}

}  // namespace rv::tools
