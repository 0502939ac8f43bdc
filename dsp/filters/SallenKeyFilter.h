#pragma once

#include "dsp/filters/VCFilter.h"

// Two-pole Sallen-Key low-pass with saturating trapezoidal states, all in
// single precision. Built beside the state-variable model; no voice selects it.
class SallenKeyFilter : public VCFilter
{
public:
    explicit SallenKeyFilter (DSPHost* dspHost) noexcept : VCFilter (dspHost) {}

    void reset() override;
    void setParameters (double cutoffHz, double resonance) override;
    float process (float input) override;

    float getCutoff() const noexcept { return cutoff; }
    float getK() const noexcept { return k; }

    static constexpr float lowestCutoff = 20.0f;
    static constexpr float highestCutoffRatio = 0.49f;

private:
    // 8 tanh(u / 8): bounds both states to +-8.
    static float saturate (float u) noexcept { return 8.0f * std::tanh (u * 0.125f); }

    float cutoff = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
    float k = 0.0f;
    // d = 1 / ((1 + g)^2 - k g) folded into the five products the step uses.
    float dk = 0.0f, d1g = 0.0f, d1gg = 0.0f, dg = 0.0f, dgg = 0.0f;
};
