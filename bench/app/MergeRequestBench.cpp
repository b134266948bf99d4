// Reading a merge request and counting its rows at the sizes a request may
// reach (the payload limit is 50 MiB). Peak memory: run one size per process
// (--benchmark_filter) and compare "peak_rss_MiB" with "rss_before_MiB".
#include <QByteArray>
#include <QFile>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "app/CsvDataRows.h"
#include "app/MergeRequest.h"

namespace {

constexpr qint64 kMiB = 1024 * 1024;

QByteArray csvOfSize(qint64 bytes)
{
    QByteArray csv = "name,street,city,note\n";
    const QByteArray row = "Ada Lovelace,12 St James's Square,London,\"first, \"\"programmer\"\"\"\n";
    csv.reserve(bytes);
    while (csv.size() + row.size() <= bytes)
        csv += row;
    csv += QByteArray(bytes - csv.size(), 'x');
    return csv;
}

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096 / kMiB : 0;
}

double peakResidentMiB()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

void BM_ParseMergeRequest(benchmark::State &state)
{
    const QByteArray csv = csvOfSize(state.range(0) * kMiB);
    QUrl url;
    {
        const QByteArray data = csv.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        url = QUrl(QStringLiteral("rivvel://merge?jobName=Bench&data=") + QString::fromLatin1(data),
            QUrl::TolerantMode);
    }
    const double before = residentMiB();
    for (auto _ : state) {
        const rv::MergeRequest request = rv::parseMergeRequest(url, rv::kMergePayloadLimit);
        if (request.csv.size() != csv.size())
            state.SkipWithError("payload not decoded");
        benchmark::DoNotOptimize(request.csv.constData());
    }
    state.SetBytesProcessed(state.iterations() * csv.size());
    state.counters["rss_before_MiB"] = before;
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_ParseMergeRequest)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_CountCsvDataRows(benchmark::State &state)
{
    const QByteArray csv = csvOfSize(50 * kMiB);
    for (auto _ : state)
        benchmark::DoNotOptimize(rv::countCsvDataRows(csv));
    state.SetBytesProcessed(state.iterations() * csv.size());
}
BENCHMARK(BM_CountCsvDataRows)->Unit(benchmark::kMillisecond);

}  // namespace
