#include "dsp/stk/Noise.h"

#include "platform/WinRandom.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace stk
{
namespace
{
    // Written by fixClockSeed (tests, before they build anything), read whenever
    // a noise is seeded from the clock, on whichever thread builds it.
    std::atomic<uint32_t> fixedClockSeed{0};

    // TAVRO_SEED as a seed, or 0 when it is unset or not a number from 1 up.
    uint32_t environmentSeed() noexcept
    {
        const char* text = std::getenv ("TAVRO_SEED");
        if (text == nullptr || *text == '\0')
            return 0;
        char* end = nullptr;
        errno = 0;
        const unsigned long long value = std::strtoull (text, &end, 10);
        if (errno != 0 || *end != '\0' || *text == '-' || value > std::numeric_limits<uint32_t>::max())
            return 0;
        return static_cast<uint32_t> (value);
    }
} // namespace

Noise::Noise (DSPHost* dspHost, uint32_t seed) : Generator (dspHost)
{
    setSeed (seed);
}

void Noise::setSeed (uint32_t seed)
{
    platform::srand (seed != 0 ? seed : clockSeed());
}

uint32_t Noise::clockSeed() noexcept
{
    if (const uint32_t fixed = fixedClockSeed.load(); fixed != 0)
        return fixed;
    if (const uint32_t given = environmentSeed(); given != 0)
        return given;
    return static_cast<uint32_t> (std::time (nullptr));
}

void Noise::fixClockSeed (uint32_t seed) noexcept
{
    fixedClockSeed.store (seed);
}

double Noise::tick() noexcept
{
    lastFrame[0] = 2.0 * platform::rand() / (platform::randMax + 1.0) - 1.0;
    return lastFrame[0];
}

void Noise::skip (int n) noexcept
{
    if (n <= 0)
        return;
    platform::randSkip (n - 1);
    tick();
}

FrameBuffer& Noise::tick (FrameBuffer& frames, unsigned channel)
{
    const unsigned hop = frames.channels();
    for (size_t i = channel; i < frames.size(); i += hop)
        frames[i] = tick();
    return frames;
}
} // namespace stk
