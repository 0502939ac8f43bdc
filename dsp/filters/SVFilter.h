#pragma once

#include "dsp/core/FastTanh.h"
#include "dsp/filters/VCFilter.h"

// State-variable filter with trapezoidal integrators and saturating states:
// the model every voice filter runs, and the only one with high-pass,
// band-pass and notch outputs.
class SVFilter : public VCFilter
{
public:
    explicit SVFilter (DSPHost* dspHost) noexcept : VCFilter (dspHost) {}

    void reset() override;
    // The block sets the parameters every sample; equal arguments at an equal
    // rate give equal coefficients, so tan() runs only when something moved.
    void setParameters (double cutoffHz, double resonance) override
    {
        const double fs = sampleRate();
        if (cutoffHz == lastCutoffArg && resonance == lastResonanceArg && fs == lastRate)
            return;
        updateCoefficients (cutoffHz, resonance, fs);
    }

    // Inline, with setParameters, so that the block's direct calls compile to
    // straight-line code.
    float process (float input) override
    {
        x = input;
        const double u = x - ic2;
        b = saturate (a1 * ic1 + a2 * u);
        l = saturate (ic2 + a2 * ic1 + a3 * u);
        ic1 = 2.0 * b - ic1;
        ic2 = 2.0 * l - ic2;

        // Decayed states are stored as 0, so silence leaves no denormal tail.
        constexpr double floor = 1.0e-15;
        if (std::abs (ic1) <= floor)
            ic1 = 0.0;
        if (std::abs (ic2) <= floor)
            ic2 = 0.0;

        if (!std::isfinite (ic1 + ic2))
        {
            ic1 = ic2 = 0.0;
            clearSignals();
            return 0.0f;
        }
        return static_cast<float> (l);
    }

    float highpassOutput() const override { return static_cast<float> (x - k * b - l); }
    float bandpassOutput() const override { return static_cast<float> (b); }
    float notchOutput() const override { return static_cast<float> (x - k * b); }

    double getCutoff() const noexcept { return cutoff; }
    double getG() const noexcept { return g; }
    double getK() const noexcept { return k; }
    double getIntegratorState1() const noexcept { return ic1; }
    double getIntegratorState2() const noexcept { return ic2; }

    // What process() reads and leaves, so that a batch of filters stepped
    // side by side (SVFilterLanes) can take a filter's place for a chunk.
    struct State
    {
        double ic1, ic2, x, b, l;
    };
    State getState() const noexcept { return {ic1, ic2, x, b, l}; }
    void setState (const State& s) noexcept
    {
        ic1 = s.ic1;
        ic2 = s.ic2;
        x = s.x;
        b = s.b;
        l = s.l;
    }
    double getA1() const noexcept { return a1; }
    double getA2() const noexcept { return a2; }
    double getA3() const noexcept { return a3; }

    // 8 tanh(u / 8) in single precision: bounds both outputs to +-8.
    static double saturate (double u) noexcept { return 8.0f * FastTanh::tanh (static_cast<float> (u) * 0.125f); }

    // Lowest cutoff in Hz and the highest as a fraction of the rate.
    static constexpr double lowestCutoff = 20.0;
    static constexpr double highestCutoffRatio = 0.49;

private:
    void updateCoefficients (double cutoffHz, double resonance, double fs) noexcept;
    void clearSignals() noexcept { x = b = l = 0.0; }

    double cutoff = 0.0;
    double ic1 = 0.0, ic2 = 0.0;
    double g = 0.0, k = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double x = 0.0, b = 0.0, l = 0.0;

    double lastCutoffArg = std::nan ("");
    double lastResonanceArg = std::nan ("");
    double lastRate = 0.0;
};
