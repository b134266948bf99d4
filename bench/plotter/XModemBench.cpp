/*
 * Times XModem uploads into lrzsz's rx, sent by JXModemManager over a pty pair or by sx through
 * socat. Both write their source file before the timed loop, but set up the link and the receiver
 * inside it, so each iteration is a whole transfer with its start-up. Throughput counts file bytes
 * only, not protocol overhead.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "plotter/JUSBChannel.h"
#include "plotter/JXModemManager.h"
#include "plottersim/PtyPair.h"
#include "plottersim/SerialSim.h"
#include "plottersim/XModemReceiver.h"

namespace {

// Keeps Qt's log output from adding to the measured time.
void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

constexpr int kFileSize = 256 * 1024;

QString writeFile(const QTemporaryDir &dir, qint64 size = kFileSize)
{
    const QString path = dir.filePath(QStringLiteral("upload.gcode"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(size, 'G'));
    return path;
}

// Our sender over a pty pair to Debian's rx, as a plotter upload runs.
void BM_SenderOverPtyToRx(benchmark::State &state)
{
    // QCoreApplication keeps references to argc and argv, so these locals are declared before it
    // and outlive it.
    int argc = 1;
    char name[] = "bench_usb_plotter";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const QtMessageHandler previous = qInstallMessageHandler(dropMessages);
    QTemporaryDir dir;
    const QString path = writeFile(dir);
    for (auto _ : state) {
        rv::plottersim::PtyPair pty;
        rv::plottersim::SerialSim sim;
        rv::plotter::JUSBChannel channel;
        // The pair has to start first, because the simulator opens one end and the channel the
        // other.
        if (!pty.start() || !sim.open(pty.endB()) || !channel.open(QStringLiteral("BENCH"), pty.endA())) {
            state.SkipWithError("no pty pair");
            break;
        }
        rv::plottersim::LrzszReceiver rx(sim);
        // Declared after the channel it points to, so it is destroyed first.
        rv::plotter::JXModemManager sender(&channel, 10000, 3000);
        // Brings the receiver's replies from the channel to the sender; without this connection
        // the sender would never see them.
        QObject::connect(&channel, &rv::plotter::JUSBChannel::dataReceived, &sender,
            &rv::plotter::JXModemManager::handleReceivedData);
        // Either outcome ends the wait, and the sender's state then tells success from
        // cancellation. Both connections are made before the transfer begins, so an early end is
        // not missed.
        bool done = false;
        QObject::connect(&sender, &rv::plotter::JXModemManager::transferComplete, [&] { done = true; });
        QObject::connect(&sender, &rv::plotter::JXModemManager::transferCancelled, [&] { done = true; });
        sender.beginFileTransfer(QStringLiteral("$Xmodem/Receive=/sd/upload.gcode\n"), path);
        // Waiting this way runs the event loop, which the signals of the channel and the sender
        // need.
        if (!QTest::qWaitFor([&] { return done; }, 120000)
            || sender.state() != rv::plotter::JXModemManager::Complete)
            state.SkipWithError("transfer failed");
    }
    // Reached after a failed setup too, since the loop is left with break and not return.
    qInstallMessageHandler(previous);
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_SenderOverPtyToRx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The baseline: lrzsz's own sender, sx -k, to rx through socat; 256 KiB as
// the sender above, 1 MiB as the link manager's upload benchmark.
void BM_SxToRxBaseline(benchmark::State &state)
{
    QTemporaryDir dir;
    const qint64 size = state.range(0);
    const QString path = writeFile(dir, size);
    QTemporaryDir out;
    for (auto _ : state) {
        QProcess socat;
        // rx writes to its working directory, so the received file lands apart from the source; -y
        // lets it overwrite the one from the previous iteration.
        socat.setWorkingDirectory(out.path());
        socat.start(QStringLiteral("socat"),
            {QStringLiteral("EXEC:sx -k -q %1").arg(path),
                QStringLiteral("EXEC:rx -c -b -q -y received.gcode")});
        if (!socat.waitForFinished(120000) || socat.exitCode() != 0)
            state.SkipWithError("sx -> rx failed");
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_SxToRxBaseline)
    ->Arg(kFileSize)
    ->Arg(1024 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
