/*
 * Keeps the smoother's step size in line with the stored time and rate, recomputing it when either
 * is set, so the order of prepare and setTime does not matter.
 */
#include "dsp/core/ParameterSmoother.h"

#include <algorithm>
#include <cmath>

void ParameterSmoother::prepare (const juce::dsp::ProcessSpec& processSpec) noexcept
{
    spec = processSpec;
    updateCoefficient();
}

void ParameterSmoother::setTime (double t) noexcept
{
    // Zero or a negative time keeps the previous one.
    if (t > 0.0)
        time = t;
    updateCoefficient();
}

void ParameterSmoother::updateCoefficient() noexcept
{
    // The default 0.001 at 88200 Hz gives a step of 0.002.
    const float clamped = static_cast<float> (
        std::min (static_cast<double> (largestTime), std::max (static_cast<double> (epsilon), time)));
    coefficient = static_cast<double> (clamped) * spec.sampleRate / 44100.0;
}
