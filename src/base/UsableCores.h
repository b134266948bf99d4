#pragma once

// The cores this process may run on, which a pinned or confined process has
// fewer of than the machine: threads beyond them only take turns.
namespace rv::base {

unsigned usableCores();

}  // namespace rv::base
