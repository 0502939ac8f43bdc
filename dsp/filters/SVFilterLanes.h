#pragma once

#include <cstdint>

// Up to maxLanes filter blocks that run the state-variable model, stepped side
// by side through one chunk, four lanes per vector: the input gain, the DC
// blocker, the model's step with its two saturators and the output gain of
// R_527C::FilterBlock, in the same operations and the same order per lane, so
// each lane's output is bit for bit what the block's own processChunk gives.
//
// The parameter side (smoothers, coefficients) does not depend on the signal:
// the block works it out first and writes one coefficient set per sample
// (FilterBlock::beginLanes), then run() steps the signals of every lane, then
// each block takes its state back (FilterBlock::endLanes).
//
// Audio thread only; nothing allocates.
class SVFilterLanes
{
public:
    static constexpr int maxLanes = 32;   // two filters per voice, sixteen voices
    static constexpr int maxSamples = 44; // the engine's chunk
    static constexpr int width = 4;       // lanes per vector

    // Which code steps the lanes: the one this processor runs best, or one
    // named (for the tests, which compare each with the scalar block).
    enum class Path
    {
        automatic,
        baseline, // SSE2
        avx2
    };

    // Frees every lane; the next lane handed out is 0.
    void clear() noexcept { used = 0; }
    // A free lane, or -1 when all are taken.
    int takeLane() noexcept { return used < maxLanes ? used++ : -1; }
    int getUsedLanes() const noexcept { return used; }

    // n samples (at most maxSamples, the same for every lane) of every lane taken.
    void run (int n, Path path = Path::automatic) noexcept;

    // Per sample and lane: the signal (in, then out, as the block's double
    // samples) and the model's coefficients for that sample. Coefficients
    // are written only up to the lane's steadyFrom: the later samples use
    // the last ones written.
    alignas (32) double signal[maxSamples][maxLanes];
    alignas (32) double a1[maxSamples][maxLanes];
    alignas (32) double a2[maxSamples][maxLanes];
    alignas (32) double a3[maxSamples][maxLanes];
    alignas (32) double k[maxSamples][maxLanes];

    // Per lane: the model's state, the DC blocker's state and coefficient
    // (single precision values held in double), the input gain and the
    // output chosen (R_527C::FilterMode).
    alignas (32) double ic1[maxLanes];
    alignas (32) double ic2[maxLanes];
    alignas (32) double x[maxLanes];
    alignas (32) double b[maxLanes];
    alignas (32) double l[maxLanes];
    alignas (32) double dcState[maxLanes];
    alignas (32) double dcCoefficient[maxLanes];
    alignas (32) double inputGain[maxLanes];
    alignas (32) int64_t mode[maxLanes];
    int steadyFrom[maxLanes];

private:
    int used = 0;
};

// The two builds of the step, in their own translation units (the second is
// compiled for AVX2). Lanes [0, lanes) with lanes a multiple of width.
namespace SVFilterLanesKernel
{
void runBaseline (SVFilterLanes& lanes, int numLanes, int n) noexcept;
void runAvx2 (SVFilterLanes& lanes, int numLanes, int n) noexcept;
} // namespace SVFilterLanesKernel
