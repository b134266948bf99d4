// Writing and reading back a large template: 200 text boxes and 50 objects,
// as JSON (written and read, which validates) and as template SVG.

#include "template/MarkupSanitizer.h"
#include "template/TemplateJson.h"
#include "template/TemplateSvgWriter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Built from loop counters alone, so all three benchmarks work on the same content: 600 paragraphs
// with two runs each, plus the objects.
rv::tmpl::TemplateModel largeModel()
{
    using namespace rv::tmpl;
    TemplateModel model;
    model.docId = "bench";
    model.page = {210, 297, 10, 10, 10, 10};
    for (int i = 1; i <= 200; ++i) {
        TextBox box;
        box.id = "rv-tb-" + std::to_string(i);
        // Boxes of 18 by 12 sit on a raster of 19 by 13, which leaves a gap of 1. Both divisions
        // are on integers: box 10 starts the second row, and box 200 stands alone at y = 270 and
        // ends at 282, within the page height of 297.
        box.rect = {10.0 + i % 10 * 19, 10.0 + i / 10 * 13, 18, 12};
        // Cycles through 1, 2, 3 and 0, so each rotation occurs fifty times.
        box.quarterTurns = i % 4;
        for (int p = 0; p < 3; ++p)
            box.paragraphs.push_back(
                {Align::Left, 1.2, {{"Dear {{name}},", "EMSAllure", 12}, {" thanks!", "", 10}}});
        model.boxes.push_back(box);
    }
    for (int i = 1; i <= 50; ++i) {
        SvgObject object;
        object.id = "rv-obj-" + std::to_string(i);
        object.nativeW = 100;
        object.nativeH = 100;
        // All fifty objects start from the same markup with the id "a" and a reference to it; the
        // object's own id is passed along for the rewriting. This happens while the model is
        // built, outside the timed loops.
        object.markup = sanitizeComposedObject(
            "<g id='a'><path d='M0 0 C 10 20 30 40 50 60 S 70 80 90 100' stroke='#000' fill='none'/>"
            "<circle cx='50' cy='50' r='20' stroke='url(#a)'/></g>",
            object.id, 100, 100, ForeignIdPolicy::Reprefix, kObjectMarkupLimits)
                            .markup;
        // The objects overlap on purpose of the numbers alone: each is 20 wide but only 5 further
        // right than the last, and x starts over at object 40.
        object.rect = {5.0 * (i % 40), 4.0 * i, 20, 20};
        model.objects.push_back(object);
    }
    return model;
}

void BM_JsonWrite(benchmark::State &state)
{
    const rv::tmpl::TemplateModel model = largeModel();
    for (auto _ : state)
        benchmark::DoNotOptimize(rv::tmpl::templateModelToJson(model));
}

// The JSON is written once up front, so the loop times only the reading.
void BM_JsonRead(benchmark::State &state)
{
    const std::string json = rv::tmpl::templateModelToJson(largeModel());
    for (auto _ : state) {
        const auto model = rv::tmpl::templateModelFromJson(json);
        if (!model)
            state.SkipWithError("the model did not read back");
        benchmark::DoNotOptimize(model);
    }
}

void BM_SvgWrite(benchmark::State &state)
{
    const rv::tmpl::TemplateModel model = largeModel();
    for (auto _ : state)
        benchmark::DoNotOptimize(rv::tmpl::templateModelToSvg(model));
}

}  // namespace

BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SvgWrite)->Unit(benchmark::kMillisecond);
