#pragma once

#include "dsp/stk/Generator.h"

#include <cstdint>

namespace stk
{
// White noise in -1..1 from the C library's 15-bit generator.
class Noise : public Generator
{
public:
    // A seed of 0 seeds from the clock.
    explicit Noise (DSPHost* dspHost, uint32_t seed = 0);

    void setSeed (uint32_t seed);

    double tick() noexcept;
    FrameBuffer& tick (FrameBuffer& frames, unsigned channel = 0) override;
};
} // namespace stk
