#include "platform/WinRandom.h"

namespace platform
{
namespace
{
    thread_local uint32_t randomState = 1;
}

int rand() noexcept
{
    // The Microsoft C runtime's linear congruential generator; bits 16..30.
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int> ((randomState >> 16) & 0x7fffu);
}

void randFill (int* values, int n) noexcept
{
    uint32_t state = randomState;
    for (int i = 0; i < n; ++i)
    {
        state = state * 214013u + 2531011u;
        values[i] = static_cast<int> ((state >> 16) & 0x7fffu);
    }
    randomState = state;
}

void srand (uint32_t seed) noexcept
{
    randomState = seed;
}
} // namespace platform
