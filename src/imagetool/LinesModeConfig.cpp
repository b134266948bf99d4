/*
 * Describes the stripes mode through one field table and writes it into a pipeline configuration.
 * The table ties each map key to its member, its check and its target; validate adds the one rule
 * that spans two fields, and applyTo sets the stage switches and widths before the table copies
 * the rest.
 */
#include "imagetool/LinesModeConfig.h"

#include <QDebug>

namespace rv::imagetool {

const std::vector<ModeField<LinesModeConfig>> &LinesModeConfig::fields()
{
    using Self = LinesModeConfig;
    // Built on the first call and shared by every instance, so the returned reference stays valid.
    static const std::vector<ModeField<Self>> table = [] {
        std::vector<ModeField<Self>> rows {
            RV_MODE_FIELD(angleDegrees, within(0.0, 180.0), lines.angle_degrees),
            // Also the configuration's stroke width: applyTo writes both.
            {"brushWidthMM", &Self::brushWidthMM, &positive},
            RV_MODE_FIELD(minStrokeLengthMM, &positive, lines.min_stroke_length_mm),
            RV_MODE_FIELD(maxStrokeLengthMM, nullptr, lines.max_stroke_length_mm),
            RV_MODE_FIELD(spacingFactor, &positive, lines.spacing_factor),
            RV_MODE_FIELD(ditheringEnabled, nullptr, lines.dithering_enabled),
            {"ditheringAlgorithm", &Self::ditheringAlgorithm, nullptr,
                [](tracewright::PipelineConfig &cfg, const Self &mode) {
                    cfg.lines.dithering_algorithm = mode.ditheringAlgorithm.toStdString();
                }},
        };
        appendDetailTraceFields(rows, true);
        return rows;
    }();
    return table;
}

bool LinesModeConfig::validate() const
{
    // The longest length has no check in its row, but a positive shortest one bounds it from
    // below. Equal lengths pass.
    return TableModeConfig::validate() && minStrokeLengthMM <= maxStrokeLengthMM;
}

void LinesModeConfig::applyTo(
    tracewright::PipelineConfig &cfg, int lineOpacity, int, bool includeWhite, double) const
{
    cfg.enable_form_generation = true;
    cfg.enable_fill_generation = false;
    cfg.form_algorithm = tracewright::FormGenerationAlgorithm::SIMPLE_LINES;
    // The brush width stands in for the general stroke width in this mode.
    cfg.stroke_width_mm = brushWidthMM;
    // Opacity arrives in percent: 50 becomes 0.5.
    cfg.opacity = static_cast<float>(lineOpacity) / 100.0f;
    cfg.lines.stroke_width_mm = brushWidthMM;
    cfg.lines.skip_white = !includeWhite;
    // Rows without a writer are skipped, so the widths set above stay. The log below reads the
    // configuration and must follow this call to show the copied values.
    writeFields(cfg, *this, fields());

    qDebug() << "=== Lines Mode Config (IModeConfig) ===";
    qDebug() << "  stroke_width_mm:" << cfg.lines.stroke_width_mm;
    qDebug() << "  angle_degrees:" << cfg.lines.angle_degrees;
    qDebug() << "  spacing_factor:" << cfg.lines.spacing_factor;
    qDebug() << "  skip_white:" << cfg.lines.skip_white;
    qDebug() << "  dithering_enabled:" << cfg.lines.dithering_enabled;
    qDebug() << "  detail_trace_enabled:" << cfg.detail_trace_enabled;
}

}  // namespace rv::imagetool
