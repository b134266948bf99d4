/*
 * Holds one flag that QML sets and clears; its changes go through setArmed(), so armedChanged
 * fires only on a real change.
 */
#include "app/RvRelaunchRequest.h"

#include <QCoreApplication>
#include <QDebug>

#include "app/RelaunchScheduler.h"

namespace rv::app {

RvRelaunchRequest::RvRelaunchRequest(const QString &program, QObject *parent)
    : QObject(parent)
    , m_program(program)
{ }

bool RvRelaunchRequest::arm()
{
    const QString path = m_program.isEmpty() ? QCoreApplication::applicationFilePath() : m_program;
    if (!isExecutableFile(path)) {
        qWarning().noquote() << QStringLiteral(
            "Restart unavailable: cannot relaunch \"%1\" (not an executable file)")
                                    .arg(path);
        // A refused arm() leaves the flag as it was.
        return false;
    }
    setArmed(true);
    return true;
}

void RvRelaunchRequest::disarm()
{
    setArmed(false);
}

void RvRelaunchRequest::settleQuitFlow(bool appIsQuitting, bool quitPromptOpen)
{
    // With (false, true) the user is still deciding and the relaunch stays armed; only (false,
    // false) drops it.
    if (!appIsQuitting && !quitPromptOpen)
        setArmed(false);
}

void RvRelaunchRequest::setArmed(bool armed)
{
    if (m_armed == armed)
        return;
    m_armed = armed;
    emit armedChanged();
}

}  // namespace rv::app
