#pragma once

#include "dsp/stk/DSPClient.h"

// One-pole low-pass in single precision: s = (1 - a) x + a s. Owners set the
// coefficient from a corner frequency at the rate they work at.
class OnePoleLP : public stk::DSPClient
{
public:
    explicit OnePoleLP (DSPHost* dspHost) noexcept : stk::DSPClient (dspHost) {}

    // a = exp(-2 pi f / rate)
    static float coefficientFor (double frequency, double rate) noexcept;

    void setCutoff (double frequency, double rate) noexcept { a = coefficientFor (frequency, rate); }
    void setCoefficient (float coefficient) noexcept { a = coefficient; }
    float getCoefficient() const noexcept { return a; }

    float process (float x) noexcept
    {
        s = step (a, s, x);
        return s;
    }

    // One step from state s with coefficient a, for loops that keep the
    // state in a local while they run.
    static float step (float a, float s, float x) noexcept
    {
        return static_cast<float> ((1.0 - static_cast<double> (a)) * x + static_cast<double> (a) * s);
    }

    float getState() const noexcept { return s; }
    void setState (float state) noexcept { s = state; }
    void reset() noexcept { s = 0.0f; }

private:
    float a = 1.0f;
    float s = 0.0f;
};
