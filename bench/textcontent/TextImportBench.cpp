/*
 * Times the import of RTF and HTML, a round trip through the text serializer, and the cutting of
 * long content at page starts. The inputs are generated from one short word list without any
 * randomness, so they are the same in every run, and each benchmark builds its input before its
 * timing loop. The program has its own main because a Qt application object must exist before the
 * benchmarks run and stay alive until they end.
 */
#include "text/TextContentSerializer.h"
#include "text/TextDocumentHandler.h"

#include <QByteArray>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::size_t kDocumentBytes = 5 * 1024 * 1024;

const char *const kWords[]
    = {"letter", "merge", "plotter", "ink", "paper", "Dear", "Ann", "signed", "pen", "line"};

std::string words(std::size_t count, std::size_t seed)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        // The step of 7 shares no factor with the 10 words, so ten words in a row use the whole
        // list. With seed 0 the text starts "letter signed paper ".
        text += kWords[(seed + i * 7) % std::size(kWords)];
        text += ' ';
    }
    return text;
}

// Paragraphs with font changes, underline, spacing, hex and Unicode escapes
// and skipped groups, as word processors write them.
std::string rtfDocument()
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern Courier;}}"
                      "{\\*\\generator Bench;}{\\info{\\title Bench}}\\fs24 ";
    for (std::size_t p = 0; rtf.size() < kDocumentBytes; ++p) {
        // The space after a control word ends it and is not text; without it, \line and the next
        // word would read as one control word. \sa120 is 120 twips, or 6 pt, and \fs20 is 20
        // half-points, or 10 pt.
        rtf += "\\pard\\sa120\\qc " + words(12, p) + "{\\ul " + words(3, p + 1) + "}\\f1\\fs20 "
            + words(8, p + 2);
        rtf += "caf\\'e9 \\u8364? \\uc0\\u8220 quoted\\u8221 \\f0\\fs24\\line " + words(10, p + 3)
            + "\\par\n";
    }
    return rtf + "}";
}

std::string htmlDocument()
{
    std::string html = "<html><body>";
    for (std::size_t p = 0; html.size() < kDocumentBytes; ++p) {
        // Mirrors the RTF paragraph in word counts, spacing, font change, underlined part and line
        // break, so the two import rates can be compared.
        html += "<p style=\"margin-bottom:6pt; text-align:center\">" + words(12, p) + "<ins>"
            + words(3, p + 1) + "</ins><span style=\"font-size:10pt; font-family:Courier\">" + words(8, p + 2)
            + "</span>caf&eacute; &euro;<br>" + words(10, p + 3) + "</p>\n";
    }
    return html + "</body></html>";
}

rv::text::TextContent largeContent(std::size_t wordCount)
{
    rv::text::TextContent content;
    content.fontFamily = "Helvetica";
    content.fontSize = 12.0;
    // Five runs of 10 words make 50 words per paragraph, so 700,000 words give 14,000 paragraphs.
    // A count that is no multiple of 50 is rounded up: 120 gives 150 words.
    for (std::size_t w = 0; w < wordCount; w += 50) {
        rv::text::TextParagraph paragraph;
        for (std::size_t r = 0; r < 5; ++r) {
            rv::text::TextRun run;
            run.text = words(10, w + r);
            run.underline = r == 2;
            if (r == 3)
                run.fontFamily = "Courier";
            paragraph.runs.push_back(std::move(run));
        }
        // The first paragraph adds no gap, so there is one gap fewer than paragraphs.
        if (!content.paragraphs.empty())
            content.gaps.push_back(1.5);
        content.paragraphs.push_back(std::move(paragraph));
    }
    return content;
}

void BM_RtfImport(benchmark::State &state)
{
    const QByteArray rtf = QByteArray::fromStdString(rtfDocument());
    for (auto _ : state)
        benchmark::DoNotOptimize(rv::text::TextDocumentHandler::parseRtf(rtf));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * rtf.size());
}
BENCHMARK(BM_RtfImport)->Unit(benchmark::kMillisecond);

void BM_HtmlImport(benchmark::State &state)
{
    const QByteArray html = QByteArray::fromStdString(htmlDocument());
    for (auto _ : state)
        benchmark::DoNotOptimize(rv::text::TextDocumentHandler::parseHtml(html));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * html.size());
}
BENCHMARK(BM_HtmlImport)->Unit(benchmark::kMillisecond);

void BM_SerializerRoundTrip(benchmark::State &state)
{
    // About 5 MB of bytes.
    const rv::text::TextContent content = largeContent(700'000);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string blob = rv::text::TextContentSerializer::serialize(content);
        benchmark::DoNotOptimize(rv::text::TextContentSerializer::deserialize(blob));
        bytes = blob.size();
    }
    // The blob counts once per iteration, although it is both written and read.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SerializerRoundTrip)->Unit(benchmark::kMillisecond);

// Flowed text cut at every page start: each cut counts the words from the
// beginning again, so the whole run grows with the square of the length.
void BM_ContentFromWordAtEveryPageStart(benchmark::State &state)
{
    constexpr int kWordsPerPage = 250;
    const rv::text::TextContent content = largeContent(200'000);
    const int total = rv::text::countContentWords(content);
    for (auto _ : state) {
        // The first page starts at word 0 and needs no cut. With a total of 200,000 the starts run
        // from 250 to 199,750, which makes 799 cuts for 800 pages.
        for (int start = kWordsPerPage; start < total; start += kWordsPerPage)
            benchmark::DoNotOptimize(rv::text::contentFromWord(content, start));
    }
    state.counters["pages"] = total / kWordsPerPage;
}
BENCHMARK(BM_ContentFromWordAtEveryPageStart)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char **argv)
{
    // The HTML reader needs a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor chooses the platform, so the variable has to be set before it. It also takes
    // Qt's own options out of argv, which the benchmark library would otherwise report as
    // unrecognized.
    QGuiApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
