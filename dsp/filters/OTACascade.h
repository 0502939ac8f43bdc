#pragma once

#include "dsp/filters/VCFilter.h"

// Four cascaded OTA one-pole low-pass stages with a tanh feedback loop. Each
// stage's transconductance sags with its biased state (gain 1 - 0.2 u^2 /
// (1 + u^2), u = state + 2), which gives the cascade its lopsided colour. The
// feedback tanh is frozen at the previous output so the loop is solved
// without a unit delay. Built beside the state-variable model; no voice
// selects it.
class OTACascade : public VCFilter
{
public:
    explicit OTACascade (DSPHost* dspHost) noexcept : VCFilter (dspHost) {}

    void reset() override;
    void setParameters (double cutoffHz, double resonance) override;
    float process (float input) override;

    double getCutoff() const noexcept { return cutoff; }
    double getG() const noexcept { return g; }
    double getFeedback() const noexcept { return feedback; }

    static constexpr double lowestCutoff = 1.0;
    // The sagging stages warp the response towards Nyquist: the cutoff stops at 0.35 fs.
    static constexpr double highestCutoffRatio = 0.35;
    // Resonance 0..1 maps to a loop gain of 0 .. 3.6, just short of oscillation at 4.
    static constexpr double resonanceScale = 0.9;
    static constexpr double feedbackScale = 4.0;

private:
    void clearState() noexcept;

    double cutoff = 0.0;
    double stage[4] = {};
    double previousOutput = 0.0;
    double g = 0.0;
    double feedback = 0.0;
};
