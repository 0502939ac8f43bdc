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

    // The coefficients the level stages and amplifiers glide with: 2 ms and
    // 10 ms per sample, 10 ms per block.
    struct Coefficients
    {
        float perSample2ms = 1.0f, perSample10ms = 1.0f, perBlock10ms = 1.0f;

        void update (double sampleRate, int blockLength) noexcept
        {
            const double samplesPerMs = sampleRate / 1000.0;
            perSample2ms = perSample (2.0, samplesPerMs);
            perSample10ms = perSample (10.0, samplesPerMs);
            perBlock10ms = perBlock (10.0, samplesPerMs, blockLength < 1 ? 1 : blockLength);
        }
    };
};
