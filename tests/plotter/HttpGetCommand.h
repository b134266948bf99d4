#pragma once

#include <QUrl>

#include "plotter/QueuedCommand.h"

// A queued HTTP GET of one absolute URL.
inline QueuedCommand httpGet(const QUrl &url)
{
    QueuedCommand command;
    command.payload = HttpGetPayload {url};
    return command;
}
