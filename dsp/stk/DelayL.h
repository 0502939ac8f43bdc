#pragma once

#include "dsp/ParameterSmoother.h"
#include "dsp/stk/Filter.h"

namespace stk
{
// Linear-interpolating delay line. Writing before reading allows delays from 0
// to length - 1. With smoothing on, the delay glides to its target during ticks.
class DelayL : public Filter
{
public:
    DelayL (DSPHost* dspHost, double delay = 0.0, unsigned long maxDelay = 4095);
    ~DelayL() override = default;

    void setDelay (double d);
    void setTargetDelay (double d);
    void setMaximumDelay (unsigned long n);
    void prepare (const juce::dsp::ProcessSpec& processSpec);

    void setSmoothing (bool on) noexcept
    {
        smoothing = on;
        steadyTicks = 0;
    }
    bool isSmoothing() const noexcept { return smoothing; }

    double getDelay() const noexcept { return delay; }
    double getTargetDelay() const noexcept { return targetDelay; }
    unsigned long getMaximumDelay() const noexcept { return static_cast<unsigned long> (inputs.size()) - 1; }
    const ParameterSmoother& getSmoother() const noexcept { return smoother; }

    double tapOut (unsigned long tapDelay) const noexcept;

    double tick (double input);
    FrameBuffer& tick (FrameBuffer& frames, unsigned channel = 0) override;

private:
    double nextOut() noexcept;
    size_t ticksWithSameFraction (double d) const noexcept;

    juce::dsp::ProcessSpec spec{44100.0, 256, 1};
    size_t inPoint = 0;
    size_t outPoint = 0;
    double delay = 0.0;
    double alpha = 0.0;
    double omAlpha = 1.0;
    double nextOutput = 0.0;
    bool doNextOut = true;
    ParameterSmoother smoother;
    bool smoothing = false;
    double targetDelay = 0.0;
    // Ticks left in which a landed glide needs no setDelay (see tick).
    size_t steadyTicks = 0;
};
} // namespace stk
