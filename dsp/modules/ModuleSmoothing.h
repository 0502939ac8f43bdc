#pragma once

#include <cmath>

// One-pole coefficients shared by the modules. Computed in double precision
// and stored as float, as the modules keep them.
struct ModuleSmoothing
{
    // Smoothed states closer to 0 than this are stored as 0 (denormal guard).
    static constexpr float flushLimit = 1e-37f;

    // Per-sample coefficient for a time constant of `ms` at `samplesPerMs`.
    static float perSample (double ms, double samplesPerMs) noexcept
    {
        return static_cast<float> (1.0 - std::exp (-1.0 / (ms * samplesPerMs)));
    }

    // Coefficient applied once per block of `blockLength` samples.
    static float perBlock (double ms, double samplesPerMs, int blockLength) noexcept
    {
        return static_cast<float> (1.0 - std::exp (-static_cast<double> (blockLength) / (ms * samplesPerMs)));
    }

    static float flush (float v) noexcept { return std::abs (v) < flushLimit ? 0.0f : v; }
};
