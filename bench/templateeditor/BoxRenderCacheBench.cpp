// One page pass of the box render cache through the real text engine, from
// the request until every box is drawn, for 10, 50 and 100 text boxes with
// and without a 5 MB background; next to it one whole-page renderText of the
// same page, and the page split alone (it deep-copies the background once per
// pass).

#include "templateeditor/PageSplit.h"
#include "templateeditor/TemplateBoxRenderCache.h"

#include "template/TemplateSvgWriter.h"
#include "text/TextEngineExecutor.h"
#include "text/TextRender.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <string>

using rv::templateeditor::TemplateBoxRenderCache;

using rv::document::TemplateRenderContext;

namespace {

// Private user folders: no user settings file takes part.
void useScratchUserFolders()
{
    // Static, so the folder is made on the first call, shared by the benchmarks that render, and
    // removed when the program ends. They call this before they touch the text engine.
    static QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.path().toUtf8());
}

// About 5 MB of short strokes in four colours.
std::string largeBackground()
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" "
                      "viewBox=\"0 0 210 297\">";
    const char *colors[] = {"#ff0000", "#00aa00", "#0000ff", "#333333"};
    for (int i = 0; svg.size() < 5'000'000; ++i) {
        // Strokes start on a grid of 200 columns and 290 rows: stroke 200 opens the second row,
        // and stroke 58,000 is back at the top left corner. Each runs 3 right and 4 down, so the
        // furthest end is at 202, 293, still on the page.
        const int x = i % 200;
        const int y = (i / 200) % 290;
        svg += "<path d=\"M " + std::to_string(x) + " " + std::to_string(y) + " L " + std::to_string(x + 3)
            + " " + std::to_string(y + 4) + "\" stroke=\"" + colors[i % 4] + "\" fill=\"none\"/>";
    }
    return svg + "</svg>";
}

// An A4 page of boxes, each two short lines, in two pen colours.
rv::tmpl::TemplateModel page(int boxes, bool background)
{
    rv::tmpl::TemplateModel model;
    model.docId = "bench";
    model.page = {210, 297, 10, 10, 10, 10};
    for (int i = 0; i < boxes; ++i) {
        rv::tmpl::TextBox box;
        box.id = "rv-tb-" + std::to_string(i + 1);
        // Four columns 48 apart hold boxes 45 wide, and rows are 11 apart for a height of 10, so
        // no boxes overlap. The last of 100 boxes spans 154 to 199 across and 274 to 284 down;
        // another row would end at 295, just short of the page's 297.
        box.rect = {10.0 + (i % 4) * 48.0, 10.0 + (i / 4) * 11.0, 45.0, 10.0};
        box.penColor = i % 2 ? "#0000ff" : "#000000";
        box.paragraphs = {
            {rv::tmpl::Align::Left, 1.0, {{"Box " + std::to_string(i + 1), "Hershey Sans 1-stroke", 10.0}}},
            {rv::tmpl::Align::Left, 1.0, {{"Dear reader", "Hershey Sans 1-stroke", 10.0}}}};
        model.boxes.push_back(box);
    }
    if (background) {
        // Generated once, for the first page that asks for a background, and reused by the later
        // ones.
        static const std::string bytes = largeBackground();
        model.background = rv::tmpl::Background {bytes, {}, {}, {}};
    }
    return model;
}

// The fixed seed gives each pass the same context, so differences in time do not come from
// different input.
TemplateRenderContext renderContext()
{
    TemplateRenderContext context;
    context.options.fontSelection = "HersheySans1";
    context.seed = 1234;
    return context;
}

void pagePass(benchmark::State &state)
{
    useScratchUserFolders();
    const rv::tmpl::TemplateModel model = page(static_cast<int>(state.range(0)), state.range(1) != 0);
    rv::text::TextEngineExecutor &executor = rv::text::TextEngineExecutor::instance();
    int cacheNumber = 0;
    for (auto _ : state) {
        // Each iteration gets a new, empty cache under a new name, "bench:1", "bench:2" and so on,
        // so it cannot answer from boxes drawn in the iteration before. The numbering restarts
        // with each run of this function.
        TemplateBoxRenderCache cache(QStringLiteral("bench:%1").arg(++cacheNumber));
        cache.request(model, renderContext(), 0);
        // Events must be processed while jobs are pending, because this thread is the one that
        // would otherwise block the delivery of their results.
        while (executor.pendingJobCount() > 0)
            QCoreApplication::processEvents();
        // The last box stands for the page: it needs an entry, tested first because it may be
        // absent, and that entry must be Ready.
        if (!cache.entryFor(QString::fromStdString(model.boxes.back().id))
            || cache.entryFor(QString::fromStdString(model.boxes.back().id))->state
                != TemplateBoxRenderCache::Ready) {
            state.SkipWithError("a box was not drawn");
            return;
        }
    }
    state.counters["boxes"] = static_cast<double>(model.boxes.size());
}
// Makes six runs, each box count with and without the background; range(0) is the count and
// range(1) the switch.
BENCHMARK(pagePass)
    ->ArgsProduct({{10, 50, 100}, {0, 1}})
    ->ArgNames({"boxes", "background"})
    ->Unit(benchmark::kMillisecond);

// Writing the SVG and building the request happen before the loop, so only renderText is timed.
// Page and options come from the same helpers as in pagePass, which keeps the two comparable.
void wholePageRender(benchmark::State &state)
{
    useScratchUserFolders();
    const std::string svg
        = rv::tmpl::templateModelToSvg(page(static_cast<int>(state.range(0)), state.range(1) != 0));
    const rv::text::TextRenderRequest request = rv::text::textRenderRequestFrom(renderContext().options);
    for (auto _ : state)
        benchmark::DoNotOptimize(rv::text::renderText(svg, request, false));
}
BENCHMARK(wholePageRender)
    ->ArgsProduct({{10, 50, 100}, {0, 1}})
    ->ArgNames({"boxes", "background"})
    ->Unit(benchmark::kMillisecond);

// Always uses 100 boxes. The SVG is written from the very model that is passed with it, so the two
// describe the same page.
void splitPage(benchmark::State &state)
{
    const rv::tmpl::TemplateModel model = page(100, state.range(0) != 0);
    const std::string svg = rv::tmpl::templateModelToSvg(model);
    for (auto _ : state)
        benchmark::DoNotOptimize(rv::templateeditor::splitPageSvg(svg, model));
    // The rate refers to the length of the page SVG, which includes the background when there is
    // one.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(svg.size()));
}
BENCHMARK(splitPage)->Arg(0)->Arg(1)->ArgName("background")->Unit(benchmark::kMillisecond);

}  // namespace
