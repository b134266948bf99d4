/*
 * Checks the tables that map colours, layers and groups to indexes, and the bit words that say
 * which of those indexes are shown. A key text is turned into a number, the number is looked up
 * for an index, and the index picks one bit: word index / 32, bit index % 32. Most tests fill a
 * small page by hand, clear the change flags, make one call and then look at both the bits and the
 * flags. The flags matter as much as the bits, since they record what a call has marked as
 * changed. The last tests cover exchanging and clearing the contents and the interface QML sees.
 */
#include <QMetaMethod>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "renderer/BezierGrouping.h"
#include "rvtest/QtPrinters.h"

namespace {

// The second argument lands in strokeIndex, the curve's place in the colour table, and not in a
// field of its own name.
rv::renderer::CurveVertex curve(std::uint32_t color, std::uint32_t colorIndex)
{
    rv::renderer::CurveVertex vertex;
    vertex.controlPoint3 = {1.0f, 2.0f};
    vertex.color = color;
    vertex.strokeIndex = colorIndex;
    return vertex;
}

// Red, green and black as colours 0, 1 and 2; layers 7 and -3; group 12.
void fillSmallPage(rv::renderer::BezierGrouping &grouping)
{
    grouping.colorIndexByKey = {{0xFF0000u, 0}, {0x00FF00u, 1}, {0x000000u, 2}};
    grouping.layerIndexById = {{7, 0}, {-3, 1}};
    grouping.layerNameById = {{7, "Ink"}, {-3, "Cut"}};
    grouping.layerIdByName = {{"Ink", 7}, {"Cut", -3}};
    grouping.layerIdByText = {{QStringLiteral("7"), 7}, {QStringLiteral("-3"), -3}};
    grouping.groupIndexById = {{12, 0}};
    // The counts are set by hand and must match the tables above, because the bit words are sized
    // from them.
    grouping.colorCount = 3;
    grouping.layerCount = 2;
    grouping.groupCount = 1;
    grouping.curves = {curve(0xFF0000u, 0), curve(0x00FF00u, 1)};
    grouping.documentWidth = 210.0f;
    grouping.documentHeight = 297.0f;
    grouping.textOverflowScale = 0.5;
    // Has to come after the counts: it sizes the words from them and turns every bit on. With
    // counts this small, each kind gets a single word of 0xFFFFFFFF.
    grouping.resetEnabledBits();
}

// Puts the three flags to false so that any true seen later comes from the call under test. For
// geometryCurrent, false means that the geometry is out of date, so tests that expect it to
// survive set it to true again.
void clearFlags(rv::renderer::BezierGrouping &grouping)
{
    grouping.enablementDirty = false;
    grouping.curvesDirty = false;
    grouping.geometryCurrent = false;
}

TEST(BezierGroupingKeys, KeyTextsConvertBothWays)
{
    // The text is upper case and padded to six digits, so 0xAB becomes 0000AB.
    EXPECT_EQ(rv::renderer::BezierGrouping::colorKeyText(0x00FF80u), QStringLiteral("00FF80"));
    EXPECT_EQ(rv::renderer::BezierGrouping::colorKeyText(0xABu), QStringLiteral("0000AB"));
    // One text has two readings: hexadecimal as a colour and decimal as an id. "12" is therefore
    // colour 0x12, which is 18, but id 12. A text that fails a reading gives 0 for it, which is
    // also the key of black.
    const struct
    {
        const char *text;
        std::uint32_t color;
        std::int32_t id;
    } cases[] = {
        {"00ff00", 0x00FF00u, 0},  // the decimal reading fails on the letters
        {"00FF00", 0x00FF00u, 0},
        {"12", 0x12u, 12},
        {"-3", 0u, -3},
        {"XYZ", 0u, 0},
        {"", 0u, 0},
        {"1FFFFFFFF", 0u, 0},  // beyond 32 bits
        {"99999999999", 0u, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rv::renderer::BezierGrouping::colorKeyFromText(QString::fromLatin1(c.text)), c.color);
        EXPECT_EQ(rv::renderer::BezierGrouping::idFromText(QString::fromLatin1(c.text)), c.id);
    }
    EXPECT_TRUE(
        rv::renderer::BezierGrouping::isOverflowText(rv::renderer::BezierGrouping::overflowKeyText(30)));
    // Between the brackets anything goes, but the capital O and the closing bracket at the very
    // end are required.
    EXPECT_TRUE(rv::renderer::BezierGrouping::isOverflowText(QStringLiteral("Other (anything more)")));
    EXPECT_FALSE(rv::renderer::BezierGrouping::isOverflowText(QStringLiteral("other (3 more)")));
    EXPECT_FALSE(rv::renderer::BezierGrouping::isOverflowText(QStringLiteral("Other (3 more) ")));
}

TEST(BezierGroupingLayout, VertexRecordIsPacked)
{
    // Guards the record's size in memory; a field added to it, or padding, changes the 52 bytes
    // and fails here.
    EXPECT_EQ(sizeof(rv::renderer::CurveVertex), 52u);
}

TEST(BezierGroupingVisibility, NewObjectAnswersVisibleAndIgnoresToggles)
{
    rv::renderer::BezierGrouping grouping;
    EXPECT_EQ(grouping.textOverflowScale, 1.0);
    // With empty tables no key is known, and an unknown key, an overflow text or an empty text all
    // read as visible.
    for (const char *key : {"FF0000", "Other (1 more)", "0", ""})
        EXPECT_TRUE(grouping.getGroupingVisibility(QString::fromLatin1(key))) << key;
    grouping.toggleGroupingVisibility(QStringLiteral("000000"));
    grouping.toggleGroupingVisibility(QStringLiteral("Other (1 more)"));
    grouping.setRenderEnablement(QStringLiteral("000000"), 0);
    // A toggle or write that finds no entry must leave the flag alone, or it would announce a
    // change that didn't happen.
    EXPECT_FALSE(grouping.enablementDirty);
}

TEST(BezierGroupingVisibility, TogglesFollowTheRenderGroupAndReadKeysAsNumbers)
{
    rv::renderer::BezierGrouping grouping;
    fillSmallPage(grouping);
    clearFlags(grouping);

    grouping.toggleGroupingVisibility(QStringLiteral("00ff00"));
    // Green is index 1, so its bit is 1 << 1 = 2 and the word becomes 0xFFFFFFFD. The key was
    // given in lower case and is asked for in upper case below; both read as the same number.
    EXPECT_EQ(grouping.colorEnabled.at(0), 0xFFFFFFFFu & ~2u);
    EXPECT_TRUE(grouping.enablementDirty);
    EXPECT_FALSE(grouping.getGroupingVisibility(QStringLiteral("00FF00")));
    EXPECT_TRUE(grouping.getGroupingVisibility(QStringLiteral("FF0000")));

    // Text that is not a number names black, colour 2 here.
    grouping.toggleGroupingVisibility(QStringLiteral("XYZ"));
    EXPECT_FALSE(grouping.getGroupingVisibility(QStringLiteral("000000")));

    grouping.setRenderGroup(rv::renderer::BezierGrouping::kLayers);
    grouping.toggleGroupingVisibility(QStringLiteral("-3"));
    // Layer -3 also has index 1, but in the layers' own word; the colours switched off above don't
    // affect it.
    EXPECT_EQ(grouping.layerEnabled.at(0), 0xFFFFFFFFu & ~2u);
    EXPECT_TRUE(grouping.getGroupingVisibility(QStringLiteral("7")));
    EXPECT_TRUE(grouping.getGroupingVisibility(QStringLiteral("99"))) << "unknown keys read as visible";

    // Each update function reads its own kind, whatever renderGroup says.
    grouping.updateEnableGroup(QStringLiteral("12"));
    // Group 12 has index 0, so the lowest bit goes, though the render group is still layers.
    EXPECT_EQ(grouping.groupEnabled.at(0), 0xFFFFFFFEu);
    grouping.updateEnableColor(QStringLiteral("FF0000"));
    EXPECT_EQ(grouping.colorEnabled.at(0) & 1u, 0u);
    // Here the overflow text is just a key that matches no layer, so the word still shows only the
    // earlier toggle of -3.
    grouping.updateEnableLayer(QStringLiteral("Other (1 more)"));
    EXPECT_EQ(grouping.layerEnabled.at(0), 0xFFFFFFFFu & ~2u)
        << "no overflow handling in the update functions";

    // 5 is none of the three kinds, so there is no word to look in and even the hidden layer -3
    // reads as visible.
    grouping.setRenderGroup(5);
    EXPECT_TRUE(grouping.getGroupingVisibility(QStringLiteral("-3")));
}

TEST(BezierGroupingVisibility, SetRenderEnablementMarksEvenUnchangedBitsAndIgnoresBadValues)
{
    rv::renderer::BezierGrouping grouping;
    fillSmallPage(grouping);
    clearFlags(grouping);

    grouping.setRenderEnablement(rv::renderer::BezierGrouping::kColors, QStringLiteral("FF0000"), 1);
    EXPECT_EQ(grouping.colorEnabled.at(0), 0xFFFFFFFFu);
    EXPECT_TRUE(grouping.enablementDirty) << "set although the bit was already on";

    // Only 0 and 1 count as values; anything else is dropped without touching bits or flag.
    for (const int val : {2, -1}) {
        // The write before the loop left the flag set, so without this the first round would fail.
        clearFlags(grouping);
        grouping.setRenderEnablement(rv::renderer::BezierGrouping::kColors, QStringLiteral("FF0000"), val);
        grouping.setAllEnable(val);
        EXPECT_EQ(grouping.colorEnabled.at(0), 0xFFFFFFFFu);
        EXPECT_FALSE(grouping.enablementDirty) << val;
    }
    // Kind 3 doesn't exist, and neither does group 13; both are ignored, and the flag stays as the
    // loop left it.
    grouping.setRenderEnablement(3, QStringLiteral("FF0000"), 0);
    grouping.setRenderEnablement(rv::renderer::BezierGrouping::kGroups, QStringLiteral("13"), 0);
    EXPECT_FALSE(grouping.enablementDirty);

    grouping.setRenderEnablement(rv::renderer::BezierGrouping::kLayers, QStringLiteral("7"), 0);
    EXPECT_EQ(grouping.layerEnabled.at(0), 0xFFFFFFFEu);
    grouping.setAllEnable(0);
    // The whole word is cleared, including the 29 bits above the three colours in use.
    EXPECT_EQ(grouping.colorEnabled, std::vector<std::uint32_t>({0u}));
    grouping.setAllEnable(1);
    EXPECT_EQ(grouping.layerEnabled, std::vector<std::uint32_t>({0xFFFFFFFFu}));
}

// 130 colours capped at 100: the overflow entry is index 100, whatever
// number its text holds.
TEST(BezierGroupingVisibility, OverflowTextAddressesTheLastIndex)
{
    rv::renderer::BezierGrouping grouping;
    // Keys 1 to 100 take indexes 0 to 99, which leaves index 100 without a key of its own.
    for (std::uint32_t i = 0; i < 100; ++i)
        grouping.colorIndexByKey.insert(i + 1, static_cast<std::int32_t>(i));
    // One hundred colours and the overflow entry, which is found as the count less one.
    grouping.colorCount = 101;
    grouping.resetEnabledBits();
    // 101 / 32 + 1 gives 4 words.
    ASSERT_EQ(grouping.colorEnabled.size(), 4u);

    grouping.setRenderEnablement(rv::renderer::BezierGrouping::kColors, QStringLiteral("Other (7 more)"), 0);
    // Index 100 is 3 * 32 + 4, so it is bit 4 of word 3.
    EXPECT_EQ(grouping.colorEnabled.at(3), 0xFFFFFFFFu & ~(1u << 4));
    // The number differs from the one used to switch it off, yet the same entry answers.
    EXPECT_FALSE(grouping.getGroupingVisibility(QStringLiteral("Other (30 more)")));
    grouping.toggleGroupingVisibility(QStringLiteral("Other (30 more)"));
    EXPECT_TRUE(grouping.getGroupingVisibility(QStringLiteral("Other (1 more)")));
}

TEST(BezierGroupingVisibility, VectorsHoldCountOver32PlusOneWords)
{
    const struct
    {
        int count;
        std::size_t words;
    } cases[] = {{0, 1}, {31, 1}, {32, 2}, {33, 2}, {64, 3}};
    // The extra word is there even on an exact multiple: 32 gives 2 words where 1 would hold the
    // bits. A count of 0 still gives 1, so a reset leaves no vector empty.
    for (const auto &c : cases) {
        rv::renderer::BezierGrouping grouping;
        grouping.layerCount = c.count;
        grouping.resetEnabledBits();
        EXPECT_EQ(grouping.layerEnabled, std::vector<std::uint32_t>(c.words, 0xFFFFFFFFu)) << c.count;
    }
}

TEST(BezierGroupingSwitches, PropertyWritesCompareAndMark)
{
    rv::renderer::BezierGrouping grouping;
    QSignalSpy renderGroup(&grouping, &rv::renderer::BezierGrouping::renderGroupChanged);
    QSignalSpy strokeWidth(&grouping, &rv::renderer::BezierGrouping::renderStrokeWidthChanged);
    QSignalSpy toolColors(&grouping, &rv::renderer::BezierGrouping::useToolColorsChanged);

    // Both values equal the defaults, so neither a signal nor a flag may follow.
    grouping.setRenderGroup(0);
    grouping.setRenderStrokeWidth(false);
    EXPECT_EQ(renderGroup.size() + strokeWidth.size(), 0);
    EXPECT_FALSE(grouping.enablementDirty);

    grouping.setRenderGroup(2);
    EXPECT_EQ(renderGroup.size(), 1);
    EXPECT_TRUE(grouping.enablementDirty);
    clearFlags(grouping);
    grouping.setRenderStrokeWidth(true);
    EXPECT_EQ(strokeWidth.size(), 1);
    EXPECT_TRUE(grouping.enablementDirty);

    // Without curves nothing needs building again.
    clearFlags(grouping);
    // Clearing the flags made this false; it is set back so that the check can tell whether the
    // switch invalidated it.
    grouping.geometryCurrent = true;
    grouping.setUseToolColors(true);
    EXPECT_EQ(toolColors.size(), 1);
    EXPECT_TRUE(grouping.geometryCurrent);
    EXPECT_FALSE(grouping.enablementDirty);

    // With one curve present the same switch makes the geometry out of date and marks the
    // enablement.
    grouping.curves.push_back(curve(0xFFu, 0));
    grouping.setUseToolColors(false);
    EXPECT_EQ(toolColors.size(), 2);
    EXPECT_FALSE(grouping.geometryCurrent);
    EXPECT_TRUE(grouping.enablementDirty);
}

TEST(BezierGroupingContents, SwapExchangesEveryTableAndKeepsTheSwitches)
{
    rv::renderer::BezierGrouping live;
    rv::renderer::BezierGrouping parked;
    fillSmallPage(parked);
    // The switches differ from those of the parked object, so the checks at the end can tell which
    // object kept which.
    live.setRenderGroup(1);
    live.setRenderStrokeWidth(true);
    live.setUseToolColors(true);
    live.documentWidth = 5.0f;
    // Cleared after the setters, since those mark changes themselves.
    clearFlags(live);
    clearFlags(parked);
    // Taken before the exchange; equal addresses afterwards prove that no curve was copied.
    const rv::renderer::CurveVertex *buffer = parked.curves.data();

    live.swapContents(parked);

    EXPECT_EQ(live.curves.data(), buffer) << "the curve buffer moves, it is not copied";
    EXPECT_EQ(live.curves.size(), 2u);
    EXPECT_EQ(live.colorIndexByKey.value(0x00FF00u), 1);
    EXPECT_EQ(live.layerIndexById.value(-3), 1);
    EXPECT_EQ(live.layerNameById.value(7), QByteArray("Ink"));
    EXPECT_EQ(live.layerIdByName.value("Cut"), -3);
    EXPECT_EQ(live.layerIdByText.value(QStringLiteral("7")), 7);
    EXPECT_EQ(live.groupIndexById.value(12), 0);
    EXPECT_EQ(live.colorEnabled.size(), 1u);
    EXPECT_EQ(live.colorCount, 3);
    EXPECT_EQ(live.layerCount, 2);
    EXPECT_EQ(live.groupCount, 1);
    EXPECT_EQ(live.documentWidth, 210.0f);
    EXPECT_EQ(live.documentHeight, 297.0f);
    EXPECT_EQ(live.textOverflowScale, 0.5);

    // The parked object now holds what the live one had: empty tables, the width of 5 and the
    // default text scale.
    EXPECT_TRUE(parked.curves.empty());
    EXPECT_TRUE(parked.layerIdByName.isEmpty());
    EXPECT_TRUE(parked.layerIdByText.isEmpty());
    EXPECT_TRUE(parked.colorEnabled.empty());
    EXPECT_EQ(parked.documentWidth, 5.0f);
    EXPECT_EQ(parked.textOverflowScale, 1.0);

    EXPECT_EQ(live.renderGroup(), 1u);
    EXPECT_TRUE(live.renderStrokeWidth());
    EXPECT_TRUE(live.useToolColors());
    EXPECT_EQ(parked.renderGroup(), 0u);
    for (const rv::renderer::BezierGrouping *g : {&live, &parked}) {
        // Both objects are marked, not just the live one, as each now has other curves and other
        // bits. All three flags were false before the exchange.
        EXPECT_TRUE(g->geometryCurrent);
        EXPECT_TRUE(g->enablementDirty);
        EXPECT_TRUE(g->curvesDirty);
    }
}

TEST(BezierGroupingContents, ClearEmptiesTheContentAndLeavesTheSwitches)
{
    rv::renderer::BezierGrouping grouping;
    fillSmallPage(grouping);
    // Set before the flags are cleared, because changing the render group marks the enablement by
    // itself.
    grouping.setRenderGroup(2);
    clearFlags(grouping);

    grouping.clearContents();

    EXPECT_TRUE(grouping.curves.empty());
    EXPECT_TRUE(grouping.colorIndexByKey.isEmpty());
    EXPECT_TRUE(grouping.layerIndexById.isEmpty());
    EXPECT_TRUE(grouping.layerNameById.isEmpty());
    EXPECT_TRUE(grouping.layerIdByName.isEmpty());
    EXPECT_TRUE(grouping.layerIdByText.isEmpty());
    EXPECT_TRUE(grouping.groupIndexById.isEmpty());
    EXPECT_TRUE(grouping.layerEnabled.empty());
    EXPECT_EQ(grouping.colorCount + grouping.layerCount + grouping.groupCount, 0);
    EXPECT_EQ(grouping.documentWidth, 0.0f);
    EXPECT_EQ(grouping.textOverflowScale, 1.0);
    EXPECT_TRUE(grouping.curvesDirty);
    // An emptied page counts as having current geometry, since there are no curves to build from.
    EXPECT_TRUE(grouping.geometryCurrent);
    // Unlike an exchange, clearing marks the curves but not the enablement.
    EXPECT_FALSE(grouping.enablementDirty);
    EXPECT_EQ(grouping.renderGroup(), 2u);
}

TEST(BezierGroupingMetaObject, QmlInterfaceInDeclarationOrder)
{
    const QMetaObject &meta = rv::renderer::BezierGrouping::staticMetaObject;
    QStringList methods;
    // Starting at the offset leaves out what QObject itself contributes.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods << QString::fromLatin1(meta.method(i).methodSignature());
    // The list is exact, so renaming, reordering or adding an exposed method fails here. The
    // setRenderEnablement that also takes a kind, used by the tests above, is absent and so can't
    // be called from QML.
    EXPECT_EQ(methods,
        QStringList({"renderGroupChanged()", "renderStrokeWidthChanged()", "useToolColorsChanged()",
            "updateEnableColor(QString)", "updateEnableLayer(QString)", "updateEnableGroup(QString)",
            "setRenderEnablement(QString,int)", "setAllEnable(int)", "toggleGroupingVisibility(QString)",
            "getGroupingVisibility(QString)"}));
    QStringList properties;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        properties << QString::fromLatin1(meta.property(i).name()) + QLatin1Char(':')
                + QString::fromLatin1(meta.property(i).typeName());
    // The type names are checked too: a render group turned from uint into int would fail.
    EXPECT_EQ(properties, QStringList({"renderGroup:uint", "renderStrokeWidth:bool", "useToolColors:bool"}));
}

}  // namespace
