/*
 * Runs the document benchmarks in a temporary home with a Qt application object, and gives them
 * helpers for files and for memory figures read from Linux's /proc. Logging rules and shutdown
 * work gather in function-local statics: rules must be added before main sets QT_LOGGING_RULES,
 * while work may still be added during the runs. main carries out that work and shuts the session
 * cache down while the application object still exists.
 */
#include "DocumentBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <vector>

#include "document/SessionCache.h"

using rv::document::SessionCache;

namespace docbench {

namespace {

std::vector<std::function<void()>> &shutdownWork()
{
    static std::vector<std::function<void()>> work;
    return work;
}

// Kilobytes from a line of /proc/self/status ("VmHWM:", "VmRSS:").
double statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // From "VmRSS:   20480 kB" the field name is cut, trimming leaves "20480 kB", and the
        // first word gives 20480.
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toDouble();
    }
    return 0.0;
}

// Built on first use, so initialisers in other source files can add to it whatever order they run
// in.
QByteArray &extraLoggingRules()
{
    static QByteArray rules;
    return rules;
}

}  // namespace

bool addLoggingRules(const char *rules)
{
    extraLoggingRules() += QByteArray(";") + rules;
    return true;
}

void atShutdown(std::function<void()> work)
{
    shutdownWork().push_back(std::move(work));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 sets the kernel's VmHWM back to the current resident size; if the file can't be
    // opened, the earlier peak stays.
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double residentMb()
{
    return statusKb("VmRSS:") / 1024.0;
}

double peakResidentMb()
{
    return statusKb("VmHWM:") / 1024.0;
}

}  // namespace docbench

int main(int argc, char **argv)
{
    // The runs write settings, session folders and page caches: never the user's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    // The folder is the user's alone (0700), as the runtime folder must be.
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    // Per-page timing lines would swamp the report.
    qputenv("QT_LOGGING_RULES", "rivvel.svg.info=false" + docbench::extraLoggingRules());
    // A display or platform that the caller has set wins; this must be settled before the
    // application object loads its platform plugin.
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Rich-text documents are read through Qt's GUI text classes.
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Rivvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Rivvel Vantor Bench"));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs in the order of registration. Work must not register more work, as growing the vector
    // would invalidate this loop.
    for (const auto &work : docbench::shutdownWork())
        work();
    SessionCache::shutdown();
    return 0;
}
