/*
 * Counts the processors in the calling thread's affinity mask, falling back to the hardware count.
 */
#include "base/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace rv::base {

unsigned usableCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
    // hardware_concurrency may return 0 when unknown, hence the minimum of 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace rv::base
