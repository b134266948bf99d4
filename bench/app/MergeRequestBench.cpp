// Reading a merge request and counting its rows at the sizes a request may
// reach (the payload limit is 50 MiB). "peak_extra_MiB" is the resident
// memory that parsing adds on top of the URL at its peak.
#include <QByteArray>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include "DocumentBenchSupport.h"
#include "app/MergeRequest.h"
#include "document/CsvDataRows.h"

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

void BM_ParseMergeRequest(benchmark::State &state)
{
    const QByteArray csv = csvOfSize(state.range(0) * kMiB);
    QUrl url;
    {
        const QByteArray data = csv.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        url = QUrl(QStringLiteral("rivvel://merge?jobName=Bench&data=") + QString::fromLatin1(data),
            QUrl::TolerantMode);
    }
    // What the set-up freed would otherwise be reused unseen.
    ::malloc_trim(0);
    const double before = docbench::residentMb();
    docbench::resetPeakResident();
    for (auto _ : state) {
        const rv::app::MergeRequest request = rv::app::parseMergeRequest(url, rv::app::kMergePayloadLimit);
        if (request.csv.size() != csv.size())
            state.SkipWithError("payload not decoded");
        benchmark::DoNotOptimize(request.csv.constData());
    }
    state.SetBytesProcessed(state.iterations() * csv.size());
    state.counters["peak_extra_MiB"] = docbench::peakResidentMb() - before;
}
BENCHMARK(BM_ParseMergeRequest)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_CountCsvDataRows(benchmark::State &state)
{
    const QByteArray csv = csvOfSize(50 * kMiB);
    for (auto _ : state)
        benchmark::DoNotOptimize(rv::document::countCsvDataRows(csv));
    state.SetBytesProcessed(state.iterations() * csv.size());
}
BENCHMARK(BM_CountCsvDataRows)->Unit(benchmark::kMillisecond);

}  // namespace
