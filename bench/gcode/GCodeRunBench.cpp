// One generation of a large drawing through the generation driver, as the
// document controller runs it on the GUI thread, with the share of the checker
// and of the time estimate, on a coloured mesh and on 10k to 1M random strokes;
// the same random strokes through the whole developer command, from reading
// the drawing to the written program; then the estimator alone on the written
// program; and a generation with hidden-line removal of copies of one shape
// stacked on one spot.
#include "StandaloneGeneration.h"
#include "gcode/MachineProfile.h"
#include "gcode/estimator/GCodeTimeEstimator.h"
#include "tools/RvTool.h"
#include "tools/ToolPaths.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

extern char **environ;

namespace {

constexpr int kColours = 50;
constexpr int kPolylinesPerColour = 60;
constexpr int kPointsPerPolyline = 40;
constexpr int kCirclesPerColour = 10;
constexpr int kMachine = rv::settings::Machine::Canvero2436;

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

QJsonObject colourObject(int r, int g, int b)
{
    return {{QStringLiteral("a"), r}, {QStringLiteral("b"), g}, {QStringLiteral("c"), b},
        {QStringLiteral("alpha"), 255}, {QStringLiteral("space"), 0}};
}

// Seven pens spread over the colours and one brush that refills every 300 mm.
void writeToolset(const QString &folder)
{
    QJsonArray tools;
    const int rgb[8][3] = {{220, 20, 20}, {20, 160, 20}, {20, 20, 220}, {230, 200, 0}, {0, 0, 0},
        {150, 0, 150}, {0, 170, 170}, {240, 120, 0}};
    for (int i = 0; i < 8; ++i) {
        rv::tools::RvTool tool;
        tool.setName(i == 7 ? QStringLiteral("Orange brush") : QStringLiteral("Pen %1").arg(i + 1));
        if (i == 7) {
            tool.setType(rv::tools::RvTool::Paintbrush);
            tool.setRefillMode(1);
            tool.setRefillDist(300.0f);
        } else {
            tool.setRefillMode(0);
        }
        QJsonObject json = tool.toJson();
        json[QStringLiteral("color")] = colourObject(rgb[i][0], rgb[i][1], rgb[i][2]);
        tools.append(json);
    }
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + uuid + QStringLiteral(".json"));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(QJsonObject {{QStringLiteral("name"), QStringLiteral("Bench set")},
                                     {QStringLiteral("uuid"), uuid}, {QStringLiteral("tools"), tools}})
                       .toJson());
}

// 50 stroke colours, each with zig-zag polylines and circles (arcs with curves on).
std::string drawing()
{
    std::ostringstream svg;
    svg << R"(<svg xmlns="http://www.w3.org/2000/svg" width="500mm" height="400mm" viewBox="0 0 500 400">)";
    for (int c = 0; c < kColours; ++c) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02X%02X%02X", (c * 53) % 256, (c * 97) % 256, (c * 29) % 256);
        svg << "<g fill=\"none\" stroke=\"" << colour << "\">";
        for (int p = 0; p < kPolylinesPerColour; ++p) {
            const double x0 = 10 + (c % 10) * 48 + (p % 6) * 7;
            const double y0 = 10 + (c / 10) * 78 + (p / 6) * 7;
            svg << "<polyline points=\"";
            for (int k = 0; k < kPointsPerPolyline; ++k)
                svg << x0 + k * 0.9 << ',' << y0 + (k % 2) * 3.1 + (k % 5) * 0.37 << ' ';
            svg << "\"/>";
        }
        for (int k = 0; k < kCirclesPerColour; ++k)
            svg << "<circle cx=\"" << 30 + (c % 10) * 48 << "\" cy=\"" << 50 + (c / 10) * 78 << "\" r=\""
                << 2 + k * 1.5 << "\"/>";
        svg << "</g>";
    }
    svg << "</svg>";
    return svg.str();
}

// Short random walks of 1 to 10 mm on a 400 x 300 mm page, a tenth of them
// closed, in four colours: what drawings made from images look like.
std::string randomStrokesDrawing(int strokes)
{
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const char *const colours[] = {"#000000", "#D02020", "#2040C0", "#20A040"};
    std::ostringstream svg;
    svg << R"(<svg xmlns="http://www.w3.org/2000/svg" width="400mm" height="300mm" viewBox="0 0 400 300">)";
    for (int c = 0; c < 4; ++c) {
        svg << "<g fill=\"none\" stroke=\"" << colours[c] << "\">";
        for (int i = c; i < strokes; i += 4) {
            const int steps = 2 + static_cast<int>(unit(random) * 4.0);
            const double step = (1.0 + 9.0 * unit(random)) / steps;
            svg << "<path d=\"M" << 5.0 + 390.0 * unit(random) << ' ' << 5.0 + 290.0 * unit(random);
            double heading = 6.283185307 * unit(random);
            for (int k = 0; k < steps; ++k) {
                heading += unit(random) - 0.5;
                svg << " l" << step * std::cos(heading) << ' ' << step * std::sin(heading);
            }
            svg << (i % 10 == 0 ? " z\"/>" : "\"/>");
        }
        svg << "</g>";
    }
    svg << "</svg>";
    return svg.str();
}

// Copies of one filled and stroked square on one spot, as a fuzzed drawing
// stacked them: every copy hides the one before it.
std::string stackedCopiesDrawing(int copies)
{
    std::string svg
        = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 100 100">)";
    for (int k = 0; k < copies; ++k)
        svg += R"(<path d="M20 20 H60 V60 H20 Z" fill="#C0C0C0" stroke="#000000"/>)";
    return svg + "</svg>";
}

std::size_t countLines(const std::string &text, std::string_view start)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (text.compare(at, start.size(), start) == 0)
            ++count;
        const std::size_t next = text.find('\n', at);
        if (next == std::string::npos)
            break;
        at = next + 1;
    }
    return count;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class BenchEnvironment
{
public:
    BenchEnvironment()
    {
        qputenv("XDG_DATA_HOME", m_folder.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_folder.path().toUtf8());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.path());
        m_app = std::make_unique<QCoreApplication>(m_argc, m_argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Rivvel"));
        QCoreApplication::setApplicationName(QStringLiteral("Rivvel Vantor Bench"));
        m_previous = qInstallMessageHandler(dropMessages);
        const QString fixtures = m_folder.path() + QStringLiteral("/fixtures");
        writeToolset(fixtures);
        driver = std::make_unique<rv::test::StandaloneGeneration>(kMachine, fixtures);
        outputPath = (m_folder.path() + QStringLiteral("/bench.gcode")).toStdString();
    }

    ~BenchEnvironment()
    {
        driver.reset();
        qInstallMessageHandler(m_previous);
    }

    // 0: the coloured mesh of zig-zags and circles; otherwise that many random strokes.
    void load(int64_t which)
    {
        loadDrawing("random " + std::to_string(which),
            [which] { return which == 0 ? drawing() : randomStrokesDrawing(static_cast<int>(which)); });
    }

    // Loads what make() returns unless the drawing named key is loaded already.
    template <typename Make> void loadDrawing(const std::string &key, Make make)
    {
        if (key == m_loaded)
            return;
        driver->loadSvgText(make());
        m_loaded = key;
    }

    // The drawing on the machine's full paper, without margins.
    int generate(bool hiddenLineRemoval = false)
    {
        rv::settings::JSettings &s = driver->settings;
        s.setPaperX(914.4f);
        s.setPaperY(609.6f);
        s.setXMargin(0.0f);
        s.setXMarginRight(0.0f);
        s.setYMargin(0.0f);
        s.setYMarginBottom(0.0f);
        s.setHiddenLineRemoval(hiddenLineRemoval);
        return driver->generate(outputPath);
    }

    std::unique_ptr<rv::test::StandaloneGeneration> driver;
    std::string outputPath;

private:
    std::string m_loaded;
    QTemporaryDir m_folder;
    int m_argc = 1;
    char m_name[16] = "bench_gcode_run";
    char *m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
    QtMessageHandler m_previous = nullptr;
};

BenchEnvironment &environment()
{
    static BenchEnvironment env;
    return env;
}

// The peak resident size of the process, in bytes: since the last
// resetPeakResident() where the kernel can reset it, else since the start.
double peakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) * 1024.0;
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

// Lowers the peak to what is resident now (Linux), so that the loading's own
// peak (the parse's records, freed once the drawing is taken in) does not
// hide the run's. What the loading freed goes back to the system first: left
// resident, the run would reuse it unseen.
void resetPeakResident()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_GenerateLargeDrawing(benchmark::State &state)
{
    BenchEnvironment &env = environment();
    env.load(state.range(0));
    resetPeakResident();
    const double residentBefore = peakResidentBytes();
    double runSeconds = 0.0;
    double checkerSeconds = 0.0;
    double estimateSeconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int result = env.generate();
        runSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        checkerSeconds += env.driver->generator.phaseTimes.checker;
        estimateSeconds += env.driver->generator.phaseTimes.estimate;
        if (result != rv::gcode::GCodeGenerator::kDone)
            state.SkipWithError("the run failed");
    }
    // Taken before the program is read back below, which holds it twice for a while.
    const double peakGrowth = peakResidentBytes() - residentBefore;
    const std::string text = readFile(env.outputPath);
    const double lines = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
    state.counters["lines"] = lines;
    state.counters["lines_per_s"] = benchmark::Counter(lines * state.iterations() / runSeconds);
    // Time per written line: the same at 10k and 1M strokes when the run grows linearly.
    state.counters["us_per_line"] = runSeconds / state.iterations() / lines * 1e6;
    state.counters["run_s"] = runSeconds / state.iterations();
    // The checker's share includes the estimate's interpretation of the checked
    // lines, which it is handed with the words the checker read; the estimate's
    // share is the rest. With the workers (the default on several cores) the
    // passes' text is checked and estimated on one and written on the other,
    // alongside the run: the shares are how busy they are, against the run's wall time.
    state.counters["checker_share"] = checkerSeconds / runSeconds;
    state.counters["estimate_share"] = estimateSeconds / runSeconds;
    state.counters["operations"] = static_cast<double>(env.driver->generator.operations.size());
    state.counters["refills"] = static_cast<double>(countLines(text, "; BEGINNING REFILL"));
    state.counters["arcs"] = static_cast<double>(countLines(text, "G2 ") + countLines(text, "G3 "));
    // The run's own peak (the loaded drawing excluded) against the program it wrote.
    state.counters["program_mb"] = static_cast<double>(text.size()) / 1e6;
    state.counters["peak_growth_mb"] = peakGrowth / 1e6;
}
BENCHMARK(BM_GenerateLargeDrawing)
    ->ArgName("random_strokes")
    ->Arg(0)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// One run of a million strokes: the growth check, kept apart for its minutes.
BENCHMARK(BM_GenerateLargeDrawing)
    ->ArgName("random_strokes")
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// What the command's process used, as its parent learns it at the end.
struct ChildUsage
{
    double cpuSeconds = 0.0;  // user and system, all of its threads
    double peakMegabytes = 0.0;
};

double seconds(const timeval &time)
{
    return static_cast<double>(time.tv_sec) + 1e-6 * static_cast<double>(time.tv_usec);
}

// The developer command timed: the one built beside the benchmark (whose
// areas are shared libraries in a test build), or the one the environment's
// RV_BENCH_GCODE_GENERATE names, such as a tree's built with
// -DRV_SHARED_AREAS=OFF, linked as the shipped program is.
const char *generateCommand()
{
    const char *const named = std::getenv("RV_BENCH_GCODE_GENERATE");
    return named && *named ? named : RV_GCODE_GENERATE;
}

// Runs the developer command on a drawing to its end, its output to /dev/null;
// true when it wrote a program without result flags.
bool runGenerateCommand(const std::string &drawing, const std::string &program, ChildUsage &usage)
{
    const char *const command = generateCommand();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char *const argv[] = {const_cast<char *>(command), const_cast<char *>(drawing.c_str()),
        const_cast<char *>(program.c_str()), nullptr};
    pid_t child = 0;
    const int failed = posix_spawn(&child, command, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return false;
    int status = 0;
    rusage used {};
    if (wait4(child, &status, 0, &used) != child)
        return false;
    usage.cpuSeconds += seconds(used.ru_utime) + seconds(used.ru_stime);
    usage.peakMegabytes = std::max(usage.peakMegabytes, static_cast<double>(used.ru_maxrss) / 1024.0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The whole process: starting, reading and parsing the drawing, generating,
// checking, estimating and writing, as a user of the command waits for it.
void BM_GenerateCommand(benchmark::State &state)
{
    const QTemporaryDir folder;
    const std::string drawing = (folder.path() + QStringLiteral("/strokes.svg")).toStdString();
    const std::string program = (folder.path() + QStringLiteral("/strokes.gcode")).toStdString();
    std::ofstream(drawing, std::ios::binary) << randomStrokesDrawing(static_cast<int>(state.range(0)));
    double wallSeconds = 0.0;
    ChildUsage usage;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool done = runGenerateCommand(drawing, program, usage);
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!done)
            state.SkipWithError("the command failed");
    }
    state.SetLabel(generateCommand());
    const std::string text = readFile(program);
    const double lines = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
    state.counters["lines"] = lines;
    state.counters["lines_per_s"] = lines * static_cast<double>(state.iterations()) / wallSeconds;
    state.counters["wall_s"] = wallSeconds / static_cast<double>(state.iterations());
    // On a shared machine the process's CPU time says more than its wall time.
    state.counters["cpu_s"] = usage.cpuSeconds / static_cast<double>(state.iterations());
    state.counters["peak_MB"] = usage.peakMegabytes;
}
BENCHMARK(BM_GenerateCommand)
    ->ArgName("random_strokes")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_EstimatorOnTheRunsProgram(benchmark::State &state)
{
    BenchEnvironment &env = environment();
    env.load(0);
    if (env.generate() != rv::gcode::GCodeGenerator::kDone) {
        state.SkipWithError("the run failed");
        return;
    }
    const std::string text = readFile(env.outputPath);
    const rv::gcode::MachineProfile profile = rv::gcode::machineProfileForType(kMachine);
    double total = 0.0;
    for (auto _ : state) {
        rv::gcode::GCodeTimeEstimator estimator(profile, ";  Begin Operation");
        estimator.addText(text);
        total = estimator.estimate().totalTime;
        benchmark::DoNotOptimize(total);
    }
    const double lines = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
    state.counters["lines_per_s"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["estimated_s"] = total;
}
BENCHMARK(BM_EstimatorOnTheRunsProgram)->Unit(benchmark::kMillisecond);

void BM_GenerateStackedCopiesWithHiddenLines(benchmark::State &state)
{
    BenchEnvironment &env = environment();
    const int copies = static_cast<int>(state.range(0));
    env.loadDrawing("stacked " + std::to_string(copies), [copies] { return stackedCopiesDrawing(copies); });
    for (auto _ : state) {
        if (env.generate(true) != rv::gcode::GCodeGenerator::kDone)
            state.SkipWithError("the run failed");
    }
    const std::string text = readFile(env.outputPath);
    state.counters["lines"] = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
}
BENCHMARK(BM_GenerateStackedCopiesWithHiddenLines)
    ->ArgName("copies")
    ->Arg(100)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
