#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "settings/JSettings.h"
#include "settings/VersionManager.h"

namespace {

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

// One machine switch: new description, settings rewrite, media filter and
// announcement, against a temporary INI store. Alternates two machines so
// every switch is a real one.
void BM_SetSelectedMachine(benchmark::State &state)
{
    int argc = 1;
    char name[] = "bench_machine_selection";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Rivvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Rivvel Vantor Bench"));
    QTemporaryDir folder;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    qputenv("RV_SETTINGS_INIFORMAT", "1");
    // The setters' debug lines would measure the console, not the switch.
    const QtMessageHandler previous = qInstallMessageHandler(dropMessages);

    rv::settings::JSettings settings;
    rv::settings::VersionManager versions;
    versions.setSettings(&settings);
    versions.setSelectedMachine(rv::settings::Machine::Canvero2436);
    bool scriveno = false;
    for (auto _ : state) {
        scriveno = !scriveno;
        versions.setSelectedMachine(
            scriveno ? rv::settings::Machine::Scriveno85 : rv::settings::Machine::Canvero2436);
    }
    qInstallMessageHandler(previous);
    qunsetenv("RV_SETTINGS_INIFORMAT");
}
BENCHMARK(BM_SetSelectedMachine)->Unit(benchmark::kMicrosecond);

}  // namespace
