#pragma once

#include <QUrl>

#include "plotter/QueuedCommand.h"

// A queued HTTP GET of one absolute URL.
inline rv::plotter::QueuedCommand httpGet(const QUrl &url)
{
    rv::plotter::QueuedCommand command;
    command.payload = rv::plotter::HttpGetPayload {url};
    return command;
}
