#pragma once

#include "text/TextEngineExecutor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

// Turns the event loop until the text-engine executor has nothing left and a
// few more turns brought nothing new (a job may post work for the next turn).
inline void runExecutorUntilIdle()
{
    const QDeadlineTimer deadline(5000);
    int quietTurns = 0;
    while (quietTurns < 3 && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        quietTurns = rv::text::TextEngineExecutor::instance().pendingJobCount() == 0 ? quietTurns + 1 : 0;
    }
}
