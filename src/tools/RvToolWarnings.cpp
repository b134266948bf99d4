// What the tool editor warns about while the user types, and how it shows the
// pen landing and lifting. Everything is computed from the same motion record
// and planner as the G-code, on every read.

#include "tools/RvTool.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gcodecore/gcode/ToolParams.h"
#include "gcodecore/gcode/ZMovePlanner.h"
#include "settings/MachineID.h"
#include "settings/PlotterConfig.h"
#include "tools/RvToolSetters.h"

namespace rv::tools {

namespace {

using rv::tools::isVarious;
using rvsvgcore::ZMoveSegment;

// Below this a tool's own Z acceleration is not a real setting.
constexpr int kMinOwnZAccel = 10;
constexpr float kCeilingTolerance = 0.0001f;
constexpr float kClampTolerance = 0.0001f;

// The longest segment at the fast feed, walking from the move's start.
double longestFastMove(const std::vector<ZMoveSegment> &plan, float startZ, double fastFeed)
{
    double longest = 0.0;
    float previous = startZ;
    for (const ZMoveSegment &segment : plan) {
        if (segment.feed >= fastFeed)
            longest = std::max(longest, static_cast<double>(std::fabs(segment.z - previous)));
        previous = segment.z;
    }
    return longest;
}

// Segments as the readout lists them. Paper-relative lists leave out what
// lies wholly at or below the paper and show the rest from the paper up.
QVariantList readoutSegments(
    const std::vector<ZMoveSegment> &plan, float startZ, double reference, bool paperRelative)
{
    QVariantList list;
    double previous = startZ;
    for (const ZMoveSegment &segment : plan) {
        double from = previous - reference;
        double to = segment.z - reference;
        previous = segment.z;
        if (paperRelative) {
            if (from <= 0.0 && to <= 0.0)
                continue;
            from = std::max(from, 0.0);
            to = std::max(to, 0.0);
        }
        list.append(QVariantMap {{QStringLiteral("from"), from}, {QStringLiteral("to"), to},
            {QStringLiteral("feed"), segment.feed}});
    }
    return list;
}

}  // namespace

QVariantMap RvTool::indeterminateZProfileReadout()
{
    return {{QStringLiteral("indeterminate"), true}, {QStringLiteral("paperRelative"), false},
        {QStringLiteral("contact"), 0.0}, {QStringLiteral("down"), QVariantList()},
        {QStringLiteral("up"), QVariantList()}, {QStringLiteral("fastFeed"), 0.0}};
}

// Every signal that can change a warning or the readout re-announces all
// three; readers re-read the properties.
void RvTool::connectWarningInputs()
{
    static constexpr Signal inputs[] = {&RvTool::zFeedrateChanged, &RvTool::zAccelChanged,
        &RvTool::xyFeedrateChanged, &RvTool::drawDepthChanged, &RvTool::penUpHeightChanged,
        &RvTool::zOffsetChanged, &RvTool::approachAbovePaperChanged, &RvTool::slowPastContactChanged,
        &RvTool::touchdownSpeedChanged, &RvTool::enableTwoStageLiftChanged,
        &RvTool::liftApproachHeightChanged, &RvTool::liftTouchdownSpeedChanged,
        &RvTool::enableLeadInOutChanged, &RvTool::leadAngleChanged, &RvTool::typeChanged,
        &RvTool::machineZMaxChanged, &RvTool::machineIDChanged, &RvTool::pressureDepthGeometryChanged,
        &RvTool::toolChanged, &RvTool::isBrushToolChanged, &RvTool::enableMacrosChanged,
        &RvTool::primeZChanged, &RvTool::preRefillZChanged, &RvTool::refillZChanged,
        &RvTool::postRefillZChanged, &RvTool::primeActionCountChanged, &RvTool::preRefillActionCountChanged,
        &RvTool::refillActionCountChanged, &RvTool::postRefillActionCountChanged,
        &RvTool::primeActionSourceChanged, &RvTool::preRefillActionSourceChanged,
        &RvTool::refillActionSourceChanged, &RvTool::postRefillActionSourceChanged,
        &RvTool::waterDishZOffsetChanged, &RvTool::paintPanZOffsetChanged};
    for (const Signal input : inputs)
        connect(this, input, this, &RvTool::announceWarningInputs);
}

void RvTool::announceWarningInputs()
{
    emit longZMoveWarningChanged();
    emit softTouchdownStateChanged();
    emit zCeilingWarningChanged();
}

// Edit copies of several tools hold the Various marker where they differ;
// nothing can be judged from such inputs.
bool RvTool::hasVariousZInputs() const
{
    const Fields &f = m_fields;
    const double inputs[] = {f.zFeedrate, f.xyFeedrate, f.drawDepth, f.penUpHeight, f.approachAbovePaper,
        f.slowPastContact, f.touchdownSpeed, f.leadAngle, f.liftApproachHeight, f.liftTouchdownSpeed};
    if (std::any_of(std::begin(inputs), std::end(inputs), isVariousValue))
        return true;
    if (f.pressureDepth.pressureDepthModel)
        return false;
    if (rv::tools::isVarious(f.zOffset))
        return true;
    return std::any_of(kMacroActions.begin(), kMacroActions.end(), [this](const MacroAction &action) {
        return isActionActive(action) && rv::tools::isVarious(sourceOffset(action));
    });
}

// A fresh machine description on every call: the catalogue is the only truth.
LongZMoveAnalysis RvTool::longZMoveAnalysis() const
{
    if (m_fields.machineID == settings::Machine::NoMachine)
        return {};
    return longZMoveAnalysis(*settings::createPlotterConfig(m_fields.machineID));
}

// Z moves that reach a high speed with a high acceleration can make the Z
// axis lose steps, after which the tool no longer lifts fully.
LongZMoveAnalysis RvTool::longZMoveAnalysis(const settings::PlotterConfig &machine) const
{
    LongZMoveAnalysis analysis;
    analysis.feedLimit = machine.longZMoveFeedLimit;
    analysis.accelLimit = machine.longZMoveAccelLimit;
    if (analysis.feedLimit <= 0 || analysis.accelLimit <= 0)
        return analysis;
    if (rv::tools::isVarious(m_fields.zAccel) || hasVariousZInputs())
        return analysis;
    const bool ownAccel = machine.configurableZAccel && m_fields.zAccel >= kMinOwnZAccel;
    analysis.zAccelUsed = ownAccel ? m_fields.zAccel : machine.zAccelMax;

    const rvsvgcore::ToolParams params = toToolParams();
    const double zFeed = m_fields.zFeedrate;
    if (params.zTravel - params.zEngage <= 0.0f || zFeed <= 0.0)
        return analysis;
    const rvsvgcore::ZMoveFeeds feeds {zFeed, 0.0};
    analysis.longestFastMove
        = std::max(longestFastMove(rvsvgcore::planZMoveSegments(params, rvsvgcore::PenDown, feeds),
                       params.zTravel, zFeed),
            longestFastMove(
                rvsvgcore::planZMoveSegments(params, rvsvgcore::PenUp, feeds), params.zEngage, zFeed));
    // The peak speed of a move that accelerates over half its length and
    // decelerates over the other half, in mm/min.
    analysis.reachedFeed = std::min(std::sqrt(analysis.zAccelUsed * analysis.longestFastMove) * 60.0, zFeed);
    analysis.warn = analysis.reachedFeed > analysis.feedLimit && analysis.zAccelUsed > analysis.accelLimit;
    return analysis;
}

QString RvTool::describeLongZMoves(const LongZMoveAnalysis &analysis)
{
    if (!analysis.warn)
        return {};
    const double roundedFeed = std::round(analysis.reachedFeed / 100.0) * 100.0;
    return tr("Tool moves of %1 mm reach about %2 mm/min with a Z acceleration of %3 mm/s². On this machine, "
              "long Z moves above %4 mm/min with Z acceleration above %5 mm/s² can lose steps, and the tool "
              "then stops lifting fully. Lower the Z feed rate to %4 or the Z acceleration to %5.")
        .arg(QString::number(analysis.longestFastMove, 'f', 1))
        .arg(QString::number(roundedFeed, 'f', 0))
        .arg(analysis.zAccelUsed)
        .arg(analysis.feedLimit)
        .arg(analysis.accelLimit);
}

bool RvTool::longZMoveWarning() const
{
    return longZMoveAnalysis().warn;
}

QString RvTool::longZMoveWarningText() const
{
    return describeLongZMoves(longZMoveAnalysis());
}

// On the pressure-depth head the pen-up height and the pressure depth must
// fit under the machine's ceiling.
float RvTool::pressureCeiling() const
{
    return std::min(m_fields.pressureDepth.escapeLimit, m_fields.machineZMax - m_fields.penUpHeight);
}

float RvTool::pressureDepth() const
{
    return isBrushTool() ? 0.0f : m_fields.drawDepth;
}

bool RvTool::zCeilingWarning() const
{
    const PressureDepthGeometry &geometry = m_fields.pressureDepth;
    if (!geometry.pressureDepthModel || rv::tools::isVarious(m_fields.drawDepth)
        || rv::tools::isVarious(m_fields.penUpHeight))
        return false;
    return geometry.installBaseZ + pressureDepth() > pressureCeiling() + kCeilingTolerance;
}

QString RvTool::zCeilingWarningText() const
{
    if (!zCeilingWarning())
        return {};
    const auto number = [](float value) { return QString::number(value, 'f', 2); };
    const float installBase = m_fields.pressureDepth.installBaseZ;
    if (installBase > pressureCeiling()) {
        return tr(
            "Pen Up %1 mm is too high for this machine, so Pressure Depth %2 mm cannot be applied. Lower "
            "Pen Up to %3 mm or less.")
            .arg(number(m_fields.penUpHeight), number(pressureDepth()),
                number(m_fields.machineZMax - installBase));
    }
    return tr(
        "Pressure Depth %1 mm does not fit with Pen Up %2 mm on this machine, so pressure is reduced to "
        "%3 mm. Lower Pressure Depth to %3 mm or lower Pen Up.")
        .arg(number(pressureDepth()), number(m_fields.penUpHeight),
            number(std::max(0.0f, userCanvasZ() - installBase)));
}

QVariantMap RvTool::zProfileReadout() const
{
    const rvsvgcore::ToolParams params = toToolParams();
    const double fastFeed = rvsvgcore::fastZFeed(params);
    if (hasVariousZInputs() || !(fastFeed > 0.0))
        return indeterminateZProfileReadout();
    // The pressure-depth head is set up from the paper surface, so its
    // readout counts from there.
    const bool paperRelative = m_fields.pressureDepth.pressureDepthModel;
    const double reference = paperRelative ? params.canvasZ : 0.0;
    const rvsvgcore::ZMoveFeeds feeds {fastFeed, 0.0};
    const auto down = rvsvgcore::planZMoveSegments(params, rvsvgcore::PenDown, feeds);
    const auto up = rvsvgcore::planZMoveSegments(params, rvsvgcore::PenUp, feeds);
    return {{QStringLiteral("indeterminate"), false}, {QStringLiteral("paperRelative"), paperRelative},
        {QStringLiteral("contact"), params.canvasZ - reference},
        {QStringLiteral("down"), readoutSegments(down, params.zTravel, reference, paperRelative)},
        {QStringLiteral("up"), readoutSegments(up, params.zEngage, reference, paperRelative)},
        {QStringLiteral("fastFeed"), fastFeed}};
}

// Soft touchdown is configured but cannot slow anything.
bool RvTool::softTouchdownNoEffect() const
{
    const Fields &f = m_fields;
    if (hasVariousZInputs() || !(f.touchdownSpeed > 0.0f))
        return false;
    if (!(f.approachAbovePaper > 0.0f) && !f.enableTwoStageLift)
        return false;
    return f.touchdownSpeed >= rvsvgcore::fastZFeed(toToolParams());
}

// The slow band past contact reaches deeper than the pen goes, so the
// planner cuts it at the engage Z.
bool RvTool::slowPastContactClamped() const
{
    const Fields &f = m_fields;
    if (hasVariousZInputs() || !(f.approachAbovePaper > 0.0f))
        return false;
    if (f.pressureDepth.pressureDepthModel)
        return f.slowPastContact > f.pressureDepth.escapeMargin + kClampTolerance;
    return !isBrushTool() && f.slowPastContact > f.drawDepth + kClampTolerance;
}

// Soft lift is on but has no paper zone to leave through slowly.
bool RvTool::softLiftPaperZoneInactive() const
{
    return !hasVariousZInputs() && m_fields.enableTwoStageLift && !(m_fields.approachAbovePaper > 0.0f);
}

}  // namespace rv::tools
