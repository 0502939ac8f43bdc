#pragma once

#include <juce_dsp/juce_dsp.h>

// Exponential approach to a target. The coefficient is the time setting scaled
// by rate / 44100, so it grows with the sample rate: it is a step size, not a
// time constant in seconds.
class ParameterSmoother
{
public:
    void prepare (const juce::dsp::ProcessSpec& processSpec) noexcept;
    void setTime (double t) noexcept;

    double next (double target) noexcept;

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
