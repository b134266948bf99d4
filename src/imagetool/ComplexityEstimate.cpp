#include "imagetool/ComplexityEstimate.h"

#include <algorithm>
#include <cmath>

namespace rv::imagetool::pictorine {

namespace {

constexpr double kSecondsPerCell = 0.0003;

// Truncated toward zero; held inside the 64-bit range so that absurd paper
// sizes can't make the conversion undefined.
qint64 truncated(double value)
{
    if (std::isnan(value))
        return 0;
    return qint64(std::clamp(value, -9.0e18, 9.0e18));
}

double modeFactor(const PictorineSettings &settings)
{
    if (settings.renderMode == QLatin1String("paint-by-numbers-v5"))
        return 1.5 + 0.1 * settings.colorCount;
    if (settings.renderMode == QLatin1String("paint-shades")
        || settings.renderMode == QLatin1String("paint-shades-v2")) {
        // Both modes read the Paint Shades switches.
        const double base = settings.paintShadesUseFlowAlignedInfill ? 2.5 : 2.0;
        return base + (settings.paintShadesUseHertzmannMode ? 1.0 : 0.0);
    }
    return 1.0;
}

}  // namespace

QString complexityLevelFor(qint64 seconds)
{
    if (seconds < 10)
        return QStringLiteral("low");
    if (seconds < 30)
        return QStringLiteral("medium");
    if (seconds < 120)
        return QStringLiteral("high");
    return QStringLiteral("extreme");
}

ComplexityEstimate estimateComplexity(const PictorineSettings &settings)
{
    // The overlap is a fraction of the stroke width; the cell never shrinks
    // below a tenth of the stroke.
    const double cell
        = std::max(0.1 * settings.strokeWidthMM, (1.0 - settings.strokeOverlapMM) * settings.strokeWidthMM);
    ComplexityEstimate estimate;
    const double margin = layoutMarginMM(settings);
    estimate.gridWidth = truncated((settings.paperWidthMM - 2.0 * margin) / cell);
    estimate.gridHeight = truncated((settings.paperHeightMM - 2.0 * margin) / cell);
    estimate.totalCells = truncated(double(estimate.gridWidth) * double(estimate.gridHeight));
    if (std::abs(estimate.gridWidth) < (qint64(1) << 31) && std::abs(estimate.gridHeight) < (qint64(1) << 31))
        estimate.totalCells = estimate.gridWidth * estimate.gridHeight;
    estimate.estimatedSeconds
        = truncated(double(estimate.totalCells) * kSecondsPerCell * modeFactor(settings));
    estimate.complexityLevel = complexityLevelFor(estimate.estimatedSeconds);
    return estimate;
}

}  // namespace rv::imagetool::pictorine
