/*
 * Turns a machine's macro id into the G-code text of a fixed sequence. runMachineMacro looks the
 * id up in a constant table and calls the row's writer, which builds its text from the machine's
 * configuration, the run's settings and the caller's motion values. The writers keep no state
 * between calls; the manual load alone touches the caller's, through the work-offset flag. Small
 * helpers choose between G0 and G1 by rapid mode and add the feed a G1 needs.
 */
#include "gcode/MachineMacros.h"

#include "gcode/GenerationSettings.h"
#include "gcodecore/GCodeNumbers.h"
#include "gcodecore/gcode/GCodeLineWriters.h"
#include "settings/PlotterConfig.h"

#include <algorithm>
#include <array>

namespace rv::gcode {

// Lengths are combined in 32-bit floats, as the machine's firmware-facing
// numbers always were: 279.4 - 12.7 prints as 266.69998, not 266.7.

namespace {

constexpr float kEjectRunOut = 20.0f;  // mm fed beyond the eject position

std::string coordinate(double value)
{
    return rvsvgcore::formatCoordinate(5, value);
}

std::string limit(double value)
{
    return rvsvgcore::formatCoordinate(2, value);
}

// Travel moves become feed moves when rapids are off altogether.
const char *travelWord(std::uint8_t rapidMode)
{
    return rapidMode == 2 ? "G1" : "G0";
}

// Empty when the move stays a rapid or no feed is known. The leading space lets callers append the
// result straight after a coordinate.
std::string feedWordForTravel(std::uint8_t rapidMode, double xyFeed)
{
    if (rapidMode != 2 || xyFeed <= 0.0)
        return {};
    return " F" + rvsvgcore::formatFeed(xyFeed);
}

// Writes the media limits as parenthesised G-code comments, so they move nothing. In machine Y the
// sheet reaches from referenceY - height up to referenceY: with a reference of 86 and a height of
// 279.4 that is -193.4 to 86, each end then drawn in by its smallest margin.
void appendSoftLimits(std::string &text, const rv::settings::PlotterConfig &machine,
    const GenerationSettings &settings, float referenceY)
{
    const float height = settings.paperHeight;
    text += "; -- Soft Limits Setup in G53 WCS --\n";
    text += "(MediaXMin: " + limit(machine.leftMarginMin) + ")\n";
    text += "(MediaXMax: " + limit(settings.paperWidth - machine.rightMarginMin) + ")\n";
    text += "(MediaYMin: " + limit(machine.bottomMarginMin - (height - referenceY)) + ")\n";
    text += "(MediaYMax: " + limit(referenceY - machine.topMarginMin) + ")\n";
}

// Feeds the sheet to its feed-out position, back to the bottom margin and out again.
void appendPaperIndexing(std::string &text, const rv::settings::PlotterConfig &machine,
    const GenerationSettings &settings, const MacroContext &context, float feedOutY)
{
    // Without a tool the context's feed is zero, so half the second axis's top speed is used
    // instead.
    const double feed = context.xyFeed > 0.0 ? context.xyFeed : double(machine.motionAxis2SpeedMax / 2);
    const std::string feedText = rvsvgcore::formatFeed(feed);
    const std::string travelFeed = settings.rapidMode == 2 ? " F" + feedText : std::string();
    const std::string travel = travelWord(settings.rapidMode);
    text += "; -- Paper feed indexing --\n";
    // The first feed-out is a G1 with a feed in every rapid mode; the two moves after it follow
    // the mode.
    text += "G1 Y" + coordinate(feedOutY) + " F" + feedText + '\n';
    text += travel + " Y" + coordinate(settings.bottomMargin) + travelFeed + '\n';
    text += travel + " Y" + coordinate(feedOutY) + travelFeed + '\n';
}

}  // namespace

MachineMacroTable machineMacros()
{
    // Static storage keeps the returned span, and row pointers taken from it, valid for the rest
    // of the program. The row without a writer is a known id that yields no text.
    static const std::array<MachineMacro, 5> table {{
        {ReturnToToolChangeMacro, "Return to tool change", false, 0.0f, writeReturnToToolChange},
        {ManualLoadMacro, "Scriveno manual load", true, 86.0f, writeManualLoad},
        {ParkAndPresentMacro, "Scriveno manual unload (park-and-present)", false, 0.0f, writeParkAndPresent},
        {AutoLoadMacro, "Scriveno auto load", true, 0.0f, nullptr},
        {EjectBackwardsMacro, "Scriveno eject backwards", false, 86.0f, writeEjectBackwards},
    }};
    return table;
}

const MachineMacro *machineMacroById(MachineMacroTable table, std::int32_t id)
{
    // Matches on the id field rather than the row's position, so id 0, the settings' initial
    // value, finds nothing.
    const auto row
        = std::find_if(table.begin(), table.end(), [id](const MachineMacro &m) { return m.id == id; });
    return row == table.end() ? nullptr : &*row;
}

std::string runMachineMacro(MachineMacroTable table, std::int32_t id,
    const rv::settings::PlotterConfig &machine, const GenerationSettings &settings,
    const MacroContext &context)
{
    const MachineMacro *macro = machineMacroById(table, id);
    if (!macro || !macro->writer)
        return {};
    return macro->writer(*macro, machine, settings, context);
}

// Z turns into a feed move from mode 1 on, whereas travelWord does so only in mode 2. The feed is
// capped when a limit is given: a zFeed of 3000 under a limit of 2000 moves at 2000. With no zFeed
// the G1 carries no F word.
std::string macroZMove(std::uint8_t rapidMode, const MacroContext &context, double z)
{
    const bool feedMove = rapidMode != 0;
    std::string text = feedMove ? "G1" : "G0";
    text += " Z" + coordinate(z);
    if (feedMove && context.zFeed > 0.0) {
        const double feed
            = context.zFeedLimit > 0.0 ? std::min(context.zFeedLimit, context.zFeed) : context.zFeed;
        text += " F" + rvsvgcore::formatFeed(feed);
    }
    text += '\n';
    return text;
}

std::string writeReturnToToolChange(const MachineMacro &, const rv::settings::PlotterConfig &machine,
    const GenerationSettings &settings, const MacroContext &context)
{
    // The position is the machine's whether or not it declares one.
    std::string text = rvsvgcore::machineCoordinatePrefix() + travelWord(settings.rapidMode);
    text += ' ' + machine.axis1 + rvsvgcore::gcodeShortest(settings.toolChangePosition.x);
    text += ' ' + machine.axis2 + rvsvgcore::gcodeShortest(settings.toolChangePosition.y);
    text += feedWordForTravel(settings.rapidMode, context.xyFeed);
    text += '\n';
    return text;
}

std::string writeManualLoad(const MachineMacro &macro, const rv::settings::PlotterConfig &machine,
    const GenerationSettings &settings, const MacroContext &context)
{
    const float height = settings.paperHeight;
    const float belowTopMargin = height - settings.topMargin;
    // When the margins meet or overlap, the feed-out position falls back to the sheet's height
    // less the machine's smallest top margin.
    const float feedOutY
        = settings.bottomMargin < belowTopMargin ? belowTopMargin : height - machine.topMarginMin;

    std::string text = "; -- Paper-load coordinate setup --\nG4 P0.1\n";
    text += rvsvgcore::writeHomeAxes(0.0f, machine.axis2);
    // The offset puts work Y 0 at the sheet's lower edge: 86 - 279.4 = -193.4, so a work Y equal
    // to the paper height lands on the reference.
    text += rvsvgcore::writeWorkOffsetP1(0.0f, macro.referenceY - height, machine.axis1, machine.axis2);
    // Without the running flag nobody knows the active system: select the new one.
    text += context.workOffsetFlag ? rvsvgcore::workOffsetOnce(*context.workOffsetFlag) : "G54\n";
    appendSoftLimits(text, machine, settings, macro.referenceY);
    const double liftZ = machine.zEscapeHeight > 0.0f ? machine.zEscapeHeight : context.penUpZ;
    // The lift comes before the indexing, which runs the sheet back and forth under the pen.
    text += macroZMove(settings.rapidMode, context, liftZ);
    if (settings.paperIndexingEnabled)
        appendPaperIndexing(text, machine, settings, context, feedOutY);
    return text;
}

// Lifts the pen first, then travels in work coordinates to zero on the first axis and the top
// margin's edge on the second.
std::string writeParkAndPresent(const MachineMacro &, const rv::settings::PlotterConfig &machine,
    const GenerationSettings &settings, const MacroContext &context)
{
    std::string text = "; -- Park and present --\n";
    text += macroZMove(settings.rapidMode, context, context.penUpZ);
    text += std::string(travelWord(settings.rapidMode)) + ' ' + machine.axis1 + "0 " + machine.axis2
        + coordinate(settings.paperHeight - settings.topMargin);
    text += feedWordForTravel(settings.rapidMode, context.xyFeed);
    text += '\n';
    return text;
}

std::string writeEjectBackwards(const MachineMacro &macro, const rv::settings::PlotterConfig &machine,
    const GenerationSettings &settings, const MacroContext &context)
{
    const float behindPaper = macro.referenceY - settings.paperHeight;
    // Held at zero or below: a 279.4 mm sheet gives -193.4, while a 50 mm sheet would give 36 and
    // gets 0.
    const float ejectY = behindPaper < 0.0f ? behindPaper : 0.0f;
    const std::string prefix = rvsvgcore::machineCoordinatePrefix();
    std::string text = "; -- Eject: feed finished page out the back (#2180) --\n";
    text += macroZMove(settings.rapidMode, context, context.penUpZ);
    text += prefix + "G0 " + machine.axis2 + coordinate(ejectY) + '\n';
    // Continues past the eject position by the run-out, for example from -193.4 to -213.4, at the
    // axis's top speed.
    text += prefix + "G1 " + machine.axis2 + coordinate(ejectY - kEjectRunOut) + " F"
        + rvsvgcore::formatFeed(machine.motionAxis2SpeedMax) + '\n';
    return text;
}

}  // namespace rv::gcode
