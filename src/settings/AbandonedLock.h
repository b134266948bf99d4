#pragma once

#include <QString>

namespace rv {

// Removes the lock file at lockPath when no live process can own it: it is
// empty or unreadable (its writer died between creating and filling it), or
// it names a process of this host that no longer runs. A lock being written
// this very moment is left alone for a short grace period.
void removeAbandonedLock(const QString &lockPath);

}  // namespace rv
