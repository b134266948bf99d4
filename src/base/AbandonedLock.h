#pragma once

#include <QString>

namespace rv::base {

// Removes the lock file at lockPath when no live process can own it: it is
// empty or unreadable (its writer died between creating and filling it), or
// it names a process of this host that no longer runs. A lock that a live
// process is still filling is left alone.
void removeAbandonedLock(const QString &lockPath);

}  // namespace rv::base
