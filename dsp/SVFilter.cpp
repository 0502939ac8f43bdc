/*
 * Solves one step of a two-integrator filter per sample. setParameters turns cutoff and resonance
 * into coefficients, process uses them to update the two states, and the output getters combine
 * the signals which that step left behind.
 */
#include "dsp/SVFilter.h"

#include "dsp/FastTanh.h"

#include <cmath>

void SVFilter::reset()
{
    ic1 = ic2 = 0.0;
    clearSignals();
    cutoff = highestCutoffRatio * sampleRate();
    // NaN compares unequal to everything, so the next setParameters call recalculates even with
    // unchanged arguments.
    lastCutoffArg = std::nan ("");
}

void SVFilter::setParameters (double cutoffHz, double resonance)
{
    const double fs = sampleRate();
    if (cutoffHz == lastCutoffArg && resonance == lastResonanceArg && fs == lastRate)
        return;

    const double fc = limit (cutoffHz, lowestCutoff, highestCutoffRatio * static_cast<float> (fs));
    // At a quarter of the rate tan(pi/4) gives g = 1; with resonance 1, k is 0 and a1, a2 and a3
    // are all 0.5.
    const double newG = std::tan (M_PI * fc / fs);
    // No limit on the resonance: 1 gives no damping, above 1 negative damping.
    const double newK = 2.0 - 2.0 * resonance;
    const double newA1 = 1.0 / (1.0 + newG * (newG + newK));
    const double newA2 = newG * newA1;
    const double newA3 = newG * newA2;
    // Leaves the old coefficients and remembered arguments together, so a rejected set is tried
    // again.
    if (!allFinite (newG, newK, newA1, newA2, newA3))
        return;

    cutoff = fc;
    g = newG;
    k = newK;
    a1 = newA1;
    a2 = newA2;
    a3 = newA3;
    lastCutoffArg = cutoffHz;
    lastResonanceArg = resonance;
    lastRate = fs;
}

double SVFilter::saturate (double u) noexcept
{
    return 8.0f * FastTanh::tanh (static_cast<float> (u) * 0.125f);
}

float SVFilter::process (float input)
{
    x = input;
    const double u = x - ic2;
    b = saturate (a1 * ic1 + a2 * u);
    l = saturate (ic2 + a2 * ic1 + a3 * u);
    // Must follow both outputs, which need the previous states.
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

void SVFilter::clearSignals() noexcept
{
    x = b = l = 0.0;
}
