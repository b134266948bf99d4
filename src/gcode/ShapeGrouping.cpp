/*
 * Puts the shapes into drawing order and cuts that order into tool groups. A shape's stroke
 * colour, layer and group number decide its key and tool, so those answers are worked out once per
 * combination and kept in a ShapeKinds that lives for one pass. assignToolsToShapes ranks every
 * shape first and then reorders the shared shapes vector in one stable sort; sortShapesByHeight
 * orders the same vector by position instead. groupShapesLegacy joins neighbours only, so the
 * vector has to be sorted before it runs if one key is to give one group.
 */
#include "gcode/GCodeGenerator.h"

#include "gcodecore/GCodeNumbers.h"
#include "tools/ColorMap.h"
#include "tools/IRvToolLibrary.h"
#include "tools/RvTool.h"
#include "tools/RvToolAssignmentManager.h"

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace rv::gcode {

namespace {

constexpr std::int32_t kLayers = rv::tools::RvToolAssignmentManager::Layers;
constexpr std::int32_t kGroups = rv::tools::RvToolAssignmentManager::Groups;
constexpr std::int32_t kColors = rv::tools::RvToolAssignmentManager::Colors;
// Keys the user's list does not hold go after every listed key.
constexpr std::int32_t kUnlistedRow = 9999;
// Larger than any row a list can hold; shapes that tie on it keep their earlier order.
constexpr std::int32_t kNoRow = std::numeric_limits<std::int32_t>::max();

std::int32_t rgbOf(const rvsvgcore::NSVGshape *shape)
{
    // Drops the top byte, so strokes that differ only there share one key, and the result never
    // turns negative as a signed number: 0xFF112233 becomes 0x112233.
    return static_cast<std::int32_t>(shape->stroke.color & 0xFFFFFFu);
}

// Reorders the shapes by their ranks; equal ranks keep their order.
template <typename Rank>
void stableSortByRank(std::vector<rvsvgcore::NSVGshape *> &shapes, const std::vector<Rank> &ranks)
{
    // Drawings usually list their shapes key by key already.
    if (std::is_sorted(ranks.begin(), ranks.end()))
        return;
    // Positions are sorted rather than shapes, because the comparison looks a rank up by its
    // original position. There must be exactly one rank per shape. Ranks {1, 0, 1} give the order
    // 1, 0, 2.
    std::vector<std::size_t> order(shapes.size());
    std::iota(order.begin(), order.end(), std::size_t {0});
    std::stable_sort(
        order.begin(), order.end(), [&ranks](std::size_t a, std::size_t b) { return ranks[a] < ranks[b]; });
    std::vector<rvsvgcore::NSVGshape *> sorted;
    sorted.reserve(shapes.size());
    for (std::size_t index : order)
        sorted.push_back(shapes[index]);
    shapes = std::move(sorted);
}

// Neighbouring shapes are mostly of one kind: a rank is worked out once per
// run of equal inputs instead of once per shape.
template <typename Input, typename Rank> class LastRank
{
public:
    // The returned reference changes with the next different input, so callers copy the rank at
    // once. `work` must depend on nothing but `input`, as it is not run again while the input
    // repeats.
    template <typename Work> const Rank &of(const Input &input, Work work)
    {
        if (!m_known || !(input == m_input)) {
            m_rank = work();
            m_input = input;
            m_known = true;
        }
        return m_rank;
    }

private:
    Input m_input {};
    Rank m_rank {};
    // Needed because the first real input may equal the default one: a null tool or key 0 would
    // otherwise get the default rank without `work` being called.
    bool m_known = false;
};

// The row of every key of the user's list; a repeated key keeps its last row.
template <typename Key> std::unordered_map<Key, std::int32_t> keyRows(const std::vector<Key> &keys)
{
    std::unordered_map<Key, std::int32_t> rows;
    for (std::size_t row = 0; row < keys.size(); ++row)
        rows[keys[row]] = static_cast<std::int32_t>(row);
    return rows;
}

// The caller picks the row of a missing key, since the two sorts by key order use different ones,
// kUnlistedRow and kNoRow.
template <typename Key>
std::int32_t rowOf(const std::unordered_map<Key, std::int32_t> &rows, const Key &key, std::int32_t none)
{
    const auto found = rows.find(key);
    return found == rows.end() ? none : found->second;
}

// The number a shape is grouped under; colours for any grouping but layers and groups.
std::int32_t keyValueOf(const rvsvgcore::NSVGshape *shape, std::int32_t grouping)
{
    if (grouping == kLayers)
        return shape->layerId;
    if (grouping == kGroups)
        return shape->groupNumber;
    return rgbOf(shape);
}

// Only the first path counts. Its points are stored as x, y pairs, so index 1 is the first y.
// Infinity sends shapes without a point to the end of the ascending sort.
float firstPointY(const rvsvgcore::NSVGshape *shape)
{
    if (!shape->paths || shape->paths->npts < 1)
        return std::numeric_limits<float>::infinity();
    return shape->paths->pts[1];
}

}  // namespace

std::string GCodeGenerator::groupName(const rvsvgcore::NSVGshape *shape)
{
    if (settings.groupingMode == kGroups)
        return "Group " + std::to_string(shape->groupNumber);
    if (settings.groupingMode == kLayers)
        return rvsvgcore::nsvgGroupName(document.get(), shape->layerId);
    const std::string hex = rvsvgcore::colorToHex(rgbOf(shape));
    if (!colorMap)
        return hex;
    return colorMap->getColorName(QString::fromStdString(hex)).toStdString();
}

// Layer mode asks by the layer's key; the other modes let the manager resolve the shape.
// kindOfShape and toolOfShape both come through here, so they agree on a shape's tool.
QUuid GCodeGenerator::toolAssignmentForShape(
    rv::tools::RvToolAssignmentManager *manager, const rvsvgcore::NSVGshape *shape) const
{
    if (settings.groupingMode == kLayers)
        return manager->getToolAssignment(rv::tools::RvToolAssignmentManager::groupingKeyOf(shape, kLayers));
    return manager->toolIdForConstShape(shape);
}

// Walks the pens in list order, so a key held by two pens belongs to the first. The result is -1
// when no pen holds the key or the grouping is not colour, layer or group; groupShapesLegacy
// leaves such shapes out.
std::int32_t GCodeGenerator::groupIndexOfShape(const rvsvgcore::NSVGshape *shape) const
{
    const std::int32_t grouping = settings.groupingMode;
    if (grouping != kColors && grouping != kLayers && grouping != kGroups)
        return -1;
    const std::int32_t value = keyValueOf(shape, grouping);
    for (const ToolGroup &pen : settings.toolGroups) {
        if (std::find(pen.keys.begin(), pen.keys.end(), value) != pen.keys.end())
            return pen.penNumber;
    }
    return -1;
}

std::string GCodeGenerator::toolNameForShape(const rvsvgcore::NSVGshape *shape)
{
    if (toolLibrary) {
        const QUuid id = toolLibrary->toolAssignmentManager()->toolIdForConstShape(shape);
        if (const rv::tools::RvTool *tool = toolById(id))
            return tool->name().toStdString();
    }
    return groupName(shape);
}

// "Red" with "Fine" gives "Red_Fine"; "Red" with an empty suffix or with "Red" again stays "Red".
// The second case arises when toolNameForShape falls back to the group name.
std::string GCodeGenerator::joinedKey(const std::string &base, const std::string &suffix)
{
    if (suffix.empty() || suffix == base)
        return base;
    return base + "_" + suffix;
}

// A null id or an absent library gives null before any lookup, so callers can pass an unassigned
// shape's id straight in.
rv::tools::RvTool *GCodeGenerator::toolById(const QUuid &id) const
{
    if (id.isNull() || !toolLibrary)
        return nullptr;
    return toolLibrary->getToolByID(id.toString(QUuid::WithBraces));
}

rv::tools::RvTool *GCodeGenerator::toolOfShape(const rvsvgcore::NSVGshape *shape) const
{
    if (!toolLibrary)
        return nullptr;
    return toolById(toolAssignmentForShape(toolLibrary->toolAssignmentManager(), shape));
}

// These three fields are the whole cache key. Anything else that came to influence a shape's kind
// would have to be added here, or shapes with equal fields would share one answer.
ShapeKinds::Fields ShapeKinds::fieldsOf(const rvsvgcore::NSVGshape *shape)
{
    return {shape->stroke.color & 0xFFFFFFu, shape->layerId, shape->groupNumber};
}

std::size_t ShapeKinds::FieldsHash::operator()(const Fields &fields) const
{
    // Colour fills the upper 32 bits and the layer the lower ones. The layer's unsigned cast
    // matters: -1 would otherwise be sign-extended and overwrite the colour bits.
    const std::uint64_t mixed
        = (std::uint64_t(fields.colour) << 32 | std::uint32_t(fields.layer)) * 0x9E3779B97F4A7C15ull
        ^ std::uint32_t(fields.group);
    return std::hash<std::uint64_t> {}(mixed);
}

const ShapeKind *ShapeKinds::find(const rvsvgcore::NSVGshape *shape)
{
    const Fields fields = fieldsOf(shape);
    if (m_last && fields == m_lastFields)
        return m_last;
    const auto found = m_kinds.find(fields);
    if (found == m_kinds.end())
        return nullptr;
    m_lastFields = fields;
    m_last = &found->second;
    return m_last;
}

const ShapeKind &ShapeKinds::add(const rvsvgcore::NSVGshape *shape, ShapeKind kind)
{
    // The cache is bounded by emptying it whole, which ends every ShapeKind reference handed out
    // before, m_last included. m_last is therefore set again just below, and callers must not keep
    // a reference past the next lookup.
    if (m_kinds.size() >= kMostKinds)
        m_kinds.clear();
    m_lastFields = fieldsOf(shape);
    m_last = &m_kinds.insert_or_assign(m_lastFields, std::move(kind)).first->second;
    return *m_last;
}

// The cache key holds neither the grouping mode nor the tool assignments, so `kinds` must not be
// reused after either changes. The callers here make a new one for each pass.
const ShapeKind &GCodeGenerator::kindOfShape(const rvsvgcore::NSVGshape *shape, ShapeKinds &kinds) const
{
    if (const ShapeKind *known = kinds.find(shape))
        return *known;
    ShapeKind kind;
    if (toolLibrary) {
        const QUuid id = toolAssignmentForShape(toolLibrary->toolAssignmentManager(), shape);
        // A second cache, from id to tool, serves different kinds that share a tool. Null results
        // are stored too, so an id without a tool is looked up once.
        const auto found = kinds.tools.constFind(id);
        kind.tool = found != kinds.tools.constEnd() ? *found : toolById(id);
        if (found == kinds.tools.constEnd())
            kinds.tools.insert(id, kind.tool);
    }
    kind.key = rv::tools::RvToolAssignmentManager::groupingKeyOf(shape, settings.groupingMode);
    kind.keyValue = keyValueOf(shape, settings.groupingMode);
    return kinds.add(shape, std::move(kind));
}

void GCodeGenerator::assignToolsToShapes()
{
    // A cancelled ranking leaves the shapes as they were.
    rvsvgcore::CancelPoll cancelled(&cancelRequested);
    if (!keyOrder) {
        // Shapes with a tool first, grouped by the tool's id text. The few
        // tools are ranked by their id text once; the shapes by that rank.
        std::vector<const rv::tools::RvTool *> toolOfEach;
        toolOfEach.reserve(shapes.size());
        std::unordered_map<const rv::tools::RvTool *, std::int32_t> toolRanks;
        ShapeKinds kinds;
        const rv::tools::RvTool *previous = nullptr;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            if (cancelled())
                return;
            prefetchShapeAhead(shapes, i);
            const rv::tools::RvTool *tool = kindOfShape(shapes[i], kinds).tool;
            toolOfEach.push_back(tool);
            // Comparing with the previous tool skips the map lookup inside a run of equal tools.
            // The 0 is a placeholder until all ids are known.
            if (tool && tool != previous)
                toolRanks.try_emplace(tool, 0);
            previous = tool;
        }
        // The ordered map sorts the ids, and their positions become the ranks. Going through the
        // id makes the order independent of where the tools lie in memory: ids "a" and "b" get 0
        // and 1.
        std::map<QString, std::int32_t> idRanks;
        for (const auto &[tool, rank] : toolRanks)
            idRanks.try_emplace(tool->uniqueID(), 0);
        std::int32_t next = 0;
        for (auto &[id, rank] : idRanks)
            rank = next++;
        for (auto &[tool, rank] : toolRanks)
            rank = idRanks[tool->uniqueID()];
        // False sorts before true, so (false, 0) and (false, 1) for shapes with tools come ahead
        // of (true, 0) for those without.
        std::vector<std::pair<bool, std::int32_t>> ranks;
        ranks.reserve(shapes.size());
        LastRank<const rv::tools::RvTool *, std::pair<bool, std::int32_t>> rankOfTool;
        for (const rv::tools::RvTool *tool : toolOfEach)
            ranks.push_back(rankOfTool.of(tool, [&] {
                return std::pair<bool, std::int32_t>(tool == nullptr, tool ? toolRanks[tool] : 0);
            }));
        stableSortByRank(shapes, ranks);
        return;
    }

    const std::int32_t grouping = settings.groupingMode;
    const auto rows = keyRows(*keyOrder);
    std::vector<std::pair<std::int32_t, std::int32_t>> ranks;
    ranks.reserve(shapes.size());
    ShapeKinds kinds;
    if (!settings.minimizeToolChanges) {
        LastRank<std::int32_t, std::int32_t> rowOfKey;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            if (cancelled())
                return;
            prefetchShapeAhead(shapes, i);
            const std::int32_t key = kindOfShape(shapes[i], kinds).keyValue;
            // The row alone decides here; the 0 only fills the pair that the ranking by tool below
            // needs.
            ranks.emplace_back(rowOfKey.of(key, [&] { return rowOf(rows, key, kUnlistedRow); }), 0);
        }
        stableSortByRank(shapes, ranks);
        return;
    }

    // Every tool is ranked by the first row that uses it, so its keys follow one another.
    rv::tools::RvToolAssignmentManager *manager
        = toolLibrary ? toolLibrary->toolAssignmentManager() : nullptr;
    // The first row wins, unlike in keyRows. For the list red, blue, green, with tool A on red and
    // green and B on blue, A gets 0 and B gets 1. The ranks are red (0, 0), green (0, 2) and blue
    // (1, 1), so A's two colours are drawn before B's.
    std::unordered_map<QString, std::int32_t> toolRows;
    // Without a manager toolRows stays empty, so all shapes tie on the tool and the key's row
    // alone orders them.
    const std::size_t count = manager ? keyOrder->size() : 0;
    for (std::size_t row = 0; row < count; ++row) {
        const std::int32_t key = (*keyOrder)[row];
        const QUuid id = manager->toolIdForKey(grouping, key);
        if (const rv::tools::RvTool *tool = toolById(id))
            toolRows.try_emplace(tool->uniqueID(), static_cast<std::int32_t>(row));
    }
    using ToolAndKey = std::pair<const rv::tools::RvTool *, std::int32_t>;
    LastRank<ToolAndKey, std::pair<std::int32_t, std::int32_t>> rankOfKind;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (cancelled())
            return;
        prefetchShapeAhead(shapes, i);
        const ShapeKind &kind = kindOfShape(shapes[i], kinds);
        ranks.push_back(rankOfKind.of(ToolAndKey(kind.tool, kind.keyValue), [&] {
            const std::int32_t toolRow
                = kind.tool ? rowOf(toolRows, kind.tool->uniqueID(), kNoRow) : kNoRow;
            return std::pair<std::int32_t, std::int32_t>(toolRow, rowOf(rows, kind.keyValue, kNoRow));
        }));
    }
    stableSortByRank(shapes, ranks);
}

void GCodeGenerator::sortShapesByHeight()
{
    std::stable_sort(
        shapes.begin(), shapes.end(), [](const rvsvgcore::NSVGshape *a, const rvsvgcore::NSVGshape *b) {
            return firstPointY(a) < firstPointY(b);
        });
}

// Counts distinct keys, not shapes, and skips shapes without paths. Two missing colours give "2
// colors", one missing layer "1 layer".
std::optional<UndrawnNote> GCodeGenerator::unlistedKeysNote(const std::vector<rvsvgcore::NSVGshape *> &shapes,
    std::int32_t grouping, const std::vector<std::int32_t> *keyOrder)
{
    if (!keyOrder || (grouping != kColors && grouping != kLayers && grouping != kGroups))
        return std::nullopt;
    const std::unordered_set<std::int32_t> listed(keyOrder->begin(), keyOrder->end());
    std::unordered_set<std::int32_t> unlisted;
    // Neighbouring shapes mostly share their key.
    std::optional<std::int32_t> previous;
    for (const rvsvgcore::NSVGshape *shape : shapes) {
        if (!shape->paths)
            continue;
        const std::int32_t key = keyValueOf(shape, grouping);
        if (key == previous)
            continue;
        previous = key;
        if (!listed.contains(key))
            unlisted.insert(key);
    }
    if (unlisted.empty())
        return std::nullopt;
    const char *noun = grouping == kLayers ? "layer" : grouping == kGroups ? "group" : "color";
    return UndrawnNote {UndrawnKind::UnlistedKeys,
        std::to_string(unlisted.size()) + " " + noun + (unlisted.size() == 1 ? "" : "s")};
}

// Keys A, A, B, A give three groups. A shape skipped for want of paths, tool or pen does not close
// the open group, so A, skipped, A stays one. A cancelled run returns no groups rather than part
// of them.
std::vector<ShapeGroup> GCodeGenerator::groupShapesLegacy()
{
    std::vector<ShapeGroup> groups;
    ShapeGroup open;
    rvsvgcore::CancelPoll cancelled(&cancelRequested);
    ShapeKinds kinds;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (cancelled())
            return {};
        prefetchShapeAhead(shapes, i);
        const rvsvgcore::NSVGshape *shape = shapes[i];
        if (!shape->paths)
            continue;
        const ShapeKind &kind = kindOfShape(shape, kinds);
        rv::tools::RvTool *tool = kind.tool;
        const std::int32_t pen = groupIndexOfShape(shape);
        if (!tool || pen == -1)
            continue;
        const QString &key = kind.key;
        if (!open.shapes.empty() && open.key == key) {
            open.shapes.push_back(shape);
            continue;
        }
        if (!open.shapes.empty())
            groups.push_back(std::move(open));
        // Gives `open` a fresh state after the move above. The key is copied because `kind` may
        // not outlast the next lookup.
        open = ShapeGroup {{}, key, joinedKey(groupName(shape), toolNameForShape(shape)), pen, tool};
        open.shapes.push_back(shape);
    }
    if (!open.shapes.empty())
        groups.push_back(std::move(open));
    return groups;
}

}  // namespace rv::gcode
