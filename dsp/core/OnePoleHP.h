/*
 * Keeps its coefficient and state in the low-pass member, to which the setters and getters
 * forward.
 */
#pragma once

#include "dsp/core/OnePoleLP.h"

// One-pole high-pass: the input minus the low-pass state of the same step.
class OnePoleHP : public stk::DSPClient
{
public:
    explicit OnePoleHP (DSPHost* dspHost) noexcept : stk::DSPClient (dspHost), lowPass (dspHost) {}

    void setCutoff (double frequency, double rate) noexcept { lowPass.setCutoff (frequency, rate); }
    void setCoefficient (float coefficient) noexcept { lowPass.setCoefficient (coefficient); }
    float getCoefficient() const noexcept { return lowPass.getCoefficient(); }

    // With a = 0.75 and state 0, an input of 1 moves the state to 0.25 and returns 0.75.
    float process (float x) noexcept { return x - lowPass.process (x); }

    float getState() const noexcept { return lowPass.getState(); }
    void setState (float state) noexcept { lowPass.setState (state); }
    void reset() noexcept { lowPass.reset(); }

private:
    // Starts with a = 1 and state 0, so finite input passes unchanged until a coefficient is set.
    OnePoleLP lowPass;
};
