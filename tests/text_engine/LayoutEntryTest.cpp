#include "text_engine/LayoutEntry.h"
#include "BlockLayoutFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace text_engine;

namespace {

class LayoutEntryTest : public BlockLayoutFixture
{
protected:
    LayoutResult layout(TextLayoutConfig &config, TextHandling handling = FlowRegion)
    {
        auto ctx = context();
        return layoutText(*ctx, document_, config, handling, 1.0);
    }

    std::string words(int count) const
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += i == 0 ? "abc" : " abc";
        return text;
    }
};

TEST_F(LayoutEntryTest, AFlowedBlockIsAGroupPerLineAndWordAndAPathPerGlyph)
{
    TextLayoutConfig config = block("ab cd ef", 30.0);
    const LayoutResult result = layout(config);
    const std::vector<Element> lines = document_.root().children();
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(result.lines.size(), 2u);
    EXPECT_EQ(lines[0].children("g").size(), 2u);
    EXPECT_EQ(lines[1].children("g").size(), 1u);
    for (const Element &line : lines) {
        EXPECT_EQ(line.local_name(), "g");
        for (const Element &word : line.children()) {
            EXPECT_EQ(word.local_name(), "g");
            for (const Element &path : word.children()) {
                EXPECT_EQ(path.local_name(), "path");
                EXPECT_FALSE(path.get("id").empty());
                EXPECT_EQ(path.get("d"), "M 50 0 L 450 700");
                EXPECT_FALSE(path.get("transform").empty());
                // Target width 0.01 over glyph scale 10 / 1000.
                EXPECT_EQ(path.get("style"), "stroke-width:1in");
            }
            EXPECT_EQ(word.children().size(), 2u);
        }
    }
    EXPECT_TRUE(result.any_glyph);
    EXPECT_DOUBLE_EQ(result.scale, 1.0);
}

TEST_F(LayoutEntryTest, MeasuringTouchesNoDocumentAndRestoresTheFlags)
{
    settings_.report_metrics = true;
    TextLayoutConfig config = block("ab cd ef", 30.0);
    const std::string before = document_.to_string();
    auto ctx = context();
    const LayoutResult result = measureText(*ctx, document_, config, FlowRegion, 1.0);
    EXPECT_EQ(result.lines.size(), 2u);
    EXPECT_EQ(result.metrics.size(), 2u);
    EXPECT_EQ(document_.to_string(), before);
    EXPECT_EQ(ctx->paths_emitted, 0);
    EXPECT_FALSE(ctx->measure_only);
    EXPECT_FALSE(ctx->collect_metrics);

    TextLayoutConfig missing = block("ab", 30.0);
    missing.chars[1].font_id = 99;
    missing.family = "Nowhere";
    ctx->collect_metrics = true;
    try {
        measureText(*ctx, document_, missing, FlowRegion, 1.0);
        FAIL() << "a missing font must throw";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "Font not found: Nowhere");
    }
    EXPECT_FALSE(ctx->measure_only);
    EXPECT_TRUE(ctx->collect_metrics);
    EXPECT_EQ(document_.to_string(), before);
}

TEST_F(LayoutEntryTest, AnEmptyBlockTouchesNothing)
{
    TextLayoutConfig config = block("", 30.0, 10.0);
    config.overflow = OverflowFit;
    const std::string before = document_.to_string();
    const LayoutResult result = layout(config);
    EXPECT_TRUE(result.lines.empty());
    EXPECT_DOUBLE_EQ(result.scale, 1.0);
    EXPECT_EQ(result.words_fitting, -1);
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_EQ(document_.to_string(), before);
}

TEST_F(LayoutEntryTest, ACurlyQuoteDrawnStraightIsReported)
{
    TextLayoutConfig config = block("a\xE2\x80\x99s", 100.0);
    const LayoutResult result = layout(config);
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0].code, 303);
    EXPECT_EQ(result.warnings[0].message,
        "Smart quote(s) substituted with ASCII straight quote/apostrophe; font does not include the smart "
        "variant.");
    TextLayoutConfig plain = block("a's", 100.0);
    EXPECT_TRUE(layout(plain).warnings.empty());
}

TEST_F(LayoutEntryTest, ShrinkLeavesTextThatFitsAlone)
{
    TextLayoutConfig config = block(words(3), 100.0, 50.0);
    config.overflow = OverflowShrink;
    const LayoutResult result = layout(config);
    EXPECT_DOUBLE_EQ(result.scale, 1.0);
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_DOUBLE_EQ(config.chars[0].font_size, 10.0);
    EXPECT_EQ(document_.root().children().size(), 1u);
}

TEST_F(LayoutEntryTest, FitGrowsShortTextUpToTheLimit)
{
    struct Case
    {
        double maxScale;
        double limit;
    };
    for (const Case &c : {Case {10.0, 10.0}, Case {0.0, 2.0}, Case {-1.0, 2.0}}) {
        SCOPED_TRACE(c.maxScale);
        document_ = Document::parse("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        settings_.max_scale_to_fit = c.maxScale;
        TextLayoutConfig config = block("ab", 400.0, 1000.0);
        config.overflow = OverflowFit;
        const LayoutResult result = layout(config);
        EXPECT_GT(result.scale, 1.0);
        EXPECT_LE(result.scale, c.limit);
        EXPECT_GT(result.scale, 0.9 * c.limit);
        EXPECT_LE(result.height, 1000.0);
        EXPECT_DOUBLE_EQ(config.chars[0].font_size, 10.0 * result.scale);
        EXPECT_DOUBLE_EQ(config.chars[0].line_height_size, 10.0 * result.scale);
        EXPECT_TRUE(result.warnings.empty());
    }
}

TEST_F(LayoutEntryTest, FitShrinksLongTextUntilItFills)
{
    TextLayoutConfig config = block(words(40), 100.0, 60.0);
    config.overflow = OverflowShrink;
    const LayoutResult result = layout(config);
    EXPECT_LT(result.scale, 1.0);
    EXPECT_LE(result.height, 60.0);
    // Within a tenth of a line of the box.
    EXPECT_GT(result.height, 60.0 - 0.125 * 10.0 * result.scale * 4);
    EXPECT_FALSE(result.truncated);
}

TEST_F(LayoutEntryTest, TextTooLongEvenAtTheSmallestScaleIsCut)
{
    TextLayoutConfig config = block(words(400), 100.0, 3.0);
    config.overflow = OverflowFit;
    testing::internal::CaptureStderr();
    const LayoutResult result = layout(config);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(
        errors, "Warning: Text exceeds box height even at minimum scale (0.1x). Truncating overflow.\n");
    EXPECT_DOUBLE_EQ(result.scale, 0.1);
    EXPECT_TRUE(result.truncated);
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0].code, 200);
    EXPECT_EQ(
        result.warnings[0].message, "Text exceeds box height even at minimum scale. Truncating overflow.");
    EXPECT_EQ(config.overflow, OverflowFit);
    EXPECT_DOUBLE_EQ(config.chars[5].font_size, 1.0);
    EXPECT_FALSE(result.lines.empty());
    EXPECT_EQ(document_.root().children().size(), result.lines.size());
}

TEST_F(LayoutEntryTest, WithoutAHeightThereIsNothingToFit)
{
    TextLayoutConfig config = block(words(40), 100.0, 0.0);
    config.overflow = OverflowFit;
    testing::internal::CaptureStderr();
    const LayoutResult result = layout(config);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_DOUBLE_EQ(result.scale, 1.0);
    EXPECT_FALSE(result.truncated);
    EXPECT_TRUE(result.warnings.empty());
}

// The search over a height that grows with the scale: passes counted.
TEST(TextScaleSearch, PassesStayWithinTheirBudget)
{
    struct Case
    {
        double naturalHeight;
        bool downOnly;
        int passes;
        bool fits;
    };
    const Case cases[] = {
        {50.0, true, 1, true},  // fits: the measuring pass alone
        {500.0, true, -1, true}, {50.0, false, -1, true}, {5000.0, false, 21, false},  // not even at 1/10
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.naturalHeight);
        int asked = 0;
        const auto heightAt = [&](double scale) {
            ++asked;
            return c.naturalHeight * scale;
        };
        const TextScaleSearch search = findTextScale(heightAt, 100.0, 10.0, c.downOnly, 10.0);
        EXPECT_EQ(search.passes, asked);
        EXPECT_LE(asked, 21);
        if (c.passes > 0)
            EXPECT_EQ(asked, c.passes);
        EXPECT_EQ(search.fits, c.fits);
        if (c.downOnly && c.naturalHeight <= 100.0)
            EXPECT_DOUBLE_EQ(search.scale, 1.0);
        else if (c.fits)
            EXPECT_NEAR(c.naturalHeight * search.scale, 100.0, 1.25 * search.scale + 1e-9);
        else
            EXPECT_DOUBLE_EQ(search.scale, 0.1);
    }
    int asked = 0;
    const TextScaleSearch unlimited = findTextScale(
        [&](double) {
            ++asked;
            return 1.0;
        },
        100.0, 10.0, false, std::nullopt);
    EXPECT_EQ(unlimited.passes, 21);
    EXPECT_NEAR(unlimited.scale, 10.0, 1e-4);
}

}  // namespace
