#pragma once

// The cores the calling thread may run on (a pinned process's threads inherit
// its mask), which a pinned or confined process has fewer of than the
// machine: threads beyond them only take turns. A control group's CPU quota
// is not counted.
namespace rv::base {

unsigned usableCores();

}  // namespace rv::base
