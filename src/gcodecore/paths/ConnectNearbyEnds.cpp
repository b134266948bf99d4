#include "gcodecore/paths/ConnectNearbyEnds.h"

#include "gcodecore/paths/JoinEndIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace rvsvgcore {

namespace {

bool separated(const BoxTreeNode &node, float minX, float minY, float maxX, float maxY)
{
    return node.minX > maxX || minX > node.maxX || node.minY > maxY || minY > node.maxY;
}

bool separated(const BoxEntry &entry, float minX, float minY, float maxX, float maxY)
{
    return entry.minX > maxX || minX > entry.maxX || entry.minY > maxY || minY > entry.maxY;
}

// Path indices fit 32 bits (the end index numbers ends in 32 bits), which
// halves the per-path tables.
using PathIndex = uint32_t;
constexpr PathIndex kNone = std::numeric_limits<PathIndex>::max();

using Point = std::array<float, 2>;

float distance2(const Point &p, const Point &q)
{
    const float dx = p[0] - q[0];
    const float dy = p[1] - q[1];
    return dx * dx + dy * dy;
}

// The working state of one join: chains as successor/predecessor tables, a
// union-find over chain membership whose roots know the chain's ends, and
// used bits per end-point id. Free ends are found through a grid index that
// drops them as they are used.
class Joiner
{
public:
    Joiner(const std::vector<WorkingPath> &paths, const ConnectEndsParams &params)
        : m_paths(paths)
        , m_n(paths.size())
        , m_allowReverse(params.allowReverse)
        , m_tolerance(params.tolerance)
        , m_tol2(params.tolerance * params.tolerance)
        , m_tieWindow(0.01f * m_tol2)
        , m_searchD2(1.1f * m_tol2)
        , m_searchReach(std::sqrt(1.1) * double(params.tolerance))
        , m_fetchAhead(m_n >= kFetchAheadPaths)
        , m_points(2 * m_n)
        , m_links(m_n)
        , m_reversed(m_n, false)
        , m_closed(m_n, false)
        , m_used(2 * m_n, false)
        , m_settled(m_n, false)
        , m_chains(m_n)
        , m_scans(2 * m_n)
        , m_cancelled(params.cancel)
    {
        for (PathIndex i = 0; i < m_n; ++i)
            m_links[i].parent = i;
        for (PathIndex i = 0; i < m_n; ++i) {
            m_points[2 * i] = paths[i].start;
            m_points[2 * i + 1] = paths[i].end;
            m_closed[i] = paths[i].closed;
            const float chord = ownChord(i);
            m_chains[i] = {i, i, 1, chord, 0, true, double(chord)};
        }
    }

    // False when every path is closed: then nothing can join.
    bool buildIndex()
    {
        if (std::all_of(m_paths.begin(), m_paths.end(), [](const WorkingPath &p) { return p.closed; }))
            return false;
        m_index.emplace(m_paths, m_tolerance);
        findNeighbours();
        return true;
    }

    // False when cancelled.
    bool joinAll()
    {
        for (PathIndex i = 0; i < m_n; ++i) {
            if (m_cancelled())
                return false;
            if (m_fetchAhead)
                fetchAhead(i);
            if (settled(i))
                continue;
            m_settled[i] = true;
            // A chain that closed on itself takes no further joins: a path
            // placed before or after it would sit inside the loop.
            if (chainClosed(i) || leftQuiet(rootCompressing(i)))
                continue;
            extendChain(i, true);
            if (chainClosed(i))
                continue;
            extendChain(i, false);
            if (!chainClosed(i))
                noteQuiet(rootCompressing(i));
        }
        return !m_cancelled();
    }

    // Most paths the loop visits lie in a chain already built, and the visit
    // is a string of lookups each waiting on the one before (the path's
    // root, the chain's ends, their points and scan records) far apart in
    // tables no cache holds. They are asked for a few paths ahead, one step
    // of the string per distance; a guess gone stale only wastes the fetch.
    // Both free ends count: a chain is searched from its exit, then from its
    // entry.
    void fetchAhead(PathIndex i) const
    {
        constexpr PathIndex kRootDistance = 8, kEndsDistance = 4, kCellsDistance = 2, kStacksDistance = 1;
        // Only the ends a search will be made from.
        const auto forEachFreeEnd = [&](PathIndex j, auto &&visit) {
            if (settled(j))
                return;
            const PathIndex parent = m_links[j].parent;
            if (m_links[parent].parent != parent || m_closed[m_chains[parent].first] || leftQuiet(parent))
                return;
            for (const uint64_t id : {exitId(m_chains[parent].last), entryId(m_chains[parent].first)}) {
                if (hasNeighbour(id))
                    visit(id);
            }
        };
        if (i + kStacksDistance < m_n) {
            // An end never searched from will be: the stacks around it,
            // unless one of its choices settles the search.
            forEachFreeEnd(i + kStacksDistance, [&](uint64_t id) {
                if (m_scans[id].failedAt == 0 && !choiceFree(id))
                    m_index->fetchStacksAround(pointOf(id), m_searchReach);
            });
        }
        if (i + kCellsDistance < m_n) {
            // Its cells, or what its choice reads; one searched before asks
            // its cell's change stamp.
            forEachFreeEnd(i + kCellsDistance, [&](uint64_t id) {
                if (m_scans[id].failedAt != 0)
                    m_index->fetchChange(pointOf(id));
                else if (!fetchChoice(id))
                    m_index->fetchCellsAround(pointOf(id), m_searchReach);
            });
        }
        if (i + kRootDistance < m_n && !settled(i + kRootDistance)) {
            const PathIndex parent = m_links[i + kRootDistance].parent;
            __builtin_prefetch(&m_links[parent]);
            __builtin_prefetch(&m_chains[parent]);
        }
        if (i + kEndsDistance < m_n && !settled(i + kEndsDistance)) {
            const PathIndex parent = m_links[i + kEndsDistance].parent;
            if (m_links[parent].parent != parent || leftQuiet(parent))
                return;
            const PathIndex first = m_chains[parent].first, last = m_chains[parent].last;
            const uint64_t entry = entryId(first), exit = exitId(last);
            __builtin_prefetch(&pointOf(entry));
            __builtin_prefetch(&pointOf(exit));
            __builtin_prefetch(&m_scans[entry]);
            __builtin_prefetch(&m_scans[exit]);
            __builtin_prefetch(&m_neighbours[entry / 64]);
            __builtin_prefetch(&m_neighbours[exit / 64]);
        }
    }

    // Puts `paths`, the vector joined, in chain order: chains by their lowest
    // index, each from its first path to its last. The order is worked out
    // first and then applied in place cycle by cycle, so the paths are never
    // held twice.
    void emitInto(std::vector<WorkingPath> &paths) const
    {
        LargeTable<PathIndex> source(m_n);  // per place: the path that moves there
        // Per place: link bits, plus 4 when closed; noted while each chain is
        // walked, so no path's records are looked up again at random.
        LargeTable<uint8_t> flags(m_n);
        placeChains(source, flags);
        const auto place = [&](PathIndex k, const WorkingPath &path) {
            paths[k] = path;
            paths[k].link = flags[k] & 3;
            paths[k].closed = (flags[k] & 4) != 0;
        };
        // A large set is gathered from a copy in huge pages: each read of a
        // cycle waits on the one before, the gather's reads overlap, and are
        // asked for a few places ahead.
        if (m_n * sizeof(WorkingPath) >= LargeTableAllocator<WorkingPath>::kHugePage) {
            const LargeTable<WorkingPath> before(paths.begin(), paths.end());
            constexpr PathIndex kAhead = 16;
            for (PathIndex k = 0; k < m_n; ++k) {
                if (k + kAhead < m_n)
                    __builtin_prefetch(&before[source[k + kAhead]]);
                place(k, before[source[k]]);
            }
            return;
        }
        std::vector<bool> done(m_n, false);
        for (PathIndex j = 0; j < m_n; ++j) {
            if (done[j])
                continue;
            const WorkingPath held = paths[j];
            PathIndex k = j;
            for (; source[k] != j; k = source[k]) {
                place(k, paths[source[k]]);
                done[k] = true;
            }
            place(k, held);
            done[k] = true;
        }
    }

private:
    // An end's choice: the end a search from it takes for as long as that
    // end is free, qualifies and lies on another chain. Its first choice is
    // noted before any end is used, where that end is one of its stack,
    // nearer than the tolerance, and every other end such a search may meet
    // (of its kinds, used or not) lies farther by a tie or more. The rule
    // takes the nearest end by more than a tie whatever else is there, so the
    // ends used since and the chord sums can't change it. The second is the
    // same among the ends apart from the first, for when the first can't be
    // taken. Most searches where ends crowd are settled so, with no walk over
    // the stacks around.
    static constexpr uint32_t kNoChoice = (uint32_t {1} << 31) - 1;
    struct Choice
    {
        uint32_t end : 31 = kNoChoice;
        // Whether no other end such a search may take lies within the
        // tolerance: while this one and those before can't be taken, nothing can.
        uint32_t alone : 1 = 0;
        uint32_t stack = 0;  // its stack, of that end alone
    };
    // Per end id, side by side, as a search from it reads them all.
    struct EndScan
    {
        // The change stamp current when a scan from it last found no other
        // chain, 0 when none did. Stamps start at 1 and grow with each turn
        // that lets a free end qualify.
        uint32_t failedAt = 0;
        std::array<Choice, 2> choices;  // the first one kNoChoice when it has none
    };

    // Fills, per place of the output, the path that goes there and its flags
    // (link bits, plus 4 when closed): chains by their lowest path, each from
    // its first path to its last. Each chain's places follow from the sizes
    // of the chains before it, so several chains are walked side by side: a
    // walk's every step waits on the link of the step before, far away in a
    // table no cache holds once it is large, and the walks' waits overlap.
    void placeChains(LargeTable<PathIndex> &source, LargeTable<uint8_t> &flags) const
    {
        struct Walk
        {
            PathIndex path = kNone;  // the next path to place, kNone when done
            PathIndex first = kNone;
            PathIndex place = 0;
        };
        constexpr std::size_t kWalks = 16;
        constexpr PathIndex kRecordsAhead = 8;
        std::array<Walk, kWalks> walks {};
        std::vector<bool> started(m_n, false);  // per chain root
        PathIndex nextRoot = 0;  // paths below it have their chain started
        PathIndex nextPlace = 0;
        const auto placePath = [&](PathIndex place, PathIndex p, bool first) {
            source[place] = p;
            flags[place]
                = static_cast<uint8_t>((m_reversed[p] ? 1 : 0) + (first ? 0 : 2) + (m_closed[p] ? 4 : 0));
        };
        // The next chain by lowest path, false when none is left. A path
        // that stands alone is placed at once, with no look at the tables
        // of its chain.
        const auto startChain = [&](Walk &walk) {
            for (; nextRoot < m_n; ++nextRoot) {
                // The chain records a few paths on are asked for ahead.
                if (nextRoot + kRecordsAhead < m_n) {
                    const PathIndex parent = m_links[nextRoot + kRecordsAhead].parent;
                    __builtin_prefetch(&m_links[parent]);
                    __builtin_prefetch(&m_chains[parent]);
                }
                if (m_links[nextRoot].next == kNone && m_links[nextRoot].prev == kNone) {
                    placePath(nextPlace++, nextRoot, true);
                    continue;
                }
                const PathIndex r = root(nextRoot);
                if (started[r])
                    continue;
                started[r] = true;
                walk = {m_chains[r].first, m_chains[r].first, nextPlace};
                nextPlace += m_chains[r].size;
                ++nextRoot;
                return true;
            }
            return false;
        };
        std::size_t active = 0;
        while (active < kWalks && startChain(walks[active]))
            ++active;
        while (active > 0) {
            for (std::size_t w = 0; w < active;) {
                Walk &walk = walks[w];
                const PathIndex p = walk.path;
                placePath(walk.place++, p, p == walk.first);
                walk.path = m_links[p].next;
                if (walk.path != kNone || startChain(walk)) {
                    ++w;
                    continue;
                }
                // No chain is left to start: the last walk takes this one's place.
                walk = walks[--active];
            }
        }
    }

    // Whether the chain of path i, visited now, is known to take no more
    // joins, so that the visit can pass it by without a look at its records,
    // which lie wherever the chain was built. Without reversal, a visit leaves
    // its chain with no other chain within reach of either free end and not
    // closable, and nothing that happens later can change either: ends are
    // only used up and no chain turns round. Every path in that chain was
    // visited before or joined in the visit, and is so marked. (With
    // reversal, a chain turned near one of its ends may let it join again:
    // the change stamps tell.)
    bool settled(PathIndex i) const { return !m_allowReverse && m_settled[i]; }

    // With reversal, whether the chain at root r was left by a visit with no
    // join at either end and open, and no chain has turned since in a way
    // that lets an end qualify: its ends can't have found anything since.
    // Ends are only used up, the chain itself is as it was (a link clears
    // the note), and a turn that lets no end qualify finds less, never more.
    // Most paths are visited after their chain was built and left so.
    bool leftQuiet(PathIndex r) const { return m_allowReverse && m_chains[r].quietAt == m_changeStamp; }
    void noteQuiet(PathIndex r)
    {
        if (m_allowReverse)
            m_chains[r].quietAt = m_changeStamp;
    }

    // Notes, for each end, whether another end that a search from it may
    // take lies within the tolerance (its own path's other end may count).
    // Ends are only ever used up, so a search from an end with none never
    // finds a chain and is skipped: most ends where strokes lie apart. Notes
    // too each end's choices (Choice). Worked out stack by stack in the
    // index's order, where the stacks around one lie close together, while
    // the searches the loop makes in the paths' order each wait on memory
    // far from the last.
    void findNeighbours()
    {
        // A bit each, in a table whose words can be asked for ahead.
        // Hashed cells, where ends lie far apart, are as slow to walk in
        // order as at random: there every end is searched from.
        m_neighbours.assign((2 * m_n + 63) / 64, m_index->flat() ? 0 : ~uint64_t {0});
        if (!m_index->flat())
            return;
        const LargeTable<StackSurvey> survey = surveyStacks();
        // The choices are written by end id, far apart: asked for ahead.
        constexpr uint32_t kChoicesAhead = 16;
        const bool fetchChoices = m_scans.size() * sizeof(EndScan) >= LargeTableAllocator<EndScan>::kHugePage;
        for (uint32_t s = 0; s < survey.size(); ++s) {
            if (fetchChoices && s + kChoicesAhead < survey.size())
                __builtin_prefetch(&m_scans[m_index->stack(s + kChoicesAhead).firstId], 1);
            const StackSurvey &found = survey[s];
            // Without reversal a start is only ever searched from for an end
            // to follow, an end for a start; with it, the ends of a stack of
            // several take each other.
            if (!(found.nearest[0] < m_tol2) && !(m_allowReverse && m_index->severalEnds(s)))
                continue;
            const EndStack &stack = m_index->stack(s);
            for (uint32_t position = stack.first; position < stack.end; ++position) {
                const uint64_t id = m_index->member(position);
                m_neighbours[id / 64] |= uint64_t {1} << (id % 64);
            }
            if (m_index->severalEnds(s))
                continue;
            // A stack of one end, nearest to a stack of one end by more than
            // a tie; and, for when that one can't be taken, the next.
            EndScan &scan = m_scans[stack.firstId];
            const std::array<float, 3> &d2 = found.nearest;
            for (std::size_t k = 0; k < scan.choices.size(); ++k) {
                const uint32_t t = found.nearestStacks[k];
                if (!(d2[k] < m_tol2) || m_index->severalEnds(t)
                    || std::fabs(d2[k + 1] - d2[k]) < m_tieWindow)
                    break;
                scan.choices[k] = {m_index->stack(t).firstId, d2[k + 1] >= m_tol2, t};
            }
        }
    }

    // What a walk over every pair of stacks finds of each, before any end is
    // used: of the ends a search from it may take, the three nearest
    // distances, and the stacks of the two nearest (ends farther than a tie
    // past the tolerance count as infinitely far). Its own path's other end
    // counts: where that is a choice, or within a tie of one, the search
    // scans.
    struct StackSurvey
    {
        std::array<float, 3> nearest {std::numeric_limits<float>::infinity(),
            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
        std::array<uint32_t, 2> nearestStacks {JoinEndIndex::kNoStack, JoinEndIndex::kNoStack};
    };
    LargeTable<StackSurvey> surveyStacks() const
    {
        const JoinEndIndex &index = *m_index;
        LargeTable<StackSurvey> survey(index.stackCount());
        const auto meet = [](StackSurvey &at, float d2, uint32_t t) {
            std::array<float, 3> &n = at.nearest;
            if (d2 < n[1]) {
                n[2] = n[1];
                if (d2 < n[0]) {
                    n[1] = n[0];
                    at.nearestStacks[1] = at.nearestStacks[0];
                    n[0] = d2;
                    at.nearestStacks[0] = t;
                } else {
                    n[1] = d2;
                    at.nearestStacks[1] = t;
                }
            } else {
                n[2] = std::min(n[2], d2);
            }
        };
        // Ends farther than this neither come near nor tie with an end
        // nearer than the tolerance, whatever the rounding.
        const float keep = 1.02f * m_tol2;
        const bool reverse = m_allowReverse;
        index.forEachStackWithLaterNear(1.011 * double(m_tolerance),
            [&](uint32_t s, std::span<const std::pair<uint32_t, uint32_t>> runs) {
                const EndStack &stack = index.stack(s);
                const Point p = stack.point;
                const bool isEnd = stack.isEnd;
                // What this stack meets is kept apart from the table until its
                // walk ends: the compiler can't tell the places apart.
                StackSurvey mine = survey[s];
                // The reach by the other's kind: none for a kind a search from
                // here never takes. Looked up, not branched on: the kinds lie mixed.
                const std::array<float, 2> reachFor {
                    reverse || isEnd ? keep : 0.0f, reverse || !isEnd ? keep : 0.0f};
                // The stacks within reach are noted first and met after: which
                // of them are is a coin toss a branch would mostly lose.
                constexpr std::size_t kSurveyBatch = 32;
                std::array<uint32_t, kSurveyBatch> within;
                std::array<float, kSurveyBatch> withinD2;
                std::size_t count = 0;
                const auto meetWithin = [&] {
                    for (std::size_t k = 0; k < count; ++k) {
                        meet(mine, withinD2[k], within[k]);
                        meet(survey[within[k]], withinD2[k], s);
                    }
                    count = 0;
                };
                for (const auto &[from, to] : runs) {
                    for (uint32_t t = from; t < to; ++t) {
                        const EndStack &other = index.stack(t);
                        const float d2 = distance2(p, other.point);
                        within[count] = t;
                        withinD2[count] = d2;
                        count += d2 < reachFor[other.isEnd] ? 1 : 0;
                        if (count == kSurveyBatch)
                            meetWithin();
                    }
                }
                meetWithin();
                survey[s] = mine;
            });
        return survey;
    }

    bool hasNeighbour(uint64_t id) const { return (m_neighbours[id / 64] >> (id % 64) & 1) != 0; }

    struct Candidate
    {
        PathIndex path = kNone;
        bool isEnd = false;
    };

    PathIndex root(PathIndex i) const
    {
        while (m_links[i].parent != i)
            i = m_links[i].parent;
        return i;
    }

    PathIndex rootCompressing(PathIndex i)
    {
        while (m_links[i].parent != i) {
            m_links[i].parent = m_links[m_links[i].parent].parent;
            i = m_links[i].parent;
        }
        return i;
    }

    bool chainClosed(PathIndex i) { return m_closed[m_chains[rootCompressing(i)].first]; }

    // Whether the path is a chain of its own: never linked, as links stay.
    bool standsAlone(PathIndex p) const { return m_links[p].next == kNone && m_links[p].prev == kNone; }
    // The chord of a path, as its chain's chord sum starts out.
    float ownChord(PathIndex p) const
    {
        return static_cast<float>(chordLength(m_points[2 * p], m_points[2 * p + 1]));
    }

    // The path of an end id; ids of ends follow those of starts.
    PathIndex pathOf(uint64_t id) const { return static_cast<PathIndex>(id >= m_n ? id - m_n : id); }
    uint64_t entryId(PathIndex p) const { return m_reversed[p] ? m_n + p : p; }
    uint64_t exitId(PathIndex p) const { return m_reversed[p] ? p : m_n + p; }
    const Point &pointOf(uint64_t id) const { return m_points[id >= m_n ? 2 * (id - m_n) + 1 : 2 * id]; }

    // Sum of the chain's chord lengths, first path to last, rounded to float
    // after every addition; cached per chain until the chain changes.
    float chordSum(PathIndex path)
    {
        const PathIndex r = rootCompressing(path);
        if (m_chains[r].chordKnown)
            return m_chains[r].chordSum;
        float sum = 0.0f;
        for (PathIndex p = m_chains[r].first; p != kNone; p = m_links[p].next)
            sum = static_cast<float>(double(sum) + chordLength(m_points[2 * p], m_points[2 * p + 1]));
        m_chains[r].chordSum = sum;
        m_chains[r].chordKnown = true;
        return sum;
    }

    void reverseChain(PathIndex path)
    {
        const PathIndex r = rootCompressing(path);
        // A path that stands alone is its chain's first and last: those
        // records are not looked up.
        const bool alone = standsAlone(path);
        const PathIndex first = alone ? path : m_chains[r].first, last = alone ? path : m_chains[r].last;
        const std::array<uint64_t, 2> ends {entryId(first), exitId(last)};
        for (PathIndex p = first; p != kNone;) {
            const PathIndex following = m_links[p].next;
            m_reversed[p] = !m_reversed[p];
            std::swap(m_links[p].next, m_links[p].prev);
            p = following;
        }
        if (!alone)
            std::swap(m_chains[r].first, m_chains[r].last);
        m_chains[r].chordKnown = false;
        // Each free end now enters where it left (or the other way round).
        // One that qualifies only now may be found by a search near it that
        // found nothing: the cells around are stamped. One that qualified
        // no longer does, which finds less, never more: so turning a path
        // that stands alone, as most turns do, stamps nothing.
        bool stamped = false;
        for (std::size_t k = 0; k < ends.size(); ++k) {
            if (!qualifies(k == 0 ? first : last))
                continue;
            if (!stamped) {
                ++m_changeStamp;
                stamped = true;
            }
            m_index->noteChange(pointOf(ends[k]), m_searchReach, m_changeStamp);
        }
    }

    // Links `after` directly behind `before`; both are ends of different chains.
    void link(PathIndex before, PathIndex after)
    {
        // Most joins take a path that stands alone, whose chain records,
        // far apart, say no more than its own: it is its first and last, of
        // size 1 and of its own chord.
        const bool beforeAlone = standsAlone(before), afterAlone = standsAlone(after);
        m_links[before].next = after;
        m_links[after].prev = before;
        PathIndex a = rootCompressing(before);
        PathIndex b = rootCompressing(after);
        const PathIndex first = beforeAlone ? before : m_chains[a].first;
        const PathIndex last = afterAlone ? after : m_chains[b].last;
        PathIndex sizeA = beforeAlone ? 1 : m_chains[a].size, sizeB = afterAlone ? 1 : m_chains[b].size;
        double lengthA = beforeAlone ? double(ownChord(before)) : m_chains[a].lengthSum;
        double lengthB = afterAlone ? double(ownChord(after)) : m_chains[b].lengthSum;
        if (sizeA < sizeB) {
            std::swap(a, b);
            std::swap(sizeA, sizeB);
            std::swap(lengthA, lengthB);
        }
        m_links[b].parent = a;
        ChainRecord &chain = m_chains[a];
        chain.first = first;
        chain.last = last;
        chain.size = sizeA + sizeB;
        chain.chordKnown = false;
        chain.lengthSum = lengthA + lengthB;
        chain.quietAt = 0;
        if (m_index->keepsJoinedApart()) {
            m_index->noteJoined(entryId(first));
            m_index->noteJoined(exitId(last));
        }
    }

    // At least the chord sum of the chain at root r, whichever way it is
    // walked: each float addition rounds by at most 2^-24 of the sum.
    double chordBound(PathIndex r) const
    {
        return m_chains[r].lengthSum * std::pow(1.0 + 0x1p-22, double(m_chains[r].size)) * (1.0 + 0x1p-40);
    }

    // At most the chord sum of the chain holding `path`; exact once known.
    double chordFloor(PathIndex path)
    {
        const PathIndex r = rootCompressing(path);
        if (m_chains[r].chordKnown)
            return double(m_chains[r].chordSum);
        return m_chains[r].lengthSum * std::pow(1.0 - 0x1p-22, double(m_chains[r].size)) * (1.0 - 0x1p-40);
    }

    // Whether a's chain has the strictly greater chord sum. The bounds settle
    // it without walking either chain unless the sums lie within rounding.
    bool longerChain(PathIndex a, PathIndex b)
    {
        const PathIndex ra = rootCompressing(a), rb = rootCompressing(b);
        if (!m_chains[ra].chordKnown || !m_chains[rb].chordKnown) {
            if (chordFloor(a) > chordBound(rb))
                return true;
            if (chordBound(ra) <= chordFloor(b))
                return false;
        }
        return chordSum(a) > chordSum(b);
    }

    void markUsed(uint64_t id)
    {
        m_used[id] = true;
        m_index->remove(id);
    }

    struct SearchResult
    {
        Candidate best;
        Candidate closing;
        // Where the best one's end sits in the index, so that using it needs no lookup.
        uint32_t bestStack = 0;
        uint32_t bestPosition = 0;
    };

    // A stack near the searched point.
    struct NearStack
    {
        uint32_t stack = 0;
        float d2 = 0.0f;
    };

    // Ends of one scan that the joining rule cannot tell apart: the same
    // distance and the same chord sum. Either the members of a stack (paths
    // that stand alone, all of the stack's chord) or one end by itself.
    struct EndGroup
    {
        float d2 = 0.0f;
        uint32_t stack = 0;
        int64_t lastId = 0;  // the group's end of highest id
        PathIndex path = 0;  // the path of one of them, for the chord sum
        bool single = false;  // one end, lastId
        float chord = 0.0f;  // the members' chord sum; one end's chain is asked when needed
    };

    // Whether group a's chord sum is strictly greater than group b's.
    bool longerGroup(const EndGroup &a, const EndGroup &b)
    {
        if (!a.single && !b.single)
            return a.chord > b.chord;
        return longerChain(a.path, b.path);
    }

    // The first end of group g whose id is above `id`; its position in the
    // index goes to `position`. Past the group's ends: INT64_MAX.
    int64_t firstAbove(const EndGroup &g, int64_t id, uint32_t &position)
    {
        if (g.single) {
            position = m_index->stack(g.stack).first;
            return g.lastId > id ? g.lastId : std::numeric_limits<int64_t>::max();
        }
        const EndStack &stack = m_index->stack(g.stack);
        position = id < 0 ? stack.first : m_index->firstFreeAbove(stack, static_cast<uint64_t>(id));
        for (; position < stack.end; position = m_index->nextFreeIn(stack, position)) {
            const uint64_t member = m_index->member(position);
            if (member != m_ownEnds[0] && member != m_ownEnds[1])
                return static_cast<int64_t>(member);
        }
        return std::numeric_limits<int64_t>::max();
    }

    // The searched chain may close on its other free end when that lies near.
    Candidate closingCandidate(const Point &p, PathIndex ownRoot, bool forward) const
    {
        const uint64_t other = forward ? entryId(m_chains[ownRoot].first) : exitId(m_chains[ownRoot].last);
        if (m_used[other])
            return {};
        const Point &q = pointOf(other);
        const bool apart = q[0] - m_tolerance > p[0] + m_tolerance || p[0] - m_tolerance > q[0] + m_tolerance
            || q[1] - m_tolerance > p[1] + m_tolerance || p[1] - m_tolerance > q[1] + m_tolerance;
        if (apart || !(distance2(p, q) < m_tol2))
            return {};
        return {pathOf(other), other >= m_n};
    }

    // Gathers the groups of the ends a scan around p may take, nearer than
    // `within` squared; false when none is nearer than the tolerance.
    bool gatherGroups(const Point &p, PathIndex ownRoot, bool forward, double reach, float within)
    {
        const bool starts = forward || m_allowReverse;
        const bool ends = !forward || m_allowReverse;
        m_near.clear();
        m_index->forEachStackAround(p, reach, starts, ends, [&](uint32_t s, const EndStack &stack) {
            const float d2 = distance2(p, stack.point);
            if (d2 < within) {
                m_near.push_back({s, d2});
                // Its chain record is read next; its points, should it win,
                // by the search from its far end.
                if (stack.firstId != kNoEnd) {
                    __builtin_prefetch(&m_links[pathOf(stack.firstId)]);
                    if (m_fetchAhead)
                        __builtin_prefetch(&m_points[2 * pathOf(stack.firstId)]);
                }
            }
        });
        m_ownEnds = {entryId(m_chains[ownRoot].first), exitId(m_chains[ownRoot].last)};
        m_groups.clear();
        bool near = false;
        // A qualifying end is its chain's first or last: whether that chain
        // is the searched one is told by the searched chain's own ends,
        // without a wait on its chain record.
        const auto addEnd = [&](const NearStack &at, uint64_t id) {
            const PathIndex k = pathOf(id);
            if (!qualifies(k) || k == m_chains[ownRoot].first || k == m_chains[ownRoot].last)
                return;
            m_groups.push_back({at.d2, at.stack, static_cast<int64_t>(id), k, true, {}});
            near = near || at.d2 < m_tol2;
        };
        for (const NearStack &at : m_near) {
            const EndStack &stack = m_index->stack(at.stack);
            if (!m_index->severalEnds(at.stack)) {
                if (stack.firstId != kNoEnd)
                    addEnd(at, stack.firstId);
                continue;
            }
            if (stack.joined)
                m_index->forEachJoinedEnd(at.stack, [&](uint64_t id) { addEnd(at, id); });
            if (stack.firstId == kNoEnd)
                continue;
            // Paths that stand alone qualify whichever end the search may take.
            uint32_t last = m_index->lastFreeIn(stack);
            while (last != JoinEndIndex::kNoPosition
                && (m_index->member(last) == m_ownEnds[0] || m_index->member(last) == m_ownEnds[1]))
                last = m_index->previousFreeIn(stack, last);
            if (last == JoinEndIndex::kNoPosition)
                continue;
            // Each stands alone, its chord sum its chord, which is the stack's.
            const PathIndex path = pathOf(stack.firstId);
            m_groups.push_back({at.d2, at.stack, static_cast<int64_t>(m_index->member(last)), path, false,
                m_chains[path].chordSum});
            near = near || at.d2 < m_tol2;
        }
        return near;
    }

    // One scan around `p`, the free end of the chain at `ownRoot`. `forward`
    // says whether the chain is being extended at its exit.
    //
    // The rule goes through the candidates in ascending id order and takes
    // one that is nearer than the best, or ties with it and has a strictly
    // longer chain. What the best is after a take depends on the one taken
    // alone, and whenever a later candidate would take over from one taken,
    // every candidate that no later one takes over from would too. So the
    // rule ends on the first candidate that no later one takes over from,
    // once any lies within the tolerance, and that is found group by group,
    // in order of distance, without stepping through the takes: for a group,
    // a later end nearer than it, or tied with it and longer, rules out its
    // ends up to that one.
    SearchResult scan(const Point &p, PathIndex own, PathIndex ownRoot, bool forward)
    {
        __builtin_prefetch(&m_links[own]);
        SearchResult result;
        result.closing = closingCandidate(p, ownRoot, forward);
        // Nothing at 1.1 tolerances squared or beyond is taken unless a run of
        // ties climbs that far: then the scan looks at every end in reach.
        if (!gatherGroups(p, ownRoot, forward, m_searchReach, m_searchD2))
            return result;
        std::optional<std::size_t> winner = firstUnbeaten();
        if (!(m_searchD2 - m_groups[*winner].d2 >= m_tieWindow)) {
            gatherGroups(p, ownRoot, forward, std::numeric_limits<double>::infinity(),
                std::numeric_limits<float>::infinity());
            winner = firstUnbeaten();
        }
        const EndGroup &g = m_groups[*winner];
        uint32_t position = 0;
        const auto id = static_cast<uint64_t>(firstAbove(g, m_winnerAbove, position));
        result.best = {pathOf(id), id >= m_n};
        result.bestStack = g.stack;
        result.bestPosition = g.single && m_index->severalEnds(g.stack) ? JoinEndIndex::kJoinedEnd : position;
        fetchForLink(result.best.path, id);
        return result;
    }

    // A winner's chain records are read when it is linked (unless it stands
    // alone), and its points and scan records by the search from its other
    // end: asked for as soon as it is known.
    void fetchForLink(PathIndex winner, uint64_t id)
    {
        if (!standsAlone(winner)) {
            const PathIndex root = rootCompressing(winner);
            __builtin_prefetch(&m_chains[root]);
        }
        __builtin_prefetch(&m_points[2 * winner]);
        __builtin_prefetch(&m_scans[id >= m_n ? winner : m_n + winner]);
    }

    // The first of `id`'s choices that is still free; none when none is.
    const Choice *freeChoice(uint64_t id) const
    {
        for (const Choice &choice : m_scans[id].choices) {
            if (choice.end == kNoChoice)
                return nullptr;
            if (!m_used[choice.end])
                return &choice;
        }
        return nullptr;
    }
    bool choiceFree(uint64_t id) const { return freeChoice(id) != nullptr; }

    // Asks for what a search from `id` settled by one of its choices reads;
    // false when none is still free.
    bool fetchChoice(uint64_t id) const
    {
        const Choice *choice = freeChoice(id);
        if (choice == nullptr)
            return false;
        const PathIndex k = pathOf(choice->end);
        __builtin_prefetch(&m_links[k]);
        __builtin_prefetch(&m_points[2 * k]);
        m_index->fetchPlace(choice->end);
        m_index->fetchStack(choice->stack);
        // Taken, it is most often a path that stands alone, and the search
        // after it starts from that path's other end, whose scan record is
        // then the first thing waited on.
        __builtin_prefetch(&m_scans[choice->end >= m_n ? k : m_n + k]);
        return true;
    }

    // The search from `ownId`, of the chain at `ownRoot`, when one of its
    // choices settles it.
    std::optional<SearchResult> searchByChoice(uint64_t ownId, PathIndex ownRoot, bool forward)
    {
        const Choice *taken = nullptr;
        for (const Choice &choice : m_scans[ownId].choices) {
            if (choice.end == kNoChoice)
                return std::nullopt;
            const PathIndex k = pathOf(choice.end);
            // As a scan weighs it (addEnd): a free end that qualifies, of another chain.
            if (!m_used[choice.end] && qualifies(k) && k != m_chains[ownRoot].first
                && k != m_chains[ownRoot].last) {
                taken = &choice;
                break;
            }
            if (choice.alone)
                return SearchResult {Candidate {}, closingCandidate(pointOf(ownId), ownRoot, forward)};
        }
        if (taken == nullptr)
            return std::nullopt;
        const uint32_t choice = taken->end;
        const PathIndex k = pathOf(choice);
        SearchResult result;
        result.best = {k, choice >= m_n};
        result.bestStack = taken->stack;
        result.bestPosition = m_index->stack(result.bestStack).first;
        // Linking reads the searched chain's root records, and both ends' places in the index.
        __builtin_prefetch(&m_chains[ownRoot]);
        m_index->fetchPlace(ownId);
        fetchForLink(k, choice);
        return result;
    }

    // The group holding the first end of m_groups that no later end takes
    // over from; m_winnerAbove is set so that the end is the group's first
    // above it. At least one group must lie within the tolerance.
    std::optional<std::size_t> firstUnbeaten()
    {
        // By distance: the squared distances are never negative, so their
        // bits order as they do; sorted as plain integers, each with its group.
        m_order.resize(m_groups.size());
        for (std::size_t k = 0; k < m_groups.size(); ++k)
            m_order[k] = uint64_t {std::bit_cast<uint32_t>(m_groups[k].d2)} << 32 | k;
        std::sort(m_order.begin(), m_order.end());
        const auto groupAt
            = [&](std::size_t k) -> const EndGroup & { return m_groups[static_cast<uint32_t>(m_order[k])]; };
        constexpr int64_t kPast = std::numeric_limits<int64_t>::max();
        int64_t bestId = kPast;
        std::optional<std::size_t> best;
        // The last id among the groups strictly nearer than the one looked at.
        int64_t nearerLast = -1;
        uint32_t position = 0;
        for (std::size_t i = 0; i < m_groups.size() && nearerLast < bestId;) {
            std::size_t j = i;
            int64_t groupLast = -1;
            for (; j < m_groups.size() && groupAt(j).d2 == groupAt(i).d2; ++j)
                groupLast = std::max(groupLast, groupAt(j).lastId);
            for (std::size_t a = i; a < j; ++a) {
                const EndGroup &group = groupAt(a);
                if (group.lastId <= nearerLast)
                    continue;
                const int64_t first = firstAbove(group, nearerLast, position);
                if (first >= bestId)
                    continue;
                // The last end tied with this group and longer, where it lies past `first`.
                int64_t longerLast = -1;
                for (std::size_t b = i; b < m_groups.size() && longerLast < bestId
                     && std::fabs(groupAt(b).d2 - group.d2) < m_tieWindow;
                     ++b) {
                    const EndGroup &other = groupAt(b);
                    if (b != a && other.lastId > std::max(longerLast, first) && longerGroup(other, group))
                        longerLast = other.lastId;
                }
                if (longerLast >= bestId)
                    continue;
                const int64_t above = std::max(nearerLast, longerLast);
                const int64_t id = longerLast < first ? first : firstAbove(group, above, position);
                if (id < bestId) {
                    bestId = id;
                    best = static_cast<uint32_t>(m_order[a]);
                    m_winnerAbove = above;
                }
            }
            nearerLast = std::max(nearerLast, groupLast);
            i = j;
        }
        return best;
    }

    // A scan from the free end `ownId`, unless one from there found no other
    // chain before and nothing near it has changed since: the free ends near
    // it have only been used up since, and the only change that lets one
    // qualify where it did not is the turning round of its chain. The
    // searched chain may have grown at its other end, so whether it closes is
    // asked afresh.
    // The caller holds the chain's root: `own`'s own record is read only
    // once a link needs it.
    SearchResult search(uint64_t ownId, PathIndex own, PathIndex ownRoot, bool forward)
    {
        const Point &p = pointOf(ownId);
        if (!hasNeighbour(ownId))
            return {Candidate {}, closingCandidate(p, ownRoot, forward)};
        if (const std::optional<SearchResult> chosen = searchByChoice(ownId, ownRoot, forward))
            return *chosen;
        const uint32_t failedAt = m_scans[ownId].failedAt;
        if (failedAt != 0 && m_index->lastChange(p) <= failedAt)
            return {Candidate {}, closingCandidate(p, ownRoot, forward)};
        // Should the scan find a chain, linking reads the searched chain's
        // root records and this end's place in the index: asked for now.
        __builtin_prefetch(&m_chains[ownRoot]);
        m_index->fetchPlace(ownId);
        const SearchResult found = scan(p, own, ownRoot, forward);
        if (found.best.path == kNone)
            m_scans[ownId].failedAt = m_changeStamp;
        return found;
    }

    // The free end of path's chain other than `id`.
    uint64_t farEnd(PathIndex path, uint64_t id)
    {
        // A path that stands alone is its own chain: its records are not looked up.
        if (standsAlone(path))
            return id >= m_n ? id - m_n : id + m_n;
        const PathIndex r = rootCompressing(path);
        const uint64_t entry = entryId(m_chains[r].first);
        return entry == id ? exitId(m_chains[r].last) : entry;
    }

    // Whether a free end of path k, of a kind the search takes, may be
    // joined: a start point where k's entry is open, an end point where its
    // exit is. Unturned, that is the end's own side, open while the end is
    // free; a turned path was linked as it turned and its free end is its
    // other side: it never qualifies. The turn bits stay in the caches, where
    // k's links, far apart, would be waited on for every stack near.
    bool qualifies(PathIndex k) const { return !m_allowReverse || !m_reversed[k]; }

    void closeChain(PathIndex any, uint64_t ownId, const Candidate &closing)
    {
        m_closed[m_chains[rootCompressing(any)].first] = true;
        markUsed(ownId);
        markUsed(closing.isEnd ? m_n + closing.path : closing.path);
    }

    // Extends i's chain at its exit (forward) or its entry (backward) until
    // no other chain qualifies, then closes it when its own other end is near.
    void extendChain(PathIndex i, bool forward)
    {
        while (!m_cancelled()) {
            const PathIndex r = rootCompressing(i);
            const PathIndex own = forward ? m_chains[r].last : m_chains[r].first;
            const uint64_t ownId = forward ? exitId(own) : entryId(own);
            const SearchResult found = search(ownId, own, r, forward);
            if (found.best.path == kNone) {
                if (found.closing.path != kNone)
                    closeChain(own, ownId, found.closing);
                return;
            }
            // The other chain must be entered (forward) or left (backward) at b.
            const PathIndex b = found.best.path;
            const uint64_t foundId = found.best.isEnd ? m_n + b : b;
            // The next search starts from the far end of b's chain: what it
            // reads is asked for now, while the chains are linked.
            const uint64_t farId = m_fetchAhead ? farEnd(b, foundId) : 0;
            bool fetchFar = m_fetchAhead && hasNeighbour(farId);
            // A choice still free settles that search: its end's records are
            // what it reads. Otherwise both what a first scan and
            // what a scan made before read: which one it is waits on the
            // end's scan record.
            if (fetchFar && fetchChoice(farId))
                fetchFar = false;
            if (fetchFar) {
                m_index->fetchCellsAround(pointOf(farId), m_searchReach);
                m_index->fetchChange(pointOf(farId));
            }
            if (found.best.isEnd == forward)
                reverseChain(b);
            if (forward)
                link(own, b);
            else
                link(b, own);
            // A chain b was part of, if any, was built in a visit, which
            // settled its paths; b itself may stand alone until now.
            m_settled[b] = true;
            markUsed(ownId);
            // The end found is the one b's chain is now entered (forward) or
            // left (backward) at.
            m_used[foundId] = true;
            m_index->remove(foundId, found.bestStack, found.bestPosition);
            if (fetchFar && m_scans[farId].failedAt == 0)
                m_index->fetchStacksAround(pointOf(farId), m_searchReach);
        }
    }

    const std::vector<WorkingPath> &m_paths;
    const uint64_t m_n;
    const bool m_allowReverse;
    const float m_tolerance;
    const float m_tol2;
    const float m_tieWindow;
    // A candidate is nearer than the tolerance or ties within the window with
    // one taken: only a run of some ten ties, each farther than the one
    // before, reaches 1.1 tolerances squared. A scan looks that far, and
    // farther only when its best comes within a tie of it.
    const float m_searchD2;
    const double m_searchReach;
    // Below this many paths the tables stay in the caches and asking ahead costs more than it saves.
    static constexpr uint64_t kFetchAheadPaths = 65536;
    const bool m_fetchAhead;
    std::optional<JoinEndIndex> m_index;
    // Per path, its start point and its end point, side by side: a path's
    // ends are one look. The caller's paths lie in small pages, where a read
    // at random misses the address translation too.
    LargeTable<Point> m_points;
    // Per path, side by side: a candidate's chain and free ends are one look.
    struct PathLinks
    {
        PathIndex next = kNone;  // in its chain
        PathIndex prev = kNone;
        PathIndex parent = 0;  // union-find over chains
    };
    LargeTable<PathLinks> m_links;
    std::vector<bool> m_reversed;
    std::vector<bool> m_closed;  // the caller's flags plus chains closed by this join
    std::vector<bool> m_used;
    LargeTable<uint64_t> m_neighbours;  // a bit per end id, set where hasNeighbour
    std::vector<bool> m_settled;  // per path: visited, or joined to a chain in a visit
    // Per chain, at its root in the union-find: what a step reads of the
    // chain, in one cache line rather than one table each.
    struct ChainRecord
    {
        PathIndex first = 0;
        PathIndex last = 0;
        PathIndex size = 1;
        float chordSum = 0.0f;
        // With reversal: the change stamp at which a visit left the chain
        // quiet (leftQuiet), 0 once it has changed since.
        uint32_t quietAt = 0;
        bool chordKnown = true;
        double lengthSum = 0.0;  // of the chain's chords, unrounded
    };
    static_assert(sizeof(ChainRecord) == 32, "two records to a cache line");
    LargeTable<ChainRecord> m_chains;
    LargeTable<EndScan> m_scans;
    uint32_t m_changeStamp = 1;
    std::vector<NearStack> m_near;
    std::vector<EndGroup> m_groups;
    std::vector<uint64_t> m_order;  // of m_groups, by distance
    // The searched chain's two free ends, which its own scan passes over.
    std::array<uint64_t, 2> m_ownEnds {};
    int64_t m_winnerAbove = -1;
    CancelPoll m_cancelled;
};

}  // namespace

std::unique_ptr<BoxTreeNode> buildBoxTree(const std::vector<BoxEntry> &entries)
{
    auto node = std::make_unique<BoxTreeNode>();
    if (entries.empty()) {
        node->minX = node->minY = std::numeric_limits<float>::max();
        node->maxX = node->maxY = -std::numeric_limits<float>::max();
        return node;
    }
    node->minX = node->minY = std::numeric_limits<float>::infinity();
    node->maxX = node->maxY = -std::numeric_limits<float>::infinity();
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (const BoxEntry &e : entries) {
        node->minX = std::min(node->minX, e.minX);
        node->minY = std::min(node->minY, e.minY);
        node->maxX = std::max(node->maxX, e.maxX);
        node->maxY = std::max(node->maxY, e.maxY);
        sumX += e.minX * 0.5f + e.maxX * 0.5f;
        sumY += e.minY * 0.5f + e.maxY * 0.5f;
    }
    const float count = static_cast<float>(entries.size());
    const float cx = sumX / count;
    const float cy = sumY / count;
    std::array<std::vector<BoxEntry>, 4> quadrants;
    for (const BoxEntry &e : entries) {
        if (e.minX <= cx && e.minY <= cy)
            quadrants[0].push_back(e);
        if (e.maxX >= cx && e.minY <= cy)
            quadrants[1].push_back(e);
        if (e.minX <= cx && e.maxY >= cy)
            quadrants[2].push_back(e);
        if (e.maxX >= cx && e.maxY >= cy)
            quadrants[3].push_back(e);
    }
    std::size_t longest = 0;
    for (const auto &q : quadrants)
        longest = std::max(longest, q.size());
    if (longest == entries.size()) {
        node->entries = entries;
        return node;
    }
    node->leaf = false;
    for (std::size_t q = 0; q < 4; ++q) {
        if (!quadrants[q].empty())
            node->children[q] = buildBoxTree(quadrants[q]);
    }
    return node;
}

void queryBoxTree(
    const BoxTreeNode &root, float minX, float minY, float maxX, float maxY, std::vector<uint64_t> &ids)
{
    const BoxTreeNode *node = &root;
    while (node != nullptr && !separated(*node, minX, minY, maxX, maxY)) {
        if (node->leaf) {
            for (const BoxEntry &e : node->entries) {
                if (!separated(e, minX, minY, maxX, maxY))
                    ids.push_back(e.id);
            }
            return;
        }
        for (std::size_t q = 0; q < 3; ++q) {
            if (node->children[q])
                queryBoxTree(*node->children[q], minX, minY, maxX, maxY, ids);
        }
        node = node->children[3].get();
    }
}

void connectNearbyEnds(std::vector<WorkingPath> &paths, const ConnectEndsParams &params)
{
    if (paths.size() < 2 || !(params.tolerance > 0.0f))
        return;
    if (paths.size() > JoinEndIndex::kMaxPaths)
        throw std::length_error("too many paths to join");
    Joiner joiner(paths, params);
    if (!joiner.buildIndex())
        return;
    if (!joiner.joinAll())
        return;
    joiner.emitInto(paths);
}

}  // namespace rvsvgcore
