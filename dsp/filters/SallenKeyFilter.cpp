/*
 * Runs a two-pole loop whose feedback is already solved in the coefficients. setParameters folds g
 * and k into five products; process uses them to get v and y directly, then advances the saturated
 * states. reset leaves the products as they were.
 */
#include "dsp/filters/SallenKeyFilter.h"

#include <cmath>

void SallenKeyFilter::reset()
{
    s1 = s2 = 0.0f;
    cutoff = highestCutoffRatio * static_cast<float> (sampleRate());
}

void SallenKeyFilter::setParameters (double cutoffHz, double resonance)
{
    const float fs = static_cast<float> (sampleRate());
    // A NaN cutoff passes through both calls, so the check below rejects it.
    const float fc = std::min (std::max (static_cast<float> (cutoffHz), lowestCutoff), highestCutoffRatio * fs);
    const float g = std::tan (static_cast<float> (M_PI) * fc / fs);
    const float newK = 2.0f * static_cast<float> (resonance);
    // Resonance 2 at g = 1 (cutoff fs / 4) makes the loop singular: d is then
    // infinite and the setting is ignored.
    const float d = 1.0f / ((1.0f + g) * (1.0f + g) - newK * g);
    // With g = 1 and resonance 1, newK is 2 and d is 1 / (4 - 2) = 0.5.
    const float newDk = d * newK;
    const float newD1g = d * (1.0f + g);
    const float newD1gg = newD1g * g;
    const float newDg = d * g;
    const float newDgg = newDg * g;
    if (!allFinite (g, newK, newDk, newD1g, newD1gg, newDg, newDgg))
        return;

    cutoff = fc;
    k = newK;
    dk = newDk;
    d1g = newD1g;
    d1gg = newD1gg;
    dg = newDg;
    dgg = newDgg;
}

float SallenKeyFilter::process (float input)
{
    const float v = s2 * dk + s1 * d1g + input * d1gg;
    // Both v and y need the old states, so they are computed before either state changes.
    const float y = s1 * dg + s2 * d1g + input * dgg;
    s1 = saturate (2.0f * (v - k * y) - s1);
    s2 = saturate (2.0f * y - s2);

    if (!std::isfinite (s1 + s2))
    {
        s1 = s2 = 0.0f;
        return 0.0f;
    }
    return y;
}
