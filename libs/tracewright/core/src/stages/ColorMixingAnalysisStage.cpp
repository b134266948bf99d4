/*
 * Reduces an image to its most frequent colours and decides for each whether one paint matches it,
 * a mix reaches it, or it gets no new entry. The stage's entry point picks the image, has its
 * colours counted and ranked, then tests them against the physical palette and writes the outcome
 * into the context. Colours are packed into integers only while they are counted. The settings are
 * fixed at construction, but the mixing engine is mutable and used from const methods, so
 * concurrent calls on one object would share it.
 */
#include "stages/ColorMixingAnalysisStage.h"

#include "base/NumberText.h"
#include "stages/StageConsole.h"
#include "support/ByteSort.h"
#include "support/Elapsed.h"
#include "tracewright/pipeline/config/RenderContext.h"
#include "watercolor/DeltaE.h"

#include <algorithm>
#include <utility>

namespace tracewright {

namespace {

using MixingPair = watercolor::ColorMixingEngine::MixingPair;

std::string integer(int64_t value)
{
    return rv::base::formatInteger(value);
}

// Alpha is left out, so colours that differ only in it read the same in the log.
std::string rgb(const Color &color)
{
    return "(R:" + integer(color.r) + " G:" + integer(color.g) + " B:" + integer(color.b) + ")";
}

// Red takes the highest byte and alpha the lowest, so comparing packed values compares red first,
// then green, blue and alpha. {255, 128, 0, 255} becomes 0xFF8000FF. The channels are widened to
// unsigned before the shift, since a byte promoted to int could be shifted into the sign bit.
uint32_t packed(const Color &color)
{
    return uint32_t(color.r) << 24 | uint32_t(color.g) << 16 | uint32_t(color.b) << 8 | color.a;
}

// Exact inverse of packed(): the narrowing to uint8_t drops the higher bytes, so no masks are
// needed.
Color unpacked(uint32_t value)
{
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

}  // namespace

ColorMixingAnalysisStage::ColorMixingAnalysisStage(const Config &config)
    : config(config)
{ }

std::string ColorMixingAnalysisStage::get_name() const
{
    return "Color Mixing Analysis";
}

std::string ColorMixingAnalysisStage::get_description() const
{
    return "Analyzes palette and generates virtual colors through K-M mixing";
}

void ColorMixingAnalysisStage::print(const std::string &text) const
{
    stages::print_line(get_name(), text);
}

bool ColorMixingAnalysisStage::process(RenderContext &context) const
{
    // Both early returns come before anything is written to the context: results of an earlier run
    // stay as they are, and no timing or summary is recorded. They still return true, so having
    // nothing to do is not reported as a failure.
    if (!config.enabled) {
        print(" Skipped (disabled)");
        return true;
    }
    if (context.physical_palette.empty()) {
        print(" Warning: No physical palette provided");
        return true;
    }
    const auto start = support::SteadyClock::now();
    // The input image stands in when no working image has been filled.
    const Image &image = context.working_image.pixels.empty() ? context.input_image : context.working_image;
    if (config.verbose)
        print(" Analyzing image colors...");
    const std::vector<Color> targets = extract_unique_colors(image, kAnalysedColors);
    if (config.verbose) {
        print(" Found " + integer(static_cast<int64_t>(targets.size())) + " unique colors in image");
        print(" Physical palette: " + integer(static_cast<int64_t>(context.physical_palette.size()))
            + " colors");
    }
    analyze_mixing_opportunities(targets, context.physical_palette, context);

    context.record_stage_timing(get_name(), support::milliseconds_since(start));
    const MixingOpportunities &found = context.mixing_opportunities;
    const std::string summary = "Virtual palette: "
        + integer(static_cast<int64_t>(context.virtual_palette.size())) + " colors, Direct matches: "
        + integer(found.direct_match_count) + ", Mixed colors: " + integer(found.mixable_count);
    context.record_stage_metadata(get_name(), summary);
    print(" " + summary);
    return true;
}

std::vector<Color> ColorMixingAnalysisStage::extract_unique_colors(const Image &image, int32_t limit) const
{
    std::vector<uint32_t> values;
    values.reserve(image.pixels.size());
    for (const Color &pixel : image.pixels)
        values.push_back(packed(pixel));
    // The run counting below relies on equal values lying next to one another.
    support::sort_by_bytes(values, 0, 4);
    std::vector<std::pair<uint32_t, std::size_t>> ranked;
    for (std::size_t i = 0; i < values.size();) {
        std::size_t end = i + 1;
        while (end < values.size() && values[end] == values[i])
            ++end;
        // The length of the run is the colour's pixel count: sorted values A, A, B give (A, 2) and
        // (B, 1).
        ranked.emplace_back(values[i], end - i);
        i = end;
    }
    // The packed value orders as the colours do, so equal counts come out in
    // colour order; no two entries are equal, so the first few are the same
    // however the rest are ordered.
    const std::size_t kept = std::min(ranked.size(), static_cast<std::size_t>(std::max(limit, 0)));
    // Only the kept front is put in order, which is cheaper than sorting every colour of a
    // photograph. A limit of zero or less keeps nothing; one above the number of distinct colours
    // keeps them all.
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(kept), ranked.end(),
        [](const auto &x, const auto &y) {
            return x.second != y.second ? x.second > y.second : x.first < y.first;
        });
    std::vector<Color> colors;
    colors.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i)
        colors.push_back(unpacked(ranked[i].first));
    return colors;
}

void ColorMixingAnalysisStage::analyze_mixing_opportunities(
    const std::vector<Color> &targets, const std::vector<Color> &palette, RenderContext &context) const
{
    // Only the opportunities start afresh. The virtual palette is added to, so entries already
    // there survive and its size can exceed direct matches plus mixed colours.
    MixingOpportunities &found = context.mixing_opportunities;
    found = MixingOpportunities();
    found.required_colors = targets;

    for (const Color &target : targets) {
        // The comparison is strict: a difference of 4.9 is a direct match, one of exactly 5.0 goes
        // on to the mixing search.
        const bool direct = std::any_of(palette.begin(), palette.end(),
            [&target](const Color &paint) { return watercolor::deltaE(target, paint) < kDirectMatchDeltaE; });
        if (direct) {
            // The entry records the target, not the paint that matched it; an
            // earlier recipe of the entry stays.
            VirtualPaletteEntry &entry = context.virtual_palette[target];
            entry.color = target;
            entry.confidence = 1.0f;
            entry.is_direct = true;
            ++found.direct_match_count;
            continue;
        }
        if (config.max_mix_colors < 2)
            continue;
        std::vector<MixingPair> candidates
            = engine.findMixingCandidates(target, palette, config.max_mix_delta_e, config.max_candidates);
        // The first candidate stands for the whole list and is the one put into the palette. The
        // negated comparison also turns away a NaN confidence.
        if (candidates.empty() || !(candidates.front().confidence >= config.min_confidence))
            continue;
        const MixingPair &best = candidates.front();
        VirtualPaletteEntry &entry = context.virtual_palette[target];
        entry.color = target;
        entry.recipe = best;
        entry.confidence = best.confidence;
        entry.is_direct = false;
        if (config.verbose)
            print(" Found mixing recipe for target color " + rgb(target)
                + " using colors 1:" + rgb(best.color1) + " + 2:" + rgb(best.color2)
                + " confidence=" + rv::base::formatGeneral(6, best.confidence));
        // The move comes last because best refers into candidates; the palette entry and the log
        // line need it before the list is handed over.
        found.recipes[target] = std::move(candidates);
        ++found.mixable_count;
    }

    if (!config.verbose)
        return;
    print(" Analysis complete:");
    console::write_out("  Total required colors: " + integer(static_cast<int64_t>(targets.size())));
    console::write_out("  Direct palette matches: " + integer(found.direct_match_count));
    console::write_out("  Colors achievable by mixing: " + integer(found.mixable_count));
    console::write_out(
        "  Virtual palette size: " + integer(static_cast<int64_t>(context.virtual_palette.size())));
}

}  // namespace tracewright
