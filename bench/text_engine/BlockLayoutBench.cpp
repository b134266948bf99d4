// Laying out whole blocks in the built-in HersheySans1 font: an A4 flowed
// block of 400 words with the handwriting variations and ink strips on (ms,
// glyphs per second), and scale to fit of 2,000 words, where the search
// needs the most layouts (ms, layouts per block).

#include "text_engine/Document.h"
#include "text_engine/FontRegistry.h"
#include "text_engine/LayoutEntry.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr double kA4Width = 793.7;
constexpr double kA4Height = 1122.5;

const char *const kWords[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog;", "pack",
    "my", "box", "with", "five", "dozen", "liquor", "jugs", "(twice)", "well-known", "sphinx", "of", "black",
    "quartz,", "judge", "vow."};

std::string wordsText(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += i % 97 == 0 ? "\n" : " ";
        text += kWords[(i * 7 + i / 5) % std::size(kWords)];
    }
    return text;
}

struct Bench
{
    text_engine::FontRegistry registry {std::string(TEXT_ENGINE_SVG_FONTS_DIR)};
    text_engine::RenderSettings settings;
    std::int32_t font = -1;

    Bench()
    {
        registry.scan();
        font = registry.fontIndex("HersheySans1");
        settings.enable_defects = true;
        settings.rand_seed = 7;
        settings.constrain_to_box = true;
    }

    bool ready() const { return registry.fontAt(static_cast<std::uint32_t>(font)) != nullptr; }

    text_engine::TextLayoutConfig block(int words, double height, std::int32_t overflow) const
    {
        text_engine::TextLayoutConfig config;
        config.text = wordsText(words);
        config.width = kA4Width;
        config.height = height;
        config.overflow = overflow;
        text_engine::CharStyle style;
        style.font_id = font;
        style.font_size = 16.0;
        config.chars.assign(config.text.size(), style);
        return config;
    }
};

text_engine::Document emptyPage()
{
    return text_engine::Document::parse("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" "
                                        "height=\"297mm\" viewBox=\"0 0 793.7 1122.5\"/>");
}

// One layout of the block onto a fresh page; returns the paths written.
std::int64_t layOutOnce(Bench &bench, const text_engine::TextLayoutConfig &source)
{
    text_engine::Document page = emptyPage();
    text_engine::StrokeTarget target {1.0, 0.01, &page};
    text_engine::LayoutContext context(&bench.registry, &target, &bench.settings, 1);
    text_engine::TextLayoutConfig config = source;
    const text_engine::LayoutResult result
        = text_engine::layoutText(context, page, config, text_engine::FlowRegion, 1.0);
    benchmark::DoNotOptimize(result.lines.data());
    return context.paths_emitted;
}

void flowedA4Block(benchmark::State &state)
{
    Bench bench;
    if (!bench.ready()) {
        state.SkipWithError("HersheySans1 not found");
        return;
    }
    const text_engine::TextLayoutConfig source = bench.block(400, kA4Height, text_engine::OverflowAllow);
    std::int64_t glyphs = 0;
    for (auto _ : state)
        glyphs += layOutOnce(bench, source);
    state.counters["glyphs_per_s"]
        = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
}
BENCHMARK(flowedA4Block)->Unit(benchmark::kMillisecond);

// Layouts one block's scale to fit takes: the search's measuring passes and
// the final one.
int layoutsOf(Bench &bench, const text_engine::TextLayoutConfig &source)
{
    text_engine::Document page = emptyPage();
    text_engine::StrokeTarget target {1.0, 0.01, &page};
    text_engine::LayoutContext context(&bench.registry, &target, &bench.settings, 1);
    const auto heightAt = [&](double scale) {
        text_engine::TextLayoutConfig config = source;
        config.overflow = text_engine::OverflowAllow;
        for (text_engine::CharStyle &style : config.chars) {
            style.font_size *= scale;
            style.line_height_size *= scale;
        }
        return text_engine::measureText(context, page, config, text_engine::FlowRegion, 1.0).height;
    };
    const double limit = bench.settings.max_scale_to_fit > 0.0 ? bench.settings.max_scale_to_fit : 2.0;
    return text_engine::findTextScale(heightAt, source.height, limit, false, source.chars.front().font_size)
               .passes
        + 1;
}

// range(0): the box height in px; 20 px is too low even at the smallest
// scale, so every layout the search allows is made.
void scaleToFit2000Words(benchmark::State &state)
{
    Bench bench;
    if (!bench.ready()) {
        state.SkipWithError("HersheySans1 not found");
        return;
    }
    const text_engine::TextLayoutConfig source
        = bench.block(2000, static_cast<double>(state.range(0)), text_engine::OverflowFit);
    for (auto _ : state)
        layOutOnce(bench, source);
    state.counters["layouts"] = layoutsOf(bench, source);
}
BENCHMARK(scaleToFit2000Words)->Arg(1122)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
