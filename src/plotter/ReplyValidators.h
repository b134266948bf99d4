#pragma once

#include "plotter/QueuedCommand.h"

namespace rvsvg {

// Judges the controller's HTTP replies that came without a network error.
// All three ignore the HTTP status.

// The "/command" dispatch of a controller command: an empty body or "ok".
QueuedCommand::Validator nonEspDispatchValidator();
// A card delete: JSON whose "status" ends with " deleted".
QueuedCommand::Validator sdDeleteValidator();
// A controller setting write: exactly "ok".
QueuedCommand::Validator espOkValidator();

}  // namespace rvsvg
