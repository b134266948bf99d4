// What one keystroke costs a text edit pass: the edit document read back and
// normalised, and the fields of the box found again, over 5,000 characters
// holding 300 fields, against a CSV file whose columns are known.

#include "templateeditor/TemplateEditHost.h"
#include "templateeditor/TemplateEditSession.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using rv::templateeditor::CsvColumnsState;
using rv::templateeditor::TemplateEditHost;
using rv::templateeditor::TemplateEditSession;

using rv::document::TemplateRenderContext;

namespace {

// Fixed answers for the session: merging is on and the columns are already in the Ready state, so
// no file is read here. The host is held by the benchmark and must outlive the session that is
// given it.
struct BenchHost : TemplateEditHost
{
    QString targetDocId(int) const override { return QStringLiteral("doc-1"); }
    bool isFlowDocument() const override { return false; }
    quint64 documentGeneration() const override { return 1; }
    std::optional<quint64> appliedTemplateRevision(const QString &) const override { return std::nullopt; }
    bool applyTemplate(int, rv::tmpl::TemplateModel, QString *) override { return false; }
    TemplateRenderContext renderContext() const override { return {}; }
    rv::tmpl::Span defaultSpan() const override { return {std::string(), "HersheySans1", 12.0}; }
    QStringList toolsetPenColors() const override { return {}; }
    CsvColumnsState csvColumnsState() const override
    {
        CsvColumnsState state;
        state.status = CsvColumnsState::Ready;
        state.columns
            = {{QStringLiteral("Name"), 0}, {QStringLiteral("First"), 0}, {QStringLiteral("City"), 0}};
        return state;
    }
    bool mergeEnabled() const override { return true; }
    QString templateSvgFileName(int) const override { return QStringLiteral("template.svg"); }
    QSizeF paperSizeMm() const override { return {210.0, 297.0}; }
};

std::string textWithFields()
{
    // The first three name a column of BenchHost if letter case is ignored; sig and Nmae name
    // none, so known and unknown fields are both present. Each of the five appears 60 times.
    const char *fields[] = {"{{Name}}", "{{[[Dear ]]first}}", "{{city++1}}", "{{sig}}", "{{Nmae}}"};
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += std::string("ab ") + fields[i % 5];
    // Five fields with their "ab " prefixes take 67 characters, so 300 take 4,020 and the resize
    // adds 980 x's. Longer fields could push the text past 5,000, and the resize would then cut
    // fields off.
    text.resize(5000, 'x');
    return text;
}

// The declaration order matters: locals are destroyed in reverse, so the session goes before the
// host and the TextEdit that owns the document, and the TextEdit goes before its QML engine.
void keystrokeInAFiveThousandCharacterBoxWithThreeHundredFields(benchmark::State &state)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nTextEdit { width: 800; height: 600 }", QUrl());
    std::unique_ptr<QObject> textEdit(component.create());
    // A failed component gives a null object, which ends here as a null document and skips the
    // benchmark.
    auto *document = textEdit ? textEdit->property("textDocument").value<QQuickTextDocument *>() : nullptr;
    if (!document) {
        state.SkipWithError("no TextEdit");
        return;
    }
    rv::tmpl::TemplateModel model;
    model.page = {210, 297, 10, 10, 10, 10};
    rv::tmpl::TextBox box;
    box.id = "rv-tb-1";
    box.rect = {10, 10, 190, 277};
    box.paragraphs = {{rv::tmpl::Align::Left, 1.0, {{textWithFields(), "HersheySans1", 12.0}}}};
    model.boxes.push_back(box);
    BenchHost host;
    TemplateEditSession session(host, 0, model, {});
    if (!session.beginTextEdit(QStringLiteral("rv-tb-1"), document, 1.0)) {
        state.SkipWithError("no text edit");
        return;
    }
    QTextCursor cursor(document->textDocument());
    // Half way through the text, among the fields and not in the padding that follows them.
    cursor.setPosition(2500);
    // A key typed and one deleted: two keystrokes per round.
    for (auto _ : state) {
        // The pair restores the text, so it goes from 5,000 to 5,001 characters and back, and
        // later rounds do not work on a longer document.
        cursor.insertText(QStringLiteral("k"));
        cursor.deletePreviousChar();
    }
    state.SetItemsProcessed(state.iterations() * 2);
    // The rate flag divides by the time and the invert flag flips the result: 2,000 keystrokes in
    // 4 s give 500 per second, shown as 0.002 s each.
    state.counters["seconds_per_keystroke"] = benchmark::Counter(static_cast<double>(state.iterations() * 2),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Read while the edit is still open, before endTextEdit.
    state.counters["fields"] = static_cast<double>(session.editTokens().size());
    session.endTextEdit();
}
BENCHMARK(keystrokeInAFiveThousandCharacterBoxWithThreeHundredFields)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    // Qt chooses its platform plugin when the application object is constructed, so this must come
    // first. With offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
