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

    // n ticks whose output nobody reads (drift off): the walk steps exactly
    // where n ticks would step it, with the same draws from the shared
    // generator, but the smoothed output is not worked out and keeps its value.
    void skip (int n) noexcept;
    // Ticks up to and including the next step of the walk.
    int ticksUntilStep() const noexcept { return counter < period ? period - counter : 1; }
    // n skipped ticks of two generators that draw from one source, their steps
    // taken in the order per-sample ticks of first, then second, would take them.
    static void skipTogether (DriftGenerator& first, DriftGenerator& second, int n) noexcept
    {
        // Inline for the common case, a chunk between two steps.
        if (n < first.ticksUntilStep() && n < second.ticksUntilStep())
        {
            first.counter += n;
            second.counter += n;
        }
        else
            skipTogetherAcrossSteps (first, second, n);
    }

    float getOutput() const noexcept { return output; }
    float getWalk() const noexcept { return walk; }
    int getPeriod() const noexcept { return period; }

private:
    void step() noexcept;
    static void skipTogetherAcrossSteps (DriftGenerator& first, DriftGenerator& second, int n) noexcept;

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
