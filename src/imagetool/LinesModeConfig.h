#pragma once

#include <vector>

#include "imagetool/TableModeConfig.h"

namespace rv::imagetool {

// "Paint Stripes": rows of parallel brush strokes at one angle, drawn by the
// library's simple-lines form stage.
class LinesModeConfig final : public TableModeConfig<LinesModeConfig, FloatInMap::AsFloat>
{
public:
    QString modeId() const override { return QStringLiteral("lines"); }
    QString displayName() const override { return QStringLiteral("Paint Stripes"); }
    // The table's ranges, and the shortest stroke no longer than the longest.
    bool validate() const override;
    void applyTo(tracewright::PipelineConfig &cfg, int lineOpacity, int colorCount, bool includeWhite,
        double strokeWidthMM) const override;

    // The fields in declaration order, the detail-trace fields last.
    static const std::vector<ModeField<LinesModeConfig>> &fields();

    double angleDegrees = 90.0;
    double brushWidthMM = 5.0;
    double minStrokeLengthMM = 1.0;
    double maxStrokeLengthMM = 200.0;
    double spacingFactor = 1.0;  // rows apart, in brush widths
    bool ditheringEnabled = false;
    QString ditheringAlgorithm = QStringLiteral("floyd-steinberg");
};

}  // namespace rv::imagetool
