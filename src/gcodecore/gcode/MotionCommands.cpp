/*
 * Holds drawing commands as geometry and turns them into G-code moves. The base command keeps the
 * two ends, and lines and arcs add their own measuring, splitting, tangents and text. Drawing
 * backwards does not alter a command: the forward flag picks the end that is written as the
 * target, and the machine must already stand at the other end, since the text does not name it.
 */
#include "gcodecore/gcode/MotionCommands.h"

#include "gcodecore/GCodeNumbers.h"
#include "gcodecore/gcode/WrittenLines.h"

#include <algorithm>
#include <cmath>

namespace rvsvgcore {

namespace {

constexpr int kCoordinatePrecision = 5;
constexpr int kRadiusPrecision = 7;
// Ends closer together than this give no usable direction; the limit also keeps the divisions by
// the length away from zero.
constexpr float kMinDirectionLength = 0.0001f;
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;

void appendAxisWords(std::string &out, const CommandPoint &target, std::string_view xAxisName,
    std::string_view yAxisName, WrittenLines *record)
{
    appendCoordinateWord(out, xAxisName, kCoordinatePrecision, target.x, record);
    out += ' ';
    appendCoordinateWord(out, yAxisName, kCoordinatePrecision, target.y, record);
}

float floatDistance(const CommandPoint &a, const CommandPoint &b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Widens before subtracting, so the result is not rounded to float at each step as in
// floatDistance; the two can differ in the last digits.
double doubleDistance(const CommandPoint &a, const CommandPoint &b)
{
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

MetaCommand::MetaCommand(std::int32_t commandKind, const CommandPoint &start, const CommandPoint &end)
    : kind(commandKind)
    , startPoint(start)
    , endPoint(end)
{ }

CommandPoint MetaCommand::start() const
{
    return startPoint;
}

CommandPoint MetaCommand::end() const
{
    return endPoint;
}

CommandPoint MetaCommand::endpoint(bool atEnd) const
{
    return atEnd ? endPoint : startPoint;
}

std::string MetaCommand::toGCode(
    bool forward, bool rapid, std::string_view xAxisName, std::string_view yAxisName, int rapidMode) const
{
    std::string text;
    appendGCode(text, forward, rapid, xAxisName, yAxisName, rapidMode, nullptr);
    return text;
}

// Takes over only x and y; anything else the start point holds stays.
void MetaCommand::setStart(const CommandPoint &point)
{
    startPoint.x = point.x;
    startPoint.y = point.y;
}

void MetaCommand::noOperation() { }

void MetaCommand::translate(float dx, float dy)
{
    startPoint.x += dx;
    startPoint.y += dy;
    endPoint.x += dx;
    endPoint.y += dy;
}

LineCommand::LineCommand(const CommandPoint &start, const CommandPoint &end)
    : MetaCommand(kLine, start, end)
{ }

// Distance from a given point to one end of the line, not the line's own length.
float LineCommand::travelLength(const CommandPoint &from, bool atEnd) const
{
    return static_cast<float>(doubleDistance(from, endpoint(atEnd)));
}

// The fraction counts from the chosen end: on a line from (0, 0) to (10, 0), 0.25 gives (2.5, 0)
// from the start and (7.5, 0) from the end. Nothing clamps it, so values outside 0 to 1 run past
// the ends.
CommandPoint LineCommand::pointAlong(bool fromStart, float fraction) const
{
    const CommandPoint &base = fromStart ? startPoint : endPoint;
    const CommandPoint &toward = fromStart ? endPoint : startPoint;
    const float dx = toward.x - base.x;
    const float dy = toward.y - base.y;
    // A line without length would divide 0 by 0 below.
    if (dx * dx + dy * dy == 0.0f)
        return base;
    const double lineLength = doubleDistance(startPoint, endPoint);
    const auto distance = static_cast<float>(fraction * lineLength);
    const float norm = std::sqrt(dx * dx + dy * dy);
    return {base.x + distance * (dx / norm), base.y + distance * (dy / norm), false};
}

float LineCommand::length() const
{
    return floatDistance(startPoint, endPoint);
}

void LineCommand::appendGCode(std::string &out, bool forward, bool rapid, std::string_view xAxisName,
    std::string_view yAxisName, int rapidMode, WrittenLines *record) const
{
    // Rapid mode 1 still gives G0 here, as it bars rapid moves only in Z and this line moves in X
    // and Y.
    appendMotionCode(out, rapid && rapidMode != 2 ? 0 : 1, record);
    appendAxisWords(out, forward ? endPoint : startPoint, xAxisName, yAxisName, record);
}

CommandList LineCommand::split(float maxLength) const
{
    const float total = length();
    if (maxLength >= total)
        return {std::make_shared<LineCommand>(*this)};
    // A length of 10 with a limit of 4 gives ceil(2.5) = 3 pieces: 4, 4 and the remaining 2. A
    // zero limit gives infinity, a negative one a count below 1, and NaN fails every comparison;
    // all three end in an empty list.
    const float pieces = std::ceil(total / maxLength);
    // Also keeps absurdly many pieces (a limit near zero) from overflowing the count.
    if (!(pieces >= 1.0f && pieces < 2147483648.0f))
        return {};
    const auto count = static_cast<int>(pieces);

    const float dx = endPoint.x - startPoint.x;
    const float dy = endPoint.y - startPoint.y;
    float ux = 0.0f;
    float uy = 0.0f;
    if (dx * dx + dy * dy != 0.0f) {
        const float norm = std::sqrt(dx * dx + dy * dy);
        ux = dx / norm;
        uy = dy / norm;
    }
    CommandList result;
    result.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Measured from the line's start rather than from the previous piece, so rounding does not
        // add up over many pieces.
        const float offset = static_cast<float>(i) * maxLength;
        const float pieceLength = i + 1 == count ? total - offset : maxLength;
        const CommandPoint from {startPoint.x + offset * ux, startPoint.y + offset * uy, false};
        const CommandPoint to {from.x + pieceLength * ux, from.y + pieceLength * uy, false};
        result.push_back(std::make_shared<LineCommand>(from, to));
    }
    return result;
}

// Points from start to end whichever end is asked for; for a line drawn backwards it has to be
// negated.
Direction LineCommand::direction(bool) const
{
    const float dx = endPoint.x - startPoint.x;
    const float dy = endPoint.y - startPoint.y;
    const float norm = std::sqrt(dx * dx + dy * dy);
    if (norm < kMinDirectionLength)
        return {};
    return {dx / norm, dy / norm};
}

ArcCommand::ArcCommand(const CommandPoint &start, const CommandPoint &end, double arcCentreX,
    double arcCentreY, double arcRadius, bool arcClockwise)
    : MetaCommand(kArc, start, end)
    , centreX(arcCentreX)
    , centreY(arcCentreY)
    , radius(arcRadius)
    , clockwise(arcClockwise)
{ }

// The arc's own length, worked out from chord and radius with both arguments ignored: chord 10 at
// radius 10 gives 20 * asin(0.5), about 10.47. The result never exceeds half a turn.
float ArcCommand::travelLength(const CommandPoint &, bool) const
{
    const auto r = static_cast<float>(radius);
    const float chord = floatDistance(startPoint, endPoint);
    // Rounding can leave the chord slightly longer than the diameter, where asin would give NaN.
    const float halfChordRatio = std::clamp(chord / (2.0f * r), -1.0f, 1.0f);
    return 2.0f * r * std::asin(halfChordRatio);
}

CommandPoint ArcCommand::pointAlong(bool fromStart, float fraction) const
{
    const auto cx = static_cast<float>(centreX);
    const auto cy = static_cast<float>(centreY);
    const auto r = static_cast<float>(radius);
    const float startAngle = std::atan2(startPoint.y - cy, startPoint.x - cx);
    const float endAngle = std::atan2(endPoint.y - cy, endPoint.x - cx);
    // Angles from atan2 jump at half a turn: from 170 to -170 degrees the difference is -340, and
    // adding 360 gives the real 20. The point therefore follows the shorter way round, without
    // consulting the clockwise flag.
    float sweep = endAngle - startAngle;
    if (sweep > kPi)
        sweep -= kTwoPi;
    else if (sweep < -kPi)
        sweep += kTwoPi;
    const float angle = fromStart ? startAngle + fraction * sweep : endAngle - fraction * sweep;
    return {cx + r * std::cos(angle), cy + r * std::sin(angle), false};
}

float ArcCommand::length() const
{
    // With the estimate switched off an arc adds nothing to a sum of lengths.
    if (!estimateLength)
        return 0.0f;
    const auto r = static_cast<float>(radius);
    const float chord = std::min(floatDistance(startPoint, endPoint), 2.0f * r);
    const float ratio = chord / r;
    // Chord 10 at radius 10 gives 10 * (1 + 1/12), about 10.83, so this estimate is not
    // interchangeable with travelLength.
    return chord * (1.0f + ratio * ratio * ratio / 12.0f);
}

void ArcCommand::appendGCode(std::string &out, bool forward, bool, std::string_view xAxisName,
    std::string_view yAxisName, int, WrittenLines *record) const
{
    // Drawn backwards, the arc turns the other way.
    appendMotionCode(out, clockwise == forward ? 2 : 3, record);
    appendAxisWords(out, forward ? endPoint : startPoint, xAxisName, yAxisName, record);
    out += ' ';
    // In the R form a negative radius asks for the arc of more than half a turn, so only the
    // magnitude is written.
    appendCoordinateWord(out, "R", kRadiusPrecision, std::fabs(radius), record);
}

// Arcs are not cut: the limit is ignored and the list holds one copy, which may be longer than the
// limit.
CommandList ArcCommand::split(float) const
{
    return {std::make_shared<ArcCommand>(*this)};
}

// The centre has to move with the ends, because pointAlong and direction measure from it.
void ArcCommand::translate(float dx, float dy)
{
    MetaCommand::translate(dx, dy);
    centreX += dx;
    centreY += dy;
}

Direction ArcCommand::direction(bool atEnd) const
{
    const CommandPoint point = endpoint(atEnd);
    const float vx = point.x - static_cast<float>(centreX);
    const float vy = point.y - static_cast<float>(centreY);
    const float norm = std::sqrt(vx * vx + vy * vy);
    if (norm < kMinDirectionLength)
        return {};
    // The tangent is the radius vector turned by a quarter: at (10, 0) about (0, 0) a clockwise
    // arc heads along (0, -1), a counter-clockwise one along (0, 1). Both hold for drawing from
    // start to end.
    if (clockwise)
        return {vy / norm, -vx / norm};
    return {-vy / norm, vx / norm};
}

}  // namespace rvsvgcore
