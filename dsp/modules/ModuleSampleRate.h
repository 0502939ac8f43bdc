#pragma once

#include <algorithm>

// Processing rates the LFO and the noise section accept. A host rate of 0 or
// close to it would give the noise an empty segment and the LFO an infinite
// time step (NaN table indexes); far above any real rate the noise buffers
// would overflow their index type. The processor refuses such rates too; the
// modules clamp so that they can never read outside a buffer.
struct ModuleSampleRate
{
    static constexpr double minimum = 1000.0;    // Hz
    static constexpr double maximum = 3072000.0; // Hz: 768 kHz times four-fold oversampling
    static constexpr double fallback = 44100.0;  // Hz, for a rate that is not a number

    static double clamp (double rate) noexcept
    {
        if (!(rate == rate))
            return fallback;
        return std::clamp (rate, minimum, maximum);
    }
};
