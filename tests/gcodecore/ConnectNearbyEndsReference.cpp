// A straightforward transcription of the joining rules, kept as the oracle the
// indexed join is compared with. Its candidate search is a plain sorted strip:
// slow where ends crowd, but independent of the grid.

#include "ConnectNearbyEndsReference.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace rvsvgcore::reference {

namespace {

constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();

using Point = std::array<float, 2>;

float distance2(const Point &p, const Point &q)
{
    const float dx = p[0] - q[0];
    const float dy = p[1] - q[1];
    return dx * dx + dy * dy;
}

// The working state of one join: chains as successor/predecessor tables, a
// union-find over chain membership whose roots know the chain's ends, and
// used bits per end-point id.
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
        , m_next(m_n, kNone)
        , m_prev(m_n, kNone)
        , m_reversed(m_n, false)
        , m_closed(m_n, false)
        , m_used(2 * m_n, false)
        , m_parent(m_n)
        , m_size(m_n, 1)
        , m_first(m_n)
        , m_last(m_n)
        , m_chordSum(m_n, 0.0f)
        , m_chordKnown(m_n, false)
    {
        std::iota(m_parent.begin(), m_parent.end(), uint64_t {0});
        std::iota(m_first.begin(), m_first.end(), uint64_t {0});
        std::iota(m_last.begin(), m_last.end(), uint64_t {0});
        for (uint64_t i = 0; i < m_n; ++i)
            m_closed[i] = paths[i].closed;
    }

    bool buildTree()
    {
        std::vector<BoxEntry> entries;
        for (uint64_t i = 0; i < m_n; ++i) {
            if (m_closed[i])
                continue;
            entries.push_back(boxAround(i, m_paths[i].start));
            entries.push_back(boxAround(m_n + i, m_paths[i].end));
        }
        if (entries.empty())
            return false;
        std::sort(entries.begin(), entries.end(),
            [](const BoxEntry &a, const BoxEntry &b) { return a.minX < b.minX; });
        for (const BoxEntry &e : entries)
            m_widest = std::max(m_widest, double(e.maxX) - double(e.minX));
        m_entries = std::move(entries);
        return true;
    }

    void joinAll()
    {
        for (uint64_t i = 0; i < m_n; ++i) {
            // A chain that closed on itself takes no further joins: a path
            // placed before or after it would sit inside the loop.
            if (chainClosed(i))
                continue;
            extendChain(i, true);
            if (chainClosed(i))
                continue;
            extendChain(i, false);
        }
    }

    std::vector<WorkingPath> emit() const
    {
        std::vector<WorkingPath> out;
        out.reserve(m_n);
        std::vector<bool> emitted(m_n, false);
        for (uint64_t r = 0; r < m_n; ++r) {
            if (emitted[r])
                continue;
            bool firstOfChain = true;
            for (uint64_t p = m_first[root(r)]; p != kNone; p = m_next[p]) {
                emitted[p] = true;
                WorkingPath path = m_paths[p];
                path.link = (m_reversed[p] ? 1 : 0) + (firstOfChain ? 0 : 2);
                path.closed = m_closed[p];
                out.push_back(path);
                firstOfChain = false;
            }
        }
        return out;
    }

private:
    struct Candidate
    {
        uint64_t path = kNone;
        bool isEnd = false;
    };

    BoxEntry boxAround(uint64_t id, const Point &p) const
    {
        return {id, p[0] - m_tolerance, p[1] - m_tolerance, p[0] + m_tolerance, p[1] + m_tolerance};
    }

    uint64_t root(uint64_t i) const
    {
        while (m_parent[i] != i)
            i = m_parent[i];
        return i;
    }

    uint64_t rootCompressing(uint64_t i)
    {
        while (m_parent[i] != i) {
            m_parent[i] = m_parent[m_parent[i]];
            i = m_parent[i];
        }
        return i;
    }

    bool chainClosed(uint64_t i) { return m_closed[m_first[rootCompressing(i)]]; }

    uint64_t entryId(uint64_t p) const { return m_reversed[p] ? m_n + p : p; }
    uint64_t exitId(uint64_t p) const { return m_reversed[p] ? p : m_n + p; }
    const Point &pointOf(uint64_t id) const { return id >= m_n ? m_paths[id - m_n].end : m_paths[id].start; }

    // Sum of the chain's chord lengths, first path to last, rounded to float
    // after every addition; cached per chain until the chain changes.
    float chordSum(uint64_t path)
    {
        const uint64_t r = rootCompressing(path);
        if (m_chordKnown[r])
            return m_chordSum[r];
        float sum = 0.0f;
        for (uint64_t p = m_first[r]; p != kNone; p = m_next[p]) {
            const double dx = double(m_paths[p].end[0]) - double(m_paths[p].start[0]);
            const double dy = double(m_paths[p].end[1]) - double(m_paths[p].start[1]);
            sum = static_cast<float>(double(sum) + std::sqrt(dx * dx + dy * dy));
        }
        m_chordSum[r] = sum;
        m_chordKnown[r] = true;
        return sum;
    }

    void reverseChain(uint64_t path)
    {
        const uint64_t r = rootCompressing(path);
        for (uint64_t p = m_first[r]; p != kNone;) {
            const uint64_t following = m_next[p];
            m_reversed[p] = !m_reversed[p];
            std::swap(m_next[p], m_prev[p]);
            p = following;
        }
        std::swap(m_first[r], m_last[r]);
        m_chordKnown[r] = false;
    }

    // Links `after` directly behind `before`; both are ends of different chains.
    void link(uint64_t before, uint64_t after)
    {
        m_next[before] = after;
        m_prev[after] = before;
        uint64_t a = rootCompressing(before);
        uint64_t b = rootCompressing(after);
        const uint64_t first = m_first[a];
        const uint64_t last = m_last[b];
        if (m_size[a] < m_size[b])
            std::swap(a, b);
        m_parent[b] = a;
        m_size[a] += m_size[b];
        m_first[a] = first;
        m_last[a] = last;
        m_chordKnown[a] = false;
    }

    const std::vector<uint64_t> &candidatesAround(const Point &p)
    {
        // Every entry whose box overlaps the query box, found in a strip of
        // entries sorted by their left edge: an entry reaching the box from the
        // left starts no more than the widest box before it.
        m_ids.clear();
        const float minX = p[0] - m_tolerance, minY = p[1] - m_tolerance;
        const float maxX = p[0] + m_tolerance, maxY = p[1] + m_tolerance;
        const double from = double(minX) - m_widest * (1.0 + 1e-9);
        auto e = std::lower_bound(m_entries.begin(), m_entries.end(), from,
            [](const BoxEntry &entry, double x) { return double(entry.minX) < x; });
        for (; e != m_entries.end() && !(e->minX > maxX); ++e) {
            if (!(e->minX > maxX || minX > e->maxX || e->minY > maxY || minY > e->maxY))
                m_ids.push_back(e->id);
        }
        std::sort(m_ids.begin(), m_ids.end());
        m_ids.erase(std::unique(m_ids.begin(), m_ids.end()), m_ids.end());
        return m_ids;
    }

    struct SearchResult
    {
        Candidate best;
        Candidate closing;
    };

    // One scan around `p`, the free end `ownId` of `own`'s chain. `forward`
    // says whether the chain is being extended at its exit.
    SearchResult scan(const Point &p, uint64_t ownId, uint64_t own, bool forward)
    {
        SearchResult result;
        float bestD2 = m_tol2;
        const uint64_t ownRoot = rootCompressing(own);
        for (const uint64_t id : candidatesAround(p)) {
            if (m_used[id])
                continue;
            const uint64_t k = id % m_n;
            const bool isEnd = id >= m_n;
            const float d2 = distance2(p, pointOf(id));
            if (rootCompressing(k) == ownRoot) {
                if (id != ownId && result.closing.path == kNone && d2 < m_tol2)
                    result.closing = {k, isEnd};
                continue;
            }
            if (!qualifies(k, isEnd, forward))
                continue;
            if (d2 < bestD2) {
                result.best = {k, isEnd};
                bestD2 = d2;
                continue;
            }
            if (result.best.path == kNone)
                continue;
            if (std::fabs(d2 - bestD2) < m_tieWindow && chordSum(k) > chordSum(result.best.path)) {
                result.best = {k, isEnd};
                bestD2 = d2;
            }
        }
        return result;
    }

    // Forward joins enter the other chain at this point; backward joins leave it there.
    bool qualifies(uint64_t k, bool isEnd, bool forward) const
    {
        if (forward)
            return isEnd ? m_allowReverse && m_next[k] == kNone : m_prev[k] == kNone;
        return isEnd ? m_next[k] == kNone : m_allowReverse && m_prev[k] == kNone;
    }

    void closeChain(uint64_t any, uint64_t ownId, const Candidate &closing)
    {
        m_closed[m_first[rootCompressing(any)]] = true;
        m_used[ownId] = true;
        m_used[closing.isEnd ? m_n + closing.path : closing.path] = true;
    }

    // Extends i's chain at its exit (forward) or its entry (backward) until
    // no other chain qualifies, then closes it when its own other end is near.
    void extendChain(uint64_t i, bool forward)
    {
        for (;;) {
            const uint64_t r = rootCompressing(i);
            const uint64_t own = forward ? m_last[r] : m_first[r];
            const uint64_t ownId = forward ? exitId(own) : entryId(own);
            const SearchResult found = scan(pointOf(ownId), ownId, own, forward);
            if (found.best.path == kNone) {
                if (found.closing.path != kNone)
                    closeChain(own, ownId, found.closing);
                return;
            }
            // The other chain must be entered (forward) or left (backward) at b.
            const uint64_t b = found.best.path;
            if (found.best.isEnd == forward)
                reverseChain(b);
            if (forward)
                link(own, b);
            else
                link(b, own);
            m_used[ownId] = true;
            m_used[forward ? entryId(b) : exitId(b)] = true;
        }
    }

    const std::vector<WorkingPath> &m_paths;
    const uint64_t m_n;
    const bool m_allowReverse;
    const float m_tolerance;
    const float m_tol2;
    const float m_tieWindow;
    std::vector<BoxEntry> m_entries;  // by left edge
    double m_widest = 0.0;
    std::vector<uint64_t> m_next;
    std::vector<uint64_t> m_prev;
    std::vector<bool> m_reversed;
    std::vector<bool> m_closed;  // the caller's flags plus chains closed by this join
    std::vector<bool> m_used;
    // Union-find over chains; first, last and the chord sum are valid at roots.
    std::vector<uint64_t> m_parent;
    std::vector<uint64_t> m_size;
    std::vector<uint64_t> m_first;
    std::vector<uint64_t> m_last;
    std::vector<float> m_chordSum;
    std::vector<bool> m_chordKnown;
    std::vector<uint64_t> m_ids;
};

}  // namespace

// The joining rules with every candidate of every query gathered, sorted and
// scanned. The grid-indexed join must agree with it.
void referenceConnectNearbyEnds(std::vector<WorkingPath> &paths, const ConnectEndsParams &params)
{
    if (paths.size() < 2 || !(params.tolerance > 0.0f))
        return;
    Joiner joiner(paths, params);
    if (!joiner.buildTree())
        return;
    joiner.joinAll();
    std::vector<WorkingPath> joined = joiner.emit();
    paths.swap(joined);
}

}  // namespace rvsvgcore::reference
