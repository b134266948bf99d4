/*
 * Times redactLogText on two inputs: short log lines taken in turn, and one 64 KiB line built to
 * make its matching slow. The text is made before each timed loop, so that only the redaction is
 * measured.
 */
#include <benchmark/benchmark.h>

#include <QStringList>

#include "app/LogRedaction.h"

namespace {

const QStringList &typicalLines()
{
    static const QStringList lines {
        QStringLiteral("[2026-12-16 10:15:02.114] [INFO] Machine state changed from Idle to Run"),
        QStringLiteral(
            "[2026-12-16 10:15:02.120] [DEBUG] GET http://192.168.4.1/command?commandText=[ESP401]P=112 "
            "T=S V=hunter2&PAGEID=4"),
        QStringLiteral(
            "[2026-12-16 10:15:03.001] [INFO] Uploading /home/jane/Drawings/birthday card (2).gcode"),
        QStringLiteral("[2026-12-16 10:15:03.512] [STDERR] Connected to: HomeNetwork-5G"),
        QStringLiteral(
            "[2026-12-16 10:15:04.777] [WARNING] Serial port ttyUSB0 reported device a4:cf:12:0b:33:fe"),
        QStringLiteral("[2026-12-16 10:15:05.000] [INFO] Generated 12408 G-code lines in 183 ms"),
    };
    return lines;
}

void BM_RedactTypicalLine(benchmark::State &state)
{
    const QStringList &lines = typicalLines();
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rv::app::redactLogText(lines[i]));
        // One line is redacted per iteration, so the time shown is a mean over the lines; after
        // index 5, (5 + 1) % 6 is 0 again.
        i = (i + 1) % lines.size();
    }
}
BENCHMARK(BM_RedactTypicalLine)->Unit(benchmark::kMicrosecond);

// The G-code file name rule backtracks over every run of name characters
// that has no extension after it.
void BM_RedactWorstCase64KiB(benchmark::State &state)
{
    QString line;
    while (line.size() < 64 * 1024)
        line += QStringLiteral("word_run ");
    // The nine-character piece overshoots: 7282 repeats make 65538 characters, and the cut leaves
    // exactly 65536.
    line.truncate(64 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(rv::app::redactLogText(line));
    // The text is ASCII, so its character count serves as its byte count.
    state.SetBytesProcessed(state.iterations() * line.size());
}
BENCHMARK(BM_RedactWorstCase64KiB)->Unit(benchmark::kMicrosecond);

}  // namespace
