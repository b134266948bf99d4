#pragma once

#include <memory>

#include "imagetool/IModeConfig.h"
#include "imagetool/ModeFields.h"

namespace rv::imagetool {

// What every mode configuration does the same way, driven by the mode's field
// table (Mode::fields()): the map form, the range check, the copy and the
// colour-match bias. A mode adds its ids and applyTo.
template <class Mode, FloatInMap Floats> class TableModeConfig : public IModeConfig, public DetailTraceFields
{
public:
    QVariantMap toVariantMap() const override { return fieldsToMap(self(), Mode::fields(), Floats); }
    void fromVariantMap(const QVariantMap &map) override { fieldsFromMap(self(), map, Mode::fields()); }
    bool validate() const override { return fieldsValid(self(), Mode::fields()); }
    std::unique_ptr<IModeConfig> clone() const override { return std::make_unique<Mode>(self()); }
    void applyCommon(tracewright::PipelineConfig &cfg, double colorMatchHueBias, double primaryBiasStrength,
        double redOrangeBoost, double brownPenalty) const override
    {
        applyColorMatchBias(cfg, colorMatchHueBias, primaryBiasStrength, redOrangeBoost, brownPenalty);
    }

private:
    const Mode &self() const { return static_cast<const Mode &>(*this); }
    Mode &self() { return static_cast<Mode &>(*this); }
};

}  // namespace rv::imagetool
