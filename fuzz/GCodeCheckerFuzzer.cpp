// The G-code checker over arbitrary program text: the first byte picks the
// machine and where the text is cut into two pieces, as the generator hands
// it over in pieces that may end inside a line.
#include "gcode/MachineProfile.h"
#include "gcode/checker/GCodeChecker.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char *>(data) + 1, size - 1);
    const std::size_t cut = text.empty() ? 0 : data[0] % text.size();
    rv::gcode::GCodeChecker checker(rv::gcode::machineProfileForType(data[0] % 8));
    checker.process(text.substr(0, cut));
    checker.process(text.substr(cut));
    checker.finish();
    return 0;
}
