/*
 * Asks the processor about AVX2 on the first call and keeps the answer; non-x86 builds return
 * false.
 */
#include "dsp/core/CpuFeatures.h"

bool CpuFeatures::hasAvx2() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool present = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
    return present;
#else
    return false;
#endif
}
