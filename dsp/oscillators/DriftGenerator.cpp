/*
 * Steps a random walk and skips ahead through it without smoothing. The period is computed from
 * the rate, so setSampleRate has to come before setParameters.
 */
#include "dsp/oscillators/DriftGenerator.h"

#include <algorithm>
#include <cmath>

void DriftGenerator::setSampleRate (double newRate) noexcept
{
    rate = newRate;
    timeStep = 1.0 / newRate;
    // 50 ms time constant per sample
    smoothing = std::clamp (static_cast<float> (1.0 - std::exp (-1.0 / (newRate * 0.05))), 0.0f, 1.0f);
}

void DriftGenerator::setParameters (float pull, float step, float hz) noexcept
{
    pullBack = pull;
    stepSize = step;
    period = std::max (1, static_cast<int> (rate / std::max (static_cast<double> (hz), 0.001)));
}

void DriftGenerator::step() noexcept
{
    counter = 0;
    // Capping at three deviations bounds each kick.
    const float g = static_cast<float> (std::clamp (gaussian.next(), -3.0, 3.0));
    const float dt = static_cast<float> (timeStep);
    walk = walk - walk * pullBack * dt;
    walk = std::sqrt (dt) * stepSize * g + walk;
}

void DriftGenerator::skip (int n) noexcept
{
    while (n > 0)
    {
        const int untilStep = ticksUntilStep();
        if (n < untilStep)
        {
            counter += n;
            return;
        }
        // With period 64, counter 60 and n 10, 4 ticks reach the step and 6 remain.
        n -= untilStep;
        step();
    }
}

void DriftGenerator::skipTogetherAcrossSteps (DriftGenerator& first, DriftGenerator& second, int n) noexcept
{
    while (n > 0)
    {
        // Stopping at the nearer step keeps the shared draws in order; on a tie, first draws
        // before second.
        const int k = std::min ({n, first.ticksUntilStep(), second.ticksUntilStep()});
        first.skip (k);
        second.skip (k);
        n -= k;
    }
}
