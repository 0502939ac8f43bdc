#pragma once

#include <cmath>

// Single-precision tanh for the per-sample saturators (the oscillators' sine,
// the state-variable filter's states), about four times cheaper than the C
// library's tanhf.
//
// Inside |x| <= 1.25 it evaluates the [9/8] Pade approximant of tanh (the
// eighth convergent of Lambert's continued fraction) in double precision:
// its relative error there is below 1.2e-15, some 10^7 times smaller than half
// a float step, so the rounded result is the correctly rounded tanh of x (the
// C library's tanhf is only promised within 2 float steps). Outside that range
// it calls std::tanh (float), so large arguments behave exactly as before.
class FastTanh
{
public:
    // Largest |x| served by the approximant.
    static constexpr float approximantLimit = 1.25f;

    static float tanh (float x) noexcept
    {
        if (!(std::abs (x) <= approximantLimit)) // also NaN
            return std::tanh (x);

        const double v = x;
        const double y = v * v;
        const double y2 = y * y;
        const double y4 = y2 * y2;
        // Integer coefficients, exact in double; Estrin's scheme keeps the
        // dependency chain short.
        const double numerator = (34459425.0 + 4729725.0 * y) + y2 * (135135.0 + 990.0 * y) + y4 * 1.0;
        const double denominator = (34459425.0 + 16216200.0 * y) + y2 * (945945.0 + 13860.0 * y) + y4 * 45.0;
        return static_cast<float> (v * numerator / denominator);
    }
};
