#pragma once

#include <cmath>

// One-pole smoothing as the modules and the engine's units do it: the
// coefficient computed in double precision and kept as float, and the flush
// that stores a decayed state as 0.
struct Smoothing
{
    // Smoothed states closer to 0 than this are stored as 0 (denormal guard).
    static constexpr float flushLimit = 1e-37f;

    // The coefficient of a one-pole with a time constant of `ms` at
    // `samplesPerMs`, applied once every `steps` samples: 1 - e^(-steps / (ms x samplesPerMs)).
    static float onePole (double ms, double samplesPerMs, double steps = 1.0) noexcept
    {
        return static_cast<float> (1.0 - std::exp (-steps / (ms * samplesPerMs)));
    }

    static float flush (float v) noexcept { return std::abs (v) < flushLimit ? 0.0f : v; }
};
