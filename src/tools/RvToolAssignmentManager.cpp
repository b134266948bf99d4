/*
 * Remembers which tool draws each grouping key, separately for the strategies colors, layers and
 * groups. Each strategy has its own tables of assigned tool ids, skipped keys, key order and
 * palette indices; some calls work on the current strategy, others on one given as a number.
 * autoAssignTools fills the assignments, the toolIdFor methods turn shapes or numbers into the
 * same key text to look tools up, and toJson and fromJson carry the whole state. A ChangeNotice
 * reports when the manager goes from holding no assignment at all to holding some, or back.
 */
#include "tools/RvToolAssignmentManager.h"

#include <QDebug>
#include <QJsonArray>

#include <algorithm>
#include <limits>

#include "tools/LogCategories.h"
#include "tools/RvColor.h"

namespace rv::tools {

namespace {

const QString kAssignments = QStringLiteral("assignments");
const QString kOrder = QStringLiteral("order");
const QString kPaletteAssignments = QStringLiteral("paletteAssignments");
const QString kSkipped = QStringLiteral("skipped");
const QString kStrategy = QStringLiteral("strategy");
// Strategy members of the block, in strategy order.
const std::array<QString, 3> kStrategyNames {
    QStringLiteral("colors"), QStringLiteral("layers"), QStringLiteral("groups")};

QString braced(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithBraces);
}

// Missing or non-string values read as the null UUID.
QUuid uuidFrom(const QJsonValue &value)
{
    return QUuid::fromString(value.toString());
}

QStringList stringsOf(const QJsonValue &value)
{
    QStringList strings;
    for (const QJsonValue &element : value.toArray())
        strings.append(element.toString());
    return strings;
}

bool hasMembers(const QJsonValue &value)
{
    return value.isObject() && !value.toObject().isEmpty();
}

}  // namespace

// Takes the state before the edit; the destructor compares when the scope ends, so the signal
// comes after the tables are complete. Only the step between no assignments and some counts:
// replacing one tool by another, or changing skip marks alone, sends nothing. Declare it before
// the first edit and as a named variable, since a temporary would compare at once.
RvToolAssignmentManager::ChangeNotice::ChangeNotice(RvToolAssignmentManager &manager)
    : m_manager(manager)
    , m_before(manager.hasAssignments())
{ }

RvToolAssignmentManager::ChangeNotice::~ChangeNotice()
{
    if (m_manager.hasAssignments() != m_before)
        emit m_manager.assignmentsChanged();
}

RvToolAssignmentManager::RvToolAssignmentManager(QObject *parent)
    : QObject(parent)
{ }

// The strategy number is the index into m_tables. Numbers outside Colors to Groups, which fromJson
// can leave in m_strategy, give null, so callers have to test the result.
RvToolAssignmentManager::StrategyTables *RvToolAssignmentManager::tablesFor(int strategy)
{
    return strategy >= Colors && strategy <= Groups ? &m_tables[size_t(strategy)] : nullptr;
}

const RvToolAssignmentManager::StrategyTables *RvToolAssignmentManager::tablesFor(int strategy) const
{
    return strategy >= Colors && strategy <= Groups ? &m_tables[size_t(strategy)] : nullptr;
}

// Looks at all strategies, not just the current one, so switching the strategy does not change the
// answer.
bool RvToolAssignmentManager::hasAssignments() const
{
    return std::any_of(m_tables.cbegin(), m_tables.cend(),
        [](const StrategyTables &tables) { return !tables.assignments.isEmpty(); });
}

// Accepts an element that holds a QObject which is an RvTool and gives nothing for others, null
// included. The colour pointer is borrowed from the tool, which must stay alive while the result
// is in use.
std::optional<RvToolAssignmentManager::AssignableTool> RvToolAssignmentManager::toolFromVariant(
    const QVariant &element)
{
    const auto *tool = qobject_cast<const RvTool *>(element.value<QObject *>());
    if (!tool)
        return std::nullopt;
    return AssignableTool {QUuid::fromString(tool->uniqueID()), tool->color()};
}

QList<RvToolAssignmentManager::AssignableTool> RvToolAssignmentManager::toolsFromVariants(
    const QVariantList &tools)
{
    QList<AssignableTool> result;
    for (const QVariant &element : tools) {
        if (const auto tool = toolFromVariant(element))
            result.append(*tool);
    }
    return result;
}

void RvToolAssignmentManager::createToolAssignment(const QString &grouping, RvTool *tool)
{
    if (tool)
        createToolAssignment(grouping, tool->uuid());
    else
        removeToolAssignment(grouping);
}

// Assigning lifts the skip mark, just as skipKey removes the assignment. getToolAssignment lets a
// skip win, so a mark left here would hide the new tool.
void RvToolAssignmentManager::createToolAssignment(const QString &grouping, const QUuid &toolId)
{
    changeCurrent([&](StrategyTables &tables) {
        tables.assignments.insert(grouping, toolId);
        tables.skipped.remove(grouping);
    });
}

void RvToolAssignmentManager::removeToolAssignment(const QString &grouping)
{
    changeCurrent([&](StrategyTables &tables) { tables.assignments.remove(grouping); });
}

void RvToolAssignmentManager::clearToolAssignments()
{
    changeCurrent([&](StrategyTables &tables) {
        tables.assignments.clear();
        tables.skipped.clear();
    });
}

void RvToolAssignmentManager::skipKey(const QString &key)
{
    changeCurrent([&](StrategyTables &tables) {
        tables.assignments.remove(key);
        tables.skipped.insert(key);
    });
}

void RvToolAssignmentManager::unskipKey(const QString &key)
{
    changeCurrent([&](StrategyTables &tables) { tables.skipped.remove(key); });
}

bool RvToolAssignmentManager::isSkipped(const QString &key) const
{
    return isSkippedForStrategy(m_strategy, key);
}

// Changes only which tables the other calls use; nothing is moved between strategies and no signal
// is sent.
void RvToolAssignmentManager::setGroupingStrategy(GROUPING strategy)
{
    m_strategy = strategy;
}

RvToolAssignmentManager::GROUPING RvToolAssignmentManager::getGroupingStrategy() const
{
    return m_strategy;
}

int RvToolAssignmentManager::autoAssignTools(
    const QStringList &groupingKeys, const QVariantList &tools, bool force)
{
    return autoAssignTools(groupingKeys, toolsFromVariants(tools), force);
}

// Returns the index of the tool with the smallest CIEDE2000 distance to the key, or -1 when no
// tool has a colour or every distance is NaN. The comparison is strict, so of two equally near
// tools the earlier one in the list wins.
qsizetype RvToolAssignmentManager::nearestByColour(
    const QString &key, const QList<std::optional<RvColor::Lab>> &toolColors)
{
    const RvColor keyColor(key.right(6));
    const RvColor::Lab keyLab = keyColor.labForm();
    float best = std::numeric_limits<float>::max();
    qsizetype chosen = -1;
    for (qsizetype i = 0; i < toolColors.size(); ++i) {
        if (!toolColors[i])
            continue;
        const float distance = RvColor::ciede2000(*toolColors[i], keyLab);
        if (distance < best) {  // a NaN distance never wins
            best = distance;
            chosen = i;
        }
    }
    return chosen;
}

bool RvToolAssignmentManager::matchesPaper(const RvColor::Lab &color)
{
    // Closer than this is the same colour to the eye.
    constexpr float kSameColour = 2.0f;
    static const RvColor::Lab paper = RvColor(QStringLiteral("FFFFFF")).labForm();
    return RvColor::ciede2000(paper, color) < kSameColour;
}

// Gives each key a tool and returns how many keys got one. Under Colors the nearest tool is chosen
// and several keys may share it; otherwise tools are dealt out by position. With four layers and
// two tools the keys get tool 0, tool 1, tool 0 and tool 0. A key that keeps its tool, or that is
// skipped for the paper, is not counted.
int RvToolAssignmentManager::autoAssignTools(
    const QStringList &groupingKeys, const QList<AssignableTool> &tools, bool force)
{
    ChangeNotice notice(*this);
    StrategyTables *tables = current();
    if (groupingKeys.isEmpty() || !tables || tools.isEmpty())
        return 0;
    QSet<QUuid> listed;
    QList<std::optional<RvColor::Lab>> toolColors;
    for (const AssignableTool &tool : tools) {
        listed.insert(tool.uuid);
        toolColors.append(tool.color ? std::optional(tool.color->labForm()) : std::nullopt);
    }
    if (force) {
        for (const QString &key : groupingKeys)
            tables->skipped.remove(key);
    }

    int assigned = 0;
    for (qsizetype position = 0; position < groupingKeys.size(); ++position) {
        const QString &key = groupingKeys[position];
        if (!force) {
            if (tables->skipped.contains(key))
                continue;
            // Kept only if its tool is in the list offered: a key whose tool is no longer listed
            // gets a new one. Skipped keys have already been passed over, so null here means there
            // is no usable assignment.
            const QUuid existing = getToolAssignment(key);
            if (!existing.isNull() && listed.contains(existing))
                continue;
        }
        qsizetype chosen = 0;  // every key past the last tool gets the first: no wrap-around
        if (m_strategy == Colors)
            chosen = nearestByColour(key, toolColors);
        else if (position < tools.size())
            chosen = position;
        // Only nearestByColour gives -1. Any other index it returns belongs to a tool with a
        // colour, and the dereference in the paper test below relies on that.
        if (chosen < 0)
            continue;
        // The paper already shows its own colour: a key in it is left undrawn
        // rather than given the nearest pen, unless a pen of that colour is offered.
        if (m_strategy == Colors && matchesPaper(RvColor(key.right(6)).labForm())
            && !matchesPaper(*toolColors[chosen])) {
            // With only a black pen on offer, FFFFFF ends here; add a white pen and
            // nearestByColour picks it, so the key is assigned instead.
            skipKey(key);
            continue;
        }
        createToolAssignment(key, tools[chosen].uuid);
        ++assigned;
    }
    return assigned;
}

bool RvToolAssignmentManager::hasResolvableAssignments(const QVariantList &tools)
{
    return hasResolvableAssignments(toolsFromVariants(tools));
}

// True when at least one assignment of the current strategy points to a listed tool. With the
// assignment table empty, skip marks alone are enough; once it has an entry they no longer count,
// so a single assignment to an unlisted tool gives false even beside skipped keys.
bool RvToolAssignmentManager::hasResolvableAssignments(const QList<AssignableTool> &tools) const
{
    const StrategyTables *tables = current();
    if (tools.isEmpty() || !tables)
        return false;
    if (tables->assignments.isEmpty())
        return !tables->skipped.isEmpty();
    QSet<QUuid> listed;
    for (const AssignableTool &tool : tools)
        listed.insert(tool.uuid);
    return std::any_of(tables->assignments.cbegin(), tables->assignments.cend(),
        [&](const QUuid &toolId) { return !toolId.isNull() && listed.contains(toolId); });
}

void RvToolAssignmentManager::clearAllToolAssignments()
{
    ChangeNotice notice(*this);
    for (StrategyTables &tables : m_tables) {
        tables.assignments.clear();
        tables.skipped.clear();
    }
}

void RvToolAssignmentManager::setModelsAreReady(bool ready)
{
    if (ready == m_modelsAreReady)
        return;
    m_modelsAreReady = ready;
    emit modelsAreReadyChanged();
}

bool RvToolAssignmentManager::getModelsAreReady() const
{
    return m_modelsAreReady;
}

void RvToolAssignmentManager::createPaletteAssignment(const QString &grouping, size_t paletteIndex)
{
    if (StrategyTables *tables = current())
        tables->palette.insert(grouping, paletteIndex);
}

void RvToolAssignmentManager::removePaletteAssignment(const QString &grouping)
{
    if (StrategyTables *tables = current())
        tables->palette.remove(grouping);
}

void RvToolAssignmentManager::clearPaletteAssignments()
{
    if (StrategyTables *tables = current())
        tables->palette.clear();
}

void RvToolAssignmentManager::clearAllPaletteAssignments()
{
    for (StrategyTables &tables : m_tables)
        tables.palette.clear();
}

QString RvToolAssignmentManager::findToolAssignmentByGrouping(const QString &key)
{
    const StrategyTables *tables = current();
    if (!tables)
        return QStringLiteral("--");
    const auto entry = tables->assignments.constFind(key);
    return entry == tables->assignments.cend() ? QStringLiteral("--") : braced(entry.value());
}

void RvToolAssignmentManager::printToolAssignments() const
{
    const StrategyTables *tables = current();
    qCDebug(logTools) << "Tool assignments, strategy" << int(m_strategy);
    if (!tables)
        return;
    for (auto it = tables->assignments.cbegin(); it != tables->assignments.cend(); ++it)
        qCDebug(logTools) << " " << it.key() << "->" << braced(it.value());
    for (const QString &key : skippedKeys(m_strategy))
        qCDebug(logTools) << " " << key << "skipped";
}

void RvToolAssignmentManager::printPaletteAssignments() const
{
    const StrategyTables *tables = current();
    qCDebug(logTools) << "Palette assignments, strategy" << int(m_strategy);
    if (!tables)
        return;
    for (auto it = tables->palette.cbegin(); it != tables->palette.cend(); ++it)
        qCDebug(logTools) << " " << it.key() << "->" << it.value();
}

// A skip mark wins over an assignment. The null UUID covers skipped, unassigned and a strategy
// without tables alike; isSkipped tells the first apart.
QUuid RvToolAssignmentManager::getToolAssignment(const QString &key)
{
    const StrategyTables *tables = current();
    if (!tables || tables->skipped.contains(key))
        return {};
    return tables->assignments.value(key);
}

void RvToolAssignmentManager::updateGroupingOrder(int strategyInt, int fromIndex, int toIndex)
{
    StrategyTables *tables = tablesFor(strategyInt);
    if (!tables || fromIndex == toIndex)
        return;
    const int size = int(tables->order.size());
    // Both positions must exist already: in [A, B, C] a move from 0 to 2 gives [B, C, A], while a
    // target of 3 is ignored.
    if (fromIndex < 0 || fromIndex >= size || toIndex < 0 || toIndex >= size)
        return;
    tables->order.move(fromIndex, toIndex);
}

QStringList RvToolAssignmentManager::getGroupingOrder(int strategyInt) const
{
    const StrategyTables *tables = tablesFor(strategyInt);
    return tables ? tables->order : QStringList();
}

void RvToolAssignmentManager::notifyAssignmentsRestored()
{
    emit toolAssignmentsRestored();
}

bool RvToolAssignmentManager::isSkippedForStrategy(int strategy, const QString &key) const
{
    const StrategyTables *tables = tablesFor(strategy);
    return tables && tables->skipped.contains(key);
}

// Sorted because the set has no order of its own; that way toJson writes equal marks as equal
// text.
QStringList RvToolAssignmentManager::skippedKeys(int strategy) const
{
    const StrategyTables *tables = tablesFor(strategy);
    if (!tables)
        return {};
    QStringList keys(tables->skipped.cbegin(), tables->skipped.cend());
    keys.sort(Qt::CaseSensitive);
    return keys;
}

void RvToolAssignmentManager::setGroupingOrder(int strategy, const QStringList &keys)
{
    if (StrategyTables *tables = tablesFor(strategy))
        tables->order = keys;
}

// Keeps the earlier order for keys still present, then appends the new ones in their current
// order; repeats are dropped. Earlier [C, X, A] with current [A, B, C] gives [C, A, B].
QStringList RvToolAssignmentManager::mergeGroupingOrder(
    const QStringList &earlierOrder, const QStringList &currentKeys)
{
    const QSet<QString> current(currentKeys.cbegin(), currentKeys.cend());
    QStringList merged;
    QSet<QString> seen;
    const auto take = [&](const QString &key) {
        if (!seen.contains(key)) {
            seen.insert(key);
            merged.append(key);
        }
    };
    for (const QString &key : earlierOrder) {
        if (current.contains(key))
            take(key);
    }
    for (const QString &key : currentKeys)
        take(key);
    return merged;
}

// Moves the tool and skip mark of each old key to its new one and renames the order entries. The
// target takes over the old key's state completely: with A to B, a tool B had is gone even if A
// had none. Collecting, clearing and writing are separate passes so that swaps and chains work; a
// single pass over A to B and B to A would overwrite one state before reading it.
void RvToolAssignmentManager::renameKeys(int strategy, const QHash<QString, QString> &oldToNew)
{
    StrategyTables *tables = tablesFor(strategy);
    if (!tables)
        return;
    QHash<QString, QString> pairs;
    for (auto it = oldToNew.cbegin(); it != oldToNew.cend(); ++it) {
        if (it.key() != it.value())
            pairs.insert(it.key(), it.value());
    }
    if (pairs.isEmpty())
        return;

    ChangeNotice notice(*this);
    struct Carried
    {
        QString newKey;
        std::optional<QUuid> toolId;
        bool skipped;
    };
    QList<Carried> carried;
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        const auto entry = tables->assignments.constFind(it.key());
        carried.append({it.value(),
            entry == tables->assignments.cend() ? std::nullopt : std::optional<QUuid>(entry.value()),
            tables->skipped.contains(it.key())});
    }
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        for (const QString &key : {it.key(), it.value()}) {
            tables->assignments.remove(key);
            tables->skipped.remove(key);
        }
    }
    for (const Carried &state : carried) {
        if (state.toolId)
            tables->assignments.insert(state.newKey, *state.toolId);
        if (state.skipped)
            tables->skipped.insert(state.newKey);
    }

    const QSet<QString> newKeys(pairs.cbegin(), pairs.cend());
    QStringList order;
    for (const QString &key : tables->order) {
        // An entry that a renamed key replaces, without being renamed itself, gives way: [A, B, C]
        // with A to B becomes [B, C], with B in A's place. In a swap both keys are in pairs, so
        // both stay and trade names.
        if (newKeys.contains(key) && !pairs.contains(key))
            continue;
        const QString renamed = pairs.value(key, key);
        if (!order.contains(renamed))
            order.append(renamed);
    }
    tables->order = order;
}

void RvToolAssignmentManager::forgetKeys(int strategy, const QStringList &keys)
{
    StrategyTables *tables = tablesFor(strategy);
    if (!tables)
        return;
    ChangeNotice notice(*this);
    for (const QString &key : keys) {
        tables->assignments.remove(key);
        tables->skipped.remove(key);
        tables->order.removeAll(key);
    }
}

// Covers every strategy, not only the current one. The keys become unassigned, not skipped, so
// autoAssignTools can fill them again.
void RvToolAssignmentManager::removeAssignmentsForTool(const QUuid &toolId)
{
    ChangeNotice notice(*this);
    for (StrategyTables &tables : m_tables)
        tables.assignments.removeIf([&](const auto &entry) { return entry.value() == toolId; });
}

void RvToolAssignmentManager::removeAssignmentsToMissingTools(
    const std::function<bool(const QUuid &toolId)> &exists)
{
    ChangeNotice notice(*this);
    for (StrategyTables &tables : m_tables)
        tables.assignments.removeIf([&](const auto &entry) { return !exists(entry.value()); });
}

QUuid RvToolAssignmentManager::toolIdForShape(rvsvgcore::NSVGshape *shape)
{
    return toolIdForConstShape(shape);
}

QString RvToolAssignmentManager::groupingKeyOf(const rvsvgcore::NSVGshape *shape, int strategy)
{
    if (strategy == Layers)
        return keyText(strategy, shape->layerId);
    if (strategy == Groups)
        return keyText(strategy, shape->groupNumber);
    return keyText(strategy, static_cast<std::int32_t>(shape->stroke.color));
}

// Colours become six upper-case hex digits without the top byte: 0xFF00A0FF gives 00A0FF, and
// leading zeros are kept. Layers and groups are plain decimal, so layer 12 is "12". The text has
// to match the keys the assignments were stored under, or lookups find nothing.
QString RvToolAssignmentManager::keyText(int strategy, std::int32_t key)
{
    if (strategy == Layers || strategy == Groups)
        return QString::number(key);
    return QStringLiteral("%1").arg(std::uint32_t(key) & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

QUuid RvToolAssignmentManager::toolIdForConstShape(const rvsvgcore::NSVGshape *shape)
{
    if (!shape || (m_strategy != Colors && m_strategy != Groups))
        return {};
    return getToolAssignment(groupingKeyOf(shape, m_strategy));
}

QUuid RvToolAssignmentManager::toolIdForKey(int grouping, std::int32_t key)
{
    if (grouping == Layers)
        return getToolAssignment(keyText(Layers, key));
    if (m_strategy != Colors && m_strategy != Groups)
        return {};
    return getToolAssignment(keyText(m_strategy, key));
}

QJsonObject RvToolAssignmentManager::toJson() const
{
    QJsonObject assignments, order, palette, skipped;
    for (size_t s = 0; s < m_tables.size(); ++s) {
        const StrategyTables &tables = m_tables[s];
        QJsonObject toolIds;
        for (auto it = tables.assignments.cbegin(); it != tables.assignments.cend(); ++it)
            toolIds.insert(it.key(), braced(it.value()));
        QJsonObject indices;
        // The index is narrowed to 32 bits. With a 64-bit size_t the largest value is written as
        // -1, and fromJson widens it through qint64 back to the largest value.
        for (auto it = tables.palette.cbegin(); it != tables.palette.cend(); ++it)
            indices.insert(it.key(), qint32(it.value()));
        assignments.insert(kStrategyNames[s], toolIds);
        order.insert(kStrategyNames[s], QJsonArray::fromStringList(tables.order));
        palette.insert(kStrategyNames[s], indices);
        skipped.insert(kStrategyNames[s], QJsonArray::fromStringList(skippedKeys(int(s))));
    }
    return QJsonObject {{kAssignments, assignments}, {kOrder, order}, {kPaletteAssignments, palette},
        {kSkipped, skipped}, {kStrategy, qint32(m_strategy)}};
}

// Replaces everything: a member missing from json leaves its table empty. The exception is the
// strategy, which keeps its current value when absent. A number that is present is taken as it is,
// and tablesFor answers null for one it does not know.
void RvToolAssignmentManager::fromJson(const QJsonObject &json)
{
    ChangeNotice notice(*this);
    m_tables = {};
    const QJsonValue assignments = json.value(kAssignments);
    const QJsonValue skipped = json.value(kSkipped);
    const QJsonValue order = json.value(kOrder);
    const QJsonValue palette = json.value(kPaletteAssignments);
    for (size_t s = 0; s < m_tables.size(); ++s) {
        StrategyTables &tables = m_tables[s];
        const QString &name = kStrategyNames[s];
        if (hasMembers(assignments)) {
            const QJsonObject toolIds = assignments[name].toObject();
            for (auto it = toolIds.constBegin(); it != toolIds.constEnd(); ++it)
                tables.assignments.insert(it.key(), uuidFrom(it.value()));
        }
        // A key both assigned and skipped ends skipped.
        for (const QString &key : stringsOf(skipped[name])) {
            // Skips are read after the assignments of the same strategy; in the other order the
            // assignment would be inserted after its removal and stay.
            tables.skipped.insert(key);
            tables.assignments.remove(key);
        }
        if (hasMembers(order))
            tables.order = stringsOf(order[name]);
        if (hasMembers(palette)) {
            const QJsonObject indices = palette[name].toObject();
            for (auto it = indices.constBegin(); it != indices.constEnd(); ++it)
                tables.palette.insert(it.key(), quint64(qint64(it.value().toInt(0))));
        }
    }
    if (json.contains(kStrategy))
        m_strategy = GROUPING(json.value(kStrategy).toInt(0));
}

// Swaps tool ids in a saved block without loading it. Ids not in oldToNew stay as they were, as do
// keys, skips and order, and members the block lacks are not added.
QJsonObject RvToolAssignmentManager::remapToolIdsInJson(
    const QJsonObject &json, const QHash<QUuid, QUuid> &oldToNew)
{
    if (oldToNew.isEmpty())
        return json;
    QJsonObject block = json;
    // Nested objects come out as copies, so each changed one has to be put back into its parent,
    // innermost first.
    QJsonObject assignments = block.value(kAssignments).toObject();
    for (const QString &name : kStrategyNames) {
        QJsonObject toolIds = assignments.value(name).toObject();
        for (auto it = toolIds.begin(); it != toolIds.end(); ++it) {
            const QUuid oldId = uuidFrom(it.value());
            if (oldToNew.contains(oldId))
                it.value() = braced(oldToNew.value(oldId));
        }
        if (assignments.contains(name))
            assignments.insert(name, toolIds);
    }
    if (block.contains(kAssignments))
        block.insert(kAssignments, assignments);
    return block;
}

}  // namespace rv::tools
