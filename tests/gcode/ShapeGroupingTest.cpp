/*
 * Checks how the generator sorts a drawing's shapes into groups that are drawn with one tool and
 * pen. A shape's colour, layer or group number becomes its key, depending on the grouping mode;
 * the assignment manager finds the tool for that key, and the tool groups in the settings find the
 * pen number. assignToolsToShapes() and sortShapesByHeight() reorder generator.shapes in place,
 * groupShapesLegacy() cuts that list into runs of one key, and groupExtraction() gathers
 * hidden-line pieces by pen. Grouping, tools, pens and shapes must therefore be set before any of
 * these calls.
 */
#include "GroupingFixtures.h"
#include "gcode/GCodeGenerator.h"
#include "tools/ColorMap.h"
#include "tools/RvToolAssignmentManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using rv::test::FakeToolLibrary;
using rv::test::TestDrawing;
using testing::ElementsAre;

namespace {

// These numbers serve both as the generator's groupingMode and, through a cast, as the manager's
// GROUPING, so they have to match the values of that enum.
constexpr std::int32_t kColours = 0;
constexpr std::int32_t kLayers = 1;
constexpr std::int32_t kGroups = 2;

class ShapeGrouping : public testing::Test
{
protected:
    ShapeGrouping()
    {
        generator.toolLibrary = &library;
        generator.setDocument(drawing.image);
    }

    // The generator and the manager agree on the grouping, as the controller keeps them.
    void useGrouping(std::int32_t grouping)
    {
        generator.settings.groupingMode = grouping;
        // If only one side were switched, keys could be made by one grouping and looked up by
        // another, and shapes would seem to have no tool.
        manager().setGroupingStrategy(static_cast<rv::tools::RvToolAssignmentManager::GROUPING>(grouping));
    }
    rv::tools::RvToolAssignmentManager &manager() { return *library.toolAssignmentManager(); }
    void assign(const QString &key, rv::tools::RvTool *tool) { manager().createToolAssignment(key, tool); }
    // A new tool of that name, assigned to the key.
    rv::tools::RvTool *toolFor(const QString &key, const QString &name)
    {
        // The library keeps the tool; the tests hold a plain pointer, good for as long as the
        // library lives.
        rv::tools::RvTool *tool = library.addTool(name);
        assign(key, tool);
        return tool;
    }
    // Each entry is a list of keys followed by the pen number that draws them.
    void usePens(std::vector<rv::gcode::ToolGroup> pens) { generator.settings.toolGroups = std::move(pens); }
    void takeShapes(const std::vector<rvsvgcore::NSVGshape *> &shapes) { generator.shapes = shapes; }

    FakeToolLibrary library;
    TestDrawing drawing;
    // Declared last and so destroyed first, while the library and the drawing it points to still
    // exist.
    rv::gcode::GCodeGenerator generator;
};

// Reduces groups to their shape counts, so that one matcher can check the number of groups and
// their sizes together.
std::vector<std::int32_t> groupSizes(const std::vector<rv::gcode::ShapeGroup> &groups)
{
    std::vector<std::int32_t> sizes;
    for (const rv::gcode::ShapeGroup &group : groups)
        sizes.push_back(static_cast<std::int32_t>(group.shapes.size()));
    return sizes;
}

}  // namespace

TEST_F(ShapeGrouping, KeysFollowTheGrouping)
{
    struct Case
    {
        std::uint32_t rgb;
        std::int32_t layer;
        std::int32_t group;
        std::int32_t grouping;
        const char *key;
    };
    // Colours become six upper-case hex digits with leading zeros, so 0x0000FF gives "0000FF" and
    // not "FF". Layer and group numbers are written in decimal, with a minus sign where needed.
    // The fields that the grouping does not use have no effect on the key.
    const Case cases[] = {
        {0x00FF80, 0, 0, kColours, "00FF80"},
        {0x0000FF, 0, 0, kColours, "0000FF"},
        {0xABCDEF, 0, 0, 7, "ABCDEF"},  // an unknown grouping keys by colour
        {0x0000FF, -3, 0, kLayers, "-3"},
        {0x0000FF, 0, 12, kGroups, "12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const rvsvgcore::NSVGshape *shape = drawing.add(c.rgb, c.layer, c.group);
        EXPECT_EQ(
            rv::tools::RvToolAssignmentManager::groupingKeyOf(shape, c.grouping), QString::fromLatin1(c.key));
    }
}

TEST_F(ShapeGrouping, GroupNamesAndSplitKeys)
{
    // Layer names are looked up in the image by layer number, which is why the shape below is put
    // on layer 4.
    drawing.image->groupNames[4] = "Outline";
    const rvsvgcore::NSVGshape *shape = drawing.add(0xFF0000, 4, 9);
    useGrouping(kGroups);
    EXPECT_EQ(generator.groupName(shape), "Group 9");
    useGrouping(kLayers);
    EXPECT_EQ(generator.groupName(shape), "Outline");
    useGrouping(kColours);
    // Without a colour map the name is the hex code; once a map is set, the same shape is called
    // "Red".
    EXPECT_EQ(generator.groupName(shape), "#FF0000");
    rv::tools::ColorMap colours;
    generator.colorMap = &colours;
    EXPECT_EQ(generator.groupName(shape), "Red");

    EXPECT_EQ(rv::gcode::GCodeGenerator::joinedKey("Red", "Fine Liner"), "Red_Fine Liner");
    // An empty tool name, or one equal to the group's name, adds nothing, so the key never ends in
    // a lone underscore or repeats itself.
    EXPECT_EQ(rv::gcode::GCodeGenerator::joinedKey("Red", ""), "Red");
    EXPECT_EQ(rv::gcode::GCodeGenerator::joinedKey("Red", "Red"), "Red");
}

TEST_F(ShapeGrouping, TheGeneratorsGroupingPicksHowAShapesToolIsFound)
{
    rv::tools::RvTool *liner = library.addTool(QStringLiteral("Fine Liner"));
    const rvsvgcore::NSVGshape *shape = drawing.add(0xFF0000, 4, 9);

    useGrouping(kColours);
    assign(QStringLiteral("FF0000"), liner);
    EXPECT_EQ(generator.toolAssignmentForShape(&manager(), shape), liner->uuid());
    EXPECT_EQ(generator.toolNameForShape(shape), "Fine Liner");
    // A key without an assignment gives a null id, not some default tool.
    EXPECT_TRUE(generator.toolAssignmentForShape(&manager(), drawing.add(0x00FF00)).isNull());

    // Layers: the generator asks for the layer number itself; the manager's own
    // strategy names no tool for a shape, so the group keeps the layer's name.
    drawing.image->groupNames[4] = "Outline";
    useGrouping(kLayers);
    assign(QStringLiteral("4"), liner);
    EXPECT_EQ(generator.toolAssignmentForShape(&manager(), shape), liner->uuid());
    EXPECT_EQ(generator.toolNameForShape(shape), "Outline");

    useGrouping(kGroups);
    assign(QStringLiteral("9"), liner);
    EXPECT_EQ(generator.toolAssignmentForShape(&manager(), shape), liner->uuid());
    EXPECT_EQ(generator.toolNameForShape(shape), "Fine Liner");
}

TEST_F(ShapeGrouping, PenNumbersComeFromTheFirstToolGroupHoldingTheKey)
{
    // The first entry has no keys and so matches nothing. Key 5 stands in two entries, and the
    // earlier one wins: the red shape on layer 5 gets pen 2, not 3.
    usePens({{{}, 9}, {{0xFF0000, 5}, 2}, {{5, 0x0000FF}, 3}});
    const rvsvgcore::NSVGshape *red = drawing.add(0xFF0000, 5, 5);
    const rvsvgcore::NSVGshape *blue = drawing.add(0x0000FF, 1, 1);
    struct Case
    {
        const rvsvgcore::NSVGshape *shape;
        std::int32_t grouping;
        std::int32_t pen;
    };
    const Case cases[] = {
        {red, kColours, 2},
        {blue, kColours, 3},
        {red, kLayers, 2},
        {red, kGroups, 2},
        {blue, kGroups, -1},
        {red, 3, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.grouping);
        generator.settings.groupingMode = c.grouping;
        EXPECT_EQ(generator.groupIndexOfShape(c.shape), c.pen);
    }
}

// Keys A, B, C of the user's list, A and C drawn with one tool: minimising
// tool changes draws A, C, B. Every grouping finds the row's tool its own way.
TEST_F(ShapeGrouping, MinimisingToolChangesKeepsEachToolsKeysTogether)
{
    struct Case
    {
        std::int32_t grouping;
        std::vector<std::string> keys;  // A, B, C, unlisted
    };
    const Case cases[] = {
        {kColours, {"AA0000", "BB0000", "CC0000", "DD0000"}},
        {kLayers, {"1", "2", "3", "4"}},
        {kGroups, {"-1", "2", "3", "4"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.grouping);
        // Every case has its own library, generator and drawing, so no assignment or order from
        // the grouping before can affect it.
        FakeToolLibrary tools;
        rv::gcode::GCodeGenerator g;
        g.toolLibrary = &tools;
        g.settings.groupingMode = c.grouping;
        tools.toolAssignmentManager()->setGroupingStrategy(
            static_cast<rv::tools::RvToolAssignmentManager::GROUPING>(c.grouping));
        rv::tools::RvTool *first = tools.addTool(QStringLiteral("T1"));
        rv::tools::RvTool *second = tools.addTool(QStringLiteral("T2"));
        rv::tools::RvTool *unlisted = tools.addTool(QStringLiteral("T3"));
        rv::tools::RvTool *toolOf[] = {first, second, first, unlisted};
        TestDrawing shapesOf;
        std::vector<rvsvgcore::NSVGshape *> byKey;
        for (int i = 0; i < 4; ++i) {
            const QString key = QString::fromStdString(c.keys[i]);
            tools.toolAssignmentManager()->createToolAssignment(key, toolOf[i]);
            // All three fields are filled from the one key, but only the field of the tested
            // grouping has to be right. Where the text does not parse, Qt returns 0: "AA0000" as a
            // decimal number gives layer 0, and "-1" as an unsigned one gives colour 0.
            const std::uint32_t rgb = key.toUInt(nullptr, 16);
            byKey.push_back(shapesOf.add(rgb, key.toInt(), key.toInt()));
        }
        rvsvgcore::NSVGshape *toolless = shapesOf.add(0x123456, 99, 99);
        // The key list holds numbers, not text. A colour has to be read as hex and a layer or
        // group as decimal, or no shape would match its row.
        const auto keyValue = [&](int i) {
            const QString key = QString::fromStdString(c.keys[std::size_t(i)]);
            return c.grouping == kColours ? std::int32_t(key.toUInt(nullptr, 16)) : key.toInt();
        };
        // The fourth key is left out, so its shape has a tool but no row in the list.
        g.keyOrder = {keyValue(0), keyValue(1), keyValue(2)};
        // Listed in the document as: unlisted, toolless, C, B, A.
        const std::vector<rvsvgcore::NSVGshape *> documentOrder {
            byKey[3], toolless, byKey[2], byKey[1], byKey[0]};

        g.shapes = documentOrder;
        g.settings.minimizeToolChanges = true;
        g.assignToolsToShapes();
        // A's row brings in C, which shares tool T1, and B with T2 follows. Then comes the shape
        // that has a tool but no row, and last the one without a tool.
        EXPECT_THAT(g.shapes, ElementsAre(byKey[0], byKey[2], byKey[1], byKey[3], toolless));

        // The list has to be restored, because the call above sorted it in place.
        g.shapes = documentOrder;
        g.settings.minimizeToolChanges = false;
        g.assignToolsToShapes();
        // Now the user's rows alone decide, so C goes back behind B although the tool changes once
        // more.
        EXPECT_THAT(g.shapes, ElementsAre(byKey[0], byKey[1], byKey[2], byKey[3], toolless));
    }
}

TEST_F(ShapeGrouping, ARepeatedKeyRanksByItsLastRowAndEqualRanksKeepTheirOrder)
{
    useGrouping(kColours);
    generator.settings.minimizeToolChanges = false;
    rvsvgcore::NSVGshape *a1 = drawing.add(0xAA0000);
    rvsvgcore::NSVGshape *b = drawing.add(0xBB0000);
    rvsvgcore::NSVGshape *a2 = drawing.add(0xAA0000);
    generator.keyOrder = {0xAA0000, 0xBB0000, 0xAA0000};
    takeShapes({a1, b, a2});
    generator.assignToolsToShapes();
    // The key AA0000 stands in rows 0 and 2 and takes rank 2, which puts it behind BB0000 in row
    // 1. The two shapes of that key tie and stay in document order. No tool is assigned here, so a
    // listed key ranks a shape even without one.
    EXPECT_THAT(generator.shapes, ElementsAre(b, a1, a2));
}

TEST_F(ShapeGrouping, WithoutAKeyListShapesWithAToolComeFirstByTheToolsId)
{
    useGrouping(kColours);
    rv::tools::RvTool *one = toolFor(QStringLiteral("110000"), QStringLiteral("One"));
    rv::tools::RvTool *two = toolFor(QStringLiteral("220000"), QStringLiteral("Two"));
    rvsvgcore::NSVGshape *toolless = drawing.add(0x330000);
    rvsvgcore::NSVGshape *ofOne = drawing.add(0x110000);
    rvsvgcore::NSVGshape *ofTwo = drawing.add(0x220000);
    rvsvgcore::NSVGshape *ofOneAgain = drawing.add(0x110000);
    takeShapes({toolless, ofOne, ofTwo, ofOneAgain});
    generator.assignToolsToShapes();
    // The ids are not known beforehand, so either tool may come first. In both orders the two
    // shapes of tool One stay together in document order, and the shape without a tool comes last.
    if (one->uniqueID() < two->uniqueID())
        EXPECT_THAT(generator.shapes, ElementsAre(ofOne, ofOneAgain, ofTwo, toolless));
    else
        EXPECT_THAT(generator.shapes, ElementsAre(ofTwo, ofOne, ofOneAgain, toolless));
}

TEST_F(ShapeGrouping, SortingByHeightPutsStrictlySmallerYFirst)
{
    rvsvgcore::NSVGshape *low = drawing.add(0x000001, 0, 0, 30.0f);
    rvsvgcore::NSVGshape *firstHigh = drawing.add(0x000002, 0, 0, 10.0f);
    rvsvgcore::NSVGshape *middle = drawing.add(0x000003, 0, 0, 20.0f);
    rvsvgcore::NSVGshape *secondHigh = drawing.add(0x000004, 0, 0, 10.0f);
    takeShapes({low, firstHigh, middle, secondHigh});
    generator.sortShapesByHeight();
    // The two shapes at y 10 tie and keep the order in which they were listed, so the sort has to
    // be stable.
    EXPECT_THAT(generator.shapes, ElementsAre(firstHigh, secondHigh, middle, low));
}

TEST_F(ShapeGrouping, RunsOfEqualKeysPassOverShapesThatDrawNothing)
{
    useGrouping(kColours);
    rv::tools::RvTool *redPen = toolFor(QStringLiteral("FF0000"), QStringLiteral("Red Pen"));
    rv::tools::RvTool *bluePen = toolFor(QStringLiteral("0000FF"), QStringLiteral("Blue Pen"));
    // This key has a tool but stands in no tool group, so its shapes have no pen number and are
    // not drawn.
    toolFor(QStringLiteral("00FF00"), QStringLiteral("Penless"));
    usePens({{{0xFF0000}, 1}, {{0x0000FF}, 2}});

    // Red, red, unassigned, no paths, no pen, red: one group.
    takeShapes({drawing.add(0xFF0000), drawing.add(0xFF0000), drawing.add(0x123456),
        drawing.addWithoutPath(0xFF0000), drawing.add(0x00FF00), drawing.add(0xFF0000)});
    std::vector<rv::gcode::ShapeGroup> groups = generator.groupShapesLegacy();
    // The shapes passed over do not end the run: the last red one joins the first two, and three
    // of the six shapes remain.
    EXPECT_THAT(groupSizes(groups), ElementsAre(3));

    // Red three times, blue, red: three groups, each with its first shape's tool and pen.
    takeShapes({drawing.add(0xFF0000), drawing.add(0xFF0000), drawing.add(0xFF0000), drawing.add(0x0000FF),
        drawing.add(0xFF0000)});
    groups = generator.groupShapesLegacy();
    // Groups follow the runs in the list, not the keys. The last red shape starts a new group
    // because blue lies between, so sorting by key has to happen beforehand if each key is to be
    // drawn in one go.
    ASSERT_THAT(groupSizes(groups), ElementsAre(3, 1, 1));
    EXPECT_EQ(groups[0].key, QStringLiteral("FF0000"));
    // The group's name and the tool's name joined; with no colour map set, the name is the hex
    // code.
    EXPECT_EQ(groups[0].outputKey, "#FF0000_Red Pen");
    EXPECT_EQ(groups[0].tool, redPen);
    EXPECT_EQ(groups[0].penNumber, 1);
    EXPECT_EQ(groups[1].outputKey, "#0000FF_Blue Pen");
    EXPECT_EQ(groups[1].tool, bluePen);
    EXPECT_EQ(groups[1].penNumber, 2);
    EXPECT_EQ(groups[2].key, QStringLiteral("FF0000"));

    takeShapes({});
    EXPECT_TRUE(generator.groupShapesLegacy().empty());
}

// A pass remembers each kind of shape it met, and forgets them all when it
// holds thousands: shapes after that still find their tool and key.
TEST_F(ShapeGrouping, ToolsAndKeysHoldPastThousandsOfKindsOfShape)
{
    useGrouping(kGroups);
    rv::tools::RvTool *pen = toolFor(QStringLiteral("7"), QStringLiteral("Pen"));
    usePens({{{7}, 1}});
    std::vector<rvsvgcore::NSVGshape *> shapes {drawing.add(0x000000, 0, 7)};
    // These 5000 groups have neither tool nor pen. They only fill the memory between the two
    // shapes of group 7.
    for (std::int32_t group = 1000; group < 6000; ++group)
        shapes.push_back(drawing.add(0x000000, 0, group));
    shapes.push_back(drawing.add(0x000000, 0, 7));
    takeShapes(shapes);
    const std::vector<rv::gcode::ShapeGroup> groups = generator.groupShapesLegacy();
    // All 5000 shapes in between are passed over, so the first and the last form one run of two.
    ASSERT_THAT(groupSizes(groups), ElementsAre(2));
    EXPECT_EQ(groups[0].key, QStringLiteral("7"));
    EXPECT_EQ(groups[0].tool, pen);
    EXPECT_EQ(groups[0].shapes.back(), shapes.back());

    generator.assignToolsToShapes();
    // Without a key list, shapes with a tool come first, so the shape from the far end moves up to
    // second place.
    EXPECT_EQ(generator.shapes[0], shapes.front());
    EXPECT_EQ(generator.shapes[1], shapes.back());
}

// Layers 1 and 2 share a name but are two keys.
TEST_F(ShapeGrouping, LayersSharingANameAreTwoGroups)
{
    drawing.image->groupNames[1] = "Ink";
    drawing.image->groupNames[2] = "Ink";
    useGrouping(kLayers);
    rv::tools::RvTool *pen = library.addTool(QStringLiteral("Pen"));
    assign(QStringLiteral("1"), pen);
    assign(QStringLiteral("2"), pen);
    // Tool, pen and name are the same for both layers, so only the key can keep them apart.
    usePens({{{1, 2}, 1}});
    takeShapes({drawing.add(0xFF0000, 1), drawing.add(0xFF0000, 2)});
    const std::vector<rv::gcode::ShapeGroup> groups = generator.groupShapesLegacy();
    ASSERT_THAT(groupSizes(groups), ElementsAre(1, 1));
    // In layer grouping the shape's tool name is the layer's name too, so the two equal parts are
    // joined into a single "Ink".
    EXPECT_EQ(groups[0].outputKey, "Ink");
    EXPECT_EQ(groups[1].outputKey, "Ink");
}

namespace {

rvsvgcore::ExtractedPath piece(std::int32_t pen, float x)
{
    rvsvgcore::ExtractedPath extracted;
    extracted.pointList.points = {x, 0.0f, x + 1.0f, 0.0f};
    // The index 7 is wrong for every list the piece will land in, so the test sees whether
    // groupExtraction() numbers it anew.
    extracted.path = rvsvgcore::makeWorkingPath(extracted.pointList, 7);
    // For an extracted piece, this field carries the pen number by which it is gathered.
    extracted.group = pen;
    return extracted;
}

}  // namespace

TEST_F(ShapeGrouping, HiddenLinePiecesMakeOneGroupPerPenInPenOrder)
{
    useGrouping(kColours);
    toolFor(QStringLiteral("FF0000"), QStringLiteral("Red Pen"));
    rv::tools::RvTool *greenPen = toolFor(QStringLiteral("00FF00"), QStringLiteral("Green Pen"));
    rv::tools::RvTool *bluePen = toolFor(QStringLiteral("0000FF"), QStringLiteral("Blue Pen"));
    // Red and green share pen 2; green's group comes later and is remembered.
    usePens({{{0xFF0000, 0x00FF00}, 2}, {{0x0000FF}, 1}});
    rvsvgcore::NSVGshape *red = drawing.add(0xFF0000);
    rvsvgcore::NSVGshape *blue = drawing.add(0x0000FF);
    rvsvgcore::NSVGshape *green = drawing.add(0x00FF00);
    // The order matters: red's group comes before green's, and the later group of a shared pen is
    // the one whose tool, key and shape are kept.
    takeShapes({red, blue, green});

    const std::vector<rv::gcode::PenGroup> pens
        = generator.groupExtraction({piece(2, 1), piece(1, 2), piece(2, 3), piece(7, 4)});
    // Four pieces for pens 2, 1, 2 and 7 make three groups, sorted by pen number and not by first
    // appearance.
    ASSERT_EQ(pens.size(), 3u);
    EXPECT_EQ(pens[0].penNumber, 1);
    EXPECT_EQ(pens[0].tool, bluePen);
    EXPECT_EQ(pens[0].representative, blue);
    EXPECT_EQ(pens[0].outputKey, "#0000FF_Blue Pen");

    const rv::gcode::PenGroup &shared = pens[1];
    EXPECT_EQ(shared.penNumber, 2);
    EXPECT_EQ(shared.tool, greenPen);
    EXPECT_EQ(shared.representative, green);
    EXPECT_EQ(shared.outputKey, "#00FF00_Green Pen");
    EXPECT_TRUE(shared.paths.polyline);
    ASSERT_EQ(shared.paths.paths.size(), 2u);
    // The second piece of pen 2 now points at list 1 of its own group, instead of the 7 it was
    // made with. Its list begins at x 3, so pieces of one pen keep the order in which they came
    // in.
    EXPECT_EQ(shared.paths.paths[1].pointList, 1u);
    EXPECT_EQ(shared.paths.pointLists[1].points.front(), 3.0f);

    // A pen without a group of its own keeps its pieces but gets no tool.
    EXPECT_EQ(pens[2].penNumber, 7);
    EXPECT_EQ(pens[2].tool, nullptr);
    EXPECT_EQ(pens[2].representative, nullptr);

    generator.cancelRequested = true;
    // A cancelled run returns no groups at all rather than some of them, so the caller must not
    // take an empty result for an empty drawing.
    EXPECT_TRUE(generator.groupExtraction({piece(2, 1)}).empty());
}

TEST_F(ShapeGrouping, HiddenLineRemovalTakesOnlyShapesThatDraw)
{
    useGrouping(kColours);
    toolFor(QStringLiteral("FF0000"), QStringLiteral("Red Pen"));
    toolFor(QStringLiteral("00FF00"), QStringLiteral("Penless"));
    usePens({{{0xFF0000}, 1}});
    EXPECT_TRUE(generator.drawsShape(drawing.add(0xFF0000)));
    // Colour, tool and pen are the same as in the line above; the missing path alone rules the
    // shape out.
    EXPECT_FALSE(generator.drawsShape(drawing.addWithoutPath(0xFF0000)));
    EXPECT_FALSE(generator.drawsShape(drawing.add(0x0000FF)));  // no tool
    EXPECT_FALSE(generator.drawsShape(drawing.add(0x00FF00)));  // no pen
}
