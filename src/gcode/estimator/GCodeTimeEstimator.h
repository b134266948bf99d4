#pragma once

#include "gcode/MachineProfile.h"
#include "gcode/estimator/EstimatorTypes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

// Predicts how long a machine runs a G-code program: reads the text into
// moves with a small interpreter of its own, plans them with speed limits,
// accelerations, junction speeds and trapezoid profiles, and adds penalties
// measured on real machines for corners, axis changes and short strokes
// after a pen-down. A section starts at each line holding the marker.
class GCodeTimeEstimator
{
public:
    GCodeTimeEstimator(const MachineProfile &profile, std::string marker);
    GCodeTimeEstimator(const GCodeTimeEstimator &) = delete;
    GCodeTimeEstimator &operator=(const GCodeTimeEstimator &) = delete;

    // Whole lines only; ignored once estimate() has run.
    void addText(const char *text, std::size_t length);
    void addText(std::string_view text) { addText(text.data(), text.size()); }
    // Plans on the first call; later calls return the same result.
    TimeEstimate estimate();

    const EstimatorState &state() const { return m_state; }
    const std::vector<EstimatorMove> &moves() const { return m_moves; }
    const std::vector<std::size_t> &sectionStarts() const { return m_sectionStarts; }

    static bool isFeedMove(MoveKind kind)
    {
        return kind == LinearFeed || kind == ClockwiseArc || kind == CounterClockwiseArc;
    }

    // One line (without its line feed) into at most one move; updates the state.
    std::optional<EstimatorMove> parseLine(std::string_view line);
    // Takes the accelerations announced in a comment's text.
    void readAccelComment(std::string_view comment);

    static double arcLengthFromRadius(const Vec3 &start, const Vec3 &end, double r);
    static double arcLengthFromCenter(const Vec3 &start, const Vec3 &end, double i, double j, bool clockwise);
    // Unit directions at the end and at the start of a move; zero when undefined.
    static Vec3 exitDirection(const EstimatorMove &move);
    static Vec3 entryDirection(const EstimatorMove &move);
    // Time of a trapezoid (or triangle) velocity profile over one move.
    static double moveTime(double length, double speed, double accel, double entrySpeed, double exitSpeed);

    MotionPlan planMotion() const;
    double cornerPenalty(const MotionPlan &plan) const;
    double axisChangePenalty(const MotionPlan &plan) const;
    // Adds the short-stroke penalty and re-plans with stops at the strokes' Z moves.
    double shortStrokePenalty(MotionPlan &plan) const;

private:
    // Feed, rapid and dwell times and the section start times for these junction speeds.
    void timeMoves(MotionPlan &plan) const;
    // Plans again with the junctions marked in `stops` (n + 1 entries) brought to rest.
    void replanWithStops(MotionPlan &plan, const std::vector<bool> &stops) const;
    std::vector<double> sectionTimes(const MotionPlan &plan, double penalties) const;

    MachineProfile m_profile;
    std::string m_sectionMarker;
    EstimatorState m_state;
    std::vector<EstimatorMove> m_moves;
    std::vector<std::size_t> m_sectionStarts;
    bool m_estimated = false;
    TimeEstimate m_result;
};

}  // namespace rv
