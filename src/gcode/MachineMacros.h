#pragma once

// The fixed G-code sequences some machines need when the first tool goes in
// (loading a sheet by hand) and at the very end of a program (returning the
// head, feeding the sheet out). Which one runs is chosen by the tool change
// and the footer from the machine's macro ids.

#include <cstdint>
#include <span>
#include <string>

namespace rv::settings {
class PlotterConfig;
}  // namespace rv::settings

namespace rv::gcode {

struct GenerationSettings;

// The motion values a caller hands to a machine macro; zeros without a tool.
struct MacroContext
{
    double xyFeed = 0.0;  // mm/min
    double zFeed = 0.0;  // mm/min
    double penUpZ = 0.0;  // mm
    double zFeedLimit = 0.0;  // mm/min; 0 or less: none
    // The running state's work-offset flag, so the load macro selects "G54" only once.
    std::int32_t *workOffsetFlag = nullptr;
};

// The ids of the macros a machine configuration can name.
enum MachineMacroId : std::int32_t {
    ReturnToToolChangeMacro = 1,
    ManualLoadMacro = 2,
    ParkAndPresentMacro = 3,
    AutoLoadMacro = 4,
    EjectBackwardsMacro = 5,
};

struct MachineMacro;

using MachineMacroWriter
    = std::string (*)(const MachineMacro &macro, const rv::settings::PlotterConfig &machine,
        const GenerationSettings &settings, const MacroContext &context);

struct MachineMacro
{
    std::int32_t id = 0;
    const char *name = "";  // never written into programs
    bool runsAtJobStart = false;
    float referenceY = 0.0f;  // mm: the paper reference of the load and eject macros
    MachineMacroWriter writer = nullptr;  // none: the macro writes nothing
};

using MachineMacroTable = std::span<const MachineMacro>;

// The table, in id order; built on first use and never changed.
MachineMacroTable machineMacros();
// The row of `id`, or none.
const MachineMacro *machineMacroById(MachineMacroTable table, std::int32_t id);
// The text of the macro `id`; empty for an unknown id or a macro that writes nothing.
std::string runMachineMacro(MachineMacroTable table, std::int32_t id,
    const rv::settings::PlotterConfig &machine, const GenerationSettings &settings,
    const MacroContext &context);

std::string writeReturnToToolChange(const MachineMacro &macro, const rv::settings::PlotterConfig &machine,
    const GenerationSettings &settings, const MacroContext &context);
std::string writeManualLoad(const MachineMacro &macro, const rv::settings::PlotterConfig &machine,
    const GenerationSettings &settings, const MacroContext &context);
std::string writeParkAndPresent(const MachineMacro &macro, const rv::settings::PlotterConfig &machine,
    const GenerationSettings &settings, const MacroContext &context);
std::string writeEjectBackwards(const MachineMacro &macro, const rv::settings::PlotterConfig &machine,
    const GenerationSettings &settings, const MacroContext &context);

// The macros' Z move to `z`, in work coordinates, always on the letter Z.
std::string macroZMove(std::uint8_t rapidMode, const MacroContext &context, double z);

}  // namespace rv::gcode
