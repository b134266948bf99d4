/*
 * Compares writing ten megabytes to std::cout with and without the session logger installed. Both
 * runs first put a buffer that drops everything under the stream, which keeps a terminal's speed
 * out of the figures, and restore the saved buffer at the end.
 */
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <iostream>
#include <string>

#include "app/SessionLogger.h"

namespace {

// Stands for the console: accepts and drops everything.
class DiscardingBuf : public std::streambuf
{
protected:
    int_type overflow(int_type ch) override { return ch; }
    // Claims the full count as written; a smaller one would set the stream's badbit and turn later
    // writes into no-ops.
    std::streamsize xsputn(const char *, std::streamsize count) override { return count; }
};

constexpr std::size_t kTotalBytes = 10 * 1000 * 1000;

void writeTenMegabytes()
{
    const std::string line = std::string(79, 'x') + '\n';
    // Each line is 80 bytes with its newline, so the loop makes exactly 125,000 writes.
    for (std::size_t written = 0; written < kTotalBytes; written += line.size())
        std::cout << line;
    std::cout.flush();
}

void BM_CoutWithoutTee(benchmark::State &state)
{
    DiscardingBuf console;
    std::streambuf *saved = std::cout.rdbuf(&console);
    for (auto _ : state)
        writeTenMegabytes();
    std::cout.rdbuf(saved);
    state.SetBytesProcessed(state.iterations() * std::int64_t(kTotalBytes));
}
BENCHMARK(BM_CoutWithoutTee)->Unit(benchmark::kMillisecond);

void BM_CoutThroughTee(benchmark::State &state)
{
    QTemporaryDir dir;
    DiscardingBuf console;
    std::streambuf *saved = std::cout.rdbuf(&console);
    {
        rv::app::SessionLogger logger(dir.filePath(QStringLiteral("session-log.txt")));
        rv::app::installSessionLogHandlers(&logger);
        for (auto _ : state)
            writeTenMegabytes();
    }
    // Brings back Qt's default message handler, so that no later message reaches a handler that
    // relies on the destroyed logger.
    qInstallMessageHandler(nullptr);
    std::cout.rdbuf(saved);
    state.SetBytesProcessed(state.iterations() * std::int64_t(kTotalBytes));
}
BENCHMARK(BM_CoutThroughTee)->Unit(benchmark::kMillisecond);

}  // namespace
