#include "dsp/filters/TransistorLadder.h"

#include <cmath>

void TransistorLadder::reset()
{
    clearState();
    feedback = 0.0;
    g = 0.0;
    cutoff = highestCutoffRatio * sampleRate();
}

void TransistorLadder::setParameters (double cutoffHz, double resonance)
{
    const double fs = sampleRate();
    const double fc = limit (cutoffHz, lowestCutoff, highestCutoffRatio * fs);
    const double newG = std::tan (M_PI * fc / fs);
    const double newFeedback = limit (resonance, 0.0, 1.0) * maxFeedback;
    if (!allFinite (newG, newFeedback))
        return;

    cutoff = fc;
    g = newG;
    feedback = newFeedback;
}

float TransistorLadder::process (float input)
{
    // Half-sample average of the input: tames the loop's response near Nyquist.
    const double in = 0.5 * (static_cast<double> (input) + previousInput);
    previousInput = input;

    // Each stage: y = (gi x + s) / (1 + gi), gi = g tanh(s)/s at the old state,
    // i.e. y = alpha x + beta. Chain the four into y4 = A x1 + B.
    double alpha[4], beta[4];
    double gainA = 1.0, offsetB = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        const double gi = g * tanhRatio (stage[i]);
        alpha[i] = gi / (1.0 + gi);
        beta[i] = stage[i] / (1.0 + gi);
        gainA *= alpha[i];
        offsetB = alpha[i] * offsetB + beta[i];
    }

    // Saturating feedback, frozen at the previous output: the loop gain falls
    // with level, so full resonance settles into a bounded oscillation.
    const double loopGain = feedback * tanhRatio (previousOutput);
    const double y4 = (gainA * in + offsetB) / (1.0 + loopGain * gainA);

    double y = in - loopGain * y4;
    for (int i = 0; i < 4; ++i)
    {
        y = alpha[i] * y + beta[i];
        stage[i] = 2.0 * y - stage[i];
        if (std::abs (stage[i]) <= 1.0e-15)
            stage[i] = 0.0;
    }
    previousOutput = y;

    if (!allFinite (stage[0] + stage[1] + stage[2] + stage[3], previousInput))
    {
        clearState();
        return 0.0f;
    }
    // Makes up part of the pass-band loss that the feedback causes.
    return static_cast<float> (y * (1.0 + 0.1 * feedback));
}

void TransistorLadder::clearState() noexcept
{
    previousInput = 0.0;
    previousOutput = 0.0;
    for (auto& s : stage)
        s = 0.0;
}
