// Loading a CSV data file of a million rows and five columns (about 46 MB).
// Compare the rate with reading the file into fresh memory (the floor for a
// table that keeps the file's bytes) and with `cat` of the same file;
// peak_rss_mb is the process's peak resident memory after loading.

#include "text_engine/CsvTable.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {

constexpr int kRows = 1'000'000;

const std::string &generatedFile()
{
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() / "bench_csvtable_1M.csv";
        std::ofstream out(file, std::ios::binary);
        out << "First Name,Last Name,Street,City,Note\n";
        char line[128];
        for (int i = 0; i < kRows; ++i) {
            const int length
                = std::snprintf(line, sizeof line, "A%06d,L%05d,%03d High St,\"C%04d, UK\",%06d\n", i,
                    i % 7919, i % 997, i % 4001, (i * 7) % 1000000);
            out.write(line, length);
        }
        return file.string();
    }();
    return path;
}

double peakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_CsvTableLoad(benchmark::State &state)
{
    const std::string &path = generatedFile();
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        const text_engine::CsvTable table(path);
        if (!table.isValid() || table.rowCount() != kRows)
            state.SkipWithError(table.problem().c_str());
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["file_mb"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["peak_rss_mb"] = peakResidentMegabytes();
}
BENCHMARK(BM_CsvTableLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadWholeFile(benchmark::State &state)
{
    const std::string &path = generatedFile();
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::string data(static_cast<std::size_t>(bytes), '\0');
        in.read(data.data(), bytes);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CsvTableRowAccess(benchmark::State &state)
{
    const text_engine::CsvTable table(generatedFile());
    int n = 0;
    for (auto _ : state) {
        n = n % kRows + 1;
        benchmark::DoNotOptimize(table.row(n));
    }
}
BENCHMARK(BM_CsvTableRowAccess);

}  // namespace
