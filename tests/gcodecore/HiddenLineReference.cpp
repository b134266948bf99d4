/*
 * Removes hidden parts by letting each filled item, in drawing order, cut whatever was drawn
 * before it. A grid of cells narrows down which items may overlap a cover. An item that is cut is
 * replaced by a new entry at the end of the list, which inherits its place in the drawing order,
 * and a last sort by that order puts the survivors back in sequence.
 */
#include "HiddenLineReference.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace rvsvgcore::reference {

namespace {

// Maps cells to the indices of items whose boxes touch them. An item must be removed with the same
// box it was inserted with, or stale entries stay behind in some cells.
struct HashGrid
{
    int64_t cellsPerSide = 4;
    int64_t originX = 0;
    int64_t originY = 0;
    int64_t cellWidth = 1;
    int64_t cellHeight = 1;
    std::unordered_map<uint64_t, std::unordered_set<std::size_t>> cells;

    template <typename Visit> void forEachCell(const IntBox &box, Visit visit) const
    {
        if (box.isEmpty())
            return;
        const auto cell = [&](int64_t offset, int64_t size) {
            // Boxes reaching outside the grid are pulled into its edge cells, so a huge mask
            // simply covers every cell.
            return std::clamp<int64_t>(offset / size, 0, cellsPerSide - 1);
        };
        for (int64_t cx = cell(box.minX - originX, cellWidth); cx <= cell(box.maxX - originX, cellWidth);
             ++cx) {
            // The row is always below cellsPerSide, so no two cells share a key.
            for (int64_t cy = cell(box.minY - originY, cellHeight);
                 cy <= cell(box.maxY - originY, cellHeight); ++cy)
                visit(static_cast<uint64_t>(cy + cx * cellsPerSide));
        }
    }
    void insert(std::size_t index, const IntBox &box)
    {
        forEachCell(box, [&](uint64_t key) { cells[key].insert(index); });
    }
    void remove(std::size_t index, const IntBox &box)
    {
        forEachCell(box, [&](uint64_t key) { cells[key].erase(index); });
    }
    std::vector<std::size_t> candidates(const IntBox &box) const
    {
        std::vector<std::size_t> found;
        forEachCell(box, [&](uint64_t key) {
            const auto cell = cells.find(key);
            if (cell != cells.end())
                found.insert(found.end(), cell->second.begin(), cell->second.end());
        });
        // An item spanning several cells is found once in each. Sorting removes the repeats and
        // also makes the order independent of the hash sets.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }
};

HashGrid buildGrid(const std::vector<ClipItem> &items)
{
    HashGrid grid;
    grid.cellsPerSide
        = std::max<int64_t>(4, static_cast<int64_t>(std::sqrt(static_cast<double>(items.size()))));
    // Masks are left out: one reaching far beyond the drawing would stretch the cells until all
    // shapes fell into one.
    IntBox all;
    for (const ClipItem &item : items) {
        if (!item.isMask)
            all.add(item.box);
    }
    if (all.isEmpty())
        return grid;
    const int64_t margin = std::max(all.maxX - all.minX, all.maxY - all.minY) / 1000;
    grid.originX = all.minX - margin - 1;
    grid.originY = all.minY - margin - 1;
    // The final + 1 makes up for the division rounding down and keeps the size above zero. With a
    // width of 2000, margin 2 and 24 cells, 2006 / 24 + 1 = 84, and 24 * 84 = 2016 spans it all.
    grid.cellWidth = (all.maxX - all.minX + 2 * margin + 2) / grid.cellsPerSide + 1;
    grid.cellHeight = (all.maxY - all.minY + 2 * margin + 2) / grid.cellsPerSide + 1;
    for (std::size_t index = 0; index < items.size(); ++index)
        grid.insert(index, items[index].box);
    return grid;
}

}  // namespace

void referenceRemoveHiddenWithGrid(std::vector<ClipItem> &items, int64_t coincidence)
{
    HashGrid grid = buildGrid(items);
    std::vector<bool> live(items.size(), true);
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t {0});
    // Entries added later are remains of items that already had their turn as covers, so they are
    // only cut, never used to cut.
    const std::size_t originalCount = items.size();
    for (std::size_t i = 0; i < originalCount; ++i) {
        if (!live[i] || !items[i].isFill || items[i].paths.empty())
            continue;
        // The candidates are a separate list, so the grid may change during the loop.
        for (const std::size_t u : grid.candidates(items[i].box)) {
            if (u == i || !live[u] || order[u] >= order[i] || items[u].paths.empty()
                || !items[i].box.overlaps(items[u].box))
                continue;
            // The cut is made on a copy because the grid still needs the old box to take the item
            // out.
            ClipItem copy = items[u];
            subtractCover(copy, items[i], coincidence);
            grid.remove(u, items[u].box);
            live[u] = false;
            if (copy.paths.empty())
                continue;
            order.push_back(order[u]);
            items.push_back(std::move(copy));
            live.push_back(true);
            grid.insert(items.size() - 1, items.back().box);
        }
    }
    std::vector<std::size_t> kept;
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (live[index])
            kept.push_back(index);
    }
    // Indices no longer follow the drawing order, since cut items moved to the end.
    std::sort(kept.begin(), kept.end(),
        [&](std::size_t a, std::size_t b) { return order[a] != order[b] ? order[a] < order[b] : a < b; });
    std::vector<ClipItem> sorted;
    for (const std::size_t index : kept)
        sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
}

}  // namespace rvsvgcore::reference
