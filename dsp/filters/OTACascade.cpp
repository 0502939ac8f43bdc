/*
 * Solves four one-pole stages and their feedback loop in closed form for each sample. process
 * folds the stages into one line y4 = A x + B, solves the loop for y4, then runs the stages again
 * with the corrected input to advance their states. After reset g is 0, so finite input gives
 * silence until setParameters is called.
 */
#include "dsp/filters/OTACascade.h"

#include <cmath>

void OTACascade::reset()
{
    clearState();
    g = 0.0;
    feedback = 0.0;
    cutoff = highestCutoffRatio * sampleRate();
}

void OTACascade::setParameters (double cutoffHz, double resonance)
{
    const double fs = sampleRate();
    const double fc = limit (cutoffHz, lowestCutoff, highestCutoffRatio * fs);
    const double newG = std::tan (M_PI * fc / fs);
    // Resonance 0.5 gives 0.45 * 4 = 1.8; above 1 it stays at 3.6.
    const double newFeedback = limit (resonanceScale * resonance, 0.0, resonanceScale) * feedbackScale;
    if (!allFinite (newG, newFeedback))
        return;

    cutoff = fc;
    g = newG;
    feedback = newFeedback;
}

float OTACascade::process (float input)
{
    double alpha[4], beta[4];
    double gainA = 1.0, offsetB = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        const double u = stage[i] + 2.0;
        const double u2 = u * u;
        const double gi = g * (1.0 - 0.2 * u2 / (1.0 + u2));
        alpha[i] = gi / (1.0 + gi);
        beta[i] = stage[i] / (1.0 + gi);
        gainA *= alpha[i];
        offsetB = alpha[i] * offsetB + beta[i];
    }

    // tanh(y4) taken as y4 tanh(p)/p at the previous output p.
    const double p = previousOutput;
    // The quotient is 0/0 at p = 0, so its limit 1 is used near there.
    const double ratio = std::abs (p) > 1.0e-9 ? std::tanh (p) / p : 1.0;
    const double loopGain = feedback * ratio;
    const double y4 = (gainA * static_cast<double> (input) + offsetB) / (1.0 + loopGain * gainA);

    double y = static_cast<double> (input) - loopGain * y4;
    for (int i = 0; i < 4; ++i)
    {
        y = alpha[i] * y + beta[i];
        stage[i] = 2.0 * y - stage[i];
        if (std::abs (stage[i]) <= 1.0e-15)
            stage[i] = 0.0;
    }
    previousOutput = y;

    if (!allFinite (stage[0] + stage[1] + stage[2] + stage[3], previousOutput))
    {
        clearState();
        return 0.0f;
    }
    return static_cast<float> (y);
}

void OTACascade::clearState() noexcept
{
    previousOutput = 0.0;
    for (auto& s : stage)
        s = 0.0;
}
