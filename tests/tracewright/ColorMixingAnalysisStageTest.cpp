/*
 * Runs the colour mixing stage on tiny images with known colour counts and checks what it writes
 * into the RenderContext. The stage takes the image's most frequent colours, matches each against
 * the physical palette, and looks for a two-paint recipe where no paint is near enough. Its
 * results land in mixing_opportunities and virtual_palette, with a summary in the stage metadata
 * and on the console. Expected recipes come from calling ColorMixingEngine directly with the same
 * settings, so the tests follow the engine rather than fixed mix values.
 */
#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "StageTestSupport.h"
#include "base/NumberText.h"
#include "stages/ColorMixingAnalysisStage.h"
#include "tracewright/pipeline/config/RenderContext.h"

#include <cmath>
#include <vector>

using namespace tracewright;
using stage_test_support::colorAtDeltaE;
using watercolor::ColorMixingEngine;

namespace {

constexpr Color kColorMixingAnalysisStageRed {220, 30, 30, 255};
constexpr Color kYellow {240, 220, 40, 255};
constexpr Color kColorMixingAnalysisStageBlue {30, 60, 200, 255};

// An image holding each colour `counts[i]` times, row after row.
Image imageOf(const std::vector<Color> &colors, const std::vector<int> &counts)
{
    Image image;
    // counts needs an entry for each colour, and none may be negative, since the cast would turn
    // it into a huge length.
    for (std::size_t i = 0; i < colors.size(); ++i)
        image.pixels.insert(image.pixels.end(), static_cast<std::size_t>(counts[i]), colors[i]);
    // All pixels lie in a single row, so the width is the total count: counts of 2 and 1 give a 3
    // by 1 image.
    image.width = static_cast<int32_t>(image.pixels.size());
    image.height = 1;
    return image;
}

RenderContext contextOver(const Image &image, const std::vector<Color> &palette)
{
    return RenderContext(image, DocumentMetadata(), palette);
}

// Leaves every setting at its default, which includes verbose being off, so a run prints just its
// summary line.
ColorMixingAnalysisStage::Config quiet()
{
    return {};
}

// A colour red and yellow mix to that neither paint matches directly and the
// analysis finds a recipe for.
Color orange()
{
    ColorMixingEngine engine;
    // Walks the red to yellow ratio in steps of 0.05 at full strength and returns the first mix
    // that qualifies.
    for (float ratio = 0.05f; ratio < 1.0f; ratio += 0.05f) {
        const Color mix
            = engine.predictWatercolorMix(kColorMixingAnalysisStageRed, kYellow, ratio, 1.0f, 1.0f).color;
        // These are the limits the stage works with: 5.0 for a direct match, then its default
        // difference of 10 and cap of 5 candidates. A mix that passes here therefore reaches the
        // recipe search instead of being taken as a direct match.
        if (watercolor::deltaE(mix, kColorMixingAnalysisStageRed) >= 5.0
            && watercolor::deltaE(mix, kYellow) >= 5.0
            && !engine.findMixingCandidates(mix, {kColorMixingAnalysisStageRed, kYellow}, 10.0f, 5).empty())
            return mix;
    }
    // ADD_FAILURE marks the calling test as failed but doesn't leave the function, so a colour
    // must still be returned. Red differs from itself by 0, which stops a caller that asserts a
    // difference of at least 5.
    ADD_FAILURE() << "red and yellow mix to no colour of their own";
    return kColorMixingAnalysisStageRed;
}

}  // namespace

TEST(ColorMixingAnalysisStage, NamesAndTheSettingsAPipelineUses)
{
    const ColorMixingAnalysisStage stage(quiet());
    EXPECT_EQ(stage.get_name(), "Color Mixing Analysis");
    EXPECT_EQ(stage.get_description(), "Analyzes palette and generates virtual colors through K-M mixing");
    const ColorMixingAnalysisStage::Config &c = stage.get_config();
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(c.max_mix_colors, 2);
    EXPECT_EQ(c.max_mix_delta_e, 10.0f);
    EXPECT_EQ(c.max_candidates, 5);
    EXPECT_EQ(c.min_confidence, 0.5f);
    EXPECT_FALSE(c.verbose);
    // An empty image and palette are no reason to skip; those cases are dealt with inside process.
    EXPECT_FALSE(stage.can_skip(contextOver({}, {})));
}

TEST(ColorMixingAnalysisStage, DisabledOrWithoutPaletteLeavesTheContextAlone)
{
    struct Case
    {
        bool enabled;
        std::vector<Color> palette;
        const char *line;
    };
    // One case has a palette but is switched off, the other is enabled but has no paints. Each
    // must print exactly its own line.
    for (const Case &c : std::vector<Case> {
             {false, {kColorMixingAnalysisStageRed}, "[Color Mixing Analysis] Skipped (disabled)"},
             {true, {}, "[Color Mixing Analysis] Warning: No physical palette provided"}}) {
        SCOPED_TRACE(c.line);
        ColorMixingAnalysisStage::Config config;
        config.enabled = c.enabled;
        // The image does hold a colour, so an empty result comes from the early return and not
        // from a lack of pixels.
        RenderContext context = contextOver(imageOf({kColorMixingAnalysisStageRed}, {4}), c.palette);
        ConsoleCapture console;
        // Neither case counts as a failure: process returns true, so a missing palette doesn't
        // report an error to the caller.
        EXPECT_TRUE(ColorMixingAnalysisStage(config).process(context));
        EXPECT_EQ(console.out, std::vector<std::string> {c.line});
        // No timing and no summary are recorded either, so the absence of this stage's entries
        // tells a reader of the context that no analysis ran.
        EXPECT_TRUE(context.stage_timings.empty());
        EXPECT_TRUE(context.stage_metadata.empty());
        EXPECT_TRUE(context.virtual_palette.empty());
        EXPECT_TRUE(context.mixing_opportunities.required_colors.empty());
    }
}

TEST(ColorMixingAnalysisStage, ThePalettesOwnColoursAreAllDirectMatches)
{
    RenderContext context = contextOver(
        imageOf({kColorMixingAnalysisStageRed, kYellow, kColorMixingAnalysisStageBlue}, {5, 3, 1}),
        {kColorMixingAnalysisStageBlue, kColorMixingAnalysisStageRed, kYellow});
    ConsoleCapture console;
    EXPECT_TRUE(ColorMixingAnalysisStage(quiet()).process(context));

    const MixingOpportunities &found = context.mixing_opportunities;
    // Required colours come out by pixel count, 5 red, 3 yellow and 1 blue, whatever order the
    // palette has.
    EXPECT_EQ(found.required_colors,
        (std::vector<Color> {kColorMixingAnalysisStageRed, kYellow, kColorMixingAnalysisStageBlue}));
    EXPECT_EQ(found.direct_match_count, 3);
    EXPECT_EQ(found.mixable_count, 0);
    EXPECT_TRUE(found.recipes.empty());
    ASSERT_EQ(context.virtual_palette.size(), 3u);
    for (const auto &[color, entry] : context.virtual_palette) {
        EXPECT_EQ(entry.color, color);
        EXPECT_TRUE(entry.is_direct);
        EXPECT_EQ(entry.confidence, 1.0f);
        // A direct match writes no recipe, so a new entry keeps the default one. Callers must test
        // is_direct before using the recipe.
        EXPECT_EQ(entry.recipe.ratio, 0.0f);
        EXPECT_EQ(entry.recipe.color1, Color());
    }
    const char summary[] = "Virtual palette: 3 colors, Direct matches: 3, Mixed colors: 0";
    EXPECT_EQ(context.stage_metadata.at("Color Mixing Analysis"), summary);
    // Only the presence of the timing is checked, as its value differs from run to run.
    EXPECT_EQ(context.stage_timings.count("Color Mixing Analysis"), 1u);
    // The console line is the stored summary with the stage name in front.
    EXPECT_EQ(console.out, std::vector<std::string> {std::string("[Color Mixing Analysis] ") + summary});
}

TEST(ColorMixingAnalysisStage, ADirectMatchNeedsADifferenceBelowFive)
{
    // The two targets are requested on either side of the limit: just under 5.0 counts as a match,
    // 5.0 itself no longer does.
    const Color near = colorAtDeltaE(kColorMixingAnalysisStageBlue, 4.5, 4.99);
    const Color far = colorAtDeltaE(kColorMixingAnalysisStageBlue, 5.0, 5.5);
    ColorMixingAnalysisStage::Config config;
    config.max_mix_colors = 1;  // no recipes: only direct matches
    RenderContext context = contextOver(imageOf({near, far}, {2, 1}), {kColorMixingAnalysisStageBlue});
    ConsoleCapture console;
    ColorMixingAnalysisStage(config).process(context);

    EXPECT_EQ(context.mixing_opportunities.direct_match_count, 1);
    ASSERT_EQ(context.virtual_palette.size(), 1u);
    // The entry records the target, not the paint that matched it.
    EXPECT_EQ(context.virtual_palette.begin()->first, near);
    EXPECT_EQ(context.virtual_palette.begin()->second.color, near);
    // The unmatched colour gets no palette entry but remains listed as required, so the counts of
    // matches and mixes needn't add up to this size.
    EXPECT_EQ(context.mixing_opportunities.required_colors.size(), 2u);
}

TEST(ColorMixingAnalysisStage, AColourIsMixableFromTheLeastConfidenceOn)
{
    const Color target = orange();
    const std::vector<Color> palette {kColorMixingAnalysisStageRed, kYellow};
    ASSERT_GE(watercolor::deltaE(target, kColorMixingAnalysisStageRed), 5.0);
    ASSERT_GE(watercolor::deltaE(target, kYellow), 5.0);
    // Palette, difference limit and cap equal the stage's defaults, so this list should be the
    // very one the stage obtains.
    const std::vector<ColorMixingEngine::MixingPair> candidates
        = ColorMixingEngine().findMixingCandidates(target, palette, 10.0f, 5);
    ASSERT_FALSE(candidates.empty());
    // Candidates are sorted by colour difference, so the front one is the closest mix, though not
    // necessarily the one with the highest confidence.
    const float confidence = candidates.front().confidence;

    struct Case
    {
        int32_t maxMixColors;
        float minConfidence;
        bool mixable;
    };
    // The first two cases fix the limit as inclusive: the exact confidence is accepted, and a
    // limit one float step higher rejects it. The third shows that fewer than two mix colours
    // turns recipes off even with no confidence required. The fourth shows that a value of 3 still
    // allows two-paint recipes.
    for (const Case &c : std::vector<Case> {{2, confidence, true},
             {2, std::nextafter(confidence, 2.0f), false}, {1, 0.0f, false}, {3, 0.0f, true}}) {
        SCOPED_TRACE(testing::Message() << c.maxMixColors << " " << c.minConfidence);
        ColorMixingAnalysisStage::Config config;
        config.max_mix_colors = c.maxMixColors;
        config.min_confidence = c.minConfidence;
        RenderContext context = contextOver(imageOf({target}, {1}), palette);
        ConsoleCapture console;
        ColorMixingAnalysisStage(config).process(context);

        const MixingOpportunities &found = context.mixing_opportunities;
        EXPECT_EQ(found.direct_match_count, 0);
        EXPECT_EQ(found.mixable_count, c.mixable ? 1 : 0);
        EXPECT_EQ(context.virtual_palette.size(), c.mixable ? 1u : 0u);
        // The checks below read the entry with at, which throws when the colour is absent.
        if (!c.mixable)
            continue;
        const VirtualPaletteEntry &entry = context.virtual_palette.at(target);
        EXPECT_FALSE(entry.is_direct);
        EXPECT_EQ(entry.color, target);
        // Exact float comparison works because the stage must copy the engine's value unchanged.
        EXPECT_EQ(entry.confidence, confidence);
        EXPECT_EQ(entry.recipe.color1, candidates.front().color1);
        EXPECT_EQ(entry.recipe.color2, candidates.front().color2);
        EXPECT_EQ(entry.recipe.ratio, candidates.front().ratio);
        // The palette entry takes the best candidate alone, while recipes keeps the full list in
        // the engine's order.
        ASSERT_EQ(found.recipes.at(target).size(), candidates.size());
        EXPECT_EQ(found.recipes.at(target).back().delta_e, candidates.back().delta_e);
        EXPECT_EQ(context.stage_metadata.at("Color Mixing Analysis"),
            "Virtual palette: 1 colors, Direct matches: 0, Mixed colors: 1");
    }
}

TEST(ColorMixingAnalysisStage, OnlyTheHundredMostFrequentColoursAreAnalysed)
{
    std::vector<Color> colors;
    std::vector<int> counts;
    // Colour i occurs i + 1 times, so no two of these share a count and their order is fully
    // determined.
    for (int i = 0; i < 150; ++i) {
        colors.push_back({static_cast<uint8_t>(i), 0, 0, 255});
        counts.push_back(i + 1);
    }
    // Differs only in alpha from the most frequent colour: a colour of its own.
    colors.push_back({149, 0, 0, 128});
    // 200 beats the 150 pixels of the opaque colour with the same channels, so this one comes
    // first.
    counts.push_back(200);
    const Image image = imageOf(colors, counts);
    const ColorMixingAnalysisStage stage(quiet());

    const std::vector<Color> top = stage.extract_unique_colors(image, 100);
    ASSERT_EQ(top.size(), 100u);
    EXPECT_EQ(top[0], (Color {149, 0, 0, 128}));
    EXPECT_EQ(top[1], (Color {149, 0, 0, 255}));
    // After the translucent colour at index 0, index k holds red 150 - k, so index 99 holds 51.
    // Reds 0 to 50 are cut off.
    EXPECT_EQ(top[99], (Color {51, 0, 0, 255}));
    // A limit above the number of distinct colours returns them all: 150 opaque ones and the
    // translucent one.
    EXPECT_EQ(stage.extract_unique_colors(image, 1000).size(), 151u);
    EXPECT_TRUE(stage.extract_unique_colors(image, 0).empty());
    EXPECT_TRUE(stage.extract_unique_colors(Image(), 100).empty());

    RenderContext context = contextOver(image, {{149, 0, 0, 255}});
    ConsoleCapture console;
    stage.process(context);
    // The stage itself applies the limit of 100, giving the same list as the explicit call.
    EXPECT_EQ(context.mixing_opportunities.required_colors, top);
    // Both alphas match the paint: alpha takes no part in the difference.
    EXPECT_EQ(context.virtual_palette.count({149, 0, 0, 128}), 1u);
    EXPECT_EQ(context.virtual_palette.count({149, 0, 0, 255}), 1u);
}

// Equal counts come out in colour order, every channel and alpha compared.
TEST(ColorMixingAnalysisStage, EquallyFrequentColoursComeOutInColourOrder)
{
    const Image image = imageOf(
        {{2, 0, 0, 255}, {1, 9, 0, 255}, {1, 0, 7, 255}, {0, 0, 0, 255}, {1, 0, 7, 3}}, {3, 3, 3, 5, 3});
    // Black leads with 5 pixels. The others tie at 3 and are ordered by red, green, blue and then
    // alpha, so {1, 0, 7, 3} precedes {1, 0, 7, 255}, and both precede {1, 9, 0, 255}. A fixed
    // order for ties keeps the cut at the limit repeatable.
    const std::vector<Color> expected
        = {{0, 0, 0, 255}, {1, 0, 7, 3}, {1, 0, 7, 255}, {1, 9, 0, 255}, {2, 0, 0, 255}};
    EXPECT_EQ(ColorMixingAnalysisStage(quiet()).extract_unique_colors(image, 100), expected);
}

TEST(ColorMixingAnalysisStage, ReadsTheWorkingImageElseTheInput)
{
    RenderContext context = contextOver(imageOf({kColorMixingAnalysisStageRed}, {3}),
        {kColorMixingAnalysisStageRed, kColorMixingAnalysisStageBlue});
    // Input and working image hold different colours, so the required colours reveal which one was
    // read.
    context.working_image = imageOf({kColorMixingAnalysisStageBlue}, {2});
    ConsoleCapture console;
    const ColorMixingAnalysisStage stage(quiet());
    stage.process(context);
    EXPECT_EQ(
        context.mixing_opportunities.required_colors, std::vector<Color> {kColorMixingAnalysisStageBlue});

    // A working image without pixels counts as absent, and the stage falls back to the input.
    context.working_image = Image();
    stage.process(context);
    EXPECT_EQ(
        context.mixing_opportunities.required_colors, std::vector<Color> {kColorMixingAnalysisStageRed});
    // Entries of the earlier analysis stay; the opportunities are replaced.
    EXPECT_EQ(context.virtual_palette.size(), 2u);
    EXPECT_EQ(context.mixing_opportunities.direct_match_count, 1);
}

TEST(ColorMixingAnalysisStage, ADirectMatchKeepsTheRecipeOfAnEarlierEntry)
{
    RenderContext context
        = contextOver(imageOf({kColorMixingAnalysisStageRed}, {1}), {kColorMixingAnalysisStageRed});
    // Puts an entry in place before the stage runs, as an earlier analysis of the same context
    // would.
    VirtualPaletteEntry &earlier = context.virtual_palette[kColorMixingAnalysisStageRed];
    earlier.recipe.color1 = kColorMixingAnalysisStageBlue;
    earlier.recipe.ratio = 0.25f;
    ConsoleCapture console;
    ColorMixingAnalysisStage(quiet()).process(context);
    const VirtualPaletteEntry &entry = context.virtual_palette.at(kColorMixingAnalysisStageRed);
    EXPECT_TRUE(entry.is_direct);
    EXPECT_EQ(entry.confidence, 1.0f);
    // The stage updates the existing entry field by field. is_direct and confidence change, but
    // the old recipe survives, so a direct entry may still carry a recipe that no longer describes
    // it.
    EXPECT_EQ(entry.recipe.color1, kColorMixingAnalysisStageBlue);
    EXPECT_EQ(entry.recipe.ratio, 0.25f);
}

TEST(ColorMixingAnalysisStage, VerboseLinesNameTheRecipes)
{
    ColorMixingAnalysisStage::Config config;
    config.verbose = true;
    // With no least confidence, the recipe is accepted whatever confidence the engine gives it.
    config.min_confidence = 0.0f;
    const Color target = orange();
    // The mix target has 2 pixels and red 1, so one colour needs a recipe and the other matches a
    // paint directly.
    RenderContext context = contextOver(
        imageOf({target, kColorMixingAnalysisStageRed}, {2, 1}), {kColorMixingAnalysisStageRed, kYellow});
    ConsoleCapture console;
    ColorMixingAnalysisStage(config).process(context);
    // The expected text takes its paints and confidence from the entry the stage recorded, which
    // ties the log to the result.
    const VirtualPaletteEntry &entry = context.virtual_palette.at(target);
    const auto rgb = [](const Color &c) {
        return "(R:" + std::to_string(c.r) + " G:" + std::to_string(c.g) + " B:" + std::to_string(c.b) + ")";
    };
    const std::vector<std::string> expected {
        "[Color Mixing Analysis] Analyzing image colors...",
        "[Color Mixing Analysis] Found 2 unique colors in image",
        "[Color Mixing Analysis] Physical palette: 2 colors",
        "[Color Mixing Analysis] Found mixing recipe for target color " + rgb(target)
            + " using colors 1:" + rgb(entry.recipe.color1) + " + 2:" + rgb(entry.recipe.color2)
            + " confidence=" + rv::base::formatGeneral(6, entry.confidence),
        "[Color Mixing Analysis] Analysis complete:",
        "  Total required colors: 2",
        "  Direct palette matches: 1",
        "  Colors achievable by mixing: 1",
        "  Virtual palette size: 2",
        "[Color Mixing Analysis] Virtual palette: 2 colors, Direct matches: 1, Mixed colors: 1",
    };
    // Compares the whole output, so order counts as well, and so does the missing stage prefix on
    // the four indented totals.
    EXPECT_EQ(console.out, expected);
}
