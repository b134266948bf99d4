/*
 * Covers the lists of palette locations that a tool keeps per palette, one each for prime,
 * pre-refill, refill and post-refill. Two effects are followed throughout: whether the palette has
 * an entry in the store, even with empty lists, and whether a call switches macros on, marks the
 * tool as edited and announces the change. Watched records the tool's signals, and its reset() has
 * to run after set-up, because filling a list already causes all of these effects.
 */
#include <gtest/gtest.h>

#include "SignalRecorder.h"
#include "rvtest/MessageCapture.h"
#include "tools/RvTool.h"

#include <vector>

using rv::test::MessageCapture;

namespace {

using List = QList<size_t>;
using Values = std::vector<size_t>;

// Lists are compared as plain values: Qt's own comparison hands memcmp a null
// pointer when an empty list meets one that was emptied.
Values values(const List &list)
{
    // Copies by iterators, so a list that was never filled and one that was emptied both become
    // the same empty vector.
    return {list.cbegin(), list.cend()};
}

const QUuid kPaletteLocationsPalette
    = QUuid::fromString(QStringLiteral("{00000404-0000-0000-0000-000000000001}"));
const QUuid kOtherPalette = QUuid::fromString(QStringLiteral("{00000404-0000-0000-0000-000000000002}"));

// A clean tool with macros off and its signals recorded.
struct Watched
{
    Watched()
    {
        // Watching starts on a fresh tool, so the record holds what the test does and nothing from
        // construction.
        recorder.watch(&tool);
        recorder.ignore(kToolWarningSignals);
    }
    // Starts a fresh record from a clean, macro-less state.
    void reset()
    {
        tool.setEnableMacros(false);
        tool.setIsEdited(false);
        // Cleared last, because the two setters above may send signals of their own. The lists
        // themselves are kept.
        names.clear();
    }
    // Counts announcements, not altered lists: some calls announce without changing anything.
    int changes() const { return names.count("paletteMacroLocationsChanged"); }

    rv::tools::RvTool tool;
    SignalRecorder recorder;
    // Refers to the recorder's own list, so clearing it here clears the record. It has to be
    // declared after the recorder, since members are initialised in that order.
    QStringList &names = recorder.names;
};

}  // namespace

TEST(RvToolPaletteLocations, ToggleCreatesTheEntryAndSwitchesMacrosOnThenEmptiesIt)
{
    Watched w;
    // Location 2 of a palette with 8. The palette has no entry yet, so the toggle creates one.
    w.tool.togglePalettePrimeLocation(kPaletteLocationsPalette, 2, 8);
    EXPECT_EQ(values(w.tool.getPalettePrimeLocations(kPaletteLocationsPalette)), Values {2});
    EXPECT_TRUE(w.tool.enableMacros());
    EXPECT_TRUE(w.tool.isEdited());
    // The tool is marked as edited and macros are on before the locations are announced, so a
    // listener of the last signal sees both.
    EXPECT_EQ(
        w.names, QStringList({"isEditedChanged", "enableMacrosChanged", "paletteMacroLocationsChanged"}));

    w.names.clear();
    w.tool.togglePalettePrimeLocation(kPaletteLocationsPalette, 2, 8);
    EXPECT_EQ(values(w.tool.getPalettePrimeLocations(kPaletteLocationsPalette)), Values {});
    // The entry stays although its list is empty, which is why hasPaletteMacroLocations() asks for
    // content and not for an entry.
    EXPECT_EQ(w.tool.getPalettesWithMacroLocations(), QList<QUuid> {kPaletteLocationsPalette});
    EXPECT_FALSE(w.tool.hasPaletteMacroLocations(kPaletteLocationsPalette));
    EXPECT_TRUE(w.tool.enableMacros());
    // The tool was already edited, and macros stay on after the last location goes, so there is
    // only one signal this time.
    EXPECT_EQ(w.names, QStringList {"paletteMacroLocationsChanged"});
}

TEST(RvToolPaletteLocations, NumbersOutsideThePaletteChangeNothing)
{
    Watched w;
    // Locations count from 1 up to the palette's size, so with 8 places 0, -1 and 9 are all
    // refused, and not even an empty entry is made.
    for (const auto &[number, count] : {std::pair {0, 8}, {-1, 8}, {9, 8}}) {
        w.tool.togglePalettePrimeLocation(kPaletteLocationsPalette, number, count);
        w.tool.setPalettePrimeLocationAt(kPaletteLocationsPalette, 0, number, count);
    }
    EXPECT_TRUE(w.tool.getPalettesWithMacroLocations().isEmpty());
    EXPECT_TRUE(w.names.isEmpty());

    // Without a count there is no upper bound.
    w.tool.togglePalettePrimeLocation(kPaletteLocationsPalette, 9, 0);
    EXPECT_EQ(values(w.tool.getPalettePrimeLocations(kPaletteLocationsPalette)), Values {9});
}

TEST(RvToolPaletteLocations, EditsOfARepeatingList)
{
    // The 1 stands at both ends so that the results differ between dropping the last one, dropping
    // the first one and dropping them all.
    const List start {1, 3, 4, 1};
    // Each edit starts from the same list. Positions count from 0, locations from 1: "set at 1"
    // with location 4 and a count of 4 gives {1, 4, 4, 1}, while 5 is over the count and refused.
    // A position outside the list changes and announces nothing, but removing an absent value
    // still announces. Adding does not check the number, so even 0 is stored.
    const struct
    {
        const char *edit;
        void (*apply)(rv::tools::RvTool &);
        List expected;
        int changes;
    } cases[] = {
        {"toggle 1 drops the last 1",
            [](rv::tools::RvTool &t) { t.togglePalettePrimeLocation(kPaletteLocationsPalette, 1, 8); },
            {1, 3, 4}, 1},
        {"remove value 1",
            [](rv::tools::RvTool &t) { t.removePalettePrimeLocation(kPaletteLocationsPalette, 1); }, {3, 4},
            1},
        {"remove absent value still announces",
            [](rv::tools::RvTool &t) { t.removePalettePrimeLocation(kPaletteLocationsPalette, 7); }, start,
            1},
        {"remove at 3",
            [](rv::tools::RvTool &t) { t.removePalettePrimeLocationAt(kPaletteLocationsPalette, 3); },
            {1, 3, 4}, 1},
        {"remove at 4",
            [](rv::tools::RvTool &t) { t.removePalettePrimeLocationAt(kPaletteLocationsPalette, 4); }, start,
            0},
        {"remove at -1",
            [](rv::tools::RvTool &t) { t.removePalettePrimeLocationAt(kPaletteLocationsPalette, -1); }, start,
            0},
        {"set at 1 may repeat",
            [](rv::tools::RvTool &t) { t.setPalettePrimeLocationAt(kPaletteLocationsPalette, 1, 4, 4); },
            {1, 4, 4, 1}, 1},
        {"set 5 with a count of 4",
            [](rv::tools::RvTool &t) { t.setPalettePrimeLocationAt(kPaletteLocationsPalette, 1, 5, 4); },
            start, 0},
        {"set at the end",
            [](rv::tools::RvTool &t) { t.setPalettePrimeLocationAt(kPaletteLocationsPalette, 4, 2, 8); },
            start, 0},
        {"add 0 is stored",
            [](rv::tools::RvTool &t) { t.addPalettePrimeLocation(kPaletteLocationsPalette, 0); },
            {1, 3, 4, 1, 0}, 1},
        {"clear keeps the entry",
            [](rv::tools::RvTool &t) { t.clearPalettePrimeLocations(kPaletteLocationsPalette); }, {}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edit);
        Watched w;
        w.tool.setPalettePrimeLocations(kPaletteLocationsPalette, start);
        // Filling the list has marked the tool as edited and sent signals; without this reset the
        // checks below would count them.
        w.reset();
        c.apply(w.tool);
        EXPECT_EQ(values(w.tool.getPalettePrimeLocations(kPaletteLocationsPalette)), values(c.expected));
        EXPECT_EQ(w.changes(), c.changes);
        // Edit mark and announcement go together: a refused edit leaves the tool clean.
        EXPECT_EQ(w.tool.isEdited(), c.changes > 0);
        // No edit removes the palette's entry, not even the one that clears the list.
        EXPECT_TRUE(w.tool.getPalettesWithMacroLocations().contains(kPaletteLocationsPalette));
    }
}

TEST(RvToolPaletteLocations, MoveTakesOutThenInsertsIntoTheShortenedList)
{
    // The target position applies after the value is taken out. Moving 0 to 2 leaves {20, 30} and
    // inserts 10 at 2, its end, giving {20, 30, 10}. Position 3 lies outside the list and is
    // refused, while 1 to 1 stores the same list again and counts as a change.
    const List start {10, 20, 30};
    const struct
    {
        int from, to;
        List expected;
        int changes;
    } cases[] = {
        {0, 2, {20, 30, 10}, 1},
        {2, 0, {30, 10, 20}, 1},
        {0, 3, start, 0},
        {-1, 0, start, 0},
        {1, 1, start, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        Watched w;
        w.tool.setPalettePrimeLocations(kPaletteLocationsPalette, start);
        // Switches macros off again after set-up, so that the last check shows what the move
        // itself did.
        w.reset();
        w.tool.movePalettePrimeLocation(kPaletteLocationsPalette, c.from, c.to);
        EXPECT_EQ(values(w.tool.getPalettePrimeLocations(kPaletteLocationsPalette)), values(c.expected));
        EXPECT_EQ(w.changes(), c.changes);
        // A stored non-empty list switches macros on, also for a move in place.
        EXPECT_EQ(w.tool.enableMacros(), c.changes > 0);
    }
}

TEST(RvToolPaletteLocations, OperationsWithoutAnEntryCreateNothing)
{
    Watched w;
    // None of these may create an entry, mark the tool as edited or send a signal, even where the
    // arguments would be valid for a filled list.
    w.tool.removePalettePrimeLocation(kPaletteLocationsPalette, 1);
    w.tool.removePalettePrimeLocationAt(kPaletteLocationsPalette, 0);
    w.tool.setPalettePrimeLocationAt(kPaletteLocationsPalette, 0, 1, 8);
    w.tool.movePalettePrimeLocation(kPaletteLocationsPalette, 0, 0);
    w.tool.clearPalettePrimeLocations(kPaletteLocationsPalette);
    w.tool.clearPaletteMacroLocations(kPaletteLocationsPalette);
    w.tool.clearPaletteLocation(kPaletteLocationsPalette, 1);
    EXPECT_TRUE(w.names.isEmpty());
    EXPECT_TRUE(w.tool.getPalettesWithMacroLocations().isEmpty());
    // Asking about a palette without an entry gives false.
    EXPECT_FALSE(w.tool.usesPalettePrimeLocation(kPaletteLocationsPalette, 1));
    EXPECT_FALSE(w.tool.usesAnyPaletteLocation(kPaletteLocationsPalette, 1));
}

TEST(RvToolPaletteLocations, StoringAnEmptyListOrRemovingNeverTouchesMacros)
{
    Watched w;
    // An empty list still creates the entry, marks the tool as edited and announces it, but gives
    // no reason to switch macros on.
    w.tool.setPaletteRefillLocations(kPaletteLocationsPalette, {});
    EXPECT_TRUE(w.tool.getPalettesWithMacroLocations().contains(kPaletteLocationsPalette));
    EXPECT_FALSE(w.tool.enableMacros());
    EXPECT_EQ(w.names, QStringList({"isEditedChanged", "paletteMacroLocationsChanged"}));

    w.tool.setPaletteRefillLocations(kPaletteLocationsPalette, {3});
    // Storing {3} has just switched macros on, so they are turned off again before the removals
    // are tested.
    w.reset();
    w.tool.removePaletteRefillLocation(kPaletteLocationsPalette, 3);
    w.tool.clearPaletteRefillLocations(kPaletteLocationsPalette);
    w.tool.clearPaletteMacroLocations(kPaletteLocationsPalette);
    EXPECT_FALSE(w.tool.enableMacros());
    // One each for the removal, for clearing the list, which was already empty, and for clearing
    // the palette. Only the last of these takes the entry away.
    EXPECT_EQ(w.changes(), 3);
    EXPECT_TRUE(w.tool.getPalettesWithMacroLocations().isEmpty());
}

// Each family works on its own list only, and macro ids name the lists.
TEST(RvToolPaletteLocations, EachActionHasItsOwnListAndMacroId)
{
    using Toggle = void (rv::tools::RvTool::*)(const QUuid &, int, int);
    using Get = QList<size_t> (rv::tools::RvTool::*)(const QUuid &) const;
    // Pairs the methods of each family with its macro id, so that one loop can run them all.
    const struct
    {
        const char *action;
        Toggle toggle;
        Get get;
        int macroId;
    } actions[] = {
        {"prime", &rv::tools::RvTool::togglePalettePrimeLocation,
            &rv::tools::RvTool::getPalettePrimeLocations, 0},
        {"pre-refill", &rv::tools::RvTool::togglePalettePreRefillLocation,
            &rv::tools::RvTool::getPalettePreRefillLocations, 1},
        {"refill", &rv::tools::RvTool::togglePaletteRefillLocation,
            &rv::tools::RvTool::getPaletteRefillLocations, 2},
        {"post-refill", &rv::tools::RvTool::togglePalettePostRefillLocation,
            &rv::tools::RvTool::getPalettePostRefillLocations, 3},
    };
    for (const auto &action : actions) {
        SCOPED_TRACE(action.action);
        // A new tool for each action, so a location found in another list can only have come from
        // this toggle.
        rv::tools::RvTool tool;
        (tool.*action.toggle)(kPaletteLocationsPalette, 5, 8);
        for (const auto &other : actions) {
            // Both loops run over the same array, so equal addresses mean the same action. Only
            // that one may show the 5; the other three must stay empty.
            const bool same = &other == &action;
            EXPECT_EQ(values((tool.*other.get)(kPaletteLocationsPalette)), (same ? Values {5} : Values {}))
                << other.action;
            EXPECT_EQ(tool.hasPaletteMacroLocationsForAction(kPaletteLocationsPalette, other.macroId), same)
                << other.action;
        }
        EXPECT_TRUE(tool.usesAnyPaletteLocation(kPaletteLocationsPalette, 5));
        EXPECT_TRUE(tool.hasPaletteMacroLocations(kPaletteLocationsPalette));
        EXPECT_FALSE(tool.hasPaletteMacroLocations(kOtherPalette));
    }

    rv::tools::RvTool tool;
    tool.setPalettePreRefillLocations(kPaletteLocationsPalette, {1});
    tool.setPaletteRefillLocations(kPaletteLocationsPalette, {2});
    tool.setPalettePostRefillLocations(kPaletteLocationsPalette, {3});
    tool.addPalettePrimeLocation(kPaletteLocationsPalette, 4);
    // The struct holds pre-refill, refill, post-refill and then prime, as the values 1 to 4 show.
    // The macro ids use another order, with prime as 0.
    EXPECT_EQ(tool.getAllPaletteMacroLocations().value(kPaletteLocationsPalette),
        (rv::tools::PaletteMacroLocations {{1}, {2}, {3}, {4}}));
    EXPECT_TRUE(tool.usesPalettePostRefillLocation(kPaletteLocationsPalette, 3));
    EXPECT_FALSE(tool.usesPalettePostRefillLocation(kPaletteLocationsPalette, 2));
    EXPECT_FALSE(tool.usesAnyPaletteLocation(kPaletteLocationsPalette, 0));
}

TEST(RvToolPaletteLocations, AnUnknownMacroIdWarnsOnlyWhenThePaletteHasAnEntry)
{
    rv::tools::RvTool tool;
    {
        // The inner block ends this capture before the second one starts. Without an entry the
        // answer is false before the id is looked at, so there is no warning.
        MessageCapture messages;
        EXPECT_FALSE(tool.hasPaletteMacroLocationsForAction(kPaletteLocationsPalette, 4));
        EXPECT_TRUE(messages.lines().isEmpty());
    }
    tool.setPalettePrimeLocations(kPaletteLocationsPalette, {1});
    MessageCapture messages;
    // The ids run from 0 to 3, so 4 and -1 are the nearest ones outside. Each call warns once,
    // which makes the two lines counted below.
    EXPECT_FALSE(tool.hasPaletteMacroLocationsForAction(kPaletteLocationsPalette, 4));
    EXPECT_FALSE(tool.hasPaletteMacroLocationsForAction(kPaletteLocationsPalette, -1));
    EXPECT_EQ(
        messages.lines().count("rivvel.tools: Invalid macroid in RvTool::hasPaletteMacroLocationsForAction"),
        2);
}

TEST(RvToolPaletteLocations, ClearingALocationStoresEveryListAndKeepsOtherNumbers)
{
    Watched w;
    w.tool.setPalettePrimeLocations(kPaletteLocationsPalette, {2, 3});
    w.tool.setPaletteRefillLocations(kPaletteLocationsPalette, {2});
    w.reset();
    w.tool.clearPaletteLocation(kPaletteLocationsPalette, 2);
    EXPECT_EQ(values(w.tool.getPalettePrimeLocations(kPaletteLocationsPalette)), Values {3});
    EXPECT_EQ(values(w.tool.getPaletteRefillLocations(kPaletteLocationsPalette)), Values {});
    // All four lists are stored again, also the two that never held a 2, so one call announces
    // four times.
    EXPECT_EQ(w.changes(), 4);
    // The prime list still holds 3, and storing a list that is not empty switches macros on, even
    // when the call only removes something.
    EXPECT_TRUE(w.tool.enableMacros());

    w.reset();
    // Location 0 ends the call before any list is stored; otherwise the announcements would come
    // although nothing is removed.
    w.tool.clearPaletteLocation(kPaletteLocationsPalette, 0);
    EXPECT_TRUE(w.names.isEmpty());
}

TEST(RvToolPaletteLocations, SameLocationsIgnoreOrderButCountRepeats)
{
    rv::tools::RvTool tool;
    rv::tools::RvTool other;
    // Without another tool the answer is false, whereas two tools that both lack an entry count as
    // the same.
    EXPECT_FALSE(tool.hasSamePalettePrimeLocations(kPaletteLocationsPalette, nullptr));
    EXPECT_TRUE(tool.hasSamePalettePrimeLocations(kPaletteLocationsPalette, &other));

    // {1, 1, 2} and {1, 2, 2} have the same length and the same distinct numbers, so only counting
    // the repeats tells them apart.
    const struct
    {
        List mine, theirs;
        bool same;
    } cases[] = {
        {{1, 2}, {2, 1}, true},
        {{1, 1, 2}, {1, 2, 2}, false},
        {{1}, {1, 1}, false},
        {{}, {}, true},
    };
    for (const auto &c : cases) {
        tool.setPaletteRefillLocations(kPaletteLocationsPalette, c.mine);
        other.setPaletteRefillLocations(kPaletteLocationsPalette, c.theirs);
        EXPECT_EQ(tool.hasSamePaletteRefillLocations(kPaletteLocationsPalette, &other), c.same);
    }
}

TEST(RvToolPaletteLocations, ReplacingTheWholeStoreLeavesMacrosAlone)
{
    Watched w;
    rv::tools::PaletteMacroLocationMap map;
    // The second list is the refill one. It is not empty, and setPaletteRefillLocations() would
    // have switched macros on for it; replacing the whole map does not.
    map.insert(kOtherPalette, rv::tools::PaletteMacroLocations {{}, {4}, {}, {}});
    w.tool.setAllPaletteMacroLocations(map);
    EXPECT_EQ(w.tool.getAllPaletteMacroLocations(), map);
    EXPECT_FALSE(w.tool.enableMacros());
    EXPECT_EQ(w.names, QStringList({"isEditedChanged", "paletteMacroLocationsChanged"}));
}
