// Placing glyphs of a block in the built-in HersheySans1 font with all
// handwriting variations and outline distortion on, as glyphs per second.

#include "text_engine/FontRegistry.h"
#include "text_engine/GlyphPlacement.h"
#include "text_engine/Utf8Text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void placeGlyphsWithVariations(benchmark::State &state)
{
    text_engine::FontRegistry registry(std::string(TEXT_ENGINE_SVG_FONTS_DIR));
    registry.scan();
    text_engine::RenderSettings settings;
    settings.enable_defects = true;
    settings.rand_seed = 7;
    settings.constrain_to_box = true;
    text_engine::StrokeTarget target;
    text_engine::LayoutContext context(&registry, &target, &settings, 0);
    text_engine::CharStyle style;
    style.font_id = registry.fontIndex("HersheySans1");
    if (registry.fontAt(static_cast<std::uint32_t>(style.font_id)) == nullptr) {
        state.SkipWithError("HersheySans1 not found");
        return;
    }
    const std::u32string text
        = text_engine::decodeUtf8("The quick brown fox jumps over the lazy dog, 0123456789 times a day. ");

    std::int64_t glyphs = 0;
    for (auto _ : state) {
        // One line per pass: a new line key and the walks back at their start.
        text_engine::beginLine(context.variation);
        context.glyph_counter = 0;
        double x = 0.0;
        for (const char32_t codePoint : text) {
            const text_engine::PlacedGlyph glyph
                = text_engine::placeGlyph(context, style, codePoint, x, 0.0, 1.0);
            x = glyph.x_end;
            benchmark::DoNotOptimize(glyph.path_data.data());
        }
        glyphs += static_cast<std::int64_t>(text.size());
    }
    state.counters["glyphs_per_s"]
        = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
}
BENCHMARK(placeGlyphsWithVariations)->Unit(benchmark::kMicrosecond);

}  // namespace
