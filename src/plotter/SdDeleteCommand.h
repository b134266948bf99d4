#pragma once

#include <QString>

#include "plotter/QueuedCommand.h"

namespace rv::plotter {

// The request that deletes one card file or folder; path is relative to the
// card root. Over USB files and folders take the same line; a "file not
// found" answer counts as deleted. Callbacks and a validator are the
// caller's to add.
QueuedCommand makeSdDeleteCommand(
    bool isDir, const QString &path, bool overUsb, const QString &ip, int timeoutMs = 5000);

}  // namespace rv::plotter
