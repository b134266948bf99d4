// Keys, segments and the grouping cap of a parsed image.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "OpenTestSupport.h"
#include "document/ArtworkPlacement.h"
#include "document/CollectionModelManager.h"
#include "document/ControllerConcerns.h"
#include "document/SessionCache.h"
#include "renderer/BezierGrouping.h"
#include "rvtest/QtPrinters.h"
#include "tools/RvToolLibrary.h"

using rv::document::ControllerConcerns;
using rv::document::SessionCache;
using rv::document::svgConverter;

namespace {

// Runs images through a converter wired to a live grouping, so a test can check both the key lists
// in the converter's models and the segments and masks the grouping receives.
class ShapeProcessingTest : public testing::Test
{
protected:
    // Runs before the fixture is destroyed, so the converter and the grouping still exist while
    // the session cache shuts down.
    void TearDown() override { SessionCache::shutdown(); }

    // Answers the limit question as a user would, from the signal.
    void answerWith(bool loadAll)
    {
        // Everything lives on one thread, so the slot runs inside the emit and the answer is in
        // before the emit returns. Connect before calling processShapes, and only once per test,
        // since a second call would add a second answer.
        QObject::connect(&converter, &svgConverter::groupingLimitReached, &converter,
            [this, loadAll] { converter.onGroupingLimitResponse(loadAll); });
    }

    // Declared before the converter, which takes its address: members are destroyed in reverse
    // order, so the converter goes first and its pointer stays valid throughout its life.
    rv::renderer::BezierGrouping live;
    svgConverter converter {&live};
};

TEST_F(ShapeProcessingTest, KeysIgnoreOpacityAndCountInFirstSeenOrder)
{
    // Each entry gives colour, layer id, group id and point count.
    const auto image = makeImage({
        {0x80FF0000u, 3, 7, 4},  // red at 50 %
        {0xFF00FF00u, -1, 7, 4}, {0xFFFF0000u, 3, 9, 7},  // red again, opaque: the same key
    });
    converter.processShapes(image, true);

    // The top byte is dropped from a colour key, so 0x80FF0000 and 0xFFFF0000 share "FF0000" and
    // three shapes give two colours.
    EXPECT_EQ(converter.camodel()->keys(), (QStringList {"FF0000", "00FF00"}));
    EXPECT_EQ(converter.lamodel()->keys(), (QStringList {"3", "-1"}));
    EXPECT_EQ(converter.gamodel()->keys(), (QStringList {"7", "9"}));
    // Layer names are looked up by number, while layerIdByText leads from the key's text back to
    // that number.
    EXPECT_EQ(live.layerNameById.value(-1), QByteArray("root_0"));
    EXPECT_EQ(live.layerIdByText.value("3"), 3);

    // 4 points give one segment, 7 points two.
    ASSERT_EQ(live.curves.size(), 4u);
    // The three paths give 1, 1 and 2 segments, so curves 2 and 3 belong to the third path. Its
    // red was first seen at index 0, and its group 9 comes second, at index 1.
    EXPECT_EQ(live.curves[3].strokeIndex, 0u);
    EXPECT_EQ(live.curves[3].groupIndex, 1u);
    EXPECT_EQ(live.curves[1].strokeIndex, 1u);
    EXPECT_EQ(live.curves[1].layerIndex, 1u);
    EXPECT_EQ(live.curves[0].color, 0xFF0000u);
    EXPECT_EQ(ControllerConcerns::generator(converter).shapes.size(), 3u);

    // The image's bounds (1, 2)-(30, 40) in a 50 mm high page, y flipped up.
    EXPECT_FLOAT_EQ(ControllerConcerns::artworkPlacement(converter).artworkBounds().left, 1.0f);
    // Flipping y in the 50 mm page swaps the edges: the image's lower edge at 40 becomes 50 - 40 =
    // 10, and its upper edge at 2 becomes 50 - 2 = 48.
    EXPECT_FLOAT_EQ(ControllerConcerns::artworkPlacement(converter).artworkBounds().bottom, 10.0f);
    EXPECT_FLOAT_EQ(ControllerConcerns::artworkPlacement(converter).artworkBounds().right, 30.0f);
    EXPECT_FLOAT_EQ(ControllerConcerns::artworkPlacement(converter).artworkBounds().top, 48.0f);
    EXPECT_FLOAT_EQ(converter.loadedFileWidth(), 100.0f);
}

TEST_F(ShapeProcessingTest, SegmentsComeInThreesAndShortPathsGiveNone)
{
    struct Case
    {
        int points;
        std::size_t segments;
    };
    // A path starts with one point and each segment adds three, so the count is (points - 1) / 3
    // rounded down: 5 points give 1 and leave one point over. The same converter handles all
    // cases, so the sizes also show that a run replaces the earlier curves.
    for (const Case c : {Case {4, 1}, Case {7, 2}, Case {1, 0}, Case {2, 0}, Case {5, 1}}) {
        SCOPED_TRACE(c.points);
        converter.processShapes(makeImage({{0xFF000000u, -1, 0, c.points}}), true);
        EXPECT_EQ(live.curves.size(), c.segments);
    }
}

TEST_F(ShapeProcessingTest, MasksHaveAWordPer32KeysAndSkippedKeysStartHidden)
{
    rv::tools::RvToolLibrary library;
    converter.setToolLibrary(&library);
    // The key must be skipped before processing, because the masks are filled during
    // processShapes.
    library.toolAssignmentManager()->skipKey("000002");
    converter.processShapes(colourfulImage(33), true);
    // 33 keys need two 32-bit words. "000002" is the second key, index 1, so bit 1 of word 0 is
    // cleared. Word 1 is all ones although only its lowest bit stands for a key.
    ASSERT_EQ(live.colorEnabled.size(), 2u);
    EXPECT_EQ(live.colorEnabled[0], ~std::uint32_t(1u << 1));
    EXPECT_EQ(live.colorEnabled[1], 0xFFFFFFFFu);
}

// One colour count and answer, with the result they lead to. expectedKeys includes the "Other"
// entry where there is one.
struct CapCase
{
    const char *name;
    int colours;
    bool loadAll;
    int expectedKeys;
    QString lastKey;
    int hardLimitSignals;
};

class GroupingCapTest : public ShapeProcessingTest, public testing::WithParamInterface<CapCase>
{
};

TEST_P(GroupingCapTest, AskedOnceAndCappedByTheAnswer)
{
    const CapCase &c = GetParam();
    // The question is emitted during processShapes, so the answer and both spies have to be
    // connected first.
    answerWith(c.loadAll);
    QSignalSpy asked(&converter, &svgConverter::groupingLimitReached);
    QSignalSpy hard(&converter, &svgConverter::groupingHardLimitReached);

    converter.processShapes(colourfulImage(c.colours), true);

    ASSERT_EQ(asked.size(), 1);
    // The signal carries the full number of colours, not the number kept.
    EXPECT_EQ(asked[0][0].toInt(), c.colours);
    EXPECT_EQ(asked[0][1].toString(), QStringLiteral("colors"));
    const QStringList keys = converter.camodel()->keys();
    ASSERT_EQ(keys.size(), c.expectedKeys);
    EXPECT_EQ(keys.last(), c.lastKey);
    ASSERT_EQ(hard.size(), c.hardLimitSignals);
    if (c.hardLimitSignals) {
        EXPECT_EQ(hard[0][0].toInt(), c.colours);
        EXPECT_EQ(hard[0][1].toString(), QStringLiteral("colors"));
    }
    // Segments of the colours past the cap point at the "Other" entry.
    const std::uint32_t lastIndex = std::uint32_t(c.expectedKeys - 1);
    // The last segment has the last colour. With 150 colours limited to 101 keys it points at
    // index 100, the "Other" entry; with all 150 loaded it keeps its own index, 149.
    EXPECT_EQ(
        live.curves.back().strokeIndex, std::min<std::uint32_t>(lastIndex, std::uint32_t(c.colours - 1)));
}

// Limiting keeps 100 colours and adds "Other" for the remaining 50, so 101 keys. Loading all 150
// ends with 150 in hex, "000096". Loading 600 still stops at 512 plus "Other" for 88, which makes
// 513 and sends the hard limit signal.
INSTANTIATE_TEST_SUITE_P(Answers, GroupingCapTest,
    testing::Values(CapCase {"limit", 150, false, 101, "Other (50 more)", 0},
        CapCase {"loadAll", 150, true, 150, "000096", 0},
        CapCase {"loadAllPastHardLimit", 600, true, 513, "Other (88 more)", 1}),
    [](const testing::TestParamInfo<CapCase> &info) { return std::string(info.param.name); });

TEST_F(ShapeProcessingTest, NoAnswerInTimeLimitsTo100)
{
    // Nothing is connected to the question here, so the wait has to run out; a low slice count
    // keeps that short.
    ControllerConcerns::setLimitWaitSlices(converter, 2);
    converter.processShapes(colourfulImage(150), true);
    EXPECT_EQ(converter.camodel()->keys().size(), 101);
    EXPECT_TRUE(ControllerConcerns::capApplied(converter));
    EXPECT_EQ(ControllerConcerns::appliedCap(converter), 100);
}

TEST_F(ShapeProcessingTest, SilentCapsWhenTheCurrentTypeIsSmallOrABatchLoads)
{
    QSignalSpy asked(&converter, &svgConverter::groupingLimitReached);

    // Layers are shown: 5 layers aren't asked about, the 150 colours are capped anyway.
    converter.setGroupingInt(rv::tools::RvToolAssignmentManager::Layers);
    converter.processShapes(colourfulImage(150, 5), true);
    EXPECT_EQ(converter.lamodel()->keys().size(), 5);
    EXPECT_EQ(converter.camodel()->keys().last(), QStringLiteral("Other (50 more)"));

    converter.setGroupingInt(rv::tools::RvToolAssignmentManager::Colors);
    // Colours are now the current type and over the limit, so the batch flag is what keeps the
    // question away.
    converter.setBatchLoadInProgress(true);
    converter.processShapes(colourfulImage(150), true);
    EXPECT_EQ(converter.camodel()->keys().size(), 101);
    // The spy covers both runs, so neither of them asked.
    EXPECT_EQ(asked.size(), 0);
}

TEST_F(ShapeProcessingTest, ReprocessingKeepsTheStoredCapUnlessFresh)
{
    answerWith(false);
    QSignalSpy asked(&converter, &svgConverter::groupingLimitReached);
    converter.processShapes(colourfulImage(150), true);
    ASSERT_EQ(asked.size(), 1);

    // Passing false reprocesses with the answer already given. 90 colours are below the cap of
    // 100, so no "Other" entry appears.
    converter.processShapes(colourfulImage(90), false);
    EXPECT_EQ(converter.camodel()->keys().size(), 90) << "nothing to cap";
    // The stored cap outlives the pass that had no use for it, so 150 colours shrink to 101 keys
    // again without a question.
    converter.processShapes(colourfulImage(150), false);
    EXPECT_EQ(converter.camodel()->keys().size(), 101);
    EXPECT_EQ(asked.size(), 1) << "a re-render isn't asked about";

    converter.setBatchLoadInProgress(true);
    converter.processShapes(colourfulImage(90), true);
    EXPECT_FALSE(ControllerConcerns::capApplied(converter)) << "a fresh run forgets the cap";
}

TEST_F(ShapeProcessingTest, LayersWithoutLayersFallBackToColours)
{
    converter.setGroupingInt(rv::tools::RvToolAssignmentManager::Layers);
    QSignalSpy group(&converter, &svgConverter::groupChanged);
    converter.processShapes(makeImage({{}}), true);
    ASSERT_EQ(group.size(), 1);
    // The fallback must reach the signal, the converter's own grouping and the renderer's group
    // together; otherwise the view would colour by a different type than the one reported.
    EXPECT_EQ(group[0][0].value<rv::tools::RvToolAssignmentManager::GROUPING>(),
        rv::tools::RvToolAssignmentManager::Colors);
    EXPECT_EQ(converter.groupingInt(), 0);
    EXPECT_EQ(live.renderGroup(), 0u);
}

TEST_F(ShapeProcessingTest, SavedKeyOrderComesFirst)
{
    rv::tools::RvToolLibrary library;
    converter.setToolLibrary(&library);
    // The saved order names two of the three colours. They come first as saved, the unlisted
    // "000002" follows, and the completed order is stored back for the next run.
    library.toolAssignmentManager()->setGroupingOrder(0, {"000003", "000001"});
    converter.processShapes(colourfulImage(3), true);
    EXPECT_EQ(converter.camodel()->keys(), (QStringList {"000003", "000001", "000002"}));
    EXPECT_EQ(library.toolAssignmentManager()->getGroupingOrder(0), converter.camodel()->keys());
}

}  // namespace
