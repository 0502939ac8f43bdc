#pragma once

namespace juce
{
class Random;
}

// Standard normal values by the Box-Muller method, in pairs: every second call
// returns the value cached by the one before. The uniforms come from a
// generator owned elsewhere (the oscillator section's).
class GaussianSource
{
public:
    explicit GaussianSource (juce::Random& uniformSource) noexcept : random (&uniformSource) {}

    double next() noexcept;

private:
    juce::Random* random;
    double cached = 0.0;
    bool hasCached = false;
};
