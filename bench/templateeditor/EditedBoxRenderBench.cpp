// The edited-box render through the real text engine at 50, 500 and 2,000
// characters, timed by the job's own elapsedMs (the figure the stroke edit
// controller compares with its 16 ms slow-render threshold); and the two
// caret-geometry queries that run on every pointer move, over a 2,000
// character layout.

#include "templateeditor/EditedBoxRender.h"
#include "templateeditor/TemplateEditHost.h"

#include "text/TextEngineExecutor.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <optional>
#include <string>

using rv::templateeditor::CsvColumnsState;
using rv::templateeditor::TemplateEditHost;

using rv::document::TemplateRenderContext;

namespace {

// The render does not consult its host.
struct IdleHost : TemplateEditHost
{
    QString targetDocId(int) const override { return {}; }
    bool isFlowDocument() const override { return false; }
    quint64 documentGeneration() const override { return 0; }
    std::optional<quint64> appliedTemplateRevision(const QString &) const override { return std::nullopt; }
    bool applyTemplate(int, rv::tmpl::TemplateModel, QString *) override { return false; }
    TemplateRenderContext renderContext() const override { return {}; }
    rv::tmpl::Span defaultSpan() const override { return {}; }
    QStringList toolsetPenColors() const override { return {}; }
    CsvColumnsState csvColumnsState() const override { return {}; }
    bool mergeEnabled() const override { return false; }
    QString templateSvgFileName(int) const override { return {}; }
    QSizeF paperSizeMm() const override { return {}; }
};

// Words of a letter, with a paragraph break about every 300 characters.
QString letterText(int length)
{
    static const QString words
        = QStringLiteral("Dear reader thank you for the kind letter and the photographs ");
    QString text;
    while (text.size() < length) {
        text += words;
        // Each round adds 62 characters, so a remainder below 62 means that this round reached or
        // crossed a multiple of 300. At 248 no break is added; at 310 the remainder is 10, so one
        // is, and the size becomes 311.
        if (text.size() % 300 < words.size())
            text += QLatin1Char('\n');
    }
    // The loop can overshoot, so this cuts to the exact length, in the middle of a word if need
    // be: for 50, one round gives 62 characters and 12 are dropped.
    text.truncate(length);
    return text;
}

rv::templateeditor::StrokeEditRequest editRequest(int length)
{
    TemplateRenderContext context;
    context.options.fontSelection = "HersheySans1";
    context.seed = 1234;
    rv::tmpl::TextBox box;
    box.id = "rv-tb-1";
    // Fills the page set below except for ten on each side: 190 = 210 - 10 - 10 and 277 = 297 - 10
    // - 10.
    box.rect = {10, 10, 190, 277};
    box.paragraphs = {{rv::tmpl::Align::Left, 1.0, {{"", "HersheySans1", 10.0}}}};
    rv::templateeditor::StrokeEditRequest request
        = rv::templateeditor::makeStrokeEditRequest(1, 1, 0, box, context, 0);
    // The only span of the box is empty; the letter travels in the request's own text field.
    request.text = letterText(length);
    request.box = box;
    request.page = {210, 297, 10, 10, 10, 10};
    request.renderContext = context;
    request.pxPerMm = 3.78;
    request.boxRect = box.rect;
    return request;
}

// Makes a blocking call of renderEditedBox, which reports through a callback. The returned
// optional therefore holds a value, but that result can still be marked failed, which callers have
// to check. A QCoreApplication must exist, since the wait runs on its event processing.
std::optional<rv::templateeditor::StrokeEditResult> renderOnce(
    const rv::templateeditor::StrokeEditRequest &request)
{
    // Static, so one folder serves every call and is removed only at program exit. The variable
    // has to point there before the render starts.
    static QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    std::optional<rv::templateeditor::StrokeEditResult> result;
    static IdleHost host;
    rv::templateeditor::renderEditedBox(
        host, request, [&result](rv::templateeditor::StrokeEditResult r) { result = std::move(r); });
    // The callback writes to a local variable through a reference, so the function must not return
    // before it has run. Events are processed here so that a result delivered through the event
    // loop can arrive.
    while (!result)
        QCoreApplication::processEvents();
    return result;
}

void editedBoxRender(benchmark::State &state)
{
    const rv::templateeditor::StrokeEditRequest request = editRequest(static_cast<int>(state.range(0)));
    double totalMs = 0.0;
    for (auto _ : state) {
        const std::optional<rv::templateeditor::StrokeEditResult> result = renderOnce(request);
        if (result->failed || !result->layout) {
            state.SkipWithError("the box was not drawn");
            return;
        }
        // Manual timing takes seconds, hence the division: 8 ms is passed as 0.008. The polling in
        // renderOnce stays out of the reported time.
        state.SetIterationTime(result->elapsedMs / 1000.0);
        totalMs += result->elapsedMs;
    }
    // The mean over the iterations, in milliseconds.
    state.counters["elapsedMs"] = totalMs / static_cast<double>(state.iterations());
}
BENCHMARK(editedBoxRender)
    ->Arg(50)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(1500)
    ->Arg(2000)
    ->ArgName("chars")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Rendered on the first call and then shared by both geometry benchmarks. They call it ahead of
// their timed loops, so the render is not part of their figures.
std::shared_ptr<const rv::templateeditor::StrokeEditLayout> longLayout()
{
    static const std::shared_ptr<const rv::templateeditor::StrokeEditLayout> layout
        = renderOnce(editRequest(2000))->layout;
    return layout;
}

void layoutHitTest(benchmark::State &state)
{
    const auto layout = longLayout();
    const QRectF last = layout->caretRect(layout->documentEnd());
    double x = 0.0;
    for (auto _ : state) {
        // Sweeps the last line in steps of 7 and starts again at 0 once past its end. With a right
        // edge of 100, x goes 7, 14, up to 98, then 105, then 0.
        x = x > last.right() ? 0.0 : x + 7.0;
        benchmark::DoNotOptimize(layout->hitTest(x, last.center().y()));
    }
}
BENCHMARK(layoutHitTest)->Unit(benchmark::kMicrosecond);

void layoutRangeRects(benchmark::State &state)
{
    const auto layout = longLayout();
    for (auto _ : state)
        benchmark::DoNotOptimize(layout->rangeRects({3, true}, layout->documentEnd()));
    // The line count puts the time in proportion, as the range runs to the end of the document.
    state.counters["lines"] = static_cast<double>(layout->lines().size());
}
BENCHMARK(layoutRangeRects)->Unit(benchmark::kMicrosecond);

}  // namespace
