/*
 * Times the tool library at start-up, at machine changes and at lookups by ID, against generated
 * tools on disk. Each benchmark builds its own BenchEnvironment before its loop, so writing the
 * files is not measured, and gets a library wired up by startLibrary. The library is given plain
 * pointers to the environment's settings and version manager, so it has to be destroyed before the
 * environment; the benchmarks ensure this by declaring it later.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

#include "settings/JSettings.h"
#include "settings/VersionManager.h"
#include "tools/RvTool.h"
#include "tools/RvToolGrouping.h"
#include "tools/RvToolLibrary.h"
#include "tools/RvToolModel.h"
#include "tools/ToolPaths.h"

namespace {

// With this handler installed, a Qt log message costs a call and no console output, so logging
// hardly distorts the timed loops.
void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

void writeJson(const QString &folder, const QString &name, const QJsonObject &object)
{
    QFile file(folder + QLatin1Char('/') + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(object).toJson());
}

QJsonObject newToolObject(int number)
{
    rv::tools::RvTool tool;
    tool.setName(QStringLiteral("Pen %1").arg(number));
    return tool.toJson();
}

// An application with its user folders and settings in a temporary folder,
// holding 1,000 tool files and 100 toolsets of ten tools each.
class BenchEnvironment
{
public:
    // The redirections come first, before the application object exists and before a tool folder
    // is asked for, so that later path and settings lookups land in the temporary folder.
    BenchEnvironment()
    {
        qputenv("XDG_DATA_HOME", m_folder.path().toUtf8());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.path());
        qputenv("RV_SETTINGS_INIFORMAT", "1");
        m_app = std::make_unique<QCoreApplication>(m_argc, m_argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Rivvel"));
        QCoreApplication::setApplicationName(QStringLiteral("Rivvel Vantor Bench"));
        m_previous = qInstallMessageHandler(dropMessages);

        // QFile does not create missing folders, so both must exist before writeJson runs.
        QDir().mkpath(rv::tools::ToolPaths::toolFolder());
        QDir().mkpath(rv::tools::ToolPaths::toolsetFolder());
        for (int i = 0; i < 1000; ++i) {
            const QJsonObject tool = newToolObject(i);
            writeJson(rv::tools::ToolPaths::toolFolder(),
                tool["uniqueID"].toString() + QStringLiteral(".json"), tool);
        }
        for (int t = 0; t < 100; ++t) {
            QJsonArray tools;
            // The names Pen 0 to Pen 9 recur in every set, but each tool is built anew. The sets
            // add 100 × 10 = 1,000 tools to the 1,000 loose ones, the 2,000 user tools of the
            // switching benchmark.
            for (int i = 0; i < 10; ++i)
                tools.append(newToolObject(i));
            const QString uuid = QUuid::createUuid().toString();
            writeJson(rv::tools::ToolPaths::toolsetFolder(), uuid + QStringLiteral(".json"),
                {{QStringLiteral("name"), QStringLiteral("Set %1").arg(t)}, {QStringLiteral("uuid"), uuid},
                    {QStringLiteral("tools"), tools}});
        }
        settings = std::make_unique<rv::settings::JSettings>();
        versions = std::make_unique<rv::settings::VersionManager>();
        versions->setSelectedMachine(rv::settings::Machine::Canvero1824);
    }

    // Members are destroyed in reverse order of declaration, so without these resets the settings
    // and the version manager would outlive m_app. Resetting them here ends them while the
    // application exists and messages are still dropped.
    ~BenchEnvironment()
    {
        versions.reset();
        settings.reset();
        qInstallMessageHandler(m_previous);
        qunsetenv("RV_SETTINGS_INIFORMAT");
    }

    // The application's start-up calls, in order.
    std::unique_ptr<rv::tools::RvToolLibrary> startLibrary()
    {
        auto library = std::make_unique<rv::tools::RvToolLibrary>();
        library->setVersionManager(versions.get());
        library->setSettings(settings.get());
        library->ensureCustomToolsGrouping();
        library->loadMachineDefaults(rv::settings::Machine::Canvero1824);
        return library;
    }

    std::unique_ptr<rv::settings::JSettings> settings;
    std::unique_ptr<rv::settings::VersionManager> versions;

private:
    // Declared before m_app and so removed from disk after the application is gone.
    QTemporaryDir m_folder;
    // QCoreApplication takes argc by reference and keeps using argv, so both are members declared
    // ahead of m_app rather than constructor locals.
    int m_argc = 1;
    char m_name[16] = "bench_tool_lib";
    char *m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
    QtMessageHandler m_previous = nullptr;
};

void BM_StartupWith1000ToolsAnd100Toolsets(benchmark::State &state)
{
    BenchEnvironment environment;
    for (auto _ : state) {
        auto library = environment.startLibrary();
        benchmark::DoNotOptimize(library->numTools());
        // Destroying the library would otherwise fall at the end of the loop body and be timed;
        // here it happens with the clock stopped.
        state.PauseTiming();
        library.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupWith1000ToolsAnd100Toolsets)->Unit(benchmark::kMillisecond);

// One iteration switches Canvero -> Scriveno -> Aquellon: new defaults and
// two stampings of 2,000 user tools per switch.
void BM_SwitchCanveroScrivenoAquellon(benchmark::State &state)
{
    BenchEnvironment environment;
    const auto library = environment.startLibrary();
    for (auto _ : state) {
        // In the first iteration the constructor has already selected this machine; from the
        // second on, the loop returns here from Aquellon.
        environment.versions->setSelectedMachine(rv::settings::Machine::Canvero1824);
        environment.versions->setSelectedMachine(rv::settings::Machine::Scriveno85);
        environment.versions->setSelectedMachine(rv::settings::Machine::Aquellon);
    }
}
BENCHMARK(BM_SwitchCanveroScrivenoAquellon)->Unit(benchmark::kMillisecond);

// 100,000 lookups through the generator's interface, with a built-in
// toolset selected: IDs of that toolset, of the main list and of user toolsets.
void BM_GetToolByID100k(benchmark::State &state)
{
    BenchEnvironment environment;
    const auto library = environment.startLibrary();
    library->setSelectedGroupingID(library->getDefaultGrouping(0)->uuid().toString());
    QStringList ids;
    for (rv::tools::RvTool *tool : library->getDefaultGrouping(0)->toolModel()->getTools())
        ids << tool->uniqueID();
    // Adds 200 IDs, alternating between a main-list tool and the first tool of a grouping. Rows 0
    // to 99 need at least 100 of each, which the generated files supply.
    for (int row = 0; row < 100; ++row)
        ids << library->getTool(row)->uniqueID()
            << library->getGrouping(row)->toolModel()->getToolIDByIndex(0);
    rv::tools::IRvToolLibrary &generator = *library;
    for (auto _ : state) {
        // The modulo walks the list over and over: with 40 built-in tools, for instance, there are
        // 240 IDs, and i = 240 starts again at the first.
        for (int i = 0; i < 100000; ++i)
            benchmark::DoNotOptimize(generator.getToolByID(ids[i % ids.size()]));
    }
}
BENCHMARK(BM_GetToolByID100k)->Unit(benchmark::kMillisecond);

}  // namespace
