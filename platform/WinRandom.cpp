#include "platform/WinRandom.h"

#include <algorithm>

namespace platform
{
namespace
{
    thread_local uint32_t randomState = 1;

    constexpr uint32_t multiplier = 214013u;
    constexpr uint32_t increment = 2531011u;

    // The generator taken `steps` steps at once: state -> m state + c.
    struct Jump
    {
        uint32_t m = 1u, c = 0u;
    };

    constexpr Jump jumpOf (int steps) noexcept
    {
        Jump j;
        for (int k = 0; k < steps; ++k)
            j = {j.m * multiplier, j.c * multiplier + increment};
        return j;
    }

    constexpr Jump jumps[4] = {jumpOf (1), jumpOf (2), jumpOf (3), jumpOf (4)};

    constexpr int drawFrom (uint32_t state) noexcept
    {
        return static_cast<int> ((state >> 16) & 0x7fffu);
    }
} // namespace

int rand() noexcept
{
    // The Microsoft C runtime's linear congruential generator; bits 16..30.
    randomState = randomState * multiplier + increment;
    return drawFrom (randomState);
}

void randFill (int* values, int n) noexcept
{
    // Four draws at a time, each straight from the state before the four, so
    // that the multiplications do not wait for one another.
    uint32_t state = randomState;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        for (int k = 0; k < 4; ++k)
            values[i + k] = drawFrom (jumps[k].m * state + jumps[k].c);
        state = jumps[3].m * state + jumps[3].c;
    }
    for (; i < n; ++i)
    {
        state = state * multiplier + increment;
        values[i] = drawFrom (state);
    }
    randomState = state;
}

void randSkip (int n) noexcept
{
    // The n-step jump by repeated squaring of the one-step map; all of it
    // modulo 2^32, as the steps themselves are.
    Jump total;
    Jump power = jumps[0];
    for (auto k = static_cast<uint32_t> (std::max (0, n)); k != 0; k >>= 1)
    {
        if ((k & 1u) != 0)
            total = {power.m * total.m, power.m * total.c + power.c};
        power = {power.m * power.m, power.m * power.c + power.c};
    }
    randomState = total.m * randomState + total.c;
}

void srand (uint32_t seed) noexcept
{
    randomState = seed;
}
} // namespace platform
