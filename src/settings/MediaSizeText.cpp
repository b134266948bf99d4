/*
 * Describes the paper by trying a standard size name first, then degrees for rotary machines, then
 * a measured size with orientation.
 */
#include "settings/MediaSizeText.h"

#include "settings/JSettings.h"
#include "settings/PlotterConfig.h"
#include "settings/RvMaterialExtentListModel.h"
#include "settings/VersionManager.h"

namespace rv::settings {

namespace {

constexpr float kMillimetresPerInch = 25.4f;

}  // namespace

QString mediaSizeText(const JSettings *settings, const VersionManager *versionManager, int machine)
{
    // Without settings the size is 0 × 0 and the units are millimetres.
    const float width = settings ? settings->paperX() : 0.0f;
    const float height = settings ? settings->paperY() : 0.0f;
    if (versionManager) {
        if (const auto *sizes
            = qobject_cast<const RvMaterialExtentListModel *>(versionManager->materialExtentModel())) {
            const QString name = sizes->findStandardSizeName(width, height, 0.1f);
            if (!name.isEmpty())
                return name;
        }
    }
    // These values are already degrees, so they skip the inch conversion and the orientation.
    if (machineFacts(machine).drawsOnRotaryAxes)
        return QStringLiteral("%1 × %2°").arg(width, 0, 'f', 0).arg(height, 0, 'f', 0);
    const bool millimetres = !settings || settings->unitsInMM();
    // In inches, 279.4 by 215.9 gives 11.0 × 8.5" (Landscape). A square sheet counts as portrait.
    const float scale = millimetres ? 1.0f : kMillimetresPerInch;
    return QStringLiteral("%1 × %2%3%4")
        .arg(width / scale, 0, 'f', 1)
        .arg(height / scale, 0, 'f', 1)
        .arg(millimetres ? QStringLiteral(" mm") : QStringLiteral("\""))
        .arg(width > height ? QStringLiteral(" (Landscape)") : QStringLiteral(" (Portrait)"));
}

}  // namespace rv::settings
