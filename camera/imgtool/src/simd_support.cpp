// Run-time checks for the SSE4.1, AVX2 and AVX-512 kernels.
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

bool have_avx512()
{
    // As for AVX2, the checks include the system's saving of the 512-bit and mask registers.
    static const bool yes = (__builtin_cpu_init(),
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
            && __builtin_cpu_supports("avx512vbmi"));
    return yes;
}

bool amd_cores()
{
    static const bool yes = (__builtin_cpu_init(), __builtin_cpu_is("amd"));
    return yes;
}

} // namespace lyx::imgtool::simd
