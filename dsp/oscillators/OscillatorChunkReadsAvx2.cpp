// The AVX2 build of the chunk reads (compiled with -mavx2, without FMA; see
// dsp/CMakeLists.txt). Only called where the processor has AVX2.
#include "dsp/oscillators/OscillatorChunkReadsKernel.h"

namespace OscillatorChunkReadsKernel
{
#if defined(__AVX2__)
uint32_t waveAvx2 (Table table, const double* phases, int n, float* out) noexcept
{
    return waveGroups (table, phases, n, out);
}

uint32_t wideWaveAvx2 (Table table, const double* phases, int n, double* out) noexcept
{
    return wideWaveGroups (table, phases, n, out);
}

uint32_t sineAvx2 (Table table, const double* phases, int n, float gain, double* out) noexcept
{
    return sineGroups (table, phases, n, gain, out);
}

uint32_t squareAvx2 (Table table, double offset, const double* phases, const float* atPhase, int n,
                     double* out) noexcept
{
    return squareGroups (table, offset, phases, atPhase, n, out);
}
#else
// A build without the flag (another architecture) never dispatches here.
uint32_t waveAvx2 (Table table, const double* phases, int n, float* out) noexcept
{
    return waveBaseline (table, phases, n, out);
}

uint32_t wideWaveAvx2 (Table table, const double* phases, int n, double* out) noexcept
{
    return wideWaveBaseline (table, phases, n, out);
}

uint32_t sineAvx2 (Table table, const double* phases, int n, float gain, double* out) noexcept
{
    return sineBaseline (table, phases, n, gain, out);
}

uint32_t squareAvx2 (Table table, double offset, const double* phases, const float* atPhase, int n,
                     double* out) noexcept
{
    return squareBaseline (table, offset, phases, atPhase, n, out);
}
#endif
} // namespace OscillatorChunkReadsKernel
