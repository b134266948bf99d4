// The comment header and preamble that open a program, and the end of the program.

#include "gcode/GCodeGenerator.h"

#include "gcodecore/gcode/CommentText.h"
#include "settings/PlotterConfig.h"

#include <ctime>

namespace rv::gcode {

namespace {

// The part after the last slash or backslash.
std::string_view fileNameOf(std::string_view path)
{
    // Both separators count on every platform: "out/a\b.nc" gives "b.nc", and a path that ends in
    // one gives an empty name. The result points into the caller's characters and must not outlive
    // them.
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string localDateText(std::time_t time)
{
    std::tm local {};
    localtime_r(&time, &local);
    char text[100] = {};
    std::strftime(text, sizeof text, "%A %Y-%m-%d, %H:%M:%S", &local);
    return text;
}

}  // namespace

void GCodeGenerator::writeHeader()
{
    // Has to be set before headerLines() runs, which prints it as the date.
    startTimeText = localDateText(wallClock());
    const rv::settings::PlotterConfig &machine = *settings.machineConfig;
    rvsvgcore::PreambleSettings preamble;
    preamble.xAxisName = machine.axis1;
    preamble.yAxisName = machine.axis2;
    preamble.zAxisName = machine.axis3;
    preamble.workOffsetX = settings.xMaterialOffset;
    preamble.workOffsetY = settings.yMaterialOffset;
    preamble.paletteOffsetX = settings.paletteXoffset;
    preamble.paletteOffsetY = settings.paletteYoffset;
    preamble.writePaletteOffset = selectedPalette() != nullptr;

    const std::string text = headerLines() + rvsvgcore::writePreamble(preamble);
    state.workOffset = 0;
    if (outputFiles.splitMode)
        outputFiles.savedHeader = text;
    // No keys: in split mode each split file gets the saved copy when it opens.
    emitText(text, {});
}

std::string GCodeGenerator::headerLines() const
{
    std::string text = "; --- Rivvel Vantor v " + versionText + " ---\n";
    text += std::string(kProgramNameLineStart)
        + rvsvgcore::commentSafe(fileNameOf(settings.outputPath), false) + '\n';
    text += "; Date: " + startTimeText + '\n';
    text += "; Target Machine: " + settings.machineConfig->machineName + '\n';
    text += mediaSizeLine();
    text += "; Work Offset: G54\n\n";
    // The check also guards front(), which needs a non-empty text. A single leading lowercase v is
    // dropped, so "v7" prints as "(FW: 7 available)".
    if (!settings.firmwareVersion.empty()) {
        std::string_view firmware = settings.firmwareVersion;
        if (firmware.front() == 'v')
            firmware.remove_prefix(1);
        text += "(FW: " + std::string(firmware) + " available)\n";
    }
    return text;
}

std::string GCodeGenerator::mediaSizeLine() const
{
    // Only the unit word depends on the machine type; the paper width and height are printed as
    // stored, without conversion.
    const bool degrees = rv::settings::machineFacts(settings.machineConfig->machineType).drawsOnRotaryAxes;
    const char *unit = degrees ? "degrees" : "mm";
    return "; Media Size: " + rvsvgcore::gcodeShortest(settings.paperWidth) + ' ' + unit + " x "
        + rvsvgcore::gcodeShortest(settings.paperHeight) + ' ' + unit + '\n';
}

void GCodeGenerator::writeFooter()
{
    // The lift goes out ahead of the end macro, so that the macro's moves don't begin with the pen
    // still down.
    if (state.penDown)
        emitText(penUpText(), allKeys);
    // The eject macro replaces the chosen end macro only when manual loading at the start is
    // paired with the return to tool change at the end. With any other pairing the eject setting
    // changes nothing here and the chosen end macro runs.
    const bool ejectAtEnd = settings.endOfJobEject && settings.startMacroId == ManualLoadMacro
        && settings.endMacroId == ReturnToToolChangeMacro;
    const std::int32_t macroId = ejectAtEnd ? EjectBackwardsMacro : settings.endMacroId;

    // M2 ends the program, so the macro's text and the M5 that stops the spindle must come before
    // it.
    const std::string text
        = runMachineMacro(machineMacros(), macroId, *settings.machineConfig, settings, macroContext(nullptr))
        + "M5\nM2\n";
    emitText(text, allKeys);
}

}  // namespace rv::gcode
