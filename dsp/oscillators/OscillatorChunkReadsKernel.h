/*
 * Reads a table at four phases at once with linear interpolation and marks each group written in a
 * bit mask. The group loops test a whole group before storing anything, so a refused group leaves
 * its part of out untouched and its bit 0. That test also keeps readInside within the table, since
 * it checks no bounds itself.
 */
#pragma once

// The reads of OscillatorChunkReads, included by its two builds only.
// Internal linkage throughout, as LaneVectors.

#include "dsp/core/LaneVectors.h"
#include "dsp/oscillators/OscillatorChunkReads.h"

namespace
{
static_assert (OscillatorChunkReads::width == laneWidth);

// Below 1.25 (FastTanh::approximantLimit) the sine takes the approximant.
constexpr float tanhLimit = 1.25f;

// Both ends are excluded, and NaN fails both comparisons, so a lane holding 0.0, 1.0 or NaN
// refuses its group.
inline Mask inside (Doubles p) noexcept
{
    return (p > splat (0.0)) & (p < splat (1.0));
}

// Wavetable::readFilled at four phases inside (0, 1), where the fraction is
// the phase itself.
inline Floats readInside (OscillatorChunkReads::Table table, Doubles phase) noexcept
{
    const Doubles position = phase * splat (static_cast<double> (table.length));
    // The position is positive here, so truncating equals taking the floor.
    const Ints index = truncate (position);
    const Doubles f = position - widen (index);
    const Ints after = index + Ints{1, 1, 1, 1};
    const Ints length{table.length, table.length, table.length, table.length};
    // A true comparison is all ones, so its complement clears that lane to 0. With length 8 and
    // phase 0.95 the position is 7.6: index 7, f 0.6, and after is 8, which becomes 0, so samples
    // 7 and 0 are blended.
    const Ints wrapped = after & ~(after == length); // the table start after its end
#if defined(__AVX2__)
    const Floats here = (Floats)_mm_i32gather_ps (table.samples, (__m128i)index, 4);
    const Floats next = (Floats)_mm_i32gather_ps (table.samples, (__m128i)wrapped, 4);
#else
    Floats here, next;
    for (int j = 0; j < laneWidth; ++j)
    {
        here[j] = table.samples[index[j]];
        next[j] = table.samples[wrapped[j]];
    }
#endif
    // Subtracted in float, then interpolated in double and rounded once at the end; another
    // precision at any step could change the low bits.
    const Floats difference = next - here;
    return narrow (widen (here) + widen (difference) * f);
}

inline uint32_t waveGroups (OscillatorChunkReads::Table table, const double* phases, int n, float* out) noexcept
{
    uint32_t done = 0;
    // With n = 10 this visits g = 0 and 4 and leaves samples 8 and 9.
    for (int g = 0; g + laneWidth <= n; g += laneWidth)
    {
        const Doubles phase = load (phases + g);
        if (!allOf (inside (phase)))
            continue;
        storeFloats (out + g, readInside (table, phase));
        done |= 1u << (g / laneWidth);
    }
    return done;
}

inline uint32_t wideWaveGroups (OscillatorChunkReads::Table table, const double* phases, int n, double* out) noexcept
{
    uint32_t done = 0;
    for (int g = 0; g + laneWidth <= n; g += laneWidth)
    {
        const Doubles phase = load (phases + g);
        if (!allOf (inside (phase)))
            continue;
        store (out + g, widen (readInside (table, phase)));
        done |= 1u << (g / laneWidth);
    }
    return done;
}

inline uint32_t sineGroups (OscillatorChunkReads::Table table, const double* phases, int n, float gain,
                            double* out) noexcept
{
    uint32_t done = 0;
    for (int g = 0; g + laneWidth <= n; g += laneWidth)
    {
        const Doubles phase = load (phases + g);
        if (!allOf (inside (phase)))
            continue;
        const Floats x = splatFloat (1.2f) * readInside (table, phase);
        const Doubles v = widen (x);
        // Tested before the store. A table value of 1.1 gives about 1.32, which refuses all four
        // lanes.
        if (!allOf (absolute (v) <= splat (static_cast<double> (tanhLimit))))
            continue;
        // Rounded to float before the gain, which is then applied in float.
        const Floats t = narrow (padeTanh (v));
        store (out + g, widen (-t * splatFloat (gain)));
        done |= 1u << (g / laneWidth);
    }
    return done;
}

inline uint32_t squareGroups (OscillatorChunkReads::Table table, double offset, const double* phases,
                              const float* atPhase, int n, double* out) noexcept
{
    uint32_t done = 0;
    for (int g = 0; g + laneWidth <= n; g += laneWidth)
    {
        const Doubles shifted = load (phases + g) + splat (offset);
        const Mask low = inside (shifted);
        const Mask high = (shifted >= splat (1.0)) & (shifted < splat (2.0));
        // The usual 0..2 without floor; inside [0, 1) already, where the
        // clamp changes nothing.
        const Doubles other = select (low, shifted, shifted - splat (1.0));
        // Phase 0.9 with offset 0.3 gives about 1.2 and reads at 0.2. Phase 0.2 with offset -0.5
        // is in neither range, and a sum of exactly 1.0 becomes 0.0, which the second test
        // refuses.
        if (!allOf (low | high) || !allOf (inside (other)))
            continue;
        store (out + g, widen (-(loadFloats (atPhase + g) - readInside (table, other))));
        done |= 1u << (g / laneWidth);
    }
    return done;
}
} // namespace
