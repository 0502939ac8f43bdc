/*
 * Seeds each generator from a process-wide count and keeps its state between the map's fixed
 * points from block to block.
 */
#include "dsp/modules/NoiseGenerator.h"

#include <atomic>

namespace
{
constexpr double stateLow = 1e-16;
constexpr double stateHigh = 0.9999999999999999;

// Process-wide count of constructed generators; seeds each one.
std::atomic<int32_t> generatorCount{0};
} // namespace

NoiseGenerator::NoiseGenerator() noexcept
{
    const int32_t k = ++generatorCount;
    const float start = static_cast<float> (k) / 1000.0f;
    // Count 5 starts at 0.005; from 1001 upward the start is 0.1.
    x = start > 1.0f ? 0.1 : static_cast<double> (start);
}

int32_t NoiseGenerator::constructed() noexcept
{
    return generatorCount.load();
}

void NoiseGenerator::restartCount() noexcept
{
    generatorCount.store (0);
}

void NoiseGenerator::limit() noexcept
{
    if (x < stateLow)
        x = stateLow;
    else if (x > stateHigh)
        x = stateHigh;
}
