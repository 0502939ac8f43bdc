#pragma once

#include "dsp/oscillators/SubTable.h"

#include <cstdint>

// The oscillator section's chunk path reads its waves at phases worked out
// beforehand, so the reads of four samples can go side by side. Each lane
// repeats the operations of Wavetable::readFilled, WTableOsc::tickSquareAt
// and FastTanh::tanh in the same order and precision (no multiply-add is
// fused in either build), so every sample is bit for bit the scalar read.
//
// Only groups of four on the usual path are read: all phases inside (0, 1)
// (and the shifted square phases inside (0, 2)), every sine argument inside
// FastTanh's approximant. Each call returns one bit per group of four
// (bit g for samples 4g to 4g + 3) that it wrote; the caller reads the other
// samples, and the tail short of a whole group, the scalar way.
//
// Audio thread only; nothing allocates.
class OscillatorChunkReads
{
public:
    static constexpr int maxSamples = 128; // 32 groups, one bit each
    static constexpr int width = 4;

    // Which build reads: the one this processor runs best, or one named (for
    // the tests, which compare each with the scalar reads).
    enum class Path
    {
        automatic,
        baseline, // SSE2
        avx2
    };

    // out[i] = readFilled (table, phases[i]).
    static uint32_t wave (const SubTable& table, const double* phases, int n, float* out,
                          Path path = Path::automatic) noexcept;
    // The same, widened to double.
    static uint32_t wideWave (const SubTable& table, const double* phases, int n, double* out,
                              Path path = Path::automatic) noexcept;
    // out[i] = -tanh (1.2 readFilled (table, phases[i])) x gain.
    static uint32_t sine (const SubTable& table, const double* phases, int n, float gain, double* out,
                          Path path = Path::automatic) noexcept;
    // out[i] = -(atPhase[i] - readFilled (table, other phase)), the square of
    // a width offset in cycles (within -1..1) over the table's wave read at
    // phases[i] as atPhase[i].
    static uint32_t square (const SubTable& table, double offset, const double* phases, const float* atPhase, int n,
                            double* out, Path path = Path::automatic) noexcept;

    // The reads with the table given as its samples and length.
    struct Table
    {
        const float* samples;
        int length;
    };
};

// The two builds of the reads (the second compiled for AVX2). n at most
// maxSamples; only whole groups are read.
namespace OscillatorChunkReadsKernel
{
using Table = OscillatorChunkReads::Table;
uint32_t waveBaseline (Table table, const double* phases, int n, float* out) noexcept;
uint32_t waveAvx2 (Table table, const double* phases, int n, float* out) noexcept;
uint32_t wideWaveBaseline (Table table, const double* phases, int n, double* out) noexcept;
uint32_t wideWaveAvx2 (Table table, const double* phases, int n, double* out) noexcept;
uint32_t sineBaseline (Table table, const double* phases, int n, float gain, double* out) noexcept;
uint32_t sineAvx2 (Table table, const double* phases, int n, float gain, double* out) noexcept;
uint32_t squareBaseline (Table table, double offset, const double* phases, const float* atPhase, int n,
                         double* out) noexcept;
uint32_t squareAvx2 (Table table, double offset, const double* phases, const float* atPhase, int n,
                     double* out) noexcept;
} // namespace OscillatorChunkReadsKernel
