#pragma once

// What the document benchmarks share: a main that gives the run user folders
// of its own and an application object, and the resident-size figures the
// runs report.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace docbench {

// Adds logging rules (as in QT_LOGGING_RULES) to the run's, for a benchmark
// whose runs log too much. Called at namespace scope, so the rules are in
// place before main builds the application object; returns true.
bool addLoggingRules(const char *rules);

// Registers work to run after the benchmarks and before the application
// object goes: stores that hold a controller drop it here.
void atShutdown(std::function<void()> work);

// One T for the whole run, made on first use (benchmarks that are filtered
// out build nothing) and dropped before the application object goes.
template <typename T> T &runWide()
{
    static std::unique_ptr<T> instance;
    if (!instance) {
        instance = std::make_unique<T>();
        atShutdown([] { instance.reset(); });
    }
    return *instance;
}

// Writes bytes to path; false when the file could not be written whole.
bool writeFile(const QString &path, const QByteArray &bytes);

// Starts a new peak of the resident size, so a run can report its own.
void resetPeakResident();
// The resident size now, and its peak since the last reset, in MB.
double residentMb();
double peakResidentMb();

}  // namespace docbench
