/*
 * Edits and queries the numbered locations an RvTool keeps for each palette, with one ordered list
 * per macro action. A macro stamps out the same set of methods for each action, and each editing
 * method builds a short-lived EditedList over the tool's map. Most edits copy the list, change the
 * copy and hand it to store, which writes it back, marks the tool edited and signals the change.
 * Queries read through constFind or listOf, so asking about an unknown palette doesn't add it to
 * the map.
 */
#include <QLoggingCategory>

#include <algorithm>
#include <utility>

#include "tools/LogCategories.h"
#include "tools/RvTool.h"

namespace rv::tools {

namespace {

using LocationList = QList<size_t>;
using ListMember = LocationList PaletteMacroLocations::*;

// The macro ids of the G-code generator, in id order.
constexpr ListMember kListsByMacroId[]
    = {&PaletteMacroLocations::primeLocations, &PaletteMacroLocations::preRefillLocations,
        &PaletteMacroLocations::refillLocations, &PaletteMacroLocations::postRefillLocations};

bool isValidLocationNumber(int locationNumber, int locationCount)
{
    // A count of zero or less means no upper limit: 7 passes with a count of 0 but fails with a
    // count of 6. Location numbers start at 1, so 0 is refused in both cases.
    return locationNumber > 0 && (locationCount <= 0 || locationNumber <= locationCount);
}

bool isValidIndex(int index, const LocationList &list)
{
    return index >= 0 && index < list.size();
}

// A copy of one action's list; empty when the palette has no entry.
LocationList listOf(const PaletteMacroLocationMap &map, const QUuid &palette, ListMember list)
{
    // operator[] would insert an entry here, and the palette would then show up in
    // getPalettesWithMacroLocations.
    const auto entry = map.constFind(palette);
    return entry == map.cend() ? LocationList() : (*entry).*list;
}

// The same numbers as often in any order. Compared element by element: Qt's
// list comparison hands memcmp a null pointer when an empty list meets an emptied one.
bool sameLocations(LocationList a, LocationList b)
{
    // The parameters are copies, so sorting leaves the tool's own visiting order alone. {2, 1, 2}
    // matches {1, 2, 2} but not {1, 2}, because repeats count.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend());
}

// One action's list of one palette, as the editing operations see it.
class EditedList
{
public:
    EditedList(RvTool &tool, PaletteMacroLocationMap &map, const QUuid &palette, ListMember list)
        : m_tool(tool)
        , m_map(map)
        , m_palette(palette)
        , m_list(list)
    { }

    bool hasEntry() const { return m_map.contains(m_palette); }
    LocationList current() const { return listOf(m_map, m_palette, m_list); }

    // Creates the entry when needed. Storing never switches macros off.
    void store(LocationList locations)
    {
        // Must be read before the move below, which leaves locations without its contents.
        const bool switchesMacrosOn = !locations.isEmpty();
        // operator[] adds the entry for a new palette, even when the stored list is empty. The
        // list is in place before the setters below run, so their listeners already read the new
        // numbers.
        m_map[m_palette].*m_list = std::move(locations);
        m_tool.setIsEdited(true);
        if (switchesMacrosOn)
            m_tool.setEnableMacros(true);
        emit m_tool.paletteMacroLocationsChanged();
    }

    // Neither range nor repeats are checked, unlike toggle: adding 3 twice stores it twice.
    void add(size_t location) { store(current() << location); }

    // Also announces when nothing matched; leaves macros as they are.
    void removeAll(size_t location)
    {
        // Without this check operator[] below would create an entry for a palette that has none.
        if (!hasEntry())
            return;
        (m_map[m_palette].*m_list).removeAll(location);
        announceEdit();
    }

    // The last occurrence goes, so a repeated visit is undone from the end.
    void toggle(int locationNumber, int locationCount)
    {
        if (!isValidLocationNumber(locationNumber, locationCount))
            return;
        LocationList locations = current();
        // With {3, 5, 3}, toggling 3 gives {3, 5}; toggling it again gives {5}, and a third time
        // {5, 3}.
        const qsizetype found = locations.lastIndexOf(size_t(locationNumber));
        if (found >= 0)
            locations.removeAt(found);
        else
            locations.append(size_t(locationNumber));
        store(std::move(locations));
    }

    void removeAt(int index)
    {
        LocationList locations = current();
        if (!hasEntry() || !isValidIndex(index, locations))
            return;
        locations.removeAt(index);
        // Storing the shortened list also switches macros on when any location remains in it.
        store(std::move(locations));
    }

    void setAt(int index, int locationNumber, int locationCount)
    {
        LocationList locations = current();
        if (!isValidLocationNumber(locationNumber, locationCount) || !hasEntry()
            || !isValidIndex(index, locations))
            return;
        locations[index] = size_t(locationNumber);
        store(std::move(locations));
    }

    // Equal indices still store: the panel relies on the edit mark.
    void move(int fromIndex, int toIndex)
    {
        LocationList locations = current();
        if (!hasEntry() || !isValidIndex(fromIndex, locations) || !isValidIndex(toIndex, locations))
            return;
        // toIndex is the position in the finished list: moving 0 to 2 in {4, 7, 9} first leaves
        // {7, 9}, then inserts 4 at the end for {7, 9, 4}. The index checked against the full
        // length therefore stays valid after the removal.
        const size_t moved = locations.takeAt(fromIndex);
        locations.insert(toIndex, moved);
        store(std::move(locations));
    }

    void clear()
    {
        // Only this action's list is emptied; the entry stays, so the palette is still among the
        // map's keys.
        if (!hasEntry())
            return;
        (m_map[m_palette].*m_list).clear();
        announceEdit();
    }

private:
    // For edits that can only shrink a list, which have no reason to touch the macro switch.
    void announceEdit()
    {
        m_tool.setIsEdited(true);
        emit m_tool.paletteMacroLocationsChanged();
    }

    RvTool &m_tool;
    PaletteMacroLocationMap &m_map;
    // Held by reference, like the tool and the map, so an EditedList must not outlive the call
    // that created it.
    const QUuid &m_palette;
    ListMember m_list;
};

}  // namespace

// The eleven operations of one action, each on its own list.
// clang-format off
#define RV_EDITED(a) \
    EditedList(*this, m_fields.paletteMacroLocations, paletteUuid, &PaletteMacroLocations::a##Locations)
#define RV_LIST_OF(tool, a) \
    listOf((tool).m_fields.paletteMacroLocations, paletteUuid, &PaletteMacroLocations::a##Locations)
#define RV_LIST(a) RV_LIST_OF(*this, a)
// A and a are the same action in two spellings, such as PreRefill and preRefill, pasted into the
// method and member names. The comparison treats a palette without an entry like one with an empty
// list.
#define RV_PALETTE_DEFINE_FAMILY(A, a) \
    void RvTool::setPalette##A##Locations(const QUuid &paletteUuid, const QList<size_t> &locations) \
    { RV_EDITED(a).store(locations); } \
    QList<size_t> RvTool::getPalette##A##Locations(const QUuid &paletteUuid) const \
    { return RV_LIST(a); } \
    void RvTool::addPalette##A##Location(const QUuid &paletteUuid, size_t location) \
    { RV_EDITED(a).add(location); } \
    void RvTool::removePalette##A##Location(const QUuid &paletteUuid, size_t location) \
    { RV_EDITED(a).removeAll(location); } \
    void RvTool::togglePalette##A##Location(const QUuid &paletteUuid, int locationNumber, int locationCount) \
    { RV_EDITED(a).toggle(locationNumber, locationCount); } \
    bool RvTool::usesPalette##A##Location(const QUuid &paletteUuid, int locationNumber) const \
    { return locationNumber > 0 && RV_LIST(a).contains(size_t(locationNumber)); } \
    void RvTool::removePalette##A##LocationAt(const QUuid &paletteUuid, int index) \
    { RV_EDITED(a).removeAt(index); } \
    void RvTool::setPalette##A##LocationAt(const QUuid &paletteUuid, int index, int locationNumber, \
        int locationCount) \
    { RV_EDITED(a).setAt(index, locationNumber, locationCount); } \
    void RvTool::movePalette##A##Location(const QUuid &paletteUuid, int fromIndex, int toIndex) \
    { RV_EDITED(a).move(fromIndex, toIndex); } \
    bool RvTool::hasSamePalette##A##Locations(const QUuid &paletteUuid, const RvTool *other) const \
    { \
        return other && sameLocations(RV_LIST(a), RV_LIST_OF(*other, a)); \
    } \
    void RvTool::clearPalette##A##Locations(const QUuid &paletteUuid) \
    { RV_EDITED(a).clear(); }
// clang-format on

RV_PALETTE_ACTIONS_PRIME_FIRST(RV_PALETTE_DEFINE_FAMILY)

#undef RV_PALETTE_DEFINE_FAMILY
#undef RV_LIST
#undef RV_LIST_OF
#undef RV_EDITED

void RvTool::clearPaletteMacroLocations(const QUuid &paletteUuid)
{
    // remove returns how many entries went, so an unknown palette causes no edit mark and no
    // signal.
    if (m_fields.paletteMacroLocations.remove(paletteUuid) == 0)
        return;
    setIsEdited(true);
    emit paletteMacroLocationsChanged();
}

bool RvTool::hasPaletteMacroLocations(const QUuid &paletteUuid) const
{
    const auto entry = m_fields.paletteMacroLocations.constFind(paletteUuid);
    if (entry == m_fields.paletteMacroLocations.cend())
        return false;
    // An entry whose lists are all empty counts as having no locations.
    return std::any_of(std::begin(kListsByMacroId), std::end(kListsByMacroId),
        [&](ListMember list) { return !((*entry).*list).isEmpty(); });
}

bool RvTool::hasPaletteMacroLocationsForAction(const QUuid &paletteUuid, int macroId) const
{
    const auto entry = m_fields.paletteMacroLocations.constFind(paletteUuid);
    if (entry == m_fields.paletteMacroLocations.cend())
        return false;
    // The id indexes the table directly, from 0 for prime to 3 for post-refill. A palette without
    // an entry has already returned, so a bad id is logged only for a known palette.
    if (macroId < 0 || macroId >= int(std::size(kListsByMacroId))) {
        qCWarning(logTools, "Invalid macroid in RvTool::hasPaletteMacroLocationsForAction");
        return false;
    }
    return !((*entry).*kListsByMacroId[macroId]).isEmpty();
}

QList<QUuid> RvTool::getPalettesWithMacroLocations() const
{
    // Includes palettes whose lists have all been emptied; hasPaletteMacroLocations tells those
    // apart.
    return m_fields.paletteMacroLocations.keys();
}

bool RvTool::usesAnyPaletteLocation(const QUuid &paletteUuid, int locationNumber) const
{
    // Checked before the cast to size_t, where -1 would turn into a huge positive number.
    if (locationNumber <= 0)
        return false;
    return std::any_of(std::begin(kListsByMacroId), std::end(kListsByMacroId), [&](ListMember list) {
        return listOf(m_fields.paletteMacroLocations, paletteUuid, list).contains(size_t(locationNumber));
    });
}

// Each list is stored on its own, so listeners see four changes.
void RvTool::clearPaletteLocation(const QUuid &paletteUuid, int locationNumber)
{
    // store would otherwise create an entry for an unknown palette.
    if (locationNumber <= 0 || !m_fields.paletteMacroLocations.contains(paletteUuid))
        return;
    for (ListMember list : kListsByMacroId) {
        EditedList edited(*this, m_fields.paletteMacroLocations, paletteUuid, list);
        LocationList remaining = edited.current();
        remaining.removeAll(size_t(locationNumber));
        // Stored even when the number was not in this list, so a known palette always ends up
        // marked edited.
        edited.store(std::move(remaining));
    }
}

void RvTool::setAllPaletteMacroLocations(const PaletteMacroLocationMap &locations)
{
    // Replaces the map for every palette at once, without comparing. Unlike store, it leaves the
    // macro switch as it is, even when the new lists hold locations.
    m_fields.paletteMacroLocations = locations;
    setIsEdited(true);
    emit paletteMacroLocationsChanged();
}

}  // namespace rv::tools
