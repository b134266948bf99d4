#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace rv::app {

// Starts the program again once the process entry has torn the application
// down: the launch happens in the destructor, so the scheduler lives on the
// entry's stack and ends last.
class RelaunchScheduler
{
public:
    using Launcher = std::function<bool(
        const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)>;

    explicit RelaunchScheduler(Launcher launcher);
    ~RelaunchScheduler();
    RelaunchScheduler(const RelaunchScheduler &) = delete;
    RelaunchScheduler &operator=(const RelaunchScheduler &) = delete;

    // Runs right before the launch (releasing what the new process must take over).
    void setBeforeLaunch(std::function<void()> hook);
    bool schedule(
        const QString &program, const QStringList &arguments, const QProcessEnvironment &environment);
    bool isScheduled() const { return m_scheduled; }

private:
    Launcher m_launcher;
    std::function<void()> m_beforeLaunch;
    bool m_scheduled = false;
    QString m_program;
    QStringList m_arguments;
    QProcessEnvironment m_environment;
};

// A path that is not empty and names an existing executable file.
bool isExecutableFile(const QString &path);

// Drops QT_SCALE_FACTOR only when the start-up scale logic placed it there
// (the marker variable is present), so a user's own factor survives.
QProcessEnvironment relaunchEnvironment(QProcessEnvironment environment);

// Starts the program detached; true when it started.
bool relaunchApplication(
    const QString &program, const QStringList &arguments, const QProcessEnvironment &environment);

}  // namespace rv::app
