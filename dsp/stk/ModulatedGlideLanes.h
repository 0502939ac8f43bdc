#pragma once

#include <cstddef>

namespace stk
{
// The plate's four modulated all-pass glides through silence, one lane each,
// stepped side by side in one vector: per step a sine modulator's table read
// (SineWave::tick), the target it gives (centre plus depth times the read,
// rounded to float) and the glide's step towards it (ParameterSmoother::next).
// Each lane is a serial chain; the vector runs the four in the time of one.
// Every operation is the scalar one in the same order and precision (no
// multiply-add is fused in either build), so every time and glide is bit for
// bit what the scalar steps give.
//
// Audio thread only; nothing allocates.
class ModulatedGlideLanes
{
public:
    static constexpr int width = 4;

    // Which code steps the lanes: the one this processor runs best, or one
    // named (for the tests, which compare each with the scalar steps).
    enum class Path
    {
        automatic,
        baseline, // SSE2
        avx2
    };

    struct Lanes
    {
        // The modulators' read positions and steps, in table samples.
        double time[width];
        double rate[width];
        // The delays the modulation is centred on, in samples.
        double centre[width];
        // The glides' values and coefficients (ParameterSmoother's current and coefficient).
        double glide[width];
        double coefficient[width];
    };

    // n steps of every lane, reading the 2049-point SineWave table.
    static void step (Lanes& lanes, double depth, const double* table, size_t n, Path path = Path::automatic) noexcept;

    // SineWave's and ParameterSmoother's constants, here so that the kernels
    // include nothing with inline functions of outside linkage (an AVX2
    // build of one could be the copy the linker keeps).
    static constexpr double tableSize = 2048.0;
    static constexpr double settleDistance = static_cast<double> (1e-6f);
};

// The two builds of the steps (the second compiled for AVX2).
namespace ModulatedGlideLanesKernel
{
    void stepBaseline (ModulatedGlideLanes::Lanes& lanes, double depth, const double* table, size_t n) noexcept;
    void stepAvx2 (ModulatedGlideLanes::Lanes& lanes, double depth, const double* table, size_t n) noexcept;
} // namespace ModulatedGlideLanesKernel
} // namespace stk
