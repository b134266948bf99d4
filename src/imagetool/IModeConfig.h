#pragma once

#include <memory>

#include <QString>
#include <QVariantMap>

namespace tracewright {
struct PipelineConfig;
}

namespace rv::imagetool {

// The settings object of one render mode: its map form, range check, copy,
// and how it writes itself into a pipeline configuration.
class IModeConfig
{
public:
    virtual ~IModeConfig() = default;

    virtual QString modeId() const = 0;
    virtual QString displayName() const = 0;
    // Every field under its own name.
    virtual QVariantMap toVariantMap() const = 0;
    // Takes only the keys present; values are converted, never range-checked.
    virtual void fromVariantMap(const QVariantMap &map) = 0;
    // True when every field with a range lies in it; changes nothing.
    virtual bool validate() const = 0;
    virtual std::unique_ptr<IModeConfig> clone() const = 0;
    virtual void applyTo(tracewright::PipelineConfig &cfg, int lineOpacity, int colorCount, bool includeWhite,
        double strokeWidthMM) const = 0;
    // The palette-matching bias, the same for every mode.
    virtual void applyCommon(tracewright::PipelineConfig &cfg, double colorMatchHueBias,
        double primaryBiasStrength, double redOrangeBoost, double brownPenalty) const = 0;
};

}  // namespace rv::imagetool
