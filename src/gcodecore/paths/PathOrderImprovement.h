#pragma once

// Local improvement of a finished run order: moves that each shorten the
// pen-up travel, looked up among the runs whose ends lie near each other.
// An or-opt move takes up to three neighbouring runs elsewhere in the order,
// turned round where reversal is allowed and every run of them may turn.
// Runs are never split, and a run that may not be turned keeps its direction.
//
// The work is counted, not timed: the same runs give the same order on any
// machine.

#include "gcodecore/CancelPoll.h"
#include "gcodecore/paths/EndpointGrid.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rvsvgcore {

// One run as the improvement sees it: where it is entered and left in the
// order it is given, and whether it may be drawn the other way round.
struct ImprovementRun
{
    OrderPoint entry {};
    OrderPoint exit {};
    bool turnable = false;
};

// The shape of a uniform lookup grid over both ends of runs, with about
// `cellCount` cells. Ends that are not numbers are left out of its box.
struct RunEndGridShape
{
    float originX = 0.0f;
    float originY = 0.0f;
    double cellW = 1.0;
    double cellH = 1.0;
    int32_t cols = 1;
    int32_t rows = 1;

    static RunEndGridShape over(std::span<const ImprovementRun> runs, double cellCount);
};

// A run of the improved order: its index in the given runs, and whether it is
// now drawn the other way round from how it was given.
struct PlacedRun
{
    uint32_t run = 0;
    bool turned = false;
};

class RunOrderImprovement
{
public:
    // `runs` in their current order; they must outlive the improvement.
    RunOrderImprovement(std::span<const ImprovementRun> runs, bool allowReverse);

    // Examines up to `examinations` runs waiting for a look (at first all
    // of them, in order; a run waits again when a move changes its
    // neighbours). Returns the number of moves applied; stops early, with
    // what it has done kept, when `cancel` is set.
    std::size_t improve(std::size_t examinations, const CancelFlag *cancel = nullptr);

    // No run waits for a look: another call would do nothing.
    bool settled() const { return m_queueHead == m_queue.size(); }

    void orderInto(std::vector<PlacedRun> &out) const;

    // Pen-up travel of the current order, as the order's stats add it up.
    double travel() const;

private:
    using Index = uint32_t;

    struct Move
    {
        double delta = 0.0;
        Index first = 0;
        Index last = 0;
        Index before = 0;  // the segment goes between these two
        Index after = 0;
        bool turned = false;
    };

    OrderPoint entryOf(Index r) const;
    OrderPoint exitOf(Index r) const;
    double gap(Index from, Index to) const;
    bool canSitTurned(Index r) const;
    void examine(Index s, Move &best) const;
    struct NearEnd
    {
        Index run;
        bool isEntry;  // the end is where the run is now entered
        double distance2;
    };

    void tryInsertions(Index first, Index last, bool turnable, double removed,
        const std::vector<NearEnd> &nearEntry, Move &best) const;
    void apply(const Move &move);
    void wake(Index r);

    template <typename Visit> void forEachEndNear(const OrderPoint &p, double reach, Visit &&visit) const;

    std::span<const ImprovementRun> m_runs;
    bool m_allowReverse;
    Index m_end;  // the sentinel before the first run and after the last
    std::vector<Index> m_next;
    std::vector<Index> m_prev;
    std::vector<uint8_t> m_turned;
    struct Ends
    {
        OrderPoint entry;
        OrderPoint exit;
    };
    std::vector<Ends> m_ends;  // of every run as it is now drawn

    // Both ends of every run, bucketed: entry k * 2 and k * 2 + 1 are the
    // given entry and exit of run k.
    float m_originX = 0.0f, m_originY = 0.0f;
    float m_cellW = 1.0f, m_cellH = 1.0f;
    int32_t m_cols = 0, m_rows = 0;
    struct CellEnd
    {
        OrderPoint point;
        Index end;
    };
    std::vector<Index> m_cellStart;
    std::vector<CellEnd> m_cellEnds;  // with the point, so that far ends are passed over unread

    mutable std::vector<NearEnd> m_nearEntry;  // examine's buffer
    std::vector<Index> m_queue;
    std::size_t m_queueHead = 0;
    std::vector<uint8_t> m_waiting;
};

}  // namespace rvsvgcore
