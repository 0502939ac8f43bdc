/*
 * Turns two uniform draws into two normal values, so every second call leaves the shared generator
 * untouched.
 */
#include "dsp/oscillators/GaussianSource.h"

#include <algorithm>
#include <cmath>
#include <juce_core/juce_core.h>

double GaussianSource::next() noexcept
{
    if (hasCached)
    {
        hasCached = false;
        return cached;
    }

    // u1 is kept off 0, where the logarithm would be infinite.
    const double u1 = std::max (random->nextDouble(), 1.0e-12);
    // At the 1e-12 floor this radius peaks near 7.43.
    const double r = std::sqrt (-2.0 * std::log (u1));
    const double angle = 2.0 * M_PI * random->nextDouble();
    cached = std::sin (angle) * r;
    hasCached = true;
    return std::cos (angle) * r;
}
