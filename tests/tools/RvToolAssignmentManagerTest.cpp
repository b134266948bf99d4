/*
 * Checks how a manager ties keys (colour texts, layer or group numbers) to tools. It keeps tool
 * ids, skips, an order and palette numbers apart for each grouping strategy. Calls without a
 * strategy argument work on the current one, Colors at first, so tests switch it before they write
 * or read another table. Pen objects on the stack go into a fill as raw pointers and come back as
 * ids. Later tests take the same state through JSON and back.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

#include "tools/RvColor.h"
#include "tools/RvTool.h"
#include "tools/RvToolAssignmentManager.h"

namespace {

// A tool of the given colour; without one, a tool whose colour is gone.
class Pen : public rv::tools::RvTool
{
public:
    // The local colour ends with the constructor, which works because setColor copies its value
    // into the tool's own colour object. Without a hex text that object is taken away, so the tool
    // can't be matched by colour.
    explicit Pen(const char *hex = nullptr)
    {
        if (!hex) {
            setColorPointer(nullptr);
            return;
        }
        const rv::tools::RvColor colour {QString::fromLatin1(hex)};
        setColor(&colour);
    }
};

// The variants hold plain pointers and own nothing, so the tools must outlive the list. Its order
// decides positions and ties in a fill.
QVariantList toolList(std::initializer_list<rv::tools::RvTool *> tools)
{
    QVariantList list;
    for (rv::tools::RvTool *tool : tools)
        list.append(QVariant::fromValue(tool));
    return list;
}

using Manager = rv::tools::RvToolAssignmentManager;

}  // namespace

TEST(RvToolAssignmentManager, NothingToFillAssignsNothing)
{
    Manager manager;
    Pen pen("#FF0000");
    QObject notATool;
    EXPECT_EQ(manager.autoAssignTools({}, toolList({&pen}), true), 0);
    EXPECT_EQ(manager.autoAssignTools({"FF0000"}, QVariantList(), true), 0);
    // A text, a null object pointer and an object of another class: the fill has to pass over them
    // and end up as with an empty list.
    const QVariantList noTools {
        QVariant("pen"), QVariant::fromValue<QObject *>(nullptr), QVariant::fromValue(&notATool)};
    EXPECT_EQ(manager.autoAssignTools({"FF0000"}, noTools, true), 0);
    EXPECT_FALSE(manager.hasAssignments());
}

// Colourless pens do here, since position alone decides. Keys beyond the last tool go to the first
// one instead of going round again: with two tools, key 4 gets t1, where a cycle would give t2.
TEST(RvToolAssignmentManager, LayersAndGroupsPairKeysWithToolsByPosition)
{
    Manager manager;
    manager.setGroupingStrategy(Manager::Groups);
    Pen t1, t2;
    EXPECT_EQ(manager.autoAssignTools({"1", "2", "3", "4"}, toolList({&t1, &t2}), false), 4);
    EXPECT_EQ(manager.getToolAssignment("1"), t1.uuid());
    EXPECT_EQ(manager.getToolAssignment("2"), t2.uuid());
    EXPECT_EQ(manager.getToolAssignment("3"), t1.uuid());
    EXPECT_EQ(manager.getToolAssignment("4"), t1.uuid());

    // The position counts skipped keys too: key 2 keeps its place.
    manager.setGroupingStrategy(Manager::Layers);
    manager.skipKey("2");
    // Layers has its own table, so keys 1 and 3 are still open although Groups has them. The
    // result is 2 because an unforced fill leaves the skipped key alone.
    EXPECT_EQ(manager.autoAssignTools({"1", "2", "3"}, toolList({&t1, &t2, &t2}), false), 2);
    EXPECT_EQ(manager.getToolAssignment("3"), t2.uuid());
}

TEST(RvToolAssignmentManager, ColoursGoToTheNearestToolColour)
{
    Manager manager;
    Pen red("#FF0000"), blue("#0000FF"), blueToo("#0000FF"), bare;
    // 0000FE is one step of blue from 0000FF, and FA0000 five steps of red from FF0000. The bare
    // pen heads the list, yet neither of these keys goes to it. For 00FF00 the test asks for some
    // tool, not for a certain one.
    EXPECT_EQ(manager.autoAssignTools(
                  {"0000FE", "Other FA0000", "00FF00"}, toolList({&bare, &red, &blue, &blueToo}), false),
        3);
    EXPECT_EQ(manager.getToolAssignment("0000FE"), blue.uuid());  // the earlier of two equal colours
    EXPECT_EQ(manager.getToolAssignment("Other FA0000"), red.uuid());  // the last six characters count
    EXPECT_FALSE(manager.getToolAssignment("00FF00").isNull());

    Manager colourless;
    // There is no fallback by position when the offered tools have no colour, not even in a forced
    // fill.
    EXPECT_EQ(colourless.autoAssignTools({"0000FE"}, toolList({&bare}), true), 0);
    EXPECT_FALSE(colourless.hasAssignments());
}

// White is the paper's colour: a fill, forced or not, leaves it undrawn
// instead of giving it the nearest pen, unless a white pen is offered.
TEST(RvToolAssignmentManager, PaperColouredKeysAreSkipped)
{
    Pen lime("#32CD32"), black("#000000"), white("#FFFFFF");
    // Each round has its own manager, so skips left by the unforced round can't decide the forced
    // one.
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force);
        Manager manager;
        // The result counts tools given, not keys handled: FFFFFF and FEFEFE become skips, 00FF00
        // and F0F0F0 get pens, which makes 2.
        EXPECT_EQ(manager.autoAssignTools(
                      {"FFFFFF", "FEFEFE", "00FF00", "F0F0F0"}, toolList({&lime, &black}), force),
            2);
        EXPECT_TRUE(manager.isSkipped("FFFFFF"));
        EXPECT_TRUE(manager.isSkipped("FEFEFE"));
        EXPECT_TRUE(manager.getToolAssignment("FFFFFF").isNull());
        EXPECT_EQ(manager.getToolAssignment("00FF00"), lime.uuid());
        EXPECT_FALSE(manager.isSkipped("F0F0F0")) << "a light grey is no paper";

        // FFFFFF is a skip by now, so the fill must be forced to reach it; the skip then gives way
        // to the white pen.
        EXPECT_EQ(manager.autoAssignTools({"FFFFFF"}, toolList({&lime, &white}), true), 1);
        EXPECT_EQ(manager.getToolAssignment("FFFFFF"), white.uuid());
    }
}

TEST(RvToolAssignmentManager, FillKeepsChoicesUnlessForced)
{
    Manager manager;
    Pen red("#FF0000"), blue("#0000FF"), gone("#0000FF");
    manager.createToolAssignment("0000FE", red.uuid());  // listed tool: kept
    manager.createToolAssignment("FF0001", gone.uuid());  // unlisted tool: replaced
    manager.skipKey("0000FD");
    const QStringList keys {"0000FE", "FF0001", "0000FD"};
    // Just FF0001 is filled, with red, one step away. 0000FE keeps red although blue is nearer,
    // because red is in the list.
    EXPECT_EQ(manager.autoAssignTools(keys, toolList({&red, &blue}), false), 1);
    EXPECT_EQ(manager.getToolAssignment("0000FE"), red.uuid());
    EXPECT_EQ(manager.getToolAssignment("FF0001"), red.uuid());
    EXPECT_TRUE(manager.isSkipped("0000FD"));

    // Force reopens the three keys, the skipped one included, and goes by colour alone.
    EXPECT_EQ(manager.autoAssignTools(keys, toolList({&red, &blue}), true), 3);
    EXPECT_EQ(manager.getToolAssignment("0000FE"), blue.uuid());
    EXPECT_EQ(manager.getToolAssignment("0000FD"), blue.uuid());
    EXPECT_FALSE(manager.isSkipped("0000FD"));
}

// One assignment to a listed tool is enough for a yes. Skips count only while there are no
// assignments, and an empty tool list gives no in either case.
TEST(RvToolAssignmentManager, ResolvableAssignments)
{
    Pen listed("#FF0000"), outside;
    const QVariantList tools = toolList({&listed});
    Manager manager;
    EXPECT_FALSE(manager.hasResolvableAssignments(tools));
    manager.skipKey("A");
    EXPECT_TRUE(manager.hasResolvableAssignments(tools));  // skips alone resolve
    EXPECT_FALSE(manager.hasResolvableAssignments(QVariantList()));
    manager.createToolAssignment("B", outside.uuid());
    // Neither an unlisted tool nor a null id can be resolved, and once such assignments stand, the
    // skip on A no longer helps.
    manager.createToolAssignment("C", QUuid());
    EXPECT_FALSE(manager.hasResolvableAssignments(tools));
    manager.createToolAssignment("D", listed.uuid());
    EXPECT_TRUE(manager.hasResolvableAssignments(tools));
    manager.setGroupingStrategy(Manager::GROUPING(3));
    EXPECT_FALSE(manager.hasResolvableAssignments(tools));
}

// A key has a tool or a skip, not both: setting one drops the other. The text "--" is the answer
// for a key without an entry, and lifting a skip doesn't bring the earlier tool back.
TEST(RvToolAssignmentManager, SkipsAndAssignmentsExcludeEachOther)
{
    Manager manager;
    Pen pen;
    manager.createToolAssignment("K", &pen);
    EXPECT_EQ(manager.findToolAssignmentByGrouping("K"), pen.uniqueID());
    manager.skipKey("K");
    EXPECT_TRUE(manager.getToolAssignment("K").isNull());
    EXPECT_EQ(manager.findToolAssignmentByGrouping("K"), "--");
    manager.createToolAssignment("K", &pen);
    EXPECT_FALSE(manager.isSkipped("K"));
    manager.skipKey("K");
    manager.unskipKey("K");
    EXPECT_FALSE(manager.isSkipped("K"));
    EXPECT_TRUE(manager.getToolAssignment("K").isNull());

    manager.createToolAssignment("K", &pen);
    EXPECT_EQ(manager.getToolAssignment("K"), pen.uuid());
    // The cast picks the overload that takes a tool; a null tool takes away the entry of K.
    manager.createToolAssignment("K", static_cast<rv::tools::RvTool *>(nullptr));
    EXPECT_EQ(manager.findToolAssignmentByGrouping("K"), "--");
}

// The flag looks at the tables of all three strategies together, and skips don't count towards it.
// A listener hears of the first assignment and of the loss of the last one, not of each change.
TEST(RvToolAssignmentManager, AssignmentsChangedOnlyWhenHasAssignmentsFlips)
{
    Manager manager;
    QSignalSpy changed(&manager, &Manager::assignmentsChanged);
    const QUuid pen = QUuid::createUuid();
    manager.createToolAssignment("A", pen);
    EXPECT_EQ(changed.count(), 1);
    manager.createToolAssignment("B", pen);
    manager.skipKey("C");
    // Layers is still empty, but A and B under Colors hold the flag up, so the switch emits
    // nothing.
    manager.setGroupingStrategy(Manager::Layers);
    manager.createToolAssignment("1", pen);
    EXPECT_EQ(changed.count(), 1);
    manager.removeToolAssignment("1");
    manager.setGroupingStrategy(Manager::Colors);
    manager.removeToolAssignment("A");
    EXPECT_EQ(changed.count(), 1);
    manager.skipKey("B");  // the last entry of all three tables
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(manager.hasAssignments());

    // A first fill flips twice over: inside and at the end of the call.
    Pen tool("#000000");
    changed.clear();
    manager.autoAssignTools({"X"}, toolList({&tool}), false);
    EXPECT_EQ(changed.count(), 2);
}

TEST(RvToolAssignmentManager, StrategiesKeepTheirOwnTables)
{
    Manager manager;
    const QUuid pen = QUuid::createUuid();
    manager.createToolAssignment("FF0000", pen);
    manager.skipKey("00FF00");
    manager.setGroupingOrder(Manager::Colors, {"FF0000", "00FF00"});
    manager.setGroupingStrategy(Manager::Layers);
    EXPECT_TRUE(manager.getToolAssignment("FF0000").isNull());
    EXPECT_FALSE(manager.isSkipped("00FF00"));
    // Clears the current strategy, Layers; the tool and the skip stored under Colors must live on.
    manager.clearToolAssignments();
    manager.setGroupingStrategy(Manager::Colors);
    EXPECT_EQ(manager.getToolAssignment("FF0000"), pen);
    EXPECT_TRUE(manager.isSkipped("00FF00"));
    EXPECT_EQ(manager.getGroupingOrder(Manager::Colors), (QStringList {"FF0000", "00FF00"}));
    EXPECT_TRUE(manager.isSkippedForStrategy(Manager::Colors, "00FF00"));
    EXPECT_FALSE(manager.isSkippedForStrategy(Manager::Layers, "00FF00"));
}

TEST(RvToolAssignmentManager, StrategyOutsideTheRangeDoesNothing)
{
    Manager manager;
    // The setter takes 3 as it stands: had Colors remained current, the forced fill below would
    // return 1. From here on there is no table to work on, so writes are dropped and reads give
    // empty answers.
    manager.setGroupingStrategy(Manager::GROUPING(3));
    Pen pen("#FF0000");
    manager.createToolAssignment("A", &pen);
    manager.skipKey("B");
    manager.setGroupingOrder(3, {"A"});
    EXPECT_EQ(manager.autoAssignTools({"A"}, toolList({&pen}), true), 0);
    EXPECT_FALSE(manager.hasAssignments());
    EXPECT_FALSE(manager.isSkipped("B"));
    EXPECT_EQ(manager.findToolAssignmentByGrouping("A"), "--");
    EXPECT_TRUE(manager.getGroupingOrder(3).isEmpty());
    EXPECT_TRUE(manager.skippedKeys(-1).isEmpty());
    const rvsvgcore::NSVGshape red {};
    EXPECT_TRUE(manager.toolIdForConstShape(&red).isNull());
}

TEST(RvToolAssignmentManager, UpdateGroupingOrderMovesOneKey)
{
    struct Case
    {
        int strategy, from, to;
        QStringList expected;
    };
    // A leaves index 0, B and C move up, and A goes in at 2. The last four rows must leave the
    // order alone: a target past the end, a negative source, no move at all, and a strategy
    // without a table.
    const Case cases[] = {
        {0, 0, 2, {"B", "C", "A"}},
        {0, 2, 0, {"C", "A", "B"}},
        {0, 0, 3, {"A", "B", "C"}},
        {0, -1, 1, {"A", "B", "C"}},
        {0, 1, 1, {"A", "B", "C"}},
        {3, 0, 2, {"A", "B", "C"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from * 10 + c.to);
        Manager manager;
        manager.setGroupingOrder(0, {"A", "B", "C"});
        manager.updateGroupingOrder(c.strategy, c.from, c.to);
        EXPECT_EQ(manager.getGroupingOrder(0), c.expected);
    }
}

// The first list gives the order, the second the keys that exist now: X drops out, C is new and
// goes to the end. A key repeated in either list comes out once.
TEST(RvToolAssignmentManager, MergeGroupingOrderKeepsTheEarlierOrder)
{
    EXPECT_EQ(Manager::mergeGroupingOrder({"B", "A", "X"}, {"A", "B", "C"}), (QStringList {"B", "A", "C"}));
    EXPECT_EQ(Manager::mergeGroupingOrder({"A", "A"}, {"C", "A", "C"}), (QStringList {"A", "C"}));
}

TEST(RvToolAssignmentManager, RenameKeysMovesStateToTheNewKeys)
{
    const QUuid one = QUuid::createUuid(), two = QUuid::createUuid(), three = QUuid::createUuid();
    Manager manager;
    manager.setGroupingStrategy(Manager::Layers);
    manager.createToolAssignment("1", one);
    manager.createToolAssignment("2", two);
    manager.createToolAssignment("3", three);
    manager.setGroupingOrder(Manager::Layers, {"3", "1", "2"});

    manager.renameKeys(Manager::Layers, {{"1", "1"}, {"2", "2"}});
    EXPECT_EQ(manager.getGroupingOrder(Manager::Layers), (QStringList {"3", "1", "2"}));

    // Key 3 is already taken, and the renamed key wins: 3 now has the tool of 1. The order 3, 1, 2
    // turns into 3, 3, 2 and loses the repeat.
    manager.renameKeys(Manager::Layers, {{"1", "3"}});
    EXPECT_EQ(manager.getGroupingOrder(Manager::Layers), (QStringList {"3", "2"}));
    EXPECT_EQ(manager.getToolAssignment("3"), one);
    EXPECT_EQ(manager.findToolAssignmentByGrouping("1"), "--");

    manager.skipKey("2");
    // A swap has to be worked out from the old state as a whole. One rename after the other would
    // move 2 onto 3 and then both back to 2, losing the state of one key.
    manager.renameKeys(Manager::Layers, {{"2", "3"}, {"3", "2"}});
    EXPECT_EQ(manager.getToolAssignment("2"), one);
    EXPECT_TRUE(manager.isSkipped("3"));
    EXPECT_FALSE(manager.isSkipped("2"));
    EXPECT_EQ(manager.getGroupingOrder(Manager::Layers), (QStringList {"2", "3"}));
}

TEST(RvToolAssignmentManager, ForgetAndRemoveForTool)
{
    const QUuid pen = QUuid::createUuid(), brush = QUuid::createUuid();
    Manager manager;
    manager.createToolAssignment("A", pen);
    manager.skipKey("B");
    manager.setGroupingOrder(Manager::Colors, {"A", "B", "A", "C"});
    // Takes the keys out of the tools, the skips and the order, with repeats: A stood there twice,
    // and just C remains.
    manager.forgetKeys(Manager::Colors, {"A", "B"});
    EXPECT_EQ(manager.findToolAssignmentByGrouping("A"), "--");
    EXPECT_FALSE(manager.isSkipped("B"));
    EXPECT_EQ(manager.getGroupingOrder(Manager::Colors), QStringList {"C"});

    manager.createToolAssignment("A", pen);
    manager.createToolAssignment("C", brush);
    manager.setGroupingStrategy(Manager::Groups);
    manager.createToolAssignment("1", pen);
    // Runs while Groups is current, yet clears A under Colors too, so no strategy is left pointing
    // at the pen. C keeps its brush.
    manager.removeAssignmentsForTool(pen);
    EXPECT_EQ(manager.findToolAssignmentByGrouping("1"), "--");
    manager.setGroupingStrategy(Manager::Colors);
    EXPECT_EQ(manager.findToolAssignmentByGrouping("A"), "--");
    EXPECT_EQ(manager.getToolAssignment("C"), brush);
}

TEST(RvToolAssignmentManager, ToolOfAShapeFollowsTheStrategy)
{
    const QUuid pen = QUuid::createUuid(), brush = QUuid::createUuid();
    const auto shape = [](uint32_t stroke, int32_t group) {
        rvsvgcore::NSVGshape parsed {};
        parsed.stroke.type = 1;
        parsed.stroke.color = stroke;
        parsed.groupNumber = group;
        parsed.layerId = 1;
        return parsed;
    };
    Manager manager;
    manager.createToolAssignment("0A0B0C", pen);
    rvsvgcore::NSVGshape translucent = shape(0x800A0B0Cu, 4);  // the alpha byte is dropped
    EXPECT_EQ(manager.toolIdForShape(&translucent), pen);
    // One step off the stored colour finds nothing: a shape is looked up by its exact key, with no
    // search for the nearest colour as in a fill.
    const rvsvgcore::NSVGshape other = shape(0xFF0A0B0Du, 4);
    EXPECT_TRUE(manager.toolIdForConstShape(&other).isNull());
    EXPECT_TRUE(manager.toolIdForShape(nullptr).isNull());

    manager.setGroupingStrategy(Manager::Groups);
    manager.createToolAssignment("-3", brush);
    const rvsvgcore::NSVGshape grouped = shape(0, -3);
    EXPECT_EQ(manager.toolIdForConstShape(&grouped), brush);
    manager.skipKey("-3");
    EXPECT_TRUE(manager.toolIdForConstShape(&grouped).isNull());

    manager.setGroupingStrategy(Manager::Layers);
    // The shape has layerId 1, but that field alone doesn't lead it to the tool of key 1.
    manager.createToolAssignment("1", brush);
    EXPECT_TRUE(manager.toolIdForConstShape(&grouped).isNull());
}

// A key's number finds the tool its shapes find: the stored key text is the
// one a shape's key gives, under the manager's own strategy.
TEST(RvToolAssignmentManager, ToolOfAKeyNumberIsTheToolOfItsShapes)
{
    struct Case
    {
        Manager::GROUPING strategy;
        std::int32_t key;
        const char *text;
    };
    // Colour keys are six hex digits from the low 24 bits, leading zeros included, while group and
    // layer numbers are written in decimal. A text in another form would miss the entry stored
    // under this one.
    const Case cases[] = {
        {Manager::Colors, 0x00FF80, "00FF80"},
        {Manager::Colors, std::int32_t(0xFF0000FFu), "0000FF"},  // alpha dropped
        {Manager::Groups, -3, "-3"},
        {Manager::Layers, 12, "12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Manager::keyText(c.strategy, c.key), QString::fromLatin1(c.text));
        Manager manager;
        manager.setGroupingStrategy(c.strategy);
        const QUuid pen = QUuid::createUuid();
        manager.createToolAssignment(QString::fromLatin1(c.text), pen);
        EXPECT_EQ(manager.toolIdForKey(c.strategy, c.key), pen);
        manager.skipKey(QString::fromLatin1(c.text));
        EXPECT_TRUE(manager.toolIdForKey(c.strategy, c.key).isNull());
    }
}

TEST(RvToolAssignmentManager, PaletteAndModelFlags)
{
    Manager manager;
    QSignalSpy ready(&manager, &Manager::modelsAreReadyChanged);
    QSignalSpy restored(&manager, &Manager::toolAssignmentsRestored);
    QSignalSpy changed(&manager, &Manager::assignmentsChanged);
    manager.setModelsAreReady(true);
    manager.setModelsAreReady(false);
    EXPECT_FALSE(manager.getModelsAreReady());
    EXPECT_EQ(ready.count(), 1);
    manager.createPaletteAssignment("A", 4);
    manager.notifyAssignmentsRestored();
    EXPECT_EQ(restored.count(), 1);
    // Palette numbers aren't tool assignments, so storing one doesn't flip the flag; the restored
    // notice has a signal of its own.
    EXPECT_EQ(changed.count(), 0);
}

TEST(RvToolAssignmentManager, FreshManagerWritesAnEmptyBlock)
{
    // Empty tables are still written, lookups as objects and lists as arrays, so a block has its
    // five members from the start. Strategy 0 is Colors.
    const QJsonObject empty {{"colors", QJsonObject()}, {"layers", QJsonObject()}, {"groups", QJsonObject()}};
    const QJsonObject emptyLists {
        {"colors", QJsonArray()}, {"layers", QJsonArray()}, {"groups", QJsonArray()}};
    const QJsonObject expected {{"assignments", empty}, {"order", emptyLists}, {"paletteAssignments", empty},
        {"skipped", emptyLists}, {"strategy", 0}};
    EXPECT_EQ(Manager().toJson(), expected);
}

TEST(RvToolAssignmentManager, BlockRoundTrips)
{
    const QUuid pen = QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    Manager manager;
    manager.createToolAssignment("FF0000", pen);
    manager.createToolAssignment("00FF00", QUuid());
    manager.skipKey("Z");
    manager.skipKey("B");
    manager.skipKey("a");
    manager.setGroupingOrder(Manager::Colors, {"00FF00", "FF0000"});
    // The largest signed 32-bit value has to come through JSON without loss.
    manager.createPaletteAssignment("FF0000", 2147483647);
    manager.setGroupingStrategy(Manager::Groups);
    manager.createToolAssignment("7", pen);
    manager.createPaletteAssignment("7", 3);
    const QJsonObject block = manager.toJson();
    // Skips are written sorted by character code, capitals first, so the order in which keys were
    // skipped doesn't show in the block.
    EXPECT_EQ(block["skipped"]["colors"].toArray(), (QJsonArray {"B", "Z", "a"}));
    EXPECT_EQ(block["assignments"]["colors"]["FF0000"].toString(), "{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(block["strategy"].toInt(), 2);

    Manager restored;
    QSignalSpy changed(&restored, &Manager::assignmentsChanged);
    restored.fromJson(block);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(restored.toJson(), block);
    EXPECT_EQ(restored.getGroupingStrategy(), Manager::Groups);
    EXPECT_EQ(restored.getToolAssignment("7"), pen);
}

TEST(RvToolAssignmentManager, BlockReaderIsLenient)
{
    const QUuid pen = QUuid::createUuid();
    const QJsonObject block = QJsonDocument::fromJson(R"({
        "assignments": {"colors": {"A": "not a uuid", "B": "11111111-2222-3333-4444-555555555555"},
                        "layers": 5},
        "skipped": {"colors": ["B", 3]},
        "paletteAssignments": {"colors": {"A": -2, "B": 1.5}}
    })")
                                  .object();
    Manager manager;
    manager.setGroupingStrategy(Manager::Layers);
    manager.setGroupingOrder(Manager::Layers, {"1"});
    manager.createToolAssignment("1", pen);
    manager.fromJson(block);
    EXPECT_EQ(manager.getGroupingStrategy(), Manager::Layers);  // no "strategy": kept
    // A part missing from the block empties its table instead of leaving the old content.
    EXPECT_TRUE(manager.getGroupingOrder(Manager::Layers).isEmpty());
    manager.setGroupingStrategy(Manager::Colors);
    EXPECT_TRUE(manager.hasAssignments());
    // An id that doesn't parse still makes an entry, with a null id; "--" would mean no entry.
    EXPECT_EQ(manager.findToolAssignmentByGrouping("A"), "{00000000-0000-0000-0000-000000000000}");
    // The block gives B both an id and a skip, and the skip wins.
    EXPECT_TRUE(manager.getToolAssignment("B").isNull());
    EXPECT_TRUE(manager.isSkipped("B"));
    EXPECT_TRUE(manager.isSkipped(""));
    const QJsonObject palette
        = manager.toJson().value("paletteAssignments").toObject().value("colors").toObject();
    // QJsonValue::toInt accepts whole numbers only: -2 is kept, while 1.5 falls back to 0.
    EXPECT_EQ(palette, (QJsonObject {{"A", -2}, {"B", 0}}));

    manager.fromJson(QJsonObject());
    EXPECT_FALSE(manager.hasAssignments());
    EXPECT_EQ(manager.getGroupingStrategy(), Manager::Colors);
}

TEST(RvToolAssignmentManager, RemapRewritesOnlyMappedToolIds)
{
    const QString oldId = "{11111111-2222-3333-4444-555555555555}";
    const QString newId = "{aaaaaaaa-2222-3333-4444-555555555555}";
    const QString otherId = "{bbbbbbbb-2222-3333-4444-555555555555}";
    const QJsonObject block {
        {"assignments", QJsonObject {{"colors", QJsonObject {{"A", oldId}, {"B", otherId}}}}},
        {"order", QJsonObject {{"colors", QJsonArray {"A"}}}}, {"strategy", 0}};
    const QHash<QUuid, QUuid> map {{QUuid::fromString(oldId), QUuid::fromString(newId)}};
    EXPECT_EQ(Manager::remapToolIdsInJson(block, {}), block);

    QJsonObject expected = block;
    // The id of B isn't in the map and stays, and so do the order and the strategy.
    expected["assignments"] = QJsonObject {{"colors", QJsonObject {{"A", newId}, {"B", otherId}}}};
    EXPECT_EQ(Manager::remapToolIdsInJson(block, map), expected);

    // A block without assignments must not gain an empty member for them.
    const QJsonObject noAssignments {{"strategy", 1}};
    EXPECT_EQ(Manager::remapToolIdsInJson(noAssignments, map), noAssignments);
}
