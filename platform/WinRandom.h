#pragma once

#include <cstdint>

// Our formulas divide rand() by 32767: they assume the Windows C
// library's 15-bit generator, not glibc's. This is that generator, with its
// per-thread state and its default seed of 1, so that sounds built on it
// match across platforms and tests can seed it for repeatable audio.
namespace platform
{
static constexpr int randMax = 32767;

// 0..32767 from this thread's generator.
int rand() noexcept;

// n draws of rand() in a row, for per-sample loops: the same values, one
// look-up of the thread's state.
void randFill (int* values, int n) noexcept;

// n draws of rand() whose values nobody reads: the state moves on as they
// would move it, in a few steps whatever n is.
void randSkip (int n) noexcept;

// Seeds this thread's generator.
void srand (uint32_t seed) noexcept;
} // namespace platform
