#include "gcode/estimator/GCodeTimeEstimator.h"

#include "gcodecore/gcode/GCodeLexer.h"

#include <utility>

namespace rv {

GCodeTimeEstimator::GCodeTimeEstimator(const MachineProfile &profile, std::string marker)
    : m_profile(profile)
    , m_sectionMarker(std::move(marker))
{ }

void GCodeTimeEstimator::addText(const char *text, std::size_t length)
{
    if (length == 0 || m_estimated)
        return;
    rvsvgcore::forEachLine(std::string_view(text, length), [this](std::string_view line) {
        if (line.empty())
            return;
        if (!m_sectionMarker.empty() && line.find(m_sectionMarker) != std::string_view::npos)
            m_sectionStarts.push_back(m_moves.size());
        if (std::optional<EstimatorMove> move = parseLine(line))
            m_moves.push_back(*move);
    });
}

TimeEstimate GCodeTimeEstimator::estimate()
{
    if (m_estimated)
        return m_result;
    m_estimated = true;
    if (m_moves.empty())
        return m_result;

    MotionPlan plan = planMotion();
    m_result.cornerTime = cornerPenalty(plan);
    m_result.axisChangeTime = axisChangePenalty(plan);
    m_result.shortStrokeTime = shortStrokePenalty(plan);
    m_result.feedTime = plan.feedTime;
    m_result.rapidTime = plan.rapidTime;
    m_result.dwellTime = plan.dwellTime;
    const double penalties = m_result.cornerTime + m_result.axisChangeTime + m_result.shortStrokeTime;
    m_result.totalTime = m_profile.timeScale * (plan.feedTime + plan.rapidTime) + penalties + plan.dwellTime;
    m_result.sectionTimes = sectionTimes(plan, penalties);
    m_result.planarDistance = m_state.planarDistance;
    return m_result;
}

// The first section starts with the program and the last ends with it; the
// penalties are shared out in proportion to the planned time.
std::vector<double> GCodeTimeEstimator::sectionTimes(const MotionPlan &plan, double penalties) const
{
    std::vector<double> times;
    if (plan.sectionStartTimes.empty())
        return times;
    const double planned = plan.feedTime + plan.rapidTime + plan.dwellTime;
    times.reserve(plan.sectionStartTimes.size());
    double from = 0.0;
    for (std::size_t k = 1; k <= plan.sectionStartTimes.size(); ++k) {
        const double to = k < plan.sectionStartTimes.size() ? plan.sectionStartTimes[k] : planned;
        const double span = to - from;
        double time = span * m_profile.timeScale;
        if (planned > 0.0)
            time += span / planned * penalties;
        times.push_back(time);
        from = to;
    }
    return times;
}

}  // namespace rv
