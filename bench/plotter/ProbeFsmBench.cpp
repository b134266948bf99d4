#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "plotter/ProbeFsm.h"
#include "plottersim/BootOutput.h"

namespace {

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

// Delivers chunks straight to the probe; its writes go nowhere.
class ChunkTransport : public rv::plotter::IUsbTransport
{
public:
    void writeBinary(const QByteArray &) override { }
    void feed(const QByteArray &chunk) { Q_EMIT lineReceived(chunk); }
};

// A whole probe's worth of line noise at 115200 baud (480 KB over 42 s) in
// 64-byte chunks: the work per chunk must not grow with the buffer.
void BM_ProbeFsmNoise(benchmark::State &state)
{
    int argc = 1;
    char name[] = "bench_usb_plotter";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const QtMessageHandler previous = qInstallMessageHandler(dropMessages);
    const QByteArray noise = rv::plottersim::boot::noise(480 * 1024);
    for (auto _ : state) {
        ChunkTransport transport;
        rv::plotter::ProbeFsm probe;
        rv::plotter::ProbeFsm::Options options;
        options.listenMs = 2000;
        probe.start(&transport, options);
        for (qsizetype at = 0; at < noise.size(); at += 64)
            transport.feed(noise.mid(at, 64));
        benchmark::DoNotOptimize(probe.state());
    }
    qInstallMessageHandler(previous);
    state.SetBytesProcessed(state.iterations() * noise.size());
}
BENCHMARK(BM_ProbeFsmNoise)->Unit(benchmark::kMillisecond);

}  // namespace
