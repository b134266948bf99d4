#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "LinkProbe.h"
#include "UploadBenchSupport.h"
#include "plotter/JNetworkManager.h"
#include "plotter/UploadPreflight.h"
#include "plottersim/PtyPair.h"
#include "plottersim/SerialSim.h"
#include "plottersim/XModemReceiver.h"

namespace {

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

constexpr qint64 kHashSize = 100 * 1024 * 1024;
constexpr qint64 kUploadSize = 1024 * 1024;

// The local hash taken on the GUI thread before an upload: its time is the
// stall the interface sees.
void BM_Sha256HexOfFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeGCodeFile(dir, QStringLiteral("hash.gcode"), kHashSize);
    double worstMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QByteArray hex;
        if (!rv::plotter::UploadPreflight::sha256HexOfFile(path, hex))
            state.SkipWithError("unreadable");
        worstMs = std::max(worstMs, timer.nsecsElapsed() / 1e6);
        benchmark::DoNotOptimize(hex);
    }
    state.SetBytesProcessed(state.iterations() * kHashSize);
    state.counters["gui_stall_ms"] = worstMs;
}
BENCHMARK(BM_Sha256HexOfFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The baseline: coreutils' sha256sum on the same file.
void BM_Sha256sumBaseline(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeGCodeFile(dir, QStringLiteral("hash.gcode"), kHashSize);
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("sha256sum"), {path});
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            state.SkipWithError("sha256sum failed");
    }
    state.SetBytesProcessed(state.iterations() * kHashSize);
}
BENCHMARK(BM_Sha256sumBaseline)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A whole USB upload through the link manager (session, preflight listing,
// hash, XModem) into Debian's rx over a pty; ptys ignore the baud rate, so
// this measures round trips. Its baseline, sx -k into rx, is
// BM_SxToRxBaseline/1048576 of bench_usb_plotter.
void BM_LinkManagerUploadToRx(benchmark::State &state)
{
    benchApplication();
    const QtMessageHandler previous = qInstallMessageHandler(dropMessages);
    QTemporaryDir dir;
    const QString path = writeGCodeFile(dir, QStringLiteral("upload.gcode"), kUploadSize);
    for (auto _ : state) {
        rv::plottersim::PtyPair pty;
        rv::plottersim::SerialSim sim;
        rv::plotter::JNetworkManager manager;
        if (!pty.start() || !sim.open(pty.endB())) {
            state.SkipWithError("no pty pair");
            break;
        }
        // rx keeps no card to ask: a controller without a version skips verification.
        sim.setFirmwareName(std::nullopt);
        rv::plottersim::LrzszReceiver rx(sim);
        if (!LinkProbe::attachUsb(manager, QStringLiteral("BENCH"), pty.endA())) {
            state.SkipWithError("no pty pair");
            break;
        }
        sim.send("<Idle|MPos:0.000,0.000,0.000|FS:0,0>\n");
        if (!QTest::qWaitFor(
                [&] { return manager.machineState() == rv::plotter::MachineState::Idle; }, 5000)) {
            state.SkipWithError("no status");
            break;
        }
        QSignalSpy finished(&manager, &rv::plotter::JNetworkManager::uploadSessionFinished);
        manager.requestUploadFromMap({{"sourcePath", path}, {"transport", "usb"}});
        if (!QTest::qWaitFor([&] { return !finished.isEmpty(); }, 120000)) {
            state.SkipWithError("upload never ended");
        } else if (finished.at(0).at(1).toInt() > 1) {
            const std::string reason = finished.at(0).at(2).toString().toStdString();
            state.SkipWithError(reason.c_str());
        }
    }
    qInstallMessageHandler(previous);
    state.SetBytesProcessed(state.iterations() * kUploadSize);
}
BENCHMARK(BM_LinkManagerUploadToRx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
