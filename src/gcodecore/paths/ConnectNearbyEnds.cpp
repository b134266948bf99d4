#include "gcodecore/paths/ConnectNearbyEnds.h"

#include "gcodecore/paths/JoinEndIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <queue>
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

float chordOf(const WorkingPath &path)
{
    const double dx = double(path.end[0]) - double(path.start[0]);
    const double dy = double(path.end[1]) - double(path.start[1]);
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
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
        , m_searchD2(1.5f * m_tol2)
        , m_searchReach(std::sqrt(1.5) * double(params.tolerance))
        , m_fetchAhead(m_n >= kFetchAheadPaths)
        , m_links(m_n)
        , m_reversed(m_n, false)
        , m_closed(m_n, false)
        , m_used(2 * m_n, false)
        , m_size(m_n, 1)
        , m_first(m_n)
        , m_last(m_n)
        , m_chordSum(m_n, 0.0f)
        , m_chordKnown(m_n, true)
        , m_lengthSum(m_n, 0.0)
        , m_failedAt(2 * m_n, 0)
        , m_cancelled(params.cancel)
    {
        for (PathIndex i = 0; i < m_n; ++i)
            m_links[i].parent = i;
        std::iota(m_first.begin(), m_first.end(), PathIndex {0});
        std::iota(m_last.begin(), m_last.end(), PathIndex {0});
        for (PathIndex i = 0; i < m_n; ++i) {
            m_closed[i] = paths[i].closed;
            m_chordSum[i] = chordOf(paths[i]);
            m_lengthSum[i] = double(m_chordSum[i]);
        }
    }

    // False when every path is closed: then nothing can join.
    bool buildIndex()
    {
        if (std::all_of(m_paths.begin(), m_paths.end(), [](const WorkingPath &p) { return p.closed; }))
            return false;
        m_index.emplace(m_paths, m_tolerance, m_chordSum);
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
            // A chain that closed on itself takes no further joins: a path
            // placed before or after it would sit inside the loop.
            if (chainClosed(i))
                continue;
            extendChain(i, true);
            if (chainClosed(i))
                continue;
            extendChain(i, false);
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
        const auto forEachFreeEnd = [&](PathIndex j, auto &&visit) {
            const PathIndex parent = m_links[j].parent;
            if (m_links[parent].parent != parent || m_closed[m_first[parent]])
                return;
            visit(exitId(m_last[parent]));
            visit(entryId(m_first[parent]));
        };
        if (i + kStacksDistance < m_n) {
            // An end never searched from will be: the stacks around it.
            forEachFreeEnd(i + kStacksDistance, [&](uint64_t id) {
                if (m_failedAt[id] == 0)
                    m_index->fetchStacksAround(pointOf(id), m_searchReach);
            });
        }
        if (i + kCellsDistance < m_n) {
            // Its cells; one searched before asks its cell's change stamp.
            forEachFreeEnd(i + kCellsDistance, [&](uint64_t id) {
                if (m_failedAt[id] == 0)
                    m_index->fetchCellsAround(pointOf(id), m_searchReach);
                else
                    m_index->fetchChange(pointOf(id));
            });
        }
        if (i + kRootDistance < m_n) {
            const PathIndex parent = m_links[i + kRootDistance].parent;
            __builtin_prefetch(&m_links[parent]);
            __builtin_prefetch(&m_first[parent]);
            __builtin_prefetch(&m_last[parent]);
        }
        if (i + kEndsDistance < m_n) {
            const PathIndex parent = m_links[i + kEndsDistance].parent;
            if (m_links[parent].parent != parent)
                return;
            const PathIndex first = m_first[parent], last = m_last[parent];
            const uint64_t entry = entryId(first), exit = exitId(last);
            __builtin_prefetch(&m_paths[first]);
            __builtin_prefetch(&m_paths[last]);
            __builtin_prefetch(&m_failedAt[entry]);
            __builtin_prefetch(&m_failedAt[exit]);
        }
    }

    // Puts `paths`, the vector joined, in chain order: chains by their lowest
    // index, each from its first path to its last. The order is worked out
    // first and then applied in place cycle by cycle, so the paths are never
    // held twice.
    void emitInto(std::vector<WorkingPath> &paths) const
    {
        LargeTable<PathIndex> source;  // per place: the path that moves there
        source.reserve(m_n);
        // Per place: link bits, plus 4 when closed; noted while each chain is
        // walked, so no path's records are looked up again at random.
        LargeTable<uint8_t> flags;
        flags.reserve(m_n);
        std::vector<bool> done(m_n, false);
        for (PathIndex r = 0; r < m_n; ++r) {
            if (done[r])
                continue;
            const PathIndex first = m_first[root(r)];
            for (PathIndex p = first; p != kNone; p = m_links[p].next) {
                done[p] = true;
                source.push_back(p);
                flags.push_back(static_cast<uint8_t>(
                    (m_reversed[p] ? 1 : 0) + (p == first ? 0 : 2) + (m_closed[p] ? 4 : 0)));
            }
        }
        const auto place = [&](PathIndex k, const WorkingPath &path) {
            paths[k] = path;
            paths[k].link = flags[k] & 3;
            paths[k].closed = (flags[k] & 4) != 0;
        };
        // A large set is gathered from a copy in huge pages: each read of a
        // cycle waits on the one before, the gather's reads overlap.
        if (m_n * sizeof(WorkingPath) >= LargeTableAllocator<WorkingPath>::kHugePage) {
            const LargeTable<WorkingPath> before(paths.begin(), paths.end());
            for (PathIndex k = 0; k < m_n; ++k)
                place(k, before[source[k]]);
            return;
        }
        done.assign(m_n, false);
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

    bool chainClosed(PathIndex i) { return m_closed[m_first[rootCompressing(i)]]; }

    // The path of an end id; ids of ends follow those of starts.
    PathIndex pathOf(uint64_t id) const { return static_cast<PathIndex>(id >= m_n ? id - m_n : id); }
    uint64_t entryId(PathIndex p) const { return m_reversed[p] ? m_n + p : p; }
    uint64_t exitId(PathIndex p) const { return m_reversed[p] ? p : m_n + p; }
    const Point &pointOf(uint64_t id) const { return id >= m_n ? m_paths[id - m_n].end : m_paths[id].start; }

    // Sum of the chain's chord lengths, first path to last, rounded to float
    // after every addition; cached per chain until the chain changes.
    float chordSum(PathIndex path)
    {
        const PathIndex r = rootCompressing(path);
        if (m_chordKnown[r])
            return m_chordSum[r];
        float sum = 0.0f;
        for (PathIndex p = m_first[r]; p != kNone; p = m_links[p].next) {
            const double dx = double(m_paths[p].end[0]) - double(m_paths[p].start[0]);
            const double dy = double(m_paths[p].end[1]) - double(m_paths[p].start[1]);
            sum = static_cast<float>(double(sum) + std::sqrt(dx * dx + dy * dy));
        }
        m_chordSum[r] = sum;
        m_chordKnown[r] = true;
        return sum;
    }

    void reverseChain(PathIndex path)
    {
        const PathIndex r = rootCompressing(path);
        // The chain's far free end now enters where it left (or the other way
        // round): a search near it that found nothing may find it now.
        ++m_changeStamp;
        for (const uint64_t id : {entryId(m_first[r]), exitId(m_last[r])})
            m_index->noteChange(pointOf(id), m_searchReach, m_changeStamp);
        for (PathIndex p = m_first[r]; p != kNone;) {
            const PathIndex following = m_links[p].next;
            m_reversed[p] = !m_reversed[p];
            std::swap(m_links[p].next, m_links[p].prev);
            p = following;
        }
        std::swap(m_first[r], m_last[r]);
        m_chordKnown[r] = false;
    }

    // Links `after` directly behind `before`; both are ends of different chains.
    void link(PathIndex before, PathIndex after)
    {
        m_links[before].next = after;
        m_links[after].prev = before;
        PathIndex a = rootCompressing(before);
        PathIndex b = rootCompressing(after);
        const PathIndex first = m_first[a];
        const PathIndex last = m_last[b];
        if (m_size[a] < m_size[b])
            std::swap(a, b);
        m_links[b].parent = a;
        m_size[a] += m_size[b];
        m_lengthSum[a] += m_lengthSum[b];
        m_first[a] = first;
        m_last[a] = last;
        m_chordKnown[a] = false;
        if (m_index->keepsBounds()) {
            const double bound = chordBound(a);
            m_index->raiseBound(entryId(first), bound);
            m_index->raiseBound(exitId(last), bound);
        }
    }

    // At least the chord sum of the chain at root r, whichever way it is
    // walked: each float addition rounds by at most 2^-24 of the sum.
    double chordBound(PathIndex r) const
    {
        return m_lengthSum[r] * std::pow(1.0 + 0x1p-22, double(m_size[r])) * (1.0 + 0x1p-40);
    }

    // At most the chord sum of the chain holding `path`; exact once known.
    double chordFloor(PathIndex path)
    {
        const PathIndex r = rootCompressing(path);
        if (m_chordKnown[r])
            return double(m_chordSum[r]);
        return m_lengthSum[r] * std::pow(1.0 - 0x1p-22, double(m_size[r])) * (1.0 - 0x1p-40);
    }

    // Whether a's chain has the strictly greater chord sum. The bounds settle
    // it without walking either chain unless the sums lie within rounding.
    bool longerChain(PathIndex a, PathIndex b)
    {
        const PathIndex ra = rootCompressing(a), rb = rootCompressing(b);
        if (!m_chordKnown[ra] || !m_chordKnown[rb]) {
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

    // A stack near the searched point, as one search sees it.
    struct NearStack
    {
        uint32_t stack = 0;
        float d2 = 0.0f;
        // Over its members outside the searched chain; worked out when a tie first asks.
        std::optional<double> chordBound;
    };

    struct Cursor
    {
        uint64_t id = 0;
        uint32_t position = 0;
        uint32_t near = 0;
        bool operator>(const Cursor &other) const { return id > other.id; }
    };

    // A bound on the chord sums of the chains of a stack's free members that
    // are not in the searched chain.
    double chordBoundOutside(uint32_t s, PathIndex ownRoot)
    {
        const StackBounds *bounds = m_index->bounds(s);
        if (bounds == nullptr) {
            // A stack of one end: its chain's bound while the end is free.
            const uint32_t id = m_index->stack(s).firstId;
            const PathIndex r = id == kNoEnd ? ownRoot : rootCompressing(pathOf(id));
            return r == ownRoot ? 0.0 : chordBound(r);
        }
        const StackBounds &stack = *bounds;
        double bound = stack.rest;
        for (std::size_t k = 0; k < 3; ++k) {
            const uint32_t id = stack.boundId[k];
            if (id != kNoEnd && m_index->isFree(id) && rootCompressing(pathOf(id)) != ownRoot)
                bound = std::max(bound, double(stack.bound[k]));
        }
        return bound;
    }

    // The searched chain may close on its other free end when that lies near.
    Candidate closingCandidate(const Point &p, PathIndex ownRoot, bool forward) const
    {
        const uint64_t other = forward ? entryId(m_first[ownRoot]) : exitId(m_last[ownRoot]);
        if (m_used[other])
            return {};
        const Point &q = pointOf(other);
        const bool apart = q[0] - m_tolerance > p[0] + m_tolerance || p[0] - m_tolerance > q[0] + m_tolerance
            || q[1] - m_tolerance > p[1] + m_tolerance || p[1] - m_tolerance > q[1] + m_tolerance;
        if (apart || !(distance2(p, q) < m_tol2))
            return {};
        return {pathOf(other), other >= m_n};
    }

    // One scan around `p`, the free end `own` of the chain at `ownRoot`. `forward`
    // says whether the chain is being extended at its exit. Candidates are
    // taken in ascending id order exactly as a plain scan of every free end in
    // reach would take them; stacks that cannot beat the current best (too far,
    // and no chain in them with a larger chord sum) are passed over until the
    // best changes.
    SearchResult scan(const Point &p, PathIndex own, PathIndex ownRoot, bool forward)
    {
        // At a million paths each of the lookups below is a cache miss: the
        // chain records of the searched path and of every near stack's first
        // candidate are asked for before any of them is needed.
        __builtin_prefetch(&m_links[own]);
        const bool starts = forward || m_allowReverse;
        const bool ends = !forward || m_allowReverse;
        m_near.clear();
        m_index->forEachStackAround(p, m_searchReach, starts, ends, [&](uint32_t s, const EndStack &stack) {
            const float d2 = distance2(p, stack.point);
            if (d2 < m_searchD2) {
                m_near.push_back({s, d2, std::nullopt});
                __builtin_prefetch(&m_links[pathOf(stack.firstId)]);
            }
        });

        SearchResult result;
        result.closing = closingCandidate(p, ownRoot, forward);

        float bestD2 = m_tol2;
        std::optional<double> bestChordFloor;
        // A stack may hold a candidate when it is nearer than the best, or
        // ties with it and a chain in it may be longer. That weighing reads
        // chain records no cache holds, so it waits until the stack is known
        // to hold a free end to offer (the best's own stack mostly holds
        // none above it).
        const auto mayTie = [&](const NearStack &near) {
            return result.best.path != kNone && std::fabs(near.d2 - bestD2) < m_tieWindow;
        };
        const auto longerMayWin = [&](NearStack &near) {
            if (!bestChordFloor)
                bestChordFloor = chordFloor(result.best.path);
            if (!near.chordBound)
                near.chordBound = chordBoundOutside(near.stack, ownRoot);
            return *near.chordBound > *bestChordFloor;
        };
        const auto fill = [&](uint64_t above, bool fromStart) {
            m_cursors.clear();
            for (uint32_t k = 0; k < m_near.size(); ++k) {
                NearStack &near = m_near[k];
                const bool nearer = near.d2 < bestD2;
                if (!nearer && !mayTie(near))
                    continue;
                const EndStack &stack = m_index->stack(near.stack);
                const uint32_t position = fromStart ? stack.first : m_index->firstFreeAbove(stack, above);
                if (position >= stack.end || (!nearer && !longerMayWin(near)))
                    continue;
                // The stack's first free member is kept in its record: no member table to read.
                const uint64_t id = position == stack.first ? stack.firstId : m_index->member(position);
                m_cursors.push_back({id, position, k});
            }
            std::make_heap(m_cursors.begin(), m_cursors.end(), std::greater<>());
        };

        fill(0, true);
        while (!m_cursors.empty()) {
            std::pop_heap(m_cursors.begin(), m_cursors.end(), std::greater<>());
            const Cursor cursor = m_cursors.back();
            m_cursors.pop_back();
            const NearStack &near = m_near[cursor.near];
            const EndStack &stack = m_index->stack(near.stack);
            const uint32_t next = m_index->nextFreeIn(stack, cursor.position);
            if (next < stack.end) {
                m_cursors.push_back({m_index->member(next), next, cursor.near});
                std::push_heap(m_cursors.begin(), m_cursors.end(), std::greater<>());
            }

            const uint64_t id = cursor.id;
            const PathIndex k = pathOf(id);
            const bool isEnd = id >= m_n;
            // A qualifying end is its chain's first or last: whether that
            // chain is the searched one is told by the searched chain's own
            // ends, without a wait on k's chain record.
            if (!qualifies(k, isEnd, forward) || k == m_first[ownRoot] || k == m_last[ownRoot])
                continue;
            const float d2 = near.d2;
            bool take = d2 < bestD2;
            if (!take) {
                if (result.best.path == kNone)
                    continue;
                take = std::fabs(d2 - bestD2) < m_tieWindow && longerChain(k, result.best.path);
            }
            if (!take)
                continue;
            const PathIndex root = rootCompressing(k);
            // A winner's chain records are read when it is linked, and its
            // points and scan records by the search from its other end:
            // asked for now, while the scan goes on.
            __builtin_prefetch(&m_first[root]);
            __builtin_prefetch(&m_last[root]);
            __builtin_prefetch(&m_size[root]);
            __builtin_prefetch(&m_lengthSum[root]);
            __builtin_prefetch(&m_paths[k]);
            __builtin_prefetch(&m_failedAt[isEnd ? k : m_n + k]);
            result.best = {k, isEnd};
            result.bestStack = near.stack;
            result.bestPosition = cursor.position;
            bestD2 = d2;
            bestChordFloor.reset();
            fill(id, false);
        }
        return result;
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
        const uint32_t failedAt = m_failedAt[ownId];
        if (failedAt != 0 && m_index->lastChange(p) <= failedAt)
            return {Candidate {}, closingCandidate(p, ownRoot, forward)};
        // Should the scan find a chain, linking reads the searched chain's
        // root records and this end's place in the index: asked for now.
        __builtin_prefetch(&m_size[ownRoot]);
        __builtin_prefetch(&m_lengthSum[ownRoot]);
        m_index->fetchPlace(ownId);
        const SearchResult found = scan(p, own, ownRoot, forward);
        if (found.best.path == kNone)
            m_failedAt[ownId] = m_changeStamp;
        return found;
    }

    // The free end of path's chain other than `id`.
    uint64_t farEnd(PathIndex path, uint64_t id)
    {
        const PathIndex r = rootCompressing(path);
        const uint64_t entry = entryId(m_first[r]);
        return entry == id ? exitId(m_last[r]) : entry;
    }

    // Forward joins enter the other chain at this point; backward joins leave it there.
    bool qualifies(PathIndex k, bool isEnd, bool forward) const
    {
        if (forward)
            return isEnd ? m_allowReverse && m_links[k].next == kNone : m_links[k].prev == kNone;
        return isEnd ? m_links[k].next == kNone : m_allowReverse && m_links[k].prev == kNone;
    }

    void closeChain(PathIndex any, uint64_t ownId, const Candidate &closing)
    {
        m_closed[m_first[rootCompressing(any)]] = true;
        markUsed(ownId);
        markUsed(closing.isEnd ? m_n + closing.path : closing.path);
    }

    // Extends i's chain at its exit (forward) or its entry (backward) until
    // no other chain qualifies, then closes it when its own other end is near.
    void extendChain(PathIndex i, bool forward)
    {
        while (!m_cancelled()) {
            const PathIndex r = rootCompressing(i);
            const PathIndex own = forward ? m_last[r] : m_first[r];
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
            if (m_fetchAhead) {
                if (m_failedAt[farId] == 0)
                    m_index->fetchCellsAround(pointOf(farId), m_searchReach);
                else
                    m_index->fetchChange(pointOf(farId));
            }
            if (found.best.isEnd == forward)
                reverseChain(b);
            if (forward)
                link(own, b);
            else
                link(b, own);
            markUsed(ownId);
            // The end found is the one b's chain is now entered (forward) or
            // left (backward) at.
            m_used[foundId] = true;
            m_index->remove(foundId, found.bestStack, found.bestPosition);
            if (m_fetchAhead && m_failedAt[farId] == 0)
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
    // one that is: nothing at 1.5 tolerances squared or beyond can be taken.
    const float m_searchD2;
    const double m_searchReach;
    // Below this many paths the tables stay in the caches and asking ahead costs more than it saves.
    static constexpr uint64_t kFetchAheadPaths = 65536;
    const bool m_fetchAhead;
    std::optional<JoinEndIndex> m_index;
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
    // Union-find over chains; first, last and the chord sum are valid at roots.
    LargeTable<PathIndex> m_size;
    LargeTable<PathIndex> m_first;
    LargeTable<PathIndex> m_last;
    LargeTable<float> m_chordSum;
    std::vector<bool> m_chordKnown;
    LargeTable<double> m_lengthSum;  // of the chain's chords, unrounded
    // Per end id: the change stamp current when a scan from it last found no
    // other chain, 0 when none did. Stamps start at 1 and grow with each
    // turned chain.
    LargeTable<uint32_t> m_failedAt;
    uint32_t m_changeStamp = 1;
    std::vector<NearStack> m_near;
    std::vector<Cursor> m_cursors;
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
