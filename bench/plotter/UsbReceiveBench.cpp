/*
 * Measures how fast received USB bytes become lines, through the link manager's receive path and
 * through a bare split on newlines. Both benchmarks cut the same cached traffic into chunks of 1,
 * 7, 64 or 4096 bytes, so the gap between them at one size is the cost of what the receive path
 * does beyond finding lines.
 */
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>

#include "LinkProbe.h"
#include "plotter/JNetworkManager.h"
#include "plotter/ReceivePath.h"

namespace {

// About 10 MB of what a drawing plotter sends over USB: status frames,
// command replies and firmware notices.
const QByteArray &usbTraffic()
{
    static const QByteArray traffic = [] {
        const QByteArray block = "<Idle|MPos:120.500,33.250,0.000|FS:3000,0|Ov:100,100,100>\r\n"
                                 "ok\r\n"
                                 "[MSG:INFO: Local filesystem type is littlefs]\r\n";
        QByteArray bytes;
        // The loop overshoots 10 MiB by less than one block, so this reserve covers it without
        // reallocating. Only whole blocks are added, so the traffic ends on a newline.
        bytes.reserve(10 * 1024 * 1024 + block.size());
        while (bytes.size() < 10 * 1024 * 1024)
            bytes += block;
        return bytes;
    }();
    return traffic;
}

// The link's receive path, fed in chunks as the serial port delivers them.
void BM_UsbReceivePath(benchmark::State &state)
{
    const QByteArray &traffic = usbTraffic();
    const qsizetype chunk = state.range(0);
    rv::plotter::JNetworkManager manager;
    qsizetype chunks = 0;
    for (auto _ : state) {
        // Restarted in each iteration, so the count after the loop is that of a single pass.
        chunks = 0;
        for (qsizetype at = 0; at < traffic.size(); at += chunk, ++chunks)
            LinkProbe::receivePath(manager).take(traffic.mid(at, chunk), rv::plotter::Usb);
    }
    const qsizetype lines = traffic.count('\n');
    state.counters["lines/s"]
        = benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate);
    // The rate is inverted into time per chunk. For 1000 chunks in 1 ms, 1e-6 over 1e-3 s gives
    // 1e-3, and its inverse reads 1000 ns.
    state.counters["ns/chunk"] = benchmark::Counter(
        double(chunks) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(state.iterations() * traffic.size());
}
BENCHMARK(BM_UsbReceivePath)->Arg(1)->Arg(7)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);

// The baseline: the same chunks reassembled and split into lines, nothing more.
void BM_PlainLineSplit(benchmark::State &state)
{
    const QByteArray &traffic = usbTraffic();
    const qsizetype chunk = state.range(0);
    for (auto _ : state) {
        QByteArray pending;
        qsizetype lines = 0;
        for (qsizetype at = 0; at < traffic.size(); at += chunk) {
            pending += traffic.mid(at, chunk);
            const qsizetype last = pending.lastIndexOf('\n');
            // No line is complete yet, so the bytes wait for the next chunk.
            if (last < 0)
                continue;
            // Leaving out the last newline keeps split from adding an empty tail. With "ok\r\n<Id"
            // pending, last is 3, one line is counted and "<Id" stays.
            lines += pending.left(last).split('\n').size();
            pending.remove(0, last + 1);
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines/s"]
        = benchmark::Counter(double(traffic.count('\n')), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(state.iterations() * traffic.size());
}
BENCHMARK(BM_PlainLineSplit)->Arg(1)->Arg(7)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
