#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tracewright::support {

// Hands the pages of freed heap memory back to the system. Work buffers
// freed in the pool threads' own heaps otherwise stay resident, and large
// blocks made afterwards, which the allocator maps afresh, stack on top of
// them. Memory used again after this faults its pages in anew: worth it
// only after a large release.
inline void release_freed_memory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace tracewright::support
