/*
 * Times how fast sample controller lines are sorted into kinds, once by classifyFirmwareLine and
 * once by a list of regular expressions. Both benchmarks take the same ten lines from one helper,
 * built before the timed loop, and count one line as one item, so their items per second compare
 * directly.
 */
#include <benchmark/benchmark.h>

#include <QList>
#include <QRegularExpression>

#include "plotter/FirmwareLine.h"

namespace {

// What a plotter sends while it draws: mostly status reports, some replies
// and notices.
QList<QByteArray> firmwareTraffic()
{
    return {
        "<Run|MPos:120.500,33.250,0.000|FS:3000,0|Ov:100,100,100>",
        "<Run|MPos:121.000,33.750,0.000|FS:3000,0>",
        "ok",
        "<Run|MPos:121.500,34.250,0.000|FS:3000,0>",
        "[MSG:INFO: Homing done]",
        "<Idle|MPos:0.000,0.000,0.000|FS:0,0>",
        "[VER:3.7 Tovera Firmware v2.11.5:]",
        "[MSG:ERR: 20]",
        "ALARM: 9",
        "Grbl 3.7 [FluidNC v3.7.8 (wifi) '$' for help]",
    };
}

void BM_ClassifyFirmwareLines(benchmark::State &state)
{
    const QList<QByteArray> lines = firmwareTraffic();
    for (auto _ : state) {
        for (const QByteArray &line : lines)
            benchmark::DoNotOptimize(rv::plotter::classifyFirmwareLine(line, 0));
    }
    // Ten items per iteration, one for each sample line.
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_ClassifyFirmwareLines);

// The baseline: every test a regular expression over the decoded line.
void BM_ClassifyAllRegexBaseline(benchmark::State &state)
{
    // Static, so the patterns are built once, however often the library calls this function, and
    // stay out of the timed loop.
    static const QList<QRegularExpression> tests = [] {
        QList<QRegularExpression> list;
        for (const char *pattern :
            {R"(^\[MSG:INSTRCLR\])", R"(^\[MSG:INSTR:)", R"(MPos)", R"(\(FW:(v[\d.]+)\))",
                R"(\[VER:[^\]]*Tovera Firmware (v[\d.]+))", R"(^\[MSG:INFO: Homing done\])",
                R"(^\[MSG:INFO: Reset during file job)", R"(^\[MSG:INFO: File stopped)",
                R"(^\[MSG:INFO: Run file closed\])", R"(^\[MSG:INFO: uploadEnd, no error)",
                R"(^\[MSG:INFO: Upload not enough space)", R"( file job succeeded)", R"(^\[MSG:ERR:\s*(\d+))",
                R"(^ALARM:)", R"(^(Grbl .*\[FluidNC|ESP-ROM:|rst:0x|ets |Rebooting\.\.\.))",
                R"(^\[(VER|OPT|MSG:INFO|MSG:WARN):)"}) {
            QRegularExpression re(QString::fromLatin1(pattern));
            // Compiles the pattern now; otherwise the first match would pay for it inside the
            // timing.
            re.optimize();
            list.append(re);
        }
        return list;
    }();
    const QList<QByteArray> lines = firmwareTraffic();
    for (auto _ : state) {
        for (const QByteArray &line : lines) {
            // The decoding belongs to the baseline's cost, since QRegularExpression matches
            // QString and not raw bytes.
            const QString text = QString::fromUtf8(line);
            int kind = 0;
            for (const QRegularExpression &test : tests) {
                if (test.match(text).hasMatch())
                    break;
                // Ends as the index of the first pattern that matches, so the order of the list
                // decides. A status report stops at the third pattern with kind 2, while "ok"
                // matches none and costs all 16 tests.
                ++kind;
            }
            benchmark::DoNotOptimize(kind);
        }
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_ClassifyAllRegexBaseline);

}  // namespace
