// How a pending project differs from the current state: the governed
// settings, the palette and the toolset, as groups for the open dialog.
#include <QJsonArray>
#include <QMetaProperty>
#include <QUuid>

#include "project/BundleJson.h"
#include "project/ProjectFileManager.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolLibrary.h"
#include "tools/profiles/RvProfileManager.h"

namespace rv::project {

namespace {

using namespace bundlejson;

// Sent as groupOrder with the two groups built here. The palette's 6 comes before the toolset's 7,
// the same order in which buildChangeSummary() appends them.
constexpr int kPaletteOrder = 6;
constexpr int kToolsetOrder = 7;

// Palette sizes compare like float settings do, so both summaries agree on
// what counts as the same number.
bool sameFloat(float a, float b)
{
    // settingValuesEqual() wants a property beside the two values, so realWidthMM is borrowed and
    // looked up once. If that property were renamed, indexOfProperty() would return -1 and kFloat
    // would be an invalid property.
    static const QMetaProperty kFloat = rv::tools::RvPaletteWrapper::staticMetaObject.property(
        rv::tools::RvPaletteWrapper::staticMetaObject.indexOfProperty("realWidthMM"));
    return rv::tools::RvProfileManager::settingValuesEqual(kFloat, a, b);
}

// Compares size, drawing file and pen locations, cheapest first. The name is not compared, so a
// palette that was merely renamed counts as unchanged.
bool paletteDiffers(const rv::tools::RvPaletteWrapper &installed, const QJsonObject &bundle)
{
    if (!sameFloat(installed.realWidthMM(), float(numberOf(bundle, QStringLiteral("realWidthMM"), 0.0)))
        || !sameFloat(installed.realHeightMM(), float(numberOf(bundle, QStringLiteral("realHeightMM"), 0.0)))
        || installed.svgFile() != stringOf(bundle, QStringLiteral("svgFile")))
        return true;
    const QJsonArray locations
        = arrayOf(objectOf(bundle, QStringLiteral("palette")), QStringLiteral("locations"));
    // Equal counts are settled first, so that one index serves both lists in the loop below.
    // Locations are compared position by position: the same places in another order are a
    // difference.
    if (installed.locationCount() != locations.size())
        return true;
    for (int i = 0; i < installed.locationCount(); ++i) {
        const QJsonObject location = locations.at(i).toObject();
        if (!sameFloat(installed.getLocationX(i), float(numberOf(location, QStringLiteral("x"), 0.0)))
            || !sameFloat(installed.getLocationY(i), float(numberOf(location, QStringLiteral("y"), 0.0))))
            return true;
    }
    return false;
}

QVariantMap change(const QString &name, const QString &current, const QString &proposed)
{
    return {{QStringLiteral("settingName"), name}, {QStringLiteral("currentValue"), current},
        {QStringLiteral("newValue"), proposed}};
}

QVariantMap group(const QString &name, int order, const QVariantList &changes)
{
    return {{QStringLiteral("groupName"), name}, {QStringLiteral("groupOrder"), order},
        {QStringLiteral("changes"), changes}};
}

}  // namespace

QVariantList ProjectFileManager::buildSettingsChangeSummary() const
{
    if (m_profileManager)
        return m_profileManager->buildChangeSummary(m_pending.settings);
    // The profile manager's rule over these settings, without its profiles.
    rv::tools::RvProfileManager rule;
    // The temporary manager reads the live settings and is gone on return; the summary is handed
    // back by value.
    rule.setSettings(m_settings);
    return rule.buildChangeSummary(m_pending.settings);
}

QVariantMap ProjectFileManager::paletteChangeGroup() const
{
    const QJsonObject &bundle = m_pending.palette;
    if (bundle.isEmpty() || !m_toolLibrary)
        return {};
    // A missing or malformed uuid parses to a null QUuid, which skips the lookup and ends as "no
    // change".
    const QUuid uuid(stringOf(bundle, QStringLiteral("uuid")));
    // A palette that isn't installed yet is installed as it is, not changed.
    const rv::tools::RvPaletteWrapper *installed
        = uuid.isNull() ? nullptr : m_toolLibrary->combinedPaletteModel()->findPaletteByUuid(uuid);
    if (!installed || !paletteDiffers(*installed, bundle))
        return {};
    // The row shows names although the size or the locations decided that there is a change, so
    // both columns can read the same when a palette was edited under its old name.
    return group(QStringLiteral("Palette"), kPaletteOrder,
        {change(QStringLiteral("Palette"), installed->name(), stringOf(bundle, QStringLiteral("name")))});
}

QVariantMap ProjectFileManager::toolsetChangeGroup() const
{
    const QJsonObject &bundle = m_pending.toolGrouping;
    if (bundle.isEmpty() || !m_toolLibrary)
        return {};
    const QString proposed = stringOf(bundle, QStringLiteral("name"));
    const rv::tools::RvToolGrouping *selected = m_toolLibrary->getSelectedGrouping();
    // Toolsets are compared by name alone, with "None" standing for no selection. Other tools
    // under the same name give no group.
    const QString current = selected ? selected->name() : QStringLiteral("None");
    if (proposed == current)
        return {};
    // One row for the name, then one per tool with an empty current value. Going from "A" to "B"
    // with three tools gives four rows.
    QVariantList changes {change(QStringLiteral("Toolset Name"), current, proposed)};
    for (const QJsonValue &tool : arrayOf(bundle, QStringLiteral("tools")))
        changes.append(
            change(stringOf(tool.toObject(), QStringLiteral("name")), QString(), QStringLiteral("included")));
    return group(QStringLiteral("Toolset"), kToolsetOrder, changes);
}

QVariantList ProjectFileManager::buildChangeSummary() const
{
    QVariantList summary = buildSettingsChangeSummary();
    // An empty map is how both group methods say that nothing changes; appending it would give the
    // dialog a group without a name.
    for (const QVariantMap &extra : {paletteChangeGroup(), toolsetChangeGroup()}) {
        if (!extra.isEmpty())
            summary.append(extra);
    }
    return summary;
}

}  // namespace rv::project
