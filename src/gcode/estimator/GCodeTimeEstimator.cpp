#include "gcode/estimator/GCodeTimeEstimator.h"

#include "gcodecore/gcode/GCodeLexer.h"

#include <algorithm>
#include <utility>

namespace rv::gcode {

GCodeTimeEstimator::GCodeTimeEstimator(
    const MachineProfile &profile, std::string marker, std::size_t windowMoves)
    : m_profile(profile)
    , m_sectionMarker(std::move(marker))
    , m_windowMoves(std::max<std::size_t>(1, windowMoves))
    , m_nextAttempt(m_windowMoves)
    , m_markerIsComment(
          !m_sectionMarker.empty() && (m_sectionMarker.front() == ';' || m_sectionMarker.front() == '('))
{ }

void GCodeTimeEstimator::addText(const char *text, std::size_t length)
{
    if (length == 0 || m_estimated)
        return;
    rvsvgcore::forEachLine(std::string_view(text, length), [this](std::string_view line) { addLine(line); });
}

void GCodeTimeEstimator::addLine(std::string_view line)
{
    if (line.empty() || m_estimated)
        return;
    markSection(line);
    if (readLine(line, m_readMove))
        addMove(m_readMove);
}

void GCodeTimeEstimator::addReadLine(std::string_view line, std::span<const Word> words)
{
    if (line.empty() || m_estimated)
        return;
    // A line without comments holds no ';' or '(' to start a marker that is a comment.
    if (!m_markerIsComment)
        markSection(line);
    if (readWords(words, m_readMove))
        addMove(m_readMove);
}

void GCodeTimeEstimator::markSection(std::string_view line)
{
    if (!m_sectionMarker.empty() && line.find(m_sectionMarker) != std::string_view::npos)
        m_sectionStarts.push_back(m_firstMove + m_moves.size());
}

void GCodeTimeEstimator::addMove(const EstimatorMove &move)
{
    const std::size_t index = m_firstMove + m_moves.size();
    const MoveLimits limits = limitsOf(move);
    m_moves.push_back(move);
    m_moveLimits.push_back(limits);
    if (isFeedMove(move.kind) && limits.axis == AxisZ) {
        if (m_lastZMove)
            endStroke(index);
        m_lastZMove = index;
        m_stroke = {};
    } else if (m_lastZMove) {
        if (move.kind == Rapid)
            m_stroke.hasRapid = true;
        else if (isFeedMove(move.kind))
            m_stroke.drawn += move.length;
    }
    if (m_moves.size() >= m_nextAttempt)
        settleFinished();
}

// The stops a short stroke brings lie at its Z moves and the moves after
// them, so all that are still unknown lie at the latest Z move or later.
void GCodeTimeEstimator::settleFinished()
{
    const std::size_t waiting = m_moves.size();
    const std::size_t count = m_lastZMove ? *m_lastZMove - m_firstMove : waiting;
    std::size_t cut = 0;
    if (count >= 2) {
        const PiecePlan piece = planPiece(count);
        cut = lastFinalJunction(piece, count);
        if (cut > 0)
            settle(piece, cut, false);
    }
    // Without a final junction the window grows: tried again at twice the size,
    // a long stretch is not planned over and over.
    m_nextAttempt = cut > 0 ? m_moves.size() + m_windowMoves : 2 * waiting;
}

std::size_t GCodeTimeEstimator::lastFinalJunction(const PiecePlan &piece, std::size_t count) const
{
    const MotionPlan &plan = piece.plan;
    for (std::size_t k = count; k-- > 1;) {
        // The axis-change penalty of a junction reads the speed after it, which is not final yet.
        if (plan.junctionSpeed[k] == piece.forward[k] && piece.stopped[k] == piece.stoppedForward[k]
            && !axisChangeApplies(plan, k))
            return k;
    }
    return 0;
}

void GCodeTimeEstimator::settle(const PiecePlan &piece, std::size_t count, bool atEnd)
{
    // Short of the end, the corner at junction `count` lies between two known moves.
    m_result.cornerTime = cornerPenalty(piece.plan, m_result.cornerTime, atEnd ? count - 1 : count);
    m_result.axisChangeTime = axisChangePenalty(piece.plan, m_result.axisChangeTime, count - 1);
    timeMoves(piece, count);
    if (!atEnd) {
        m_entrySpeed = piece.plan.junctionSpeed[count];
        m_entryStoppedSpeed = piece.stopped[count];
    }
    m_moves.erase(m_moves.begin(), m_moves.begin() + static_cast<std::ptrdiff_t>(count));
    m_moveLimits.erase(m_moveLimits.begin(), m_moveLimits.begin() + static_cast<std::ptrdiff_t>(count));
    m_firstMove += count;
    m_stops.erase(m_stops.begin(), std::upper_bound(m_stops.begin(), m_stops.end(), m_firstMove));
}

TimeEstimate GCodeTimeEstimator::estimate()
{
    if (m_estimated)
        return m_result;
    m_estimated = true;
    if (m_firstMove == 0 && m_moves.empty())
        return m_result;
    if (!m_moves.empty())
        settle(planPiece(m_moves.size()), m_moves.size(), true);
    m_result.feedTime = m_feedTime;
    m_result.rapidTime = m_rapidTime;
    m_result.dwellTime = m_dwellTime;
    const double penalties = m_result.cornerTime + m_result.axisChangeTime + m_result.shortStrokeTime;
    m_result.totalTime = m_profile.timeScale * (m_feedTime + m_rapidTime) + penalties + m_dwellTime;
    m_result.sectionTimes = sectionTimes(penalties);
    m_result.planarDistance = m_state.planarDistance;
    return m_result;
}

// The first section starts with the program and the last ends with it; the
// penalties are shared out in proportion to the planned time.
std::vector<double> GCodeTimeEstimator::sectionTimes(double penalties) const
{
    std::vector<double> times;
    if (m_sectionStartTimes.empty())
        return times;
    const double planned = m_feedTime + m_rapidTime + m_dwellTime;
    times.reserve(m_sectionStartTimes.size());
    double from = 0.0;
    for (std::size_t k = 1; k <= m_sectionStartTimes.size(); ++k) {
        const double to = k < m_sectionStartTimes.size() ? m_sectionStartTimes[k] : planned;
        const double span = to - from;
        double time = span * m_profile.timeScale;
        if (planned > 0.0)
            time += span / planned * penalties;
        times.push_back(time);
        from = to;
    }
    return times;
}

}  // namespace rv::gcode
