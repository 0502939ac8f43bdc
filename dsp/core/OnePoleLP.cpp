/*
 * Turns a corner frequency into the feedback coefficient; 0 Hz gives 1, which freezes the state.
 */
#include "dsp/core/OnePoleLP.h"

#include <cmath>

float OnePoleLP::coefficientFor (double frequency, double rate) noexcept
{
    return static_cast<float> (std::exp (-2.0 * M_PI * frequency / rate));
}
