// The time estimator's interpreter and planner over arbitrary program text;
// the first byte picks the machine.
#include "gcode/MachineProfile.h"
#include "gcode/estimator/GCodeTimeEstimator.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The estimator takes whole lines.
    std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    text += '\n';
    rv::gcode::GCodeTimeEstimator estimator(rv::gcode::machineProfileForType(data[0] % 8), "(section)");
    estimator.addText(text);
    estimator.estimate();
    return 0;
}
