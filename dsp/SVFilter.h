#pragma once

#include "dsp/VCFilter.h"

// State-variable filter with trapezoidal integrators and saturating states:
// the model every voice filter runs, and the only one with high-pass,
// band-pass and notch outputs.
class SVFilter : public VCFilter
{
public:
    explicit SVFilter (DSPHost* dspHost) noexcept : VCFilter (dspHost) {}

    void reset() override;
    void setParameters (double cutoffHz, double resonance) override;
    float process (float input) override;

    float highpassOutput() const override { return static_cast<float> (x - k * b - l); }
    float bandpassOutput() const override { return static_cast<float> (b); }
    float notchOutput() const override { return static_cast<float> (x - k * b); }

    double getCutoff() const noexcept { return cutoff; }
    double getG() const noexcept { return g; }
    double getK() const noexcept { return k; }
    double getIntegratorState1() const noexcept { return ic1; }
    double getIntegratorState2() const noexcept { return ic2; }

    // 8 tanh(u / 8) in single precision: bounds both outputs to +-8.
    static double saturate (double u) noexcept;

    // Lowest cutoff in Hz and the highest as a fraction of the rate.
    static constexpr double lowestCutoff = 20.0;
    static constexpr double highestCutoffRatio = 0.49;

private:
    void clearSignals() noexcept;

    double cutoff = 0.0;
    double ic1 = 0.0, ic2 = 0.0;
    double g = 0.0, k = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double x = 0.0, b = 0.0, l = 0.0;

    // The block sets the parameters every sample; equal arguments at an equal
    // rate give equal coefficients, so tan() runs only when something moved.
    double lastCutoffArg = std::nan ("");
    double lastResonanceArg = std::nan ("");
    double lastRate = 0.0;
};
