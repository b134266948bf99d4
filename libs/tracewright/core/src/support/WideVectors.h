#pragma once

// Kernels written on the compiler's vector types can be built twice: for the
// baseline processor and, marked RV_WIDE_VECTORS, for one with 256-bit
// vectors (AVX2, without fused multiply-add). Either build does the same
// IEEE operations lane by lane, so both give the same bits; the wide one does
// them twice as many at a time.

#if defined(__x86_64__) && defined(__GNUC__)
#define RV_WIDE_VECTORS __attribute__((target("avx2")))
#else
#define RV_WIDE_VECTORS
#endif

namespace tracewright::support {

// Whether the RV_WIDE_VECTORS build of a kernel may run here.
inline bool has_wide_vectors()
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
#else
    return false;
#endif
}

}  // namespace tracewright::support
