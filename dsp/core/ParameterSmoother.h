#pragma once

#include <cmath>
#include <juce_dsp/juce_dsp.h>

// Exponential approach to a target. The coefficient is the time setting scaled
// by rate / 44100, so it grows with the sample rate: it is a step size, not a
// time constant in seconds.
class ParameterSmoother
{
public:
    void prepare (const juce::dsp::ProcessSpec& processSpec) noexcept;
    void setTime (double t) noexcept;

    // Inline: every reverb line steps one of these per sample.
    double next (double target) noexcept
    {
        // Landed: the step below would give the target again. (A zero
        // difference means equal values; an infinite target never passes.)
        if (target - current == 0.0)
        {
            current = target;
            return current;
        }
        current = current + (target - current) * coefficient;
        if (std::abs (target - current) < static_cast<double> (epsilon))
            current = target;
        return current;
    }

    double getCurrent() const noexcept { return current; }
    void setCurrent (double value) noexcept { current = value; }
    double getCoefficient() const noexcept { return coefficient; }

    static constexpr float epsilon = 1e-6f;
    static constexpr float largestTime = 0.1f;

private:
    void updateCoefficient() noexcept;

    juce::dsp::ProcessSpec spec{44100.0, 256, 1};
    double current = 0.0;
    double time = 0.001;
    double coefficient = 0.0;
};
