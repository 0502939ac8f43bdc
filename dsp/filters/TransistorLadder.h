#pragma once

#include "dsp/filters/VCFilter.h"

// Four-stage transistor ladder low-pass in a zero-delay feedback loop. The
// stage and feedback nonlinearities are frozen at the previous sample's
// states, which keeps the loop linear within a sample and solvable in closed
// form. Built beside the state-variable model; no voice selects it.
class TransistorLadder : public VCFilter
{
public:
    explicit TransistorLadder (DSPHost* dspHost) noexcept : VCFilter (dspHost) {}

    void reset() override;
    void setParameters (double cutoffHz, double resonance) override;
    float process (float input) override;

    double getCutoff() const noexcept { return cutoff; }
    double getG() const noexcept { return g; }
    double getFeedback() const noexcept { return feedback; }

    static constexpr double lowestCutoff = 1.0;
    static constexpr double highestCutoffRatio = 0.49;
    // Full resonance: a loop gain a little above 4, where the linear ladder
    // starts to self-oscillate.
    static constexpr double maxFeedback = 40.0 / 9.0;

private:
    void clearState() noexcept;

    double cutoff = 0.0;
    double previousInput = 0.0;
    double stage[4] = {};
    double previousOutput = 0.0;
    double feedback = 0.0;
    double g = 0.0;
};
