#include "tools/ToolsetEditCopy.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolModel.h"

namespace rv::tools {

namespace {

// The property table names the tool's types as the class body sees them.
using ToolType = RvTool::ToolType;

QList<RvTool *> membersOf(const RvToolGrouping &grouping)
{
    QList<RvTool *> members;
    const RvToolModel &model = *grouping.toolModel();
    for (int row = 0; row < model.numTools(); ++row) {
        if (RvTool *tool = model.getTool(row))
            members.append(tool);
    }
    return members;
}

bool sameColor(const RvColor *left, const RvColor *right)
{
    if (!left || !right)
        return left == right;
    return left->a() == right->a() && left->b() == right->b() && left->c() == right->c()
        && left->alpha() == right->alpha() && left->space() == right->space();
}

// Location lists compare as the editor shows them: the same numbers with
// the same repeats, in any order.
bool sameLocations(QList<size_t> left, QList<size_t> right)
{
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    return left == right;
}

struct LocationRole
{
    const char *property;
    QList<size_t> PaletteMacroLocations::*list;
};

constexpr LocationRole kLocationRoles[] = {
    {"palettePrimeLocations", &PaletteMacroLocations::primeLocations},
    {"palettePreRefillLocations", &PaletteMacroLocations::preRefillLocations},
    {"paletteRefillLocations", &PaletteMacroLocations::refillLocations},
    {"palettePostRefillLocations", &PaletteMacroLocations::postRefillLocations},
};

// Per location list property, the palettes (braced UUID text) on which some
// member's wells differ from the first member's; an absent entry counts as
// empty lists.
void markVariousLocations(const QList<RvTool *> &members, QVariantMap &various)
{
    QSet<QUuid> palettes;
    for (const RvTool *tool : members) {
        const PaletteMacroLocationMap &map = tool->getAllPaletteMacroLocations();
        for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
            palettes.insert(entry.key());
    }
    for (const LocationRole &role : kLocationRoles) {
        QVariantMap differing;
        for (const QUuid &palette : std::as_const(palettes)) {
            const QList<size_t> first
                = members.first()->getAllPaletteMacroLocations().value(palette).*role.list;
            const bool differs = std::any_of(members.cbegin() + 1, members.cend(), [&](const RvTool *tool) {
                return !sameLocations(first, tool->getAllPaletteMacroLocations().value(palette).*role.list);
            });
            if (differs)
                differing.insert(palette.toString(), true);
        }
        if (!differing.isEmpty())
            various.insert(QLatin1String(role.property), differing);
    }
}

}  // namespace

// The property table is walked twice: once to find and mark what the members
// differ in, once to hand members back their own values. Each row's Copy
// column says how copyFrom treats the field, and so what the copy can carry.
// clang-format off
#define RV_DIFFERS(expr) \
    std::any_of(members.cbegin() + 1, members.cend(), [&](const RvTool *tool) { return !(tool->expr == first.expr); })
#define RV_PREPARE_UnlessVarious(Type, name, Name) \
    if (RV_DIFFERS(m_fields.name)) { copy->set##Name(static_cast<Type>(kVariousValue)); various.insert(QStringLiteral(#name), true); }
#define RV_PREPARE_UnlessEmpty(Type, name, Name) \
    if (RV_DIFFERS(m_fields.name)) { copy->set##Name(QString()); various.insert(QStringLiteral(#name), true); }
#define RV_PREPARE_Always(Type, name, Name) \
    if (RV_DIFFERS(m_fields.name)) various.insert(QStringLiteral(#name), true);
#define RV_PREPARE_Never(Type, name, Name)
#define RV_PREPARE_ByHand(Type, name, Name)
#define RV_PREPARE_FIELD(Type, name, Name, Default, Write, Clamp, Copy) RV_PREPARE_##Copy(Type, name, Name)
// The read-only custom heights have no setter that takes the marker.
#define RV_PREPARE_RO_UnlessVarious(name, Notify) \
    if (RV_DIFFERS(m_fields.name)) { copy->m_fields.name = kVariousValue; emit copy->Notify(); various.insert(QStringLiteral(#name), true); }
#define RV_PREPARE_RO_Never(name, Notify)
#define RV_PREPARE_FIELD_RO(Type, name, Default, Notify, Copy) RV_PREPARE_RO_##Copy(name, Notify)
#define RV_PREPARE_MACRO(name, Name, Write) RV_PREPARE_Always(QString, name, Name)

#define RV_RESTORE_Always(name, Name) \
    if (various.value(QStringLiteral(#name)).toBool()) member->set##Name(own.name);
#define RV_RESTORE_UnlessVarious(name, Name)
#define RV_RESTORE_UnlessEmpty(name, Name)
#define RV_RESTORE_Never(name, Name)
#define RV_RESTORE_ByHand(name, Name)
#define RV_RESTORE_FIELD(Type, name, Name, Default, Write, Clamp, Copy) RV_RESTORE_##Copy(name, Name)
#define RV_RESTORE_MACRO(name, Name, Write) RV_RESTORE_Always(name, Name)
#define RV_IGNORE(...)
// clang-format on

QVariantMap ToolsetEditCopy::prepare(const RvToolGrouping *grouping, RvTool *copy)
{
    if (!grouping || !copy)
        return {};
    const QList<RvTool *> members = membersOf(*grouping);
    if (members.isEmpty())
        return {};
    const RvTool &first = *members.first();
    copy->copyFrom(&first);

    QVariantMap various;
    RV_TOOL_PROPERTIES(RV_PREPARE_FIELD, RV_PREPARE_FIELD_RO, RV_PREPARE_MACRO, RV_IGNORE, RV_IGNORE)
    if (RV_DIFFERS(m_fields.refillMode)) {
        copy->setRefillMode(static_cast<int>(kVariousValue));
        various.insert(QStringLiteral("refillMode"), true);
    }
    if (RV_DIFFERS(m_fields.enableTwoStageLift)) {
        copy->setEnableTwoStageLiftVarious(true);
        various.insert(QStringLiteral("enableTwoStageLift"), true);
    }
    if (std::any_of(members.cbegin() + 1, members.cend(),
            [&](const RvTool *tool) { return !sameColor(tool->color(), first.color()); })) {
        copy->setColorPointer(nullptr);
        various.insert(QStringLiteral("color"), true);
    }
    markVariousLocations(members, various);
    // Each member keeps its own name; the toolset's name is edited instead.
    copy->setName(QString());
    various.insert(QStringLiteral("_toolsetMode"), true);
    return various;
}

bool ToolsetEditCopy::apply(RvToolGrouping *grouping, RvTool *copy, const QVariantMap &various)
{
    if (!grouping || !copy)
        return false;
    std::vector<std::pair<RvTool *, RvTool::Fields>> before;
    for (RvTool *member : membersOf(*grouping))
        before.emplace_back(member, member->m_fields);
    if (!grouping->applyToolSettingsToGrouping(copy))
        return false;
    // copyFrom takes these settings from the copy whatever it holds, so a
    // setting still shown as Various would otherwise become the first
    // member's everywhere.
    for (const auto &[member, own] : before) {
        RV_TOOL_PROPERTIES(RV_RESTORE_FIELD, RV_IGNORE, RV_RESTORE_MACRO, RV_IGNORE, RV_IGNORE)
    }
    return true;
}

#undef RV_DIFFERS
#undef RV_PREPARE_UnlessVarious
#undef RV_PREPARE_UnlessEmpty
#undef RV_PREPARE_Always
#undef RV_PREPARE_Never
#undef RV_PREPARE_ByHand
#undef RV_PREPARE_FIELD
#undef RV_PREPARE_RO_UnlessVarious
#undef RV_PREPARE_RO_Never
#undef RV_PREPARE_FIELD_RO
#undef RV_PREPARE_MACRO
#undef RV_RESTORE_Always
#undef RV_RESTORE_UnlessVarious
#undef RV_RESTORE_UnlessEmpty
#undef RV_RESTORE_Never
#undef RV_RESTORE_ByHand
#undef RV_RESTORE_FIELD
#undef RV_RESTORE_MACRO
#undef RV_IGNORE

}  // namespace rv::tools
