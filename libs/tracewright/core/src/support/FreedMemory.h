#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tracewright::support {

// Hands the pages of freed heap memory back to the system. Work buffers a
// stage frees (many of them in the pool threads' own heaps) otherwise stay
// resident, and the next stage's large blocks, which the allocator maps
// afresh, stack on top of them.
inline void release_freed_memory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace tracewright::support
