/*
 * Times two pieces of work: finding the merge fields in a text, and refreshing a CSV source whose
 * file has not changed. Both benchmarks build their input before the timed loop, so only the scan
 * or the refresh is measured. main keeps the application object alive until the last benchmark has
 * finished.
 */
#include "templateeditor/MergeTokens.h"
#include "templateeditor/TemplateCsvColumnsSource.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using rv::templateeditor::scanMergeTokens;
using rv::templateeditor::TemplateCsvColumnsSource;

namespace {

// 5,000 characters of prose holding 300 fields of every kind.
QString textWithFields()
{
    const QString fields[] = {"{{Name}}", "{{[[Dear ]]first}}", "{{city++1}}", "{{sig}}", "{{}}"};
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("ab ") + fields[i % 5];
    // The fields and their prefixes come to 63 characters per five, so 3,780 in all, and 1,220 x's
    // follow.
    while (text.size() < 5000)
        text += QLatin1Char('x');
    return text;
}

void scanMergeTokensOverFiveThousandCharacters(benchmark::State &state)
{
    const QString text = textWithFields();
    for (auto _ : state)
        benchmark::DoNotOptimize(scanMergeTokens(text));
    state.counters["fields"] = static_cast<double>(scanMergeTokens(text).size());
}
BENCHMARK(scanMergeTokensOverFiveThousandCharacters);

// What refresh() costs the GUI thread for unchanged content: the file's
// fingerprint, taken in chunks whatever its size.
void refreshUnchangedFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    {
        // The inner scope closes the file, and so writes out its buffer, before the source gets
        // the path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("no scratch file");
            return;
        }
        const QByteArray row = "Ann,Oslo,42,{{x}}\n";
        file.write("Name,City,Age,Note\n");
        while (file.size() < state.range(0))
            file.write(row);
        // The last row can overshoot, so the file is cut to the exact size and the larger case
        // stays at the limit, not above it. For 1 << 20 bytes, 15 bytes go and the file ends in
        // "Ann".
        file.resize(state.range(0));
    }
    TemplateCsvColumnsSource source;
    source.setPath(path);
    for (auto _ : state)
        source.refresh();
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB. It is the peak of the whole process, so it includes benchmarks
    // that ran earlier and never falls.
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(refreshUnchangedFile)
    ->Arg(1 << 20)
    ->Arg(TemplateCsvColumnsSource::kFileByteLimit)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The source's jobs and watcher want a Qt application object.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
