/*
 * Clears the filter state and computes the coefficients that the inline process in the header
 * uses.
 */
#include "dsp/filters/SVFilter.h"

#include <cmath>

void SVFilter::reset()
{
    ic1 = ic2 = 0.0;
    clearSignals();
    cutoff = highestCutoffRatio * sampleRate();
    // NaN equals nothing, so the next setParameters call recomputes instead of taking its early
    // return.
    lastCutoffArg = std::nan ("");
}

void SVFilter::updateCoefficients (double cutoffHz, double resonance, double fs) noexcept
{
    const double fc = limit (cutoffHz, lowestCutoff, highestCutoffRatio * static_cast<float> (fs));
    const double newG = std::tan (M_PI * fc / fs);
    // No limit on the resonance: 1 gives no damping, above 1 negative damping.
    const double newK = 2.0 - 2.0 * resonance;
    const double newA1 = 1.0 / (1.0 + newG * (newG + newK));
    const double newA2 = newG * newA1;
    const double newA3 = newG * newA2;
    if (!allFinite (newG, newK, newA1, newA2, newA3))
        return;

    cutoff = fc;
    g = newG;
    k = newK;
    a1 = newA1;
    a2 = newA2;
    a3 = newA3;
    // The raw argument is kept, not fc, because setParameters compares before any clamping.
    lastCutoffArg = cutoffHz;
    lastResonanceArg = resonance;
    lastRate = fs;
}
