// Run-time checks for the SSE4.1 and AVX2 kernels.
#include "simd_support.h"

namespace lyx::imgtool::simd {

bool have_sse41()
{
    // Initialised explicitly: a first call may come from another library's static constructor.
    static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("sse4.1"));
    return yes;
}

bool have_avx2()
{
    // The check also asks whether the system saves the 256-bit registers.
    static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return yes;
}

} // namespace lyx::imgtool::simd
