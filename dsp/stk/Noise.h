#pragma once

#include "dsp/stk/Generator.h"

#include <cstdint>

namespace stk
{
// White noise in -1..1 from the C library's 15-bit generator.
class Noise : public Generator
{
public:
    // A seed of 0 seeds from the clock (see clockSeed).
    explicit Noise (DSPHost* dspHost, uint32_t seed = 0);

    // Seeds the calling thread's generator, the one tick draws from.
    void setSeed (uint32_t seed);

    // What a seed of 0 stands for: the time in seconds, so that instances
    // differ from run to run. Tests and offline renders that must repeat
    // exactly replace it for the whole process with a fixed seed, set by
    // fixClockSeed or else given in the environment as TAVRO_SEED (a number
    // from 1 to 4294967295; tavro-host --seed sets it before it loads the
    // plug-in). fixClockSeed (0) lifts the fixed seed again.
    static uint32_t clockSeed() noexcept;
    static void fixClockSeed (uint32_t seed) noexcept;

    double tick() noexcept;
    // n ticks whose values are not read, but for the last (lastOut).
    void skip (int n) noexcept;
    FrameBuffer& tick (FrameBuffer& frames, unsigned channel = 0) override;
};
} // namespace stk
