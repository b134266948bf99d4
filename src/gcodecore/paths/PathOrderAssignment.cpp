#include "gcodecore/paths/PathOrderAssignment.h"

#include "gcodecore/paths/LargeTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <queue>

namespace rvsvgcore {

namespace {

using Index = uint32_t;
constexpr Index kNone = std::numeric_limits<Index>::max();

// The entries an exit may be assigned: this many nearest ones, plus the next
// run of the given order and the free end. Fewer let far exits take poor
// entries (six cost a few percent of travel on random strokes); more slow the
// auction.
constexpr std::size_t kNearest = 8;
// About this many entries share a cell of the lookup grid.
constexpr double kEntriesPerCell = 3.0;
// A look reads at most this many entries: where strokes crowd onto one spot,
// reading them all for every exit would make the work grow with the square
// of their number. Entries that many apart are as good as each other.
constexpr std::size_t kMaxEntriesReadPerLook = 256;
// Nor does it go more rings of cells out than this, so that an exit far from
// every entry costs no more than one among them.
constexpr int32_t kMaxRings = 16;

// The auction's steps: the first is twice the mean distance from an exit to
// its nearest entry, each later one a tenth of the one before. The last step
// bounds how far the assignment may be from the least travel (a step per
// run). Two steps are taken; finer ones cost bids and gain less than half a
// percent on many runs, but on few runs they are cheap, and they are taken
// there until the steps of all runs add up to less than one mean gap.
constexpr int kAuctionPhases = 2;
constexpr int kMaxAuctionPhases = 6;
constexpr std::size_t kMaxRunsForFinerSteps = 4096;
constexpr double kFirstStep = 2.0;
constexpr double kStepShrink = 10.0;
// No step is smaller than this (millimetres): on coinciding ends every
// distance is 0, and the step alone drives the bids.
constexpr double kMinStep = 1e-4;
// Bids allowed per run over all phases, about four times what spread
// strokes take.
constexpr std::size_t kMaxBidsPerRun = 160;
// Beyond this many runs the prices have to spread over so many of them that
// the bids per run keep growing: at a million random strokes the assignment
// takes longer than the whole tournament. Such orders are left to the local
// moves.
constexpr std::size_t kMaxRuns = 300000;

double gapLength(const OrderPoint &from, const OrderPoint &to)
{
    // As the order's stats measure a pen-up move.
    const float dx = to[0] - from[0];
    const float dy = to[1] - from[1];
    return std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
}

bool finite(const OrderPoint &p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]);
}

struct Choice
{
    Index entry;
    float cost;
};

// The runs' entries bucketed in a uniform grid over every end, entries and
// exits alike, so that no exit looks from outside it. Entries are numbered
// by their place in the grid, cell by cell: runs whose entries lie near each
// other get near numbers, and the assignment's tables are read close by.
class EntryGrid
{
public:
    explicit EntryGrid(std::span<const ImprovementRun> runs)
    {
        const RunEndGridShape shape = RunEndGridShape::over(runs, double(runs.size()) / kEntriesPerCell);
        m_cols = shape.cols;
        m_rows = shape.rows;
        m_originX = shape.originX;
        m_originY = shape.originY;
        m_cellW = shape.cellW;
        m_cellH = shape.cellH;

        const std::size_t cells = static_cast<std::size_t>(m_cols) * static_cast<std::size_t>(m_rows);
        m_cellStart.assign(cells + 1, 0);
        LargeTable<Index> cellOf(runs.size());
        for (std::size_t r = 0; r < runs.size(); ++r) {
            cellOf[r] = cellAt(runs[r].entry);
            ++m_cellStart[cellOf[r] + 1];
        }
        for (std::size_t c = 0; c < cells; ++c)
            m_cellStart[c + 1] += m_cellStart[c];
        m_entries.resize(runs.size());
        m_runs.resize(runs.size());
        LargeTable<Index> fill(m_cellStart.begin(), m_cellStart.end() - 1);
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const Index at = fill[cellOf[r]]++;
            m_entries[at] = runs[r].entry;
            m_runs[at] = static_cast<Index>(r);
        }
    }

    // The run whose entry has number `entry`.
    Index runOf(Index entry) const { return m_runs[entry]; }

    // The numbers of the kNearest entries nearest to p other than `own`,
    // nearest first, into `out` (fewer when there are fewer), among the
    // first kMaxEntriesReadPerLook read.
    void nearest(const OrderPoint &p, Index own, std::vector<Index> &out) const
    {
        NearestEntries nearest(p, own);
        const Index cell = cellAt(p);
        const auto col = static_cast<int32_t>(cell % static_cast<Index>(m_cols));
        const auto row = static_cast<int32_t>(cell / static_cast<Index>(m_cols));
        // First the 3 × 3 cells around p, a row of them at a time (one
        // stretch of the table), then ring after ring of cells, while a
        // nearer entry may lie beyond those read.
        const int32_t firstCol = std::max(col - 1, 0), lastCol = std::min(col + 1, m_cols - 1);
        for (int32_t r = std::max(row - 1, 0); r <= std::min(row + 1, m_rows - 1); ++r) {
            const std::size_t rowStart = static_cast<std::size_t>(r) * static_cast<std::size_t>(m_cols);
            nearest.read(m_entries, m_cellStart[rowStart + static_cast<std::size_t>(firstCol)],
                m_cellStart[rowStart + static_cast<std::size_t>(lastCol) + 1]);
        }
        const int32_t rings = std::min(std::max(m_cols, m_rows), kMaxRings);
        for (int32_t ring = 2; ring <= rings && !nearest.exhausted(); ++ring) {
            // Every entry of this ring lies outside the block of the rings within.
            if (nearest.full() && nearest.within(reachOutside(p, col, row, ring - 1)))
                break;
            for (int32_t r = row - ring; r <= row + ring; ++r) {
                if (r < 0 || r >= m_rows)
                    continue;
                const bool edgeRow = r == row - ring || r == row + ring;
                for (int32_t c = col - ring; c <= col + ring; c += edgeRow ? 1 : 2 * ring) {
                    if (c < 0 || c >= m_cols)
                        continue;
                    const std::size_t at = static_cast<std::size_t>(r) * static_cast<std::size_t>(m_cols)
                        + static_cast<std::size_t>(c);
                    nearest.read(m_entries, m_cellStart[at], m_cellStart[at + 1]);
                }
            }
        }
        nearest.into(out);
    }

private:
    // The nearest entries read so far in one look.
    class NearestEntries
    {
    public:
        NearestEntries(const OrderPoint &p, Index own)
            : m_p(p)
            , m_own(own)
        { }

        void read(const LargeTable<OrderPoint> &entries, Index from, Index to)
        {
            to = std::min<Index>(to, from + static_cast<Index>(m_budget));
            m_budget -= to - from;
            for (Index k = from; k < to; ++k) {
                const float dx = entries[k][0] - m_p[0];
                const float dy = entries[k][1] - m_p[1];
                const float d2 = dx * dx + dy * dy;
                if ((m_count == kNearest && !(d2 < m_d2[kNearest - 1])) || k == m_own)
                    continue;
                std::size_t slot = m_count < kNearest ? m_count++ : kNearest - 1;
                for (; slot > 0 && m_d2[slot - 1] > d2; --slot) {
                    m_d2[slot] = m_d2[slot - 1];
                    m_entry[slot] = m_entry[slot - 1];
                }
                m_d2[slot] = d2;
                m_entry[slot] = k;
            }
        }

        bool exhausted() const { return m_budget == 0; }
        bool full() const { return m_count == kNearest; }
        // No entry nearer than the farthest kept lies `reach` or more away.
        bool within(double reach) const { return reach * reach >= double(m_d2[kNearest - 1]); }

        void into(std::vector<Index> &out) const
        {
            out.insert(out.end(), m_entry.begin(), m_entry.begin() + static_cast<std::ptrdiff_t>(m_count));
        }

    private:
        OrderPoint m_p;
        Index m_own;
        std::size_t m_budget = kMaxEntriesReadPerLook;
        std::size_t m_count = 0;
        std::array<float, kNearest> m_d2 {};
        std::array<Index, kNearest> m_entry {};
    };

    Index cellAt(const OrderPoint &p) const
    {
        const double qx = (double(p[0]) - m_originX) / m_cellW;
        const double qy = (double(p[1]) - m_originY) / m_cellH;
        const auto col = qx > 0.0 ? static_cast<Index>(std::min(qx, double(m_cols - 1))) : Index {0};
        const auto row = qy > 0.0 ? static_cast<Index>(std::min(qy, double(m_rows - 1))) : Index {0};
        return row * static_cast<Index>(m_cols) + col;
    }

    // The distance from p to the outside of the block of cells within
    // `inner` cells of (col, row); nothing lies beyond the grid's sides.
    double reachOutside(const OrderPoint &p, int32_t col, int32_t row, int32_t inner) const
    {
        constexpr double kBeyond = std::numeric_limits<double>::infinity();
        const double left
            = col - inner <= 0 ? kBeyond : double(p[0]) - (m_originX + double(col - inner) * m_cellW);
        const double right = col + inner >= m_cols - 1
            ? kBeyond
            : m_originX + double(col + inner + 1) * m_cellW - double(p[0]);
        const double bottom
            = row - inner <= 0 ? kBeyond : double(p[1]) - (m_originY + double(row - inner) * m_cellH);
        const double top = row + inner >= m_rows - 1
            ? kBeyond
            : m_originY + double(row + inner + 1) * m_cellH - double(p[1]);
        return std::max(0.0, std::min({left, right, bottom, top}));
    }

    double m_originX = 0.0, m_originY = 0.0;
    double m_cellW = 1.0, m_cellH = 1.0;
    int32_t m_cols = 1, m_rows = 1;
    LargeTable<Index> m_cellStart;
    LargeTable<OrderPoint> m_entries;  // by number
    LargeTable<Index> m_runs;  // by number
};

// The assignment, its cycles and their patching. A run goes by the number
// of its entry in the grid throughout; only the order handed back is in the
// caller's run indices. One more exit and entry, numbered after the runs,
// stand for the free ends of the order: the free exit leads to the run drawn
// first and the run drawn last leads to the free entry, at no cost, so that
// the cycles are those of an order with a start and an end.
class Assignment
{
public:
    Assignment(std::span<const ImprovementRun> runs, const CancelFlag *cancel)
        : m_grid(runs)
        , m_cancelled(cancel)
    {
        m_entry.resize(runs.size());
        m_exit.resize(runs.size());
        m_numberOf.resize(runs.size());
        for (Index k = 0; k < runs.size(); ++k) {
            const ImprovementRun &run = runs[m_grid.runOf(k)];
            m_entry[k] = run.entry;
            m_exit[k] = run.exit;
            m_numberOf[m_grid.runOf(k)] = k;
        }
    }

    bool build(std::vector<Index> &order)
    {
        if (!chooseEntries() || !auction() || !patchCycles())
            return false;
        order.clear();
        order.reserve(runCount());
        for (Index k = m_successor[freeEnd()]; k != freeEnd(); k = m_successor[k])
            order.push_back(m_grid.runOf(k));
        return true;
    }

private:
    double cost(Index exitOf, Index entryOf) const
    {
        if (exitOf == freeEnd() || entryOf == freeEnd())
            return 0.0;
        return gapLength(m_exit[exitOf], m_entry[entryOf]);
    }

    std::size_t runCount() const { return m_entry.size(); }
    // The runs and the free end.
    std::size_t size() const { return m_entry.size() + 1; }
    Index freeEnd() const { return static_cast<Index>(m_entry.size()); }

    bool chooseEntries()
    {
        m_choiceStart.assign(size() + 1, 0);
        m_choices.clear();
        m_choices.reserve(runCount() * (kNearest + 3));
        std::vector<Index> near;
        for (Index k = 0; k < runCount(); ++k) {
            if (m_cancelled())
                return false;
            near.clear();
            m_grid.nearest(m_exit[k], k, near);
            // The entry of the next run in the given order, or for the last
            // the free entry: through these alone every run is reached.
            const Index run = m_grid.runOf(k);
            const Index next = run + 1 == runCount() ? freeEnd() : m_numberOf[run + 1];
            if (std::find(near.begin(), near.end(), next) == near.end())
                near.push_back(next);
            if (next != freeEnd())
                near.push_back(freeEnd());
            for (const Index entry : near)
                m_choices.push_back({entry, static_cast<float>(cost(k, entry))});
            m_choiceStart[k + 1] = static_cast<Index>(m_choices.size());
        }
        // The order may start at any run (choices read by the patching only).
        for (Index entry = 0; entry < runCount(); ++entry)
            m_choices.push_back({entry, 0.0f});
        m_choiceStart[freeEnd() + 1] = static_cast<Index>(m_choices.size());
        return true;
    }

    // Forward auction with shrinking steps: an unassigned exit bids for the
    // choice of least cost plus price and raises its price by how much it
    // beats the second best, plus the step; whoever held it bids again.
    // After each step but the first, only the exits whose entry is no longer
    // within a step of their best bid again.
    bool auction()
    {
        double meanNearest = 0.0;
        for (Index k = 0; k < runCount(); ++k) {
            float nearest = std::numeric_limits<float>::max();
            for (Index c = m_choiceStart[k]; c < m_choiceStart[k + 1]; ++c) {
                if (m_choices[c].entry != freeEnd())
                    nearest = std::min(nearest, m_choices[c].cost);
            }
            meanNearest += double(nearest);
        }
        meanNearest /= double(runCount());
        m_price.assign(size(), 0.0f);
        m_owner.assign(size(), kNone);
        m_successor.assign(size(), kNone);
        std::vector<Index> waiting;
        waiting.reserve(size());
        std::size_t bidsLeft = kMaxBidsPerRun * runCount();
        float step = static_cast<float>(std::max(meanNearest * kFirstStep, kMinStep));
        const auto finer = [&](int phase) {
            if (phase < kAuctionPhases)
                return true;
            return phase < kMaxAuctionPhases && runCount() <= kMaxRunsForFinerSteps
                && double(step) * double(runCount()) * kStepShrink > meanNearest && step > float(kMinStep);
        };
        for (int phase = 0; finer(phase);
             ++phase, step = std::max(step / float(kStepShrink), float(kMinStep))) {
            waiting.clear();
            // Popped from the back: the first bids first.
            for (Index k = static_cast<Index>(runCount()); k-- > 0;) {
                if (m_successor[k] != kNone && valueOf(k, m_successor[k]) <= bestValue(k) + step)
                    continue;
                if (m_successor[k] != kNone)
                    m_owner[m_successor[k]] = kNone;
                m_successor[k] = kNone;
                waiting.push_back(k);
            }
            while (!waiting.empty()) {
                if (bidsLeft-- == 0 || m_cancelled())
                    return false;
                const Index bidder = waiting.back();
                waiting.pop_back();
                float best = std::numeric_limits<float>::infinity();
                float second = best;
                Index wanted = kNone;
                // Without branches: which choice wins is not to be guessed.
                for (Index c = m_choiceStart[bidder]; c < m_choiceStart[bidder + 1]; ++c) {
                    const Choice &choice = m_choices[c];
                    const float value = choice.cost + m_price[choice.entry];
                    second = std::min(second, std::max(best, value));
                    wanted = value < best ? choice.entry : wanted;
                    best = std::min(best, value);
                }
                if (wanted == kNone)
                    return false;  // distances too large to compare
                m_price[wanted] += (std::isfinite(second) ? second - best : 0.0f) + step;
                const Index outbid = m_owner[wanted];
                if (outbid != kNone) {
                    m_successor[outbid] = kNone;
                    waiting.push_back(outbid);
                }
                m_owner[wanted] = bidder;
                m_successor[bidder] = wanted;
            }
        }
        // The runs take all entries but one, which starts the order. The free
        // exit, at no cost to any entry, bids for none: one left over at the
        // lowest price is what its bid would have won.
        const Index first
            = static_cast<Index>(std::find(m_owner.begin(), m_owner.end(), kNone) - m_owner.begin());
        m_owner[first] = freeEnd();
        m_successor[freeEnd()] = first;
        return true;
    }

    float valueOf(Index exit, Index entry) const
    {
        for (Index c = m_choiceStart[exit]; c < m_choiceStart[exit + 1]; ++c) {
            if (m_choices[c].entry == entry)
                return m_choices[c].cost + m_price[entry];
        }
        return std::numeric_limits<float>::infinity();
    }

    float bestValue(Index exit) const
    {
        float best = std::numeric_limits<float>::infinity();
        for (Index c = m_choiceStart[exit]; c < m_choiceStart[exit + 1]; ++c)
            best = std::min(best, m_choices[c].cost + m_price[m_choices[c].entry]);
        return best;
    }

    // Joins the cycles of the assignment two at a time: exits i and j of
    // different cycles swap the entries they lead to, which makes one cycle
    // of the two. Cheapest joins first, each one's cost taken afresh when
    // its turn comes; pairs come from the exits' choices.
    bool patchCycles()
    {
        LargeTable<Index> cycle(size(), kNone);
        Index cycles = 0;
        for (Index r = 0; r < size(); ++r) {
            if (cycle[r] != kNone)
                continue;
            for (Index k = r; cycle[k] == kNone; k = m_successor[k])
                cycle[k] = cycles;
            ++cycles;
        }
        if (cycles == 1)
            return true;
        LargeTable<Index> predecessor(size());
        for (Index r = 0; r < size(); ++r)
            predecessor[m_successor[r]] = r;
        LargeTable<Index> parent(cycles);
        std::iota(parent.begin(), parent.end(), Index {0});
        const auto root = [&](Index c) {
            while (parent[c] != c)
                c = parent[c] = parent[parent[c]];
            return c;
        };
        const auto joinCost = [&](Index i, Index j) {
            return cost(i, m_successor[j]) + cost(j, m_successor[i]) - cost(i, m_successor[i])
                - cost(j, m_successor[j]);
        };
        struct Join
        {
            double cost;
            Index i;
            Index j;
            bool operator>(const Join &other) const
            {
                if (cost != other.cost)
                    return cost > other.cost;
                return i != other.i ? i > other.i : j > other.j;
            }
        };
        std::priority_queue<Join, std::vector<Join>, std::greater<Join>> joins;
        // Every exit offers its cheapest join at first; should those run out
        // while cycles remain, every pair its choices give, which always
        // reaches all of them through the given order's next runs.
        const auto offer = [&](bool everyPair) {
            std::vector<Join> offered;
            for (Index i = 0; i < size(); ++i) {
                Join cheapest {std::numeric_limits<double>::infinity(), i, kNone};
                const Index own = root(cycle[i]);
                const double held = cost(i, m_successor[i]);
                for (Index k = m_choiceStart[i]; k < m_choiceStart[i + 1]; ++k) {
                    const Index entry = m_choices[k].entry;
                    if (root(cycle[entry]) == own)
                        continue;
                    // joinCost (i, j), with the distances known here not taken again.
                    const Index j = predecessor[entry];
                    const Join join {
                        double(m_choices[k].cost) + cost(j, m_successor[i]) - held - cost(j, entry), i, j};
                    if (everyPair)
                        offered.push_back(join);
                    else if (join.cost < cheapest.cost)
                        cheapest = join;
                }
                if (!everyPair && cheapest.j != kNone)
                    offered.push_back(cheapest);
            }
            joins = decltype(joins)(std::greater<Join>(), std::move(offered));
        };
        offer(false);
        bool everyPairOffered = false;
        while (cycles > 1) {
            if (m_cancelled())
                return false;
            if (joins.empty()) {
                if (everyPairOffered)
                    return false;
                offer(true);
                everyPairOffered = true;
                continue;
            }
            const Join join = joins.top();
            joins.pop();
            const Index a = root(cycle[join.i]);
            const Index b = root(cycle[join.j]);
            if (a == b)
                continue;
            const double now = joinCost(join.i, join.j);
            if (now > join.cost && !joins.empty() && now > joins.top().cost) {
                joins.push({now, join.i, join.j});
                continue;
            }
            std::swap(m_successor[join.i], m_successor[join.j]);
            predecessor[m_successor[join.i]] = join.i;
            predecessor[m_successor[join.j]] = join.j;
            parent[a] = b;
            --cycles;
        }
        return true;
    }

    const EntryGrid m_grid;
    CancelPoll m_cancelled;
    LargeTable<OrderPoint> m_entry;  // of every run, by number
    LargeTable<OrderPoint> m_exit;
    LargeTable<Index> m_numberOf;  // of every run, by the caller's index
    LargeTable<Index> m_choiceStart;  // per exit, into m_choices
    LargeTable<Choice> m_choices;
    LargeTable<float> m_price;  // per entry
    LargeTable<Index> m_owner;  // per entry: the exit assigned to it
    LargeTable<Index> m_successor;  // per exit: the entry it is assigned
};

}  // namespace

bool assignmentOrder(
    std::span<const ImprovementRun> runs, std::vector<uint32_t> &order, const CancelFlag *cancel)
{
    order.clear();
    if (runs.size() < 2 || runs.size() > kMaxRuns)
        return false;
    if (!std::all_of(runs.begin(), runs.end(),
            [](const ImprovementRun &run) { return finite(run.entry) && finite(run.exit); }))
        return false;
    Assignment assignment(runs, cancel);
    if (assignment.build(order))
        return true;
    order.clear();
    return false;
}

}  // namespace rvsvgcore
