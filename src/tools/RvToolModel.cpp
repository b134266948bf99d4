/*
 * Presents a list of RvTool pointers as a flat Qt list model and passes the tools' own change
 * signals on to views and other listeners. Two static tables drive it: kRoleColumns answers data()
 * and roleNames(), and forwardings() says which tool signal refreshes which roles. The list gives
 * the row order and toolsById finds a tool by its uniqueID, so both have to change together
 * whenever a tool comes or goes. addTool is the path that connects the forwarding; loaded tools
 * are appended without it. Rows may be null, which the readers check for.
 */
#include "tools/RvToolModel.h"

#include <QScopeGuard>
#include <QSet>
#include <QSignalBlocker>

#include <algorithm>
#include <memory>

#include "tools/CppOwnership.h"
#include "tools/RvTool.h"

namespace rv::tools {

namespace {

// The pen test is a range over the enum, so it depends on the order of RvTool::ToolType: a type
// placed between Ballpoint and Felt counts as a pen. Types matched by neither test land in "Other
// Tools".
QVariant sectionText(const RvTool &tool)
{
    const int type = tool.type();
    if (type >= RvTool::Ballpoint && type <= RvTool::Felt)
        return QStringLiteral("Pens");
    if (type == RvTool::Paintbrush || type == RvTool::Calligraphy)
        return QStringLiteral("Brushes");
    return QStringLiteral("Other Tools");
}

// One role of the model. A role added to the enum needs a row in kRoleColumns, otherwise data()
// returns nothing for it and QML gets no name.
struct RoleColumn
{
    int role;
    const char *name;  // null: the role has no QML name
    // A plain function pointer, so the lambdas in the table cannot capture anything and the table
    // can be constexpr.
    QVariant (*value)(const RvTool &);
};

// clang-format off
constexpr RoleColumn kRoleColumns[] = {
    {Qt::DisplayRole,                  "display",      [](const RvTool &t) -> QVariant { return t.name(); }},
    {RvToolModel::SectionRole,         nullptr,        sectionText},
    {RvToolModel::NameRole,            "name",         [](const RvTool &t) -> QVariant { return t.name(); }},
    {RvToolModel::ToolWidthRole,       "toolWidth",    [](const RvTool &t) -> QVariant { return t.toolWidth(); }},
    {RvToolModel::PositionRole,        "position",     [](const RvTool &t) -> QVariant { return t.position(); }},
    {RvToolModel::IsCustomRole,        "isCustom",     [](const RvTool &t) -> QVariant { return t.isCustom(); }},
    {RvToolModel::TypeRole,            "type",         [](const RvTool &t) -> QVariant { return int(t.type()); }},
    {RvToolModel::UniqueIdRole,        "uniqueID",     [](const RvTool &t) -> QVariant { return t.uniqueID(); }},
    {RvToolModel::RefillDistRole,      "refillDist",   [](const RvTool &t) -> QVariant { return t.refillDist(); }},
    {RvToolModel::XOffsetRole,         "xOffset",      [](const RvTool &t) -> QVariant { return t.toolXOffset(); }},
    {RvToolModel::YOffsetRole,         "yOffset",      [](const RvTool &t) -> QVariant { return t.toolYOffset(); }},
    {RvToolModel::XClearanceRole,      "xClearance",   [](const RvTool &t) -> QVariant { return t.xClearance(); }},
    {RvToolModel::YClearanceRole,      "yClearance",   [](const RvTool &t) -> QVariant { return t.yClearance(); }},
    {RvToolModel::ManufacturerRole,    "manufacturer", [](const RvTool &t) -> QVariant { return t.manufacturer(); }},
    {RvToolModel::WashDepthRole,       "washDepth",    [](const RvTool &t) -> QVariant { return t.washDepth(); }},
    {RvToolModel::PaintingModeRole,    "paintingMode", [](const RvTool &t) -> QVariant { return t.paintingMode(); }},
    {RvToolModel::StartActionRole,     "startAction",  [](const RvTool &t) -> QVariant { return t.startAction(); }},
    {RvToolModel::ChangeActionRole,    "changeAction", [](const RvTool &t) -> QVariant { return t.changeAction(); }},
    {RvToolModel::RefillActionRole,    "refillAction", [](const RvTool &t) -> QVariant { return t.refillAction(); }},
};
// clang-format on

// A tool signal the model passes on, under a fixed property name, with the
// roles whose rows it refreshes.
struct Forwarding
{
    void (RvTool::*signal)();
    QString propertyName;
    // Empty: no cell is refreshed, and only toolPropertyChanged goes out.
    QList<int> roles;
};

// The table is static because the lambdas made in connectForwarding keep references to its entries
// for as long as the connections last.
const QList<Forwarding> &forwardings()
{
    using M = RvToolModel;
    static const QList<Forwarding> table {
        {&RvTool::toolChanged, QStringLiteral("toolChanged"), {}},
        {&RvTool::nameChanged, QStringLiteral("name"), {M::NameRole, Qt::DisplayRole}},
        {&RvTool::toolWidthChanged, QStringLiteral("toolWidth"), {M::ToolWidthRole}},
        {&RvTool::refillDistChanged, QStringLiteral("refillDist"), {M::RefillDistRole}},
        {&RvTool::toolXOffsetChanged, QStringLiteral("toolXOffset"), {M::XOffsetRole}},
        {&RvTool::toolYOffsetChanged, QStringLiteral("toolYOffset"), {M::YOffsetRole}},
        {&RvTool::xClearanceChanged, QStringLiteral("xClearance"), {M::XClearanceRole}},
        {&RvTool::yClearanceChanged, QStringLiteral("yClearance"), {M::YClearanceRole}},
        {&RvTool::typeChanged, QStringLiteral("type"), {M::TypeRole}},
        {&RvTool::isCustomChanged, QStringLiteral("isCustom"), {M::IsCustomRole}},
        {&RvTool::manufacturerChanged, QStringLiteral("manufacturer"), {M::ManufacturerRole}},
        {&RvTool::paintingModeChanged, QStringLiteral("paintingMode"), {M::PaintingModeRole}},
        {&RvTool::xyFeedrateChanged, QStringLiteral("xyFeedrate"), {}},
        {&RvTool::zFeedrateChanged, QStringLiteral("zFeedrate"), {}},
        {&RvTool::penUpHeightChanged, QStringLiteral("penUpHeight"), {}},
        {&RvTool::setupBlockHeightChanged, QStringLiteral("setupBlockHeight"), {}},
        {&RvTool::drawDepthChanged, QStringLiteral("drawDepth"), {}},
        {&RvTool::zOffsetChanged, QStringLiteral("zOffset"), {}},
        {&RvTool::xAccelChanged, QStringLiteral("xAccel"), {}},
        {&RvTool::yAccelChanged, QStringLiteral("yAccel"), {}},
        {&RvTool::zAccelChanged, QStringLiteral("zAccel"), {}},
    };
    return table;
}

// ASCII and every other Unicode decimal digit, also outside the BMP.
bool isAllDecimalDigits(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    // all_of is also true for an empty text, so the caller has to rule that out itself.
    return std::all_of(
        codePoints.begin(), codePoints.end(), [](uint c) { return QChar::isDigit(char32_t(c)); });
}

}  // namespace

RvToolModel::RvToolModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

RvToolModel::~RvToolModel() = default;

int RvToolModel::rowCount(const QModelIndex &) const
{
    return int(tools.size());
}

// An invalid QVariant comes back for a bad index, a null row and a role that is not in the table.
QVariant RvToolModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= tools.size())
        return {};
    const RvTool *tool = tools.at(index.row());
    if (!tool)
        return {};
    for (const RoleColumn &column : kRoleColumns) {
        if (column.role == role)
            return column.value(*tool);
    }
    return {};
}

QHash<int, QByteArray> RvToolModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (const RoleColumn &column : kRoleColumns) {
        if (column.name)
            names.insert(column.role, column.name);
    }
    return names;
}

RvTool *RvToolModel::getToolByID(const QString &toolID) const
{
    return toolsById.value(toolID, nullptr);
}

// The tool is found through the map, but its row needs a scan of the list, since rows shift when
// one is removed. Gives -1 for an unknown ID.
int RvToolModel::getToolIndexByID(const QString &toolID) const
{
    const RvTool *tool = getToolByID(toolID);
    return tool ? int(tools.indexOf(tool)) : -1;
}

// An index out of range and a null row both give an empty string.
QString RvToolModel::getToolIDByIndex(int index) const
{
    const RvTool *tool = getTool(index);
    return tool ? tool->uniqueID() : QString();
}

RvTool *RvToolModel::getTool(int index) const
{
    return index >= 0 && index < tools.size() ? tools.at(index) : nullptr;
}

// A refused tool is left untouched and stays with the caller.
bool RvToolModel::addTool(RvTool *tool)
{
    if (!tool || toolsById.contains(tool->uniqueID()))
        return false;
    const int row = int(tools.size());
    // With three rows present the new one is row 3, both first and last of the inserted range. The
    // list and the map are filled before endInsertRows, because views read the new row as soon as
    // that announces it.
    beginInsertRows(QModelIndex(), row, row);
    tools.append(tool);
    toolsById.insert(tool->uniqueID(), tool);
    connectForwarding(tool);
    endInsertRows();
    if (!suppressModelChanged)
        emit modelChanged();
    return true;
}

// Must run once per listed tool, since each further run would forward every change once more. The
// model is the receiver of the connections, which lets clear() cut them and ends them when either
// side is destroyed.
void RvToolModel::connectForwarding(RvTool *tool)
{
    for (const Forwarding &forwarding : forwardings()) {
        connect(tool, forwarding.signal, this, [this, tool, &forwarding] {
            handleToolPropertyChanged(tool, forwarding.propertyName, forwarding.roles);
        });
    }
}

void RvToolModel::handleToolPropertyChanged(
    RvTool *tool, const QString &propertyName, const QList<int> &roles)
{
    // The row is looked up when the signal arrives, because earlier removals may have moved the
    // tool. A tool that is no longer listed is ignored.
    const qsizetype row = tools.indexOf(tool);
    if (row < 0)
        return;
    if (!roles.isEmpty()) {
        const QModelIndex cell = index(int(row));
        emit dataChanged(cell, cell, roles);
    }
    // Goes out after dataChanged. A rename, for example, first refreshes NameRole and DisplayRole,
    // then reports "name".
    emit toolPropertyChanged(tool->uniqueID(), propertyName);
}

// An empty name keeps the one the tool already has. The name is set only once the tool is
// accepted, so a refused tool keeps its own. modelChanged is emitted here even while
// suppressModelChanged is set.
bool RvToolModel::appendLoadedTool(RvTool *tool, const QString &name)
{
    if (!tool || toolsById.contains(tool->uniqueID()))
        return false;
    if (!name.isEmpty())
        tool->setName(name);
    beginResetModel();
    tools.append(tool);
    toolsById.insert(tool->uniqueID(), tool);
    endResetModel();
    emit modelChanged();
    return true;
}

bool RvToolModel::removeToolAt(int index)
{
    if (index < 0 || index >= tools.size())
        return false;
    const QSignalBlocker quiet(this);
    RvTool *tool = tools.at(index);
    // The map entry goes first, while the tool can still be asked for its uniqueID.
    if (tool)
        toolsById.remove(tool->uniqueID());
    beginRemoveRows(QModelIndex(), index, index);
    tools.removeAt(index);
    endRemoveRows();
    // Both the row and the map entry are gone by now, so nothing in the model points to the tool
    // when it is deleted. The file is removed first because that is a call on the tool itself.
    if (tool) {
        tool->deleteFromDisk();
        delete tool;
    }
    return true;
}

bool RvToolModel::deleteTool(RvTool *toolObject)
{
    // Null is tested separately, since indexOf would otherwise find a null row and remove it.
    const qsizetype row = toolObject ? tools.indexOf(toolObject) : -1;
    return row >= 0 && removeToolAt(int(row));
}

void RvToolModel::clear()
{
    beginResetModel();
    // A tool added again later must not forward twice.
    for (RvTool *tool : std::as_const(tools)) {
        if (tool)
            disconnect(tool, nullptr, this, nullptr);
    }
    tools.clear();
    toolsById.clear();
    endResetModel();
    emit modelChanged();
}

void RvToolModel::announceReset()
{
    beginResetModel();
    endResetModel();
    emit modelChanged();
}

QJsonArray RvToolModel::toJsonArray() const
{
    QJsonArray array;
    for (const RvTool *tool : tools) {
        // Null rows are skipped, so the array can be shorter than the list; the order stays the
        // same.
        if (tool)
            array.append(tool->toJson());
    }
    return array;
}

// Builds the copy completely before addTool connects it, so none of the setters below reach the
// model's listeners.
bool RvToolModel::duplicateToolWithinGrouping(RvTool *tool)
{
    // addTool and toolDuplicated run connected slots before this method returns; a slot that asks
    // for another copy is refused here.
    if (duplicateInProgress)
        return false;
    duplicateInProgress = true;
    // Created after the test above, so that a refused inner call does not clear the flag of the
    // outer one. It resets the flag on every return below.
    const auto release = qScopeGuard([this] { duplicateInProgress = false; });
    if (!tool)
        return false;

    // Owned like the grouping's other tools, by the model's owner; a model
    // on its own leaves the copy to its caller.
    auto copy = std::make_unique<RvTool>(parent());
    copy->copyFrom(tool);
    copy->setMachineID(tool->machineID());
    copy->setMachineZMax(tool->machineZMax());
    copy->setPressureDepthGeometry(tool->pressureDepthGeometry());
    copy->setIsCustom(true);
    copy->setIsEdited(true);
    copy->setName(nameForDuplicateOf(tool->name()));

    // The unique_ptr keeps the copy until the model has accepted it, so a refusal deletes the
    // copy. After release() the list holds a plain pointer.
    if (!addTool(copy.get()))
        return false;
    RvTool *added = copy.release();
    // Without a parent, once QML held it, the JavaScript collector would
    // delete it under the list that still lists it.
    markCppOwned(added);
    // Sent last, so that listeners can already look up the new ID with getToolByID.
    emit toolDuplicated(tool->uniqueID(), added->uniqueID());
    return true;
}

// A trailing " <digits>" is the number of an earlier copy: "Pen 2" numbers
// its copies from "Pen 1" on, not "Pen 2 1".
QString RvToolModel::nameForDuplicateOf(const QString &sourceName) const
{
    QString base = sourceName;
    const qsizetype lastSpace = sourceName.lastIndexOf(QLatin1Char(' '));
    // A space at position 0 does not count, as cutting there would leave an empty base: " 2" is
    // copied as " 2 1".
    if (lastSpace > 0) {
        const QString suffix = sourceName.mid(lastSpace + 1);
        if (!suffix.isEmpty() && isAllDecimalDigits(suffix))
            base = sourceName.left(lastSpace);
    }
    QSet<QString> taken;
    for (const RvTool *member : tools) {
        if (member)
            taken.insert(member->name());
    }
    // Takes the lowest free number, which fills gaps: with "Pen 1" and "Pen 3" listed, a copy of
    // "Pen 3" becomes "Pen 2". The loop ends because the taken names are finite; with k of them,
    // at most k + 1 candidates are tried.
    for (int n = 1;; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

}  // namespace rv::tools
