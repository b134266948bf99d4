#include "app/RelaunchScheduler.h"

#include <QDebug>
#include <QFileInfo>
#include <QProcess>

#include <utility>

#include "settings/UiScaleStartup.h"

namespace rv::app {

RelaunchScheduler::RelaunchScheduler(Launcher launcher)
    : m_launcher(std::move(launcher))
{ }

RelaunchScheduler::~RelaunchScheduler()
{
    if (!m_scheduled)
        return;
    if (m_beforeLaunch)
        m_beforeLaunch();
    if (!m_launcher || !m_launcher(m_program, m_arguments, m_environment))
        qWarning().noquote() << QStringLiteral("Relaunch failed to start \"%1\"").arg(m_program);
}

void RelaunchScheduler::setBeforeLaunch(std::function<void()> hook)
{
    m_beforeLaunch = std::move(hook);
}

bool RelaunchScheduler::schedule(
    const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    qInfo().noquote() << "Relaunch: scheduling" << program;
    if (!isExecutableFile(program)) {
        qWarning().noquote() << "Relaunch: not scheduled," << program << "is not an executable file";
        return false;
    }
    m_program = program;
    m_arguments = arguments;
    m_environment = environment;
    m_scheduled = true;
    return true;
}

bool isExecutableFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QProcessEnvironment relaunchEnvironment(QProcessEnvironment environment)
{
    const QString marker = QLatin1String(rv::settings::kUiScaleMarkerEnv);
    if (environment.contains(marker)) {
        environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
        environment.remove(marker);
    }
    return environment;
}

bool relaunchApplication(
    const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    return process.startDetached();
}

}  // namespace rv::app
