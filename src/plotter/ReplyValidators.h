#pragma once

#include "plotter/QueuedCommand.h"

namespace rv::plotter {

// Judges the controller's HTTP replies that came without a network error.
// All three ignore the HTTP status.

// The "/command" dispatch of a controller command: an empty body or "ok".
QueuedCommand::Validator nonEspDispatchValidator();
// A card delete: JSON whose "status" ends with " deleted".
QueuedCommand::Validator sdDeleteValidator();
// A controller setting write: exactly "ok".
QueuedCommand::Validator espOkValidator();

// The reasons the link itself cancels the HTTP queue with: a command cut by
// one of them failed for no fault of the plotter and is not reported.
bool isQuietCancellation(const QString &reason);

}  // namespace rv::plotter
