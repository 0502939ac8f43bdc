#pragma once

#include "dsp/filters/VCFilter.h"

// Four-pole diode ladder low-pass: unlike the transistor ladder its stages
// load each other, so each capacitor sees the differences to both of its
// neighbours. Trapezoidal integration in a zero-delay loop; the conductances
// (tanh(d)/d of each difference) are frozen at the previous sample, so every
// sample solves one tridiagonal system plus the feedback corner. Built beside
// the state-variable model; no voice selects it.
class DiodeLadder : public VCFilter
{
public:
    explicit DiodeLadder (DSPHost* dspHost) noexcept : VCFilter (dspHost) {}

    void reset() override;
    void setParameters (double cutoffHz, double resonance) override;
    float process (float input) override;

    double getCutoff() const noexcept { return cutoff; }
    double getG() const noexcept { return g; }
    double getFeedback() const noexcept { return feedback; }

    static constexpr double lowestCutoff = 70.0;
    static constexpr double highestCutoffRatio = 0.49;
    // Resonance 0..1 maps to 0.8 .. 5.7: the ladder's own damping keeps even
    // the top of that range below self-oscillation.
    static constexpr double resonanceScale = 0.7;
    static constexpr double feedbackScale = 7.0;
    static constexpr float feedbackOffset = 0.8f;

private:
    void clearState() noexcept;

    double cutoff = 0.0;
    double previousInput = 0.0;
    double state[4] = {};       // trapezoidal integrator states
    double node[4] = {};        // capacitor voltages of the last sample
    double previousDrive = 0.0; // loop input of the last sample
    double feedback = 0.0;
    double g = 0.0;
};
