/*
 * Estimates how long the program runs and writes the comment blocks of statistics, settings and
 * tools. The estimate comes either from rereading a file on disk or from a running estimator that
 * is started, fed text or lines, and finished. Both routes end in storeEstimate, which sets the
 * travel distance and the operations' times. The blocks read those values along with the settings
 * and the operation records, so the estimate has to be stored before writeSummaryBlocks is called.
 */
#include "gcode/GCodeGenerator.h"

#include "base/NumberText.h"
#include "gcode/MachineProfile.h"
#include "gcode/PhaseTimer.h"
#include "gcode/estimator/GCodeTimeEstimator.h"
#include "gcodecore/gcode/CommentText.h"
#include "gcodecore/gcode/ZMovePlanner.h"
#include "settings/PlotterConfig.h"
#include "text_engine/DurationText.h"
#include "tools/IRvToolLibrary.h"
#include "tools/RvPaletteWrapper.h"
#include "tools/RvTool.h"

#include <QStringList>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <span>

namespace rv::gcode {

namespace {

constexpr std::string_view kOperationMarker = ";  Begin Operation";
constexpr std::size_t kEstimateChunkLines = 10'000;
// "Pen Up:" has 7 characters and is followed by 9 spaces. A label of 16 or more gets none and runs
// into its value, so a label needs to stay at 15 or fewer to keep a gap.
constexpr std::size_t kLabelWidth = 16;
constexpr std::string_view kRule = ";  ----------------------------\n";

// Fixed-point text with exactly this many decimals.
std::string fixed(int decimals, double value)
{
    std::string text;
    rv::base::appendFixedDecimals(text, decimals, value);
    return text;
}

std::string general(double value)
{
    std::string text;
    rv::base::appendGeneral(text, 6, value);
    return text;
}

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

// Outside names in a ";" comment: one line, no control characters.
std::string clean(std::string_view text)
{
    return rvsvgcore::commentSafe(text, false);
}

std::string clean(const QString &text)
{
    return clean(text.toStdString());
}

// ";   " + the label padded to 16 + the value.
void labelled(std::string &out, std::string_view label, std::string_view value)
{
    out += ";   ";
    out += label;
    if (label.size() < kLabelWidth)
        out.append(kLabelWidth - label.size(), ' ');
    out += value;
    out += '\n';
}

// A duration line only for a time the text can show.
bool showsTime(double seconds)
{
    // Zero, negative, infinite and NaN times all leave the line out, which is also what happens
    // when no estimate was stored.
    return std::isfinite(seconds) && seconds > 0.0;
}

std::string durationText(double seconds)
{
    return text_engine::formatDuration(0, seconds);
}

// The blocks follow the configuration's machine; a record without one, its type.
int machineOf(const GenerationSettings &settings)
{
    return settings.machineConfig ? static_cast<int>(settings.machineConfig->machineType)
                                  : settings.machineType;
}

bool inDegrees(const GenerationSettings &settings)
{
    return rv::settings::machineFacts(machineOf(settings)).drawsOnRotaryAxes;
}

// One tool number's entry: the first operation's values, distance and time summed.
struct ToolEntry
{
    // Points into `operations`, so an entry is valid only while that list is unchanged.
    const OperationRecord *first = nullptr;
    // Holds a thousandth of the records' unit: metres for millimetres. Rotary machines multiply it
    // back when printing.
    double distance = 0.0;
    double time = 0.0;
};

}  // namespace

// A file that cannot be opened leaves the earlier figures as they were.
void GCodeGenerator::estimateTimes(const std::string &path, int machineType)
{
    const PhaseTimer timer(phaseTimes.estimate);
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return;
    GCodeTimeEstimator estimator(machineProfileForType(machineType), std::string(kOperationMarker));
    // Bounded pieces keep the buffer small however long the program is.
    std::string piece;
    std::string line;
    std::size_t lines = 0;
    while (std::getline(file, line)) {
        // getline strips the newline, so it is put back for the estimator, which takes whole
        // lines. This also completes a last line that has none in the file.
        piece += line;
        piece += '\n';
        if (++lines == kEstimateChunkLines) {
            estimator.addText(piece);
            piece.clear();
            lines = 0;
        }
    }
    // Hands over the rest: 25,000 lines go in as two full pieces and this one of 5,000.
    estimator.addText(piece);
    storeEstimate(estimator.estimate());
}

void GCodeGenerator::startRunEstimate()
{
    // A half line left from an earlier run would otherwise be joined to the first text of the new
    // one.
    runEstimatePending.clear();
    runEstimator.reset();
    runEstimator.emplace(machineProfileForType(settings.machineType), std::string(kOperationMarker));
}

// Text may be cut anywhere. "G1 X1" followed by "0\nG1 Y" first waits whole, then goes in as "G1
// X10\n", and "G1 Y" waits for the next call. Without a started estimator the text is ignored.
void GCodeGenerator::feedRunEstimate(std::string_view text)
{
    if (!runEstimator)
        return;
    const PhaseTimer timer(phaseTimes.estimate);
    // The estimator takes whole lines only: an unfinished one waits for its end.
    if (!runEstimatePending.empty()) {
        const std::size_t end = text.find('\n');
        // Takes everything up to and including the first newline. With no newline the line is
        // still open, so all of the text joins it and the wait goes on.
        runEstimatePending.append(text.substr(0, end == std::string_view::npos ? text.size() : end + 1));
        if (end == std::string_view::npos)
            return;
        runEstimator->addText(runEstimatePending);
        runEstimatePending.clear();
        text.remove_prefix(end + 1);
    }
    // Everything up to the last newline goes in at once and the remainder is carried over. The
    // text may be empty by now, which simply leaves nothing pending.
    const std::size_t last = text.rfind('\n');
    if (last == std::string_view::npos) {
        runEstimatePending.assign(text);
        return;
    }
    runEstimator->addText(text.substr(0, last + 1));
    runEstimatePending.assign(text.substr(last + 1));
}

namespace {

// The block's words as the estimator reads them, in the first places of
// `words`, when both readings surely agree: no comments (the estimator nests
// them and reads accelerations from them), no stray characters, and every word
// a complete number that the estimator's longer reading cannot extend (only an
// exponent could, and an E word is where the two would part). None otherwise.
// `words` keeps its largest size, so that the words are written in place.
std::optional<std::span<const GCodeTimeEstimator::Word>> estimatorWords(
    const GCodeBlock &block, std::vector<GCodeTimeEstimator::Word> &words)
{
    // The block's letters are a bit set, so a single AND tells whether it has an E word.
    constexpr std::uint32_t kExponentLetter = letterMask("E");
    const std::size_t count = block.words.size();
    if (!block.comments.empty() || !block.strayChars.empty() || count > GCodeTimeEstimator::kMaxWords
        || !block.everyWordValid || (block.letters & kExponentLetter) != 0)
        return std::nullopt;
    // The vector grows but never shrinks, so words of a longer earlier block can remain past
    // `count`; the span's length hides them. The span points into `words` and holds only until the
    // next call.
    if (words.size() < count)
        words.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        words[i] = {block.words[i].letter, block.words[i].value};
    return std::span<const GCodeTimeEstimator::Word>(words.data(), count);
}

}  // namespace

// Goes straight to the estimator without looking at runEstimatePending. Mixed with
// feedRunEstimate, it must be called at a line boundary, or a waiting half line would be passed by
// this one.
void GCodeGenerator::feedRunEstimateLine(std::string_view line, const GCodeBlock *block)
{
    if (!runEstimator)
        return;
    // Words that were already read save the estimator from parsing the line again. With no block,
    // or one that the two readers might take differently, the estimator gets the text itself.
    if (const auto words = block ? estimatorWords(*block, runEstimateWords) : std::nullopt)
        runEstimator->addReadLine(line, *words);
    else
        runEstimator->addLine(line);
}

// The estimator is gone afterwards, so a second call or a late feed does nothing until
// startRunEstimate is called again.
void GCodeGenerator::finishRunEstimate()
{
    if (!runEstimator)
        return;
    {
        const PhaseTimer timer(phaseTimes.estimate);
        // A last line without a newline is still waiting here; the added one makes it whole, so
        // that it counts.
        if (!runEstimatePending.empty())
            runEstimator->addText(runEstimatePending + '\n');
        storeEstimate(runEstimator->estimate());
    }
    runEstimatePending.clear();
    runEstimator.reset();
}

// Sections are matched to operations by position. With three operations and two sections the third
// keeps the time it had, and surplus sections are ignored. With no sections at all the first
// operation carries the whole time, so the total still reaches the statistics.
void GCodeGenerator::storeEstimate(const TimeEstimate &estimate)
{
    totalTravelDistance = estimate.planarDistance;
    if (estimate.sectionTimes.empty()) {
        if (!operations.empty())
            operations.front().estimatedTime = estimate.totalTime;
    } else {
        const std::size_t count = std::min(operations.size(), estimate.sectionTimes.size());
        for (std::size_t k = 0; k < count; ++k)
            operations[k].estimatedTime = estimate.sectionTimes[k];
    }
}

void GCodeGenerator::writeSummaryBlocks()
{
    emitText(writeStatistics() + writeSettingsBlock() + writeToolSettings(), allKeys);
}

std::string GCodeGenerator::formatMillimetres(double value)
{
    return fixed(2, value) + " mm";
}

std::string GCodeGenerator::writeStatistics() const
{
    const bool degrees = inDegrees(settings);
    double drawn = 0.0;
    double time = 0.0;
    // A set, so a tool number used by several operations counts once.
    std::set<std::int32_t> tools;
    for (const OperationRecord &operation : operations) {
        drawn += operation.drawnDistance;
        time += operation.estimatedTime;
        tools.insert(operation.toolNumber);
    }
    // Degrees are printed as they are; millimetres are shown in metres, so 1500 becomes "1.50 m".
    const auto distance = [degrees](double value) {
        return degrees ? fixed(2, value) + " degrees" : fixed(2, value / 1000.0) + " m";
    };

    std::string out = "\n";
    out += kRule;
    out += ";       FILE STATISTICS\n";
    out += kRule;
    out += "\n";
    out += "; Total pen-down distance: " + distance(drawn) + "\n";
    // The stored travel distance includes the drawn part, so pen-up travel is the difference: 1500
    // mm in total with 1200 drawn gives "0.30 m". The floor at 0 avoids a negative figure when the
    // drawn sum is the larger, as it is when no estimate was stored.
    out += "; Pen-up travel distance: " + distance(std::max(0.0, totalTravelDistance - drawn)) + "\n";
    if (showsTime(time))
        out += "; Total estimated time: " + durationText(time) + "\n";
    out += "; Number of tools used: " + std::to_string(tools.size()) + "\n";
    out += "; Number of operations: " + std::to_string(operations.size()) + "\n";
    out += "\n";
    return out;
}

std::string GCodeGenerator::writeSettingsBlock() const
{
    const GenerationSettings &s = settings;
    const rv::settings::PlotterConfig *config = s.machineConfig.get();
    const bool degrees = inDegrees(s);
    const std::string unit = degrees ? " degrees" : " mm";
    // The user's quarter turns 0 to 3 are stored as -180, -270, 0 and -90 degrees.
    const int rotation = ((s.rotation + 180) % 360 + 360) % 360;
    // Any mode other than 0 and 1 is shown as "Speed Only".
    const char *reordering = s.pathReorderMode == 0 ? "Off"
        : s.pathReorderMode == 1                    ? "Speed & Quality"
                                                    : "Speed Only";
    // Hidden line removal comes first: while it is on, keepOrientation has no effect on this text.
    const char *orientation = s.hiddenLineRemoval ? "N/A" : s.keepOrientation ? "Preserve" : "Flexible";

    std::string out;
    out += kRule;
    out += ";  RIVVEL VANTOR SETTINGS\n";
    out += kRule;
    out += "\n";
    out += "; Machine type: " + (config ? config->machineName : std::string()) + "\n";
    out += "\n";
    out += "; Document Setup:\n";
    out += ";   Artwork scale: " + general(s.artworkScale * 100.0) + " %\n";
    out += ";   Artwork offsets: X " + general(s.svgXoffset) + unit + ", Y " + general(s.svgYoffset) + unit
        + "\n";
    out += ";   Artwork rotation: " + std::to_string(rotation) + " degrees\n";
    out += ";   Margins: Left " + general(s.leftMargin) + unit + ", Right " + general(s.rightMargin) + unit
        + ", Top " + general(s.topMargin) + unit + ", Bottom " + general(s.bottomMargin) + unit + "\n";
    // A given size text wins over the paper's measurements. It is cleaned because a line break in
    // it would end the comment and leave the rest standing as program text.
    if (!s.mediaSizeText.empty())
        out += ";   Media Size: " + clean(s.mediaSizeText) + "\n";
    else
        out += ";   Media Size: " + general(s.paperWidth) + unit + " x " + general(s.paperHeight) + unit
            + "\n";
    out += ";   Toolset: " + (s.toolsetName.empty() ? std::string("Ungrouped Tools") : clean(s.toolsetName))
        + "\n";
    out += "\n";
    out += "; Path Processing Options:\n";
    out += std::string(";   Hidden line removal: ") + boolText(s.hiddenLineRemoval) + "\n";
    out += std::string(";   Connect nearby ends: ") + boolText(s.connectNearbyEnds) + "\n";
    out += std::string(";   Randomize closed paths: ") + boolText(s.randomSeed != 0) + "\n";
    out += std::string(";   Reordering: ") + reordering + "\n";
    out += std::string(";   Path orientation: ") + orientation + "\n";
    out += "\n";
    out += "; G-Code Generation Options:\n";
    out += std::string(";   Minimize toolchanges: ") + boolText(s.minimizeToolChanges) + "\n";
    out += std::string(";   Use curves: ") + boolText(s.useCurves) + "\n";
    out += std::string(";   Split by toolset: ") + boolText(s.splitByToolset) + "\n";
    out += std::string(";   Split long moves: ") + boolText(s.splitLongMoves) + "\n";
    // The mode holds one value, so at most one of these two lines says true; mode 2 prints false
    // for Z.
    out += std::string(";   Disable rapids (all): ") + boolText(s.rapidMode == 2) + "\n";
    out += std::string(";   Disable rapids (Z): ") + boolText(s.rapidMode == 1) + "\n";
    out += ";   Precision: " + general(s.precision) + unit + "\n";
    out += "\n";
    return out;
}

std::string GCodeGenerator::writeToolSettings() const
{
    // Ordered by tool number, which is also the order of the printed entries.
    std::map<std::int32_t, ToolEntry> entries;
    for (const OperationRecord &operation : operations) {
        ToolEntry &entry = entries[operation.toolNumber];
        if (!entry.first)
            entry.first = &operation;
        entry.distance += operation.drawnDistance / 1000.0;
        entry.time += operation.estimatedTime;
    }

    const rv::settings::PlotterConfig *config = settings.machineConfig.get();
    const rv::settings::PlotterConfig &machine = rv::settings::machineFacts(machineOf(settings));
    const bool degrees = machine.drawsOnRotaryAxes;
    // A watercolour tool's summary lists the dip heights its editor shows.
    const bool watercolour = machine.zFieldLabelKind == rv::settings::ZFieldLabelKind::Watercolour;
    const std::string feedLabel = (config ? config->axis1 + config->axis2 : std::string("XY")) + " Feedrate:";
    rv::tools::RvPaletteWrapper *palette = toolLibrary ? toolLibrary->getSelectedPalette() : nullptr;
    const QUuid paletteUuid = palette ? palette->uuid() : QUuid();
    const bool palettesEnabled = config && config->enablePalettes;

    std::string out;
    out += kRule;
    out += ";         TOOL SETTINGS\n";
    out += kRule;
    out += "\n";
    for (const auto &[number, entry] : entries) {
        const OperationRecord &op = *entry.first;
        // Judged by the first operation with this number; the whole entry is dropped if that one
        // has no tool.
        if (!op.hasTool)
            continue;
        // May be null. The values recorded with the operation are printed even then, and only the
        // lines read from the tool itself are left out.
        const rv::tools::RvTool *tool
            = toolLibrary ? toolLibrary->getToolByID(QString::fromStdString(op.toolId)) : nullptr;
        out += "; Tool " + std::to_string(number) + ": " + clean(op.toolName) + "\n";
        labelled(out, "Color:", clean(op.groupLabel) + " (Hex value " + op.colorHex + ")");
        // Undoes the division made while summing: 2500 is held as 2.5 and printed as "2.5 m" or
        // "2500.0 degrees".
        labelled(out, "Distance:",
            degrees ? fixed(1, entry.distance * 1000.0) + " degrees" : fixed(1, entry.distance) + " m");
        if (showsTime(entry.time))
            labelled(out, "Estimated time:", durationText(entry.time));
        labelled(out, feedLabel, fixed(1, op.xyFeedrate) + (degrees ? " degrees/min" : " mm/min"));
        labelled(out, "Acceleration:", fixed(1, op.xAccel) + (degrees ? " degrees/s^2" : " mm/s^2"));
        labelled(out, "Pen Up:", fixed(1, op.penUpHeight) + " mm");
        if (!watercolour) {
            if (op.setupBlockApplies)
                labelled(out, "Setup Block:", fixed(1, op.setupBlockHeight) + " mm");
            if (op.pressureDepthModel) {
                labelled(out, "Pressure depth:", formatMillimetres(op.drawDepth));
                labelled(out, "Install base Z:",
                    formatMillimetres(op.installBaseZ) + (op.zGeometryOverridden ? " (override)" : ""));
                labelled(out, "Escape margin:", formatMillimetres(op.escapeMargin));
                // The tolerance keeps rounding noise from counting as a lower install. With a base
                // of 2.0, a reach of 1.5 prints "installs at Z1.50 mm", while 1.99995 falls
                // through to the line that gives the reduced depth.
                if (op.zCeilingWarning && op.pressReach < op.installBaseZ - 0.0001)
                    out += ";   Pressure depth reduced: installs at Z" + formatMillimetres(op.pressReach)
                        + ", below the install base (Z ceiling)\n";
                else if (op.zCeilingWarning)
                    out += ";   Pressure depth reduced to " + formatMillimetres(op.pressDepth)
                        + " (Z ceiling)\n";
            } else {
                labelled(out, "Draw depth:", fixed(1, op.drawDepth) + " mm");
                labelled(out, "Z Offset:", fixed(1, op.zOffset) + " mm");
            }
        } else if (tool) {
            labelled(out, "Paint height:", fixed(1, tool->paintPanZOffset()) + " mm");
            labelled(out, "Water height:", fixed(1, tool->waterDishZOffset()) + " mm");
        }
        labelled(out, "Z Feedrate:", fixed(1, op.zFeedrate) + " mm/min");
        if (op.zAccelConfigurable)
            labelled(out, "Z Acceleration:", fixed(1, op.zAccel) + " mm/s^2");
        if (tool) {
            // Mode 1 refills by distance and 2 by stroke count; every other value reads as no
            // refills.
            const int refillMode = tool->getRefillMode();
            if (refillMode == 1)
                labelled(out, "Refill mode:",
                    "By distance: " + fixed(1, tool->refillDist()) + (degrees ? " degrees" : " mm"));
            else if (refillMode == 2)
                labelled(out, "Refill mode:", "By stroke count: " + std::to_string(tool->refillInterval()));
            else
                labelled(out, "Refill mode:", "No Refills");
            if (!degrees && !watercolour) {
                labelled(out, "Lead in/out:", tool->enableLeadInOut() ? "Enabled" : "Disabled");
                labelled(out, "Lead angle:", fixed(1, tool->leadAngle()) + " deg");
                labelled(out, "Soft touchdown:", softTouchdownText(tool->toToolParams()));
                labelled(out, "Soft lift:", tool->enableTwoStageLift() ? "on" : "off");
            }
            QStringList behaviour;
            // The narrative is one text with line breaks, and each of its lines must become a
            // comment of its own. They are gathered first so that the heading appears only when a
            // line is left after the filter.
            const QStringList narrative = tool->generateBehaviorNarrative(paletteUuid, true, palettesEnabled)
                                              .split(QLatin1Char('\n'));
            for (const QString &line : narrative) {
                if (!line.isEmpty() && !line.startsWith(QLatin1String("Hold position")))
                    behaviour.append(line);
            }
            if (!behaviour.isEmpty())
                out += ";   Behavior:\n";
            for (const QString &line : behaviour)
                out += ";     " + clean(line) + "\n";
        }
        out += "\n";
    }
    out += kRule;
    out += ";           END FILE\n";
    out += kRule;
    return out;
}

// Finds the slow part of a pen-down move by having the move planned and reading the segments,
// instead of working out the heights separately. It returns "off" when the settings rule a soft
// touchdown out or when no planned step slows down.
std::string GCodeGenerator::softTouchdownText(const rvsvgcore::ToolParams &p)
{
    // The negated comparisons also catch NaN, which a test for zero or less would let through.
    if (!std::isfinite(p.canvasZ) || !(p.approachAbovePaper > 0.0f) || !(p.touchdownSpeed > 0.0))
        return "off";
    // A lead angle of 89 degrees or more is treated as a vertical descent, even with leads
    // enabled.
    const bool lead = p.enableLeadInOut && p.leadAngle < 89.0f;
    const double fast = rvsvgcore::fastZFeed(p);

    // The first step slower than the fast feed is where the pen slows for the paper.
    const auto slowStep = [&p](double feed, std::vector<rvsvgcore::ZMoveSegment> &steps) {
        // Each call replaces `steps`, so a returned index belongs to the latest plan only.
        steps = rvsvgcore::planZMoveSegments(p, rvsvgcore::PenDown, {feed, 0.0});
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].feed < feed)
                return static_cast<std::ptrdiff_t>(i);
        }
        return std::ptrdiff_t {-1};
    };
    std::vector<rvsvgcore::ZMoveSegment> steps;
    // The fast feed is tried first. With a lead, a plan that never slows is followed by one at the
    // vertical feed, and the heights below then come from that second plan.
    std::ptrdiff_t slow = slowStep(fast, steps);
    if (slow < 0 && lead)
        slow = slowStep(p.zFeed, steps);
    if (slow < 0)
        return "off";

    // The slow step begins where the one before it ended, or at travel height when it is the
    // first.
    const double startZ = slow == 0 ? p.zTravel : steps[static_cast<std::size_t>(slow) - 1].z;
    const rvsvgcore::ZMoveSegment &step = steps[static_cast<std::size_t>(slow)];
    // With paper at 0, a start at 2, an end at -0.5 and a feed of 300, the text begins "2.00 above
    // to 0.50 below paper @ 300 mm/min". Both distances stop at 0, so a step that ends above the
    // paper reads "0.00 below".
    const double above = std::max(0.0, startZ - static_cast<double>(p.canvasZ));
    const double below = std::max(0.0, static_cast<double>(p.canvasZ) - step.z);
    std::string text = fixed(2, above) + " above to " + fixed(2, below) + " below paper @ "
        + fixed(0, step.feed) + " mm/min ";
    if (lead)
        text += "(fast: lead " + fixed(0, fast) + ", vertical " + fixed(0, p.zFeed) + ")";
    else
        text += "(fast " + fixed(0, fast) + ")";
    return text;
}

}  // namespace rv::gcode
