#pragma once

#include "dsp/oscillators/GaussianSource.h"

// A slow random walk pulled back towards 0, stepped every `period` samples
// and smoothed with a 50 ms one-pole in between (analogue pitch or level
// drift). Audio thread; never allocates.
class DriftGenerator
{
public:
    explicit DriftGenerator (juce::Random& uniformSource) noexcept : gaussian (uniformSource) {}

    void setSampleRate (double rate) noexcept;

    // pull: pull-back towards 0 per second; step: walk step per sqrt(second);
    // hz: how often the walk takes a step.
    void setParameters (float pull, float step, float hz) noexcept;

    // Inline: each oscillator section steps two of these per sample.
    float tick() noexcept
    {
        if (++counter >= period)
            step();
        output = output + (walk - output) * smoothing;
        return output;
    }

    float getOutput() const noexcept { return output; }
    float getWalk() const noexcept { return walk; }
    int getPeriod() const noexcept { return period; }

private:
    void step() noexcept;

    GaussianSource gaussian;
    double rate = 44100.0;
    double timeStep = 1.0 / 44100.0;
    float pullBack = 0.5f;
    float stepSize = 0.01f;
    float walk = 0.0f;
    float output = 0.0f;
    float smoothing = 0.001f;
    int counter = 0;
    int period = 64;
};
