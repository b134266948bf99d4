#include "gcode/estimator/EstimatorTables.h"
#include "gcode/estimator/GCodeTimeEstimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace rv::gcode {

namespace {

namespace tables = estimator_tables;

// Turns gentler than about 5 degrees cost nothing.
constexpr double kStraightCos = 0.99619;
constexpr double kShortStroke = 4.0;  // millimetres; longer strokes cost nothing

// Turns below this many degrees lie between rows of zeros at the table's top and cost nothing.
constexpr double freeTurn()
{
    double angle = 0.0;
    for (const tables::CornerRow &row : tables::kCorner) {
        if (row.at500 != 0.0 || row.at1000 != 0.0 || row.at2000 != 0.0)
            break;
        angle = row.angle;
    }
    return angle;
}

// Their cosines, with half a degree to spare for the rounding of acos: a
// junction above it needs no angle. Above 1 when no turn is free.
const double kFreeTurnCos = freeTurn() > 0.5 ? std::cos((freeTurn() - 0.5) * std::numbers::pi / 180.0) : 2.0;

struct Extent
{
    double dx = 0.0;
    double dy = 0.0;
    double dz = 0.0;
};

Extent extentOf(const EstimatorMove &move)
{
    return {std::fabs(move.end.x - move.start.x), std::fabs(move.end.y - move.start.y),
        std::fabs(move.end.z - move.start.z)};
}

bool isDiagonal(const Extent &e)
{
    const double larger = std::max(e.dx, e.dy);
    return larger >= 1e-6 && std::min(e.dx, e.dy) >= 0.1 * larger;
}

bool ledByZ(const Extent &e)
{
    return e.dz > e.dx && e.dz > e.dy;
}

// Linear between the neighbouring points; v lies inside the table's range.
template <std::size_t N> double interpolate(const std::array<tables::Point, N> &table, double v)
{
    std::size_t k = 1;
    while (k + 1 < N && table[k].x < v)
        ++k;
    const tables::Point &lo = table[k - 1];
    const tables::Point &hi = table[k];
    return lo.y + (v - lo.x) / (hi.x - lo.x) * (hi.y - lo.y);
}

// A row's value at x = 1 / acceleration, clamped to the table's columns.
double cornerRowValue(const tables::CornerRow &row, double x)
{
    if (x >= 0.001)
        return row.at1000 + (x - 0.001) / 0.001 * (row.at500 - row.at1000);
    return row.at2000 + (x - 0.0005) / 0.0005 * (row.at1000 - row.at2000);
}

// Milliseconds for a turn below 120 degrees at this acceleration.
double cornerValue(double turn, double accel)
{
    std::size_t upper = 1;
    while (tables::kCorner[upper].angle <= turn)
        ++upper;
    const tables::CornerRow &hi = tables::kCorner[upper];
    const tables::CornerRow &lo = tables::kCorner[upper - 1];
    const double f = (turn - lo.angle) / (hi.angle - lo.angle);
    const double x = std::clamp(1.0 / accel, 0.0005, 0.002);
    const double low = cornerRowValue(lo, x);
    return low + f * (cornerRowValue(hi, x) - low);
}

// Slow strokes settle longer; from 25000 mm/min on the factor is 1.
double feedFactor(double feed)
{
    if (feed >= tables::kFeed.back().x)
        return 1.0;
    std::size_t k = 1;
    while (tables::kFeed[k].x < feed)
        ++k;
    const tables::Point &lo = tables::kFeed[k - 1];
    const tables::Point &hi = tables::kFeed[k];
    const double t = std::log(feed / lo.x) / std::log(hi.x / lo.x);
    return std::exp(std::log(lo.y) + t * (std::log(hi.y) - std::log(lo.y))) / tables::kFeedNorm;
}

}  // namespace

double GCodeTimeEstimator::cornerPenalty(const MotionPlan &plan, double total, std::size_t last) const
{
    double penalty = total;
    for (std::size_t i = 1; i <= last && i < plan.moveSpeed.size(); ++i) {
        const EstimatorMove &before = m_moves[i - 1];
        const EstimatorMove &after = m_moves[i];
        if (!isFeedMove(before.kind) || !isFeedMove(after.kind) || plan.junctionCos[i] > kStraightCos
            || plan.junctionCos[i] > kFreeTurnCos)
            continue;
        const Extent e0 = extentOf(before);
        const Extent e1 = extentOf(after);
        if (ledByZ(e0) || ledByZ(e1) || !isDiagonal(e0) || !isDiagonal(e1))
            continue;
        const double turn = std::acos(plan.junctionCos[i]) * 180.0 / std::numbers::pi;
        const double accel = std::min(plan.moveAccel[i - 1], plan.moveAccel[i]);
        if (turn >= tables::kCorner.back().angle || accel <= 0.0)
            continue;
        // Gentle turns cost nothing: adding their zero would leave the sum as it is.
        const double value = cornerValue(turn, accel);
        if (value == 0.0)
            continue;
        const double scale = std::clamp((before.length + after.length) / 2.0 / 20.0, 0.1, 5.0);
        penalty += value * 0.001 * std::pow(scale, 0.7);
    }
    return penalty;
}

bool GCodeTimeEstimator::axisChangeApplies(const MotionPlan &plan, std::size_t k) const
{
    const std::size_t i = k - 1;
    if (!isFeedMove(m_moves[i].kind) || !isFeedMove(m_moves[k].kind) || plan.junctionCos[k] > kStraightCos)
        return false;
    if (plan.dominantAxis[i] == plan.dominantAxis[k] || plan.dominantAxis[i] == AxisZ
        || plan.dominantAxis[k] == AxisZ)
        return false;
    if (isDiagonal(extentOf(m_moves[i])) && isDiagonal(extentOf(m_moves[k])))
        return false;
    return plan.moveAccel[i] > 0.0 && plan.moveAccel[k] > 0.0;
}

double GCodeTimeEstimator::axisChangePenalty(const MotionPlan &plan, double total, std::size_t last) const
{
    double penalty = total;
    const std::vector<double> &j = plan.junctionSpeed;
    for (std::size_t k = 1; k <= last && k < plan.moveSpeed.size(); ++k) {
        if (!axisChangeApplies(plan, k))
            continue;
        const std::size_t i = k - 1;
        const double a0 = plan.moveAccel[i];
        const double a1 = plan.moveAccel[k];
        const double l0 = m_moves[i].length;
        const double l1 = m_moves[k].length;
        const double v0 = plan.moveSpeed[i];
        const double v1 = plan.moveSpeed[k];
        const double flowing = moveTime(l0, v0, a0, j[i], j[k]) + moveTime(l1, v1, a1, j[k], j[k + 1]);
        const double stopping = moveTime(l0, v0, a0, j[i], 0.0) + moveTime(l1, v1, a1, 0.0, j[k + 1]);
        const double credit
            = std::min({0.046, std::min(std::sqrt(l0 * a0), v0) / a0, std::min(std::sqrt(l1 * a1), v1) / a1});
        penalty += stopping - flowing - credit;
    }
    return penalty;
}

// A pen-down (a Z move downwards) followed by a stroke shorter than 4 mm
// costs a settling time; the short stretch drawn before it adds to that. The
// Z moves at both ends of such a stroke are made at rest.
void GCodeTimeEstimator::endStroke(std::size_t end)
{
    const std::size_t start = *m_lastZMove;
    const Stroke stroke = m_stroke;
    const std::optional<Stroke> previous = std::exchange(m_previousStroke, stroke);
    const EstimatorMove &down = m_moves[start - m_firstMove];
    const double length = stroke.drawn;
    if (down.start.z <= down.end.z || length <= 0.0 || length >= kShortStroke)
        return;
    const double p = interpolate(estimator_tables::kStroke, length);
    if (p <= 0.0)
        return;
    double lead = 0.0;
    if (previous && !previous->hasRapid && previous->drawn > 0.0 && previous->drawn < kShortStroke)
        lead = interpolate(estimator_tables::kLead, previous->drawn);
    const MoveLimits &first = m_moveLimits[start + 1 - m_firstMove];
    const double phi = feedFactor(std::max(100.0, first.speed * 60.0));
    for (const std::size_t stop : {start, start + 1, end, end + 1}) {
        if (m_stops.empty() || m_stops.back() < stop)
            m_stops.push_back(stop);
    }
    double &penalty = m_result.shortStrokeTime;
    penalty += 0.001 * p * phi;
    if (lead > 0.0)
        penalty += 0.001 * lead * phi * std::sqrt(2000.0 / std::max(100.0, first.accel));
}

}  // namespace rv::gcode
