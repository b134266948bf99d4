// One whole render of an A4 page through the engine's entry: a flowed block
// of 400 words and 20 point texts in the built-in HersheySans1 font, with the
// handwriting variations (15 each), every flowed block fitted into its box
// and overflow 3 (scale up or down). Reports ms per page and glyphs per
// second.

#include "text_engine/TextEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

const char *const kWords[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog;", "pack",
    "my", "box", "with", "five", "dozen", "liquor", "jugs", "(twice)", "well-known", "sphinx", "of", "black",
    "quartz,", "judge", "vow."};

std::string words(int count, int salt)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        text += kWords[(i * 7 + i / 5 + salt) % std::size(kWords)];
    }
    return text;
}

std::string a4Page()
{
    std::string body
        = "<flowRoot id=\"body\" style=\"font-family:HersheySans1;font-size:16px;line-height:1.25\">"
          "<flowRegion><rect x=\"60\" y=\"200\" width=\"670\" height=\"860\"/></flowRegion>";
    for (int paragraph = 0; paragraph < 4; ++paragraph)
        body += "<flowPara>" + words(100, paragraph) + "</flowPara>";
    body += "</flowRoot>";
    for (int i = 0; i < 20; ++i)
        body += "<text id=\"p" + std::to_string(i) + "\" x=\"60\" y=\"" + std::to_string(40 + 8 * i)
            + "\" style=\"font-family:HersheySans1;font-size:7px\">" + words(6, i) + "</text>";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" "
           "viewBox=\"0 0 793.7 1122.5\">"
        + body + "</svg>";
}

std::size_t countOf(const std::string &text, const std::string &what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

void renderA4Page(benchmark::State &state)
{
    text_engine::TextEngine engine(std::string(TEXT_ENGINE_SVG_FONTS_DIR));
    text_engine::RenderOptions options = text_engine::makeRenderOptions("HersheySans1", "");
    options.enable_defects = true;
    options.rand_seed = 7;
    options.constrain_to_box = true;
    options.overflow = 3;
    options.script_enable = false;
    const std::string page = a4Page();
    std::size_t glyphs = 0;
    for (auto _ : state) {
        const text_engine::RenderResult result = engine.render(page, options);
        if (!result.any_glyph || result.no_fonts) {
            state.SkipWithError("nothing was drawn");
            return;
        }
        glyphs += countOf(result.svg, "<path ");
    }
    state.counters["glyphs_per_s"]
        = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
}
BENCHMARK(renderA4Page)->Unit(benchmark::kMillisecond);

}  // namespace
