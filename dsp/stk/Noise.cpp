#include "dsp/stk/Noise.h"

#include "platform/WinRandom.h"

#include <ctime>

namespace stk
{
Noise::Noise (DSPHost* dspHost, uint32_t seed) : Generator (dspHost)
{
    setSeed (seed);
}

void Noise::setSeed (uint32_t seed)
{
    if (seed == 0)
        platform::srand (static_cast<uint32_t> (std::time (nullptr)));
    else
        platform::srand (seed);
}

double Noise::tick() noexcept
{
    lastFrame[0] = 2.0 * platform::rand() / (platform::randMax + 1.0) - 1.0;
    return lastFrame[0];
}

FrameBuffer& Noise::tick (FrameBuffer& frames, unsigned channel)
{
    const unsigned hop = frames.channels();
    for (size_t i = channel; i < frames.size(); i += hop)
        frames[i] = tick();
    return frames;
}
} // namespace stk
