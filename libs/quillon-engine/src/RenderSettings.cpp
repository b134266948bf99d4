#include "text_engine/RenderSettings.h"

#include <algorithm>
#include <cmath>

namespace text_engine {

double variationIntensity(const RenderSettings &settings)
{
    const double sum = static_cast<double>(settings.baseline_var) + settings.indent_var + settings.kern_var
        + settings.size_var + settings.leading_var;
    const double average = std::clamp(sum / 5.0, 0.0, 100.0);
    if (average < 10.0)
        return 0.0;
    return std::pow((average - 10.0) / 90.0, 0.5479516371446923);
}

}  // namespace text_engine
