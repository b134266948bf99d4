#pragma once

#include "gcode/MachineProfile.h"
#include "gcode/estimator/EstimatorTypes.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rv::gcode {

// Predicts how long a machine runs a G-code program: reads the text into
// moves with a small interpreter of its own, plans them with speed limits,
// accelerations, junction speeds and trapezoid profiles, and adds penalties
// measured on real machines for corners, axis changes and short strokes
// after a pen-down. A section starts at each line holding the marker.
//
// Moves are planned in pieces as they arrive. Once a window of moves waits,
// the moves before the latest Z move are planned as if the machine stopped
// there: no speed the rest of the program allows is lower. A junction that
// the backward pass of that plan leaves as fast as the forward pass made it
// keeps its speed whatever follows, and so does everything before it; the
// moves up to the last such junction are timed and dropped, and the plan goes
// on from that junction's speed. A junction at a rapid or a dwell is always
// one (it is passed at rest), and so is most often a pen lift on a machine
// that never moves rapidly. The totals are summed in program order, so the
// estimate is the one a plan of the whole program at once gives.
class GCodeTimeEstimator
{
public:
    // Moves that wait before a piece is planned; unlimited plans the program at once.
    static constexpr std::size_t kWindowMoves = 4096;
    static constexpr std::size_t kUnlimitedWindow = static_cast<std::size_t>(-1);

    GCodeTimeEstimator(
        const MachineProfile &profile, std::string marker, std::size_t windowMoves = kWindowMoves);
    GCodeTimeEstimator(const GCodeTimeEstimator &) = delete;
    GCodeTimeEstimator &operator=(const GCodeTimeEstimator &) = delete;

    // A word as this estimator reads it: the letter in upper case and its number.
    struct Word
    {
        char letter = 0;
        double value = 0.0;
    };
    // The most words of a line that are read; later ones are ignored.
    static constexpr std::size_t kMaxWords = 32;

    // Whole lines only; ignored once estimate() has run.
    void addText(const char *text, std::size_t length);
    void addText(std::string_view text) { addText(text.data(), text.size()); }
    // One line without its line feed.
    void addLine(std::string_view line);
    // One line (without its line feed) whose words a reader already took
    // from it as this estimator would: no comments, and each word's number as
    // the estimator reads it. Saves reading the line again.
    void addReadLine(std::string_view line, std::span<const Word> words);
    // Plans on the first call; later calls return the same result.
    TimeEstimate estimate();

    const EstimatorState &state() const { return m_state; }
    // The moves read but not yet planned.
    const std::vector<EstimatorMove> &moves() const { return m_moves; }

    static bool isFeedMove(MoveKind kind)
    {
        return kind == LinearFeed || kind == ClockwiseArc || kind == CounterClockwiseArc;
    }
    // The axis that moves farthest; ties go to Z, then Y.
    static DominantAxis dominantAxisOf(const EstimatorMove &move);

    // One line (without its line feed) into at most one move; updates the state.
    std::optional<EstimatorMove> parseLine(std::string_view line);
    // The same from the line's words, read as parseLine reads them.
    std::optional<EstimatorMove> interpretWords(std::span<const Word> words);
    // Takes the accelerations announced in a comment's text.
    void readAccelComment(std::string_view comment);

    static double arcLengthFromRadius(const Vec3 &start, const Vec3 &end, double r);
    static double arcLengthFromCenter(const Vec3 &start, const Vec3 &end, double i, double j, bool clockwise);
    // Unit directions at the end and at the start of a move; zero when undefined.
    static Vec3 exitDirection(const EstimatorMove &move);
    static Vec3 entryDirection(const EstimatorMove &move);
    // Time of a trapezoid (or triangle) velocity profile over one move.
    static double moveTime(double length, double speed, double accel, double entrySpeed, double exitSpeed);

    // Junction speeds for the first `count` waiting moves (all of them by
    // default): the first junction at the speed the moves before left it, the
    // last at rest. `forward` receives the speeds after the forward pass.
    MotionPlan planMotion() const { return planMotion(m_moves.size()); }
    MotionPlan planMotion(std::size_t count, std::vector<double> *forward = nullptr) const;
    // The penalties of a plan's junctions 1 to `last` added to `total` in program order.
    double cornerPenalty(const MotionPlan &plan, double total, std::size_t last) const;
    double axisChangePenalty(const MotionPlan &plan, double total, std::size_t last) const;

private:
    // The stretch between two Z moves: the length drawn in it and whether a rapid interrupts it.
    struct Stroke
    {
        double drawn = 0.0;
        bool hasRapid = false;
    };

    // A move's top speed and acceleration, from its dominant axis.
    struct MoveLimits
    {
        DominantAxis axis = AxisX;
        double speed = 0.0;  // units per second
        double accel = 0.0;  // units per second squared
    };

    // A plan of waiting moves with what its passes left.
    struct PiecePlan
    {
        MotionPlan plan;  // the first plan, which the corner and axis-change penalties read
        std::vector<double> forward;  // its junction speeds after the forward pass
        std::vector<double> stopped;  // the junction speeds the moves are timed with
        std::vector<double> stoppedForward;
    };

    // parseLine and interpretWords into `move`, which holds the move when true.
    bool readLine(std::string_view line, EstimatorMove &move);
    bool readWords(std::span<const Word> words, EstimatorMove &move);
    MoveLimits limitsOf(const EstimatorMove &move) const;
    void markSection(std::string_view line);
    void addMove(const EstimatorMove &move);
    // The stroke from the previous Z move ends at the Z move `end`: its penalty and its stops.
    void endStroke(std::size_t end);
    PiecePlan planPiece(std::size_t count) const;
    // Brings the junctions held in the stops to rest and plans again.
    void applyStops(PiecePlan &piece) const;
    // Whether an axis change may cost time at junction k, whatever the speeds.
    bool axisChangeApplies(const MotionPlan &plan, std::size_t k) const;
    // The last junction below `count` whose speeds nothing later can change; 0 when none.
    std::size_t lastFinalJunction(const PiecePlan &piece, std::size_t count) const;
    // Times and drops the waiting moves whose plan is final.
    void settleFinished();
    // Times and drops the first `count` moves of the piece: all of the
    // program's remaining moves when `atEnd`, else those before a final junction.
    void settle(const PiecePlan &piece, std::size_t count, bool atEnd);
    // Feed, rapid and dwell times and the section start times of the first `count` moves.
    void timeMoves(const PiecePlan &piece, std::size_t count);
    std::vector<double> sectionTimes(double penalties) const;

    MachineProfile m_profile;
    std::string m_sectionMarker;
    // The words of the line being read, kept from line to line.
    std::vector<Word> m_lineWords;
    // The move of the line being read, kept from line to line.
    EstimatorMove m_readMove;
    std::size_t m_windowMoves;
    EstimatorState m_state;
    std::vector<EstimatorMove> m_moves;
    // Each waiting move's limits, worked out once as it arrives.
    std::vector<MoveLimits> m_moveLimits;
    // Program index of m_moves.front(); junction k lies before move k.
    std::size_t m_firstMove = 0;
    // Waiting moves at which the next piece is sought.
    std::size_t m_nextAttempt;
    // The marker starts a comment: only a line with comments can hold it.
    bool m_markerIsComment;
    // The speeds at the first waiting move that the moves before it left, in
    // the first plan and with the stops.
    double m_entrySpeed = 0.0;
    double m_entryStoppedSpeed = 0.0;
    std::optional<std::size_t> m_lastZMove;
    Stroke m_stroke;
    std::optional<Stroke> m_previousStroke;
    // Junctions a short stroke brings to rest, in ascending order.
    std::vector<std::size_t> m_stops;
    std::vector<std::size_t> m_sectionStarts;
    std::size_t m_nextSection = 0;
    std::vector<double> m_sectionStartTimes;
    double m_feedTime = 0.0;
    double m_rapidTime = 0.0;
    double m_dwellTime = 0.0;
    bool m_estimated = false;
    TimeEstimate m_result;
};

}  // namespace rv::gcode
