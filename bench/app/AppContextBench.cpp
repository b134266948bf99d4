#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>

#include "app/AppContext.h"

namespace {

// The whole graph as the start-up builds it, on a fresh-install store in
// test mode: settings, machine, colour data and the tool library's defaults.
void BM_AppContextCreate(benchmark::State &state)
{
    for (auto _ : state) {
        auto context = rv::app::AppContext::create({.testMode = true, .version = QStringLiteral("4.1.91")});
        benchmark::DoNotOptimize(context.get());
    }
}
BENCHMARK(BM_AppContextCreate)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    // Keeps the benchmark's settings and data away from the user's own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Rivvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Rivvel Vantor"));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
