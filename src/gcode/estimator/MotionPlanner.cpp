#include "gcode/estimator/GCodeTimeEstimator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rv::gcode {

namespace {

const AxisProfile &axisProfile(const MachineProfile &profile, DominantAxis axis)
{
    return axis == AxisX ? profile.x : axis == AxisY ? profile.y : profile.z;
}

double component(const Vec3 &v, DominantAxis axis)
{
    return axis == AxisX ? v.x : axis == AxisY ? v.y : v.z;
}

double dot(const Vec3 &a, const Vec3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Forward then backward: no junction faster than accelerating from its
// neighbour over the move between them allows.
void limitByAcceleration(const std::vector<EstimatorMove> &moves, const MotionPlan &plan,
    std::vector<double> &junction, std::vector<double> *forward)
{
    const std::size_t n = plan.moveSpeed.size();
    const auto reachable = [&](std::size_t move, double from) {
        return std::sqrt(from * from + 2.0 * plan.moveAccel[move] * moves[move].length);
    };
    const auto canLimit
        = [&](std::size_t move) { return moves[move].length > 0.0 && plan.moveAccel[move] > 0.0; };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (canLimit(i))
            junction[i + 1] = std::min(junction[i + 1], reachable(i, junction[i]));
    }
    if (forward)
        *forward = junction;
    for (std::size_t i = n; i-- > 0;) {
        if (canLimit(i))
            junction[i] = std::min(junction[i], reachable(i, junction[i + 1]));
    }
}

// Each axis of a rapid moves on its own; the slowest one decides.
double rapidTime(const MachineProfile &profile, const EstimatorMove &move)
{
    const double distances[3] = {std::fabs(move.end.x - move.start.x), std::fabs(move.end.y - move.start.y),
        std::fabs(move.end.z - move.start.z)};
    const AxisProfile *axes[3] = {&profile.x, &profile.y, &profile.z};
    double slowest = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double d = distances[axis];
        if (d <= 1e-9)
            continue;
        const double v = axes[axis]->maxRate / 60.0;
        const double a = axes[axis]->rapidAccel;
        double time = 0.0;
        if (a <= 0.0) {
            time = d / v;
        } else {
            const double rampDistance = v * v / (2.0 * a);
            time = d <= 2.0 * rampDistance ? 2.0 * std::sqrt(d / a)
                                           : 2.0 * v / a + (d - 2.0 * rampDistance) / v;
        }
        slowest = std::max(slowest, time);
    }
    return slowest;
}

// The axis that moves farthest, ties to Z, then Y: in this file, so that every move's limits take it inline.
DominantAxis dominantAxis(const EstimatorMove &move)
{
    double dx = std::fabs(move.end.x - move.start.x);
    double dy = std::fabs(move.end.y - move.start.y);
    const double dz = std::fabs(move.end.z - move.start.z);
    // A full circle ends where it began, yet sweeps its diameter on X and Y:
    // by its end points alone it would count as a Z move (and as a pen lift).
    const bool isArc = move.kind == ClockwiseArc || move.kind == CounterClockwiseArc;
    if (isArc && dx == 0.0 && dy == 0.0 && move.radius > 0.0)
        dx = dy = 2.0 * move.radius;
    if (dz >= dx && dz >= dy)
        return AxisZ;
    return dy >= dx ? AxisY : AxisX;
}

}  // namespace

DominantAxis GCodeTimeEstimator::dominantAxisOf(const EstimatorMove &move)
{
    return dominantAxis(move);
}

GCodeTimeEstimator::MoveLimits GCodeTimeEstimator::limitsOf(const EstimatorMove &move) const
{
    MoveLimits result;
    if (move.kind == Dwell)
        return result;
    result.axis = dominantAxis(move);
    const AxisProfile &limits = axisProfile(m_profile, result.axis);
    if (move.kind == Rapid) {
        result.speed = limits.maxRate / 60.0;
        result.accel = limits.rapidAccel;
        return result;
    }
    // Before any F word the machine would refuse the move; timing it at the
    // axis's top speed keeps the estimate finite.
    const double feed = move.feed > 0.0 ? std::min(limits.maxRate, move.feed) : limits.maxRate;
    result.speed = feed / 60.0;
    const double announced = component(move.accelOverride, result.axis);
    result.accel = announced > 0.0 && announced <= limits.maxAccel ? announced : limits.maxAccel;
    return result;
}

MotionPlan GCodeTimeEstimator::planMotion(std::size_t count, std::vector<double> *forward) const
{
    const std::size_t n = std::min(count, m_moves.size());
    MotionPlan plan;
    plan.moveSpeed.assign(n, 0.0);
    plan.moveAccel.assign(n, 0.0);
    plan.dominantAxis.assign(n, AxisX);
    plan.junctionSpeed.assign(n + 1, 0.0);
    plan.junctionCos.assign(n + 1, 1.0);
    plan.junctionSpeed[0] = m_entrySpeed;

    for (std::size_t i = 0; i < n; ++i) {
        const MoveLimits &limits = m_moveLimits[i];
        plan.dominantAxis[i] = limits.axis;
        plan.moveSpeed[i] = limits.speed;
        plan.moveAccel[i] = limits.accel;
    }

    // A straight move leaves in the direction it entered: worked out once for both of its junctions.
    Vec3 exit;
    std::size_t exitOf = n;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const EstimatorMove &from = m_moves[i];
        const EstimatorMove &to = m_moves[i + 1];
        if (!isFeedMove(from.kind) || !isFeedMove(to.kind)) {
            plan.junctionCos[i + 1] = -1.0;
            continue;
        }
        if (exitOf != i)
            exit = exitDirection(from);
        const Vec3 entry = entryDirection(to);
        const double c = std::clamp(dot(exit, entry), -1.0, 1.0);
        if (to.kind == LinearFeed) {
            exit = entry;
            exitOf = i + 1;
        }
        plan.junctionCos[i + 1] = c;
        const double corner = c > 0.999999 ? std::numeric_limits<double>::max()
                                           : std::sqrt(std::min(plan.moveAccel[i], plan.moveAccel[i + 1])
                                               * m_profile.junctionDeviation * 2.0 / (1.0 - c));
        plan.junctionSpeed[i + 1] = std::min({corner, plan.moveSpeed[i], plan.moveSpeed[i + 1]});
    }
    limitByAcceleration(m_moves, plan, plan.junctionSpeed, forward);
    return plan;
}

GCodeTimeEstimator::PiecePlan GCodeTimeEstimator::planPiece(std::size_t count) const
{
    PiecePlan piece;
    piece.plan = planMotion(count, &piece.forward);
    applyStops(piece);
    return piece;
}

void GCodeTimeEstimator::timeMoves(const PiecePlan &piece, std::size_t count)
{
    const MotionPlan &plan = piece.plan;
    const std::vector<double> &junction = piece.stopped;
    for (std::size_t i = 0; i < count; ++i) {
        while (m_nextSection < m_sectionStarts.size() && m_sectionStarts[m_nextSection] == m_firstMove + i) {
            m_sectionStartTimes.push_back(m_feedTime + m_rapidTime + m_dwellTime);
            ++m_nextSection;
        }
        const EstimatorMove &move = m_moves[i];
        if (move.kind == Dwell) {
            m_dwellTime += move.dwell;
        } else if (move.kind == Rapid) {
            m_rapidTime += rapidTime(m_profile, move);
        } else {
            double v = plan.moveSpeed[i];
            const double a = plan.moveAccel[i];
            if (a > 0.0) {
                // A short move or a tight arc never reaches the top speed.
                const bool arc = move.kind != LinearFeed && move.radius > 0.002;
                const double span = arc ? 2.0 * std::sqrt(2.0 * move.radius * 0.002) : move.length;
                v = std::min(v, std::sqrt(16.0 * a * span));
            }
            m_feedTime += moveTime(move.length, v, a, junction[i], junction[i + 1]);
        }
    }
}

// The first junction carries the stopped plan of the moves before; the last
// is at rest in both plans.
void GCodeTimeEstimator::applyStops(PiecePlan &piece) const
{
    const std::size_t n = piece.plan.moveSpeed.size();
    piece.stopped = piece.plan.junctionSpeed;
    const auto from = std::upper_bound(m_stops.begin(), m_stops.end(), m_firstMove);
    const auto to = std::lower_bound(from, m_stops.end(), m_firstMove + n);
    if (from == to && m_entryStoppedSpeed == m_entrySpeed) {
        piece.stoppedForward = piece.stopped;
        return;
    }
    piece.stopped[0] = m_entryStoppedSpeed;
    for (auto stop = from; stop != to; ++stop)
        piece.stopped[*stop - m_firstMove] = 0.0;
    limitByAcceleration(m_moves, piece.plan, piece.stopped, &piece.stoppedForward);
}

}  // namespace rv::gcode
