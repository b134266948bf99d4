// Keeping the tool assignments in step with the document's keys: fills,
// skips, the strategy, display names and the fills that end a load.
#include <QSignalSpy>

#include "GenerationFixture.h"
#include "OpenTestSupport.h"
#include "document/DocumentLoader.h"
#include "rvtest/MessageCapture.h"
#include "rvtest/QtPrinters.h"

using rv::document::PageSnapshot;
using rv::document::svgConverter;

namespace {

// Tests change assignments through converter, read the resulting tools and skips from manager(),
// and read from live whether a key is still drawn. Tools are created as children of owner, so
// custom lists them without being their QObject parent.
class ToolFillTest : public GenerationFixture
{
protected:
    // No toolset: the library offers its custom tools, here three of them and
    // one built-in tool that is never handed out.
    void offerThreeCustomTools()
    {
        library.setSelectedGroupingID(QString());
        ASSERT_EQ(library.getSelectedGrouping(), nullptr);
        // Tools left in the model from the set-up would otherwise come first and shift every
        // position the tests count on.
        library.model()->clear();
        for (int i = 0; i < 4; ++i) {
            auto *tool = new rv::tools::RvTool(&owner);
            // The tool at i == 1 is the built-in one, so custom holds the tools added at 0, 2 and
            // 3. With a tool to pass over in the middle, custom[1] is the third tool added.
            tool->setIsCustom(i != 1);
            library.model()->addTool(tool);
            if (i != 1)
                custom << tool;
        }
    }
    // Five layers "0" … "4" in the live key list, grouped by layer.
    void openFiveLayers()
    {
        converter.processShapes(colourfulImage(5, 5), true);
        // The grouping decides what a key stands for, so it has to be switched before the keys are
        // read.
        converter.setGroupingInt(rv::tools::RvToolAssignmentManager::Layers);
        ASSERT_EQ(converter.lamodel()->keys(), (QStringList {"0", "1", "2", "3", "4"}));
    }
    // Returns one id per key in the order asked for. A key without a tool contributes a null id,
    // so the positions still line up with the keys.
    QList<QUuid> toolsOf(const QStringList &keys)
    {
        QList<QUuid> ids;
        for (const QString &key : keys)
            ids << manager().getToolAssignment(key);
        return ids;
    }

    QObject owner;
    QList<rv::tools::RvTool *> custom;
};

TEST_F(ToolFillTest, LayerKeysTakeToolsByPositionWithoutStartingOver)
{
    offerThreeCustomTools();
    openFiveLayers();
    // Equal lists mean that the built-in tool is left out and that the order of adding is kept.
    EXPECT_EQ(converter.toolLibrary()->fillToolsInOrder(), custom);

    EXPECT_EQ(converter.fillUnassignedKeys(false), 5);

    const QUuid t1 = custom[0]->uuid(), t2 = custom[1]->uuid(), t3 = custom[2]->uuid();
    // Positions 0 to 2 take the three tools. Positions 3 and 4 lie past the last tool and both
    // take the first one; wrapping round would have given key "4" the second tool.
    EXPECT_EQ(toolsOf({"0", "1", "2", "3", "4"}), (QList<QUuid> {t1, t2, t3, t1, t1}));
}

TEST_F(ToolFillTest, AnUnforcedFillKeepsOfferedToolsAndSkipsAForcedOneRedoesAll)
{
    offerThreeCustomTools();
    openFiveLayers();
    // By position key "0" would get custom[0]. Giving it custom[2] makes it visible whether a fill
    // kept this choice or replaced it.
    manager().createToolAssignment("0", custom[2]);
    converter.setKeySkipped("1", true);
    EXPECT_FALSE(live.getGroupingVisibility("1"));

    converter.fillUnassignedKeys(false);
    EXPECT_EQ(manager().getToolAssignment("0"), custom[2]->uuid());
    EXPECT_TRUE(manager().isSkipped("1"));
    EXPECT_TRUE(manager().getToolAssignment("1").isNull());

    // The spy starts after the unforced fill, so it counts the forced fill alone.
    QSignalSpy restored(&manager(), &rv::tools::RvToolAssignmentManager::toolAssignmentsRestored);
    converter.fillUnassignedKeys(true);
    EXPECT_EQ(manager().getToolAssignment("0"), custom[0]->uuid());
    EXPECT_FALSE(manager().isSkipped("1"));
    EXPECT_EQ(manager().getToolAssignment("1"), custom[1]->uuid());
    EXPECT_TRUE(live.getGroupingVisibility("1")) << "the unskipped key shows again";
    // The forced fill must leave no known key without a tool, including those past the third
    // position.
    for (const QString &key : converter.knownKeysForFill())
        EXPECT_FALSE(manager().getToolAssignment(key).isNull()) << key.toStdString();
    // Five keys were assigned anew, yet the signal comes once for the whole fill, not once per
    // key.
    EXPECT_EQ(restored.size(), 1);
}

TEST_F(ToolFillTest, UnskippingAKeyFillsItAtOnce)
{
    offerThreeCustomTools();
    openFiveLayers();
    converter.fillUnassignedKeys(false);
    converter.setKeySkipped("3", true);
    // Skipping drops the tool the fill had just given, so the key really has none when the skip is
    // lifted.
    EXPECT_TRUE(manager().getToolAssignment("3").isNull());

    converter.setKeySkipped("3", false);
    // No fill is called here: lifting the skip assigns the tool itself. Position 3 is past the
    // three tools, so the key gets the first one, as in a full fill.
    EXPECT_EQ(manager().getToolAssignment("3"), custom[0]->uuid());
    EXPECT_TRUE(live.getGroupingVisibility("3"));
}

TEST_F(ToolFillTest, WithoutToolsNothingIsAssigned)
{
    library.setSelectedGroupingID(QString());
    library.model()->clear();
    openFiveLayers();
    // The capture has to exist before the fills, because the message is logged while they run.
    rv::test::MessageCapture messages;
    QSignalSpy restored(&manager(), &rv::tools::RvToolAssignmentManager::toolAssignmentsRestored);

    EXPECT_EQ(converter.fillUnassignedKeys(false), 0);
    // An unforced fill that assigned nothing stays silent.
    EXPECT_EQ(restored.size(), 0);
    EXPECT_EQ(converter.fillUnassignedKeys(true), 0);
    EXPECT_EQ(restored.size(), 1) << "a forced fill still has the panels re-read";
    EXPECT_TRUE(messages.contains("rivvel.tools: fillUnassignedKeys: no tools available, nothing assigned"));
    EXPECT_TRUE(toolsOf({"0", "1"}).front().isNull());
}

TEST_F(ToolFillTest, KnownKeysCoverEveryPageOnceInFirstSeenOrder)
{
    // These live keys belong to whichever page is active; the pages added below carry their own
    // stored keys.
    converter.processShapes(colourfulImage(2), true);  // live keys 000001, 000002
    for (const QStringList &keys : {QStringList {"AAAAAA", "000002"}, QStringList {}, QStringList {"BBBBBB"},
             QStringList {"CCCCCC", "Other (4 more)"}}) {
        PageSnapshot &page = GenProbe::addPage(converter);
        page.colorOrder = keys;
        page.state = PageSnapshot::Empty;
    }
    // Page 1 has no stored keys, so what it adds to the list can only come from the live document.
    GenProbe::setActive(converter, 1);
    converter.pages()[2]->placeholder = true;

    // Page 0 gives AAAAAA and 000002. Page 1 is active and gives the live keys 000001 and 000002,
    // the second already listed. Page 2 is a placeholder and gives nothing. Page 3 gives CCCCCC,
    // while its "Other (4 more)" entry is no key to fill.
    EXPECT_EQ(converter.knownKeysForFill(), (QStringList {"AAAAAA", "000002", "000001", "CCCCCC"}));
    EXPECT_TRUE(converter.pageKeysKnown(0));
    EXPECT_FALSE(converter.pageKeysKnown(2)) << "a placeholder";
    // The pages are numbered 0 to 3, so 4 is out of range and answers false.
    EXPECT_FALSE(converter.pageKeysKnown(4));

    // With an active index beyond the last page the stored pages are ignored and the live keys
    // alone count.
    GenProbe::setActive(converter, 9);
    EXPECT_EQ(converter.knownKeysForFill(), (QStringList {"000001", "000002"}));
}

TEST_F(ToolFillTest, TheConvertersStrategyWins)
{
    // Only the manager is changed here; the converter still groups by colour, so the two disagree
    // until the sync.
    manager().setGroupingStrategy(rv::tools::RvToolAssignmentManager::Groups);
    rv::test::MessageCapture messages;
    converter.syncAssignmentStrategy(&manager());
    EXPECT_EQ(manager().getGroupingStrategy(), rv::tools::RvToolAssignmentManager::Colors);
    EXPECT_TRUE(messages.contains("rivvel.tools: tool assignment strategy 2 out of step with the converter's "
                                  "grouping 0 - following the converter"));
}

TEST_F(ToolFillTest, DisplayNames)
{
    // Id 3 has a layer name from the start, so the checks below show that the name is used under
    // layer grouping alone.
    live.layerNameById.insert(3, "Ink");
    EXPECT_EQ(converter.collectionDisplayName("Other (4 more)"), "Other (4 more)");
    EXPECT_EQ(converter.collectionDisplayName("FF0000"), "FF0000");
    GenProbe::setGroup(converter, rv::tools::RvToolAssignmentManager::Groups);
    EXPECT_EQ(converter.collectionDisplayName("3"), "Group 3");
    GenProbe::setGroup(converter, rv::tools::RvToolAssignmentManager::Layers);
    EXPECT_EQ(converter.collectionDisplayName("3"), "Ink");
    // A layer without a recorded name is shown by its key.
    EXPECT_EQ(converter.collectionDisplayName("4"), "4");
}

TEST_F(ToolFillTest, OpeningADocumentAssignsItsKeysAndRecoloursAToolColouredPreview)
{
    QSignalSpy restored(&manager(), &rv::tools::RvToolAssignmentManager::toolAssignmentsRestored);
    converter.reinitRender();
    EXPECT_EQ(restored.size(), 0) << "nothing is loaded yet";

    // Tool colours are switched on before opening, so the load itself has to recolour the preview
    // once the keys have their tools.
    live.setUseToolColors(true);
    QSignalSpy recoloured(&converter, &svgConverter::toolColorsRerendered);
    ASSERT_TRUE(open("drawing.svg", svgDrawing(100, 50, "#00ff00")));

    // The stroke colour #00ff00 becomes the key 00FF00: upper case, without the hash sign.
    EXPECT_FALSE(manager().getToolAssignment("00FF00").isNull());
    EXPECT_EQ(recoloured.size(), 1);
    EXPECT_EQ(converter.documentLoader().record().nesting, 0)
        << "the recolouring finished no transaction of its own";

    // A render transaction fills keys that lost their tool.
    manager().removeToolAssignment("00FF00");
    {
        // The inner block ends the transaction before the tool is checked.
        svgConverter::LoadTransaction render(converter.documentLoader(), svgConverter::LoadTransaction::Render);
        render.commit();
    }
    EXPECT_FALSE(manager().getToolAssignment("00FF00").isNull());
}

// White is the paper: opening a drawing leaves its white strokes undrawn,
// in the preview too, while its other colours get their pens; a forced
// fill skips them again.
TEST_F(ToolFillTest, StrokesInThePapersColourAreSkipped)
{
    ASSERT_TRUE(open("drawing.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\">"
        "<path d=\"M10 10 H90\" stroke=\"#00ff00\" fill=\"none\"/>"
        "<path d=\"M10 30 H90\" stroke=\"#ffffff\" fill=\"none\"/></svg>"));
    // The first pass checks what opening alone left behind. The second repeats it after a forced
    // fill, which clears a skip set by hand but must set this one again.
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force);
        if (force)
            converter.fillUnassignedKeys(true);
        EXPECT_FALSE(manager().getToolAssignment("00FF00").isNull());
        EXPECT_TRUE(manager().isSkipped("FFFFFF"));
        EXPECT_TRUE(manager().getToolAssignment("FFFFFF").isNull());
        EXPECT_FALSE(live.getGroupingVisibility("FFFFFF"));
        EXPECT_TRUE(live.getGroupingVisibility("00FF00"));
    }
}

}  // namespace
