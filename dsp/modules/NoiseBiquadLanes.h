#pragma once

#include <cstdint>

// The noise section's per-voice filters stepped side by side, four voices per
// vector: the white noise's shelf with its DC blocker, and the output's
// low-pass into high-pass with the level applied. Each lane repeats the
// section's scalar operations in the same order and precision (no fused
// multiply-add in either build), so a lane's output is bit for bit what the
// voice's own loop gives.
//
// Every lane reads and writes its own buffers through pointers; the caller
// fills the lanes, runs them, and takes the states back. Audio thread only;
// nothing allocates.
class NoiseBiquadLanes
{
public:
    static constexpr int maxLanes = 16; // one per voice
    static constexpr int width = 4;     // lanes per vector

    enum class Path
    {
        automatic, // a lane alone runs from locals, more go side by side (AVX2 where present)
        scalar,    // one lane after another, as the section ran before the lanes
        baseline,  // SSE2
        avx2
    };

    // b0, b1, b2, a1, a2 (a0 = 1) and x1, x2, y1, y2 of one biquad per lane.
    struct Stage
    {
        alignas (32) double b0[maxLanes];
        alignas (32) double b1[maxLanes];
        alignas (32) double b2[maxLanes];
        alignas (32) double a1[maxLanes];
        alignas (32) double a2[maxLanes];
        alignas (32) double x1[maxLanes];
        alignas (32) double x2[maxLanes];
        alignas (32) double y1[maxLanes];
        alignas (32) double y2[maxLanes];
    };

    void clear() noexcept { used = 0; }
    // A free lane, or -1 when all are taken.
    int takeLane() noexcept { return used < maxLanes ? used++ : -1; }
    int getUsedLanes() const noexcept { return used; }

    // y = shelf(x); dc = dcA dc + dcOneMinusA y; out = y - dc, in place on
    // samples[lane], n samples.
    void runShelf (int n, double dcA, double dcOneMinusA, Path path = Path::automatic) noexcept;
    // out[lane] = float (high (low (source[lane]))) x gain x level, n samples.
    void runOutput (int n, Path path = Path::automatic) noexcept;

    Stage first{}, second{}; // the shelf uses only the first
    alignas (32) double dc[maxLanes]{};
    alignas (16) float gain[maxLanes]{};
    alignas (16) float level[maxLanes]{};
    double* samples[maxLanes]{};      // the shelf's buffer
    const double* source[maxLanes]{}; // the output's input
    float* out[maxLanes]{};

private:
    // The spare lanes of the last vector: a stopped filter reading the
    // group's first lane and writing nowhere.
    int padLanes() noexcept;
    void shelfScalar (int n, double dcA, double dcOneMinusA) noexcept;
    void outputScalar (int n) noexcept;
    // Lane 0 alone, its filters in locals and no padding beside it.
    void shelfOne (int n, double dcA, double dcOneMinusA) noexcept;
    void outputOne (int n) noexcept;

    int used = 0;
};

// The two builds of the step (the second compiled for AVX2). Lanes
// [0, numLanes), a multiple of width, of which the first `used` are written.
namespace NoiseBiquadLanesKernel
{
void shelfBaseline (NoiseBiquadLanes& lanes, int numLanes, int n, double dcA, double dcOneMinusA) noexcept;
void shelfAvx2 (NoiseBiquadLanes& lanes, int numLanes, int n, double dcA, double dcOneMinusA) noexcept;
void outputBaseline (NoiseBiquadLanes& lanes, int numLanes, int n) noexcept;
void outputAvx2 (NoiseBiquadLanes& lanes, int numLanes, int n) noexcept;
} // namespace NoiseBiquadLanesKernel
