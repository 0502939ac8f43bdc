/*
 * Picks the baseline or AVX2 build for each chunk read and holds the baseline build itself. The
 * four public calls clamp n, reduce the SubTable to a pointer and length, and pass the kernel's
 * group mask back unchanged.
 */
#include "dsp/oscillators/OscillatorChunkReads.h"

#include "dsp/core/CpuFeatures.h"
#include "dsp/oscillators/OscillatorChunkReadsKernel.h"

#include <algorithm>

namespace
{
// Naming avx2 is a request, not a guarantee: on a processor without it the baseline runs, so a
// comparison of the two paths there compares the baseline with itself.
bool useAvx2 (OscillatorChunkReads::Path path) noexcept
{
    return path != OscillatorChunkReads::Path::baseline && CpuFeatures::hasAvx2();
}

OscillatorChunkReads::Table tableOf (const SubTable& t) noexcept
{
    // Only borrows the samples, so the SubTable must keep them in place until the read returns.
    return {t.samples.get(), t.length};
}

int limited (int n) noexcept
{
    // The mask has 32 bits, and a 33rd group would shift by the full width of uint32_t, which is
    // undefined. An n of 130 reads 128 samples and reports nothing for the last two; a negative n
    // becomes 0 and gives an empty mask.
    return std::clamp (n, 0, OscillatorChunkReads::maxSamples);
}
} // namespace

uint32_t OscillatorChunkReads::wave (const SubTable& table, const double* phases, int n, float* out, Path path) noexcept
{
    n = limited (n);
    return useAvx2 (path) ? OscillatorChunkReadsKernel::waveAvx2 (tableOf (table), phases, n, out)
                          : OscillatorChunkReadsKernel::waveBaseline (tableOf (table), phases, n, out);
}

uint32_t OscillatorChunkReads::wideWave (const SubTable& table, const double* phases, int n, double* out,
                                         Path path) noexcept
{
    n = limited (n);
    return useAvx2 (path) ? OscillatorChunkReadsKernel::wideWaveAvx2 (tableOf (table), phases, n, out)
                          : OscillatorChunkReadsKernel::wideWaveBaseline (tableOf (table), phases, n, out);
}

uint32_t OscillatorChunkReads::sine (const SubTable& table, const double* phases, int n, float gain, double* out,
                                     Path path) noexcept
{
    n = limited (n);
    return useAvx2 (path) ? OscillatorChunkReadsKernel::sineAvx2 (tableOf (table), phases, n, gain, out)
                          : OscillatorChunkReadsKernel::sineBaseline (tableOf (table), phases, n, gain, out);
}

uint32_t OscillatorChunkReads::square (const SubTable& table, double offset, const double* phases, const float* atPhase,
                                       int n, double* out, Path path) noexcept
{
    // n counts the values in both phases and atPhase, so the one clamp covers both.
    n = limited (n);
    return useAvx2 (path)
               ? OscillatorChunkReadsKernel::squareAvx2 (tableOf (table), offset, phases, atPhase, n, out)
               : OscillatorChunkReadsKernel::squareBaseline (tableOf (table), offset, phases, atPhase, n, out);
}

namespace OscillatorChunkReadsKernel
{
uint32_t waveBaseline (Table table, const double* phases, int n, float* out) noexcept
{
    // Internal linkage gives this file its own copy of waveGroups, built with this file's flags,
    // so the linker cannot swap in the AVX2 one.
    return waveGroups (table, phases, n, out);
}

uint32_t wideWaveBaseline (Table table, const double* phases, int n, double* out) noexcept
{
    return wideWaveGroups (table, phases, n, out);
}

uint32_t sineBaseline (Table table, const double* phases, int n, float gain, double* out) noexcept
{
    return sineGroups (table, phases, n, gain, out);
}

uint32_t squareBaseline (Table table, double offset, const double* phases, const float* atPhase, int n,
                         double* out) noexcept
{
    return squareGroups (table, offset, phases, atPhase, n, out);
}
} // namespace OscillatorChunkReadsKernel
