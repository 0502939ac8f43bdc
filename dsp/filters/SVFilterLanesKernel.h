#pragma once

// The lane step of SVFilterLanes, included by its two builds only (baseline
// and AVX2). Everything here has internal linkage, so the linker can never
// hand one build's copy of a helper to the other.
//
// Each line repeats one operation of FilterBlock::processWith, SVFilter::process,
// SVFilter::saturate, FastTanh::tanh and OnePoleLP::process in the same order
// and precision: a float result is a double result rounded to float, which for
// a single +, -, x or / of floats is the float operation itself (53 bits hold
// more than twice 24 plus 2). No multiply-add is fused: neither build enables
// FMA.

#include "dsp/core/LaneVectors.h"
#include "dsp/filters/SVFilterLanes.h"

#include <cstring>
#include <math.h>

namespace
{
static_assert (SVFilterLanes::width == laneWidth);

// 8 tanh(u / 8) with FastTanh's approximant, and the C library's tanhf in the
// lanes outside its range, as SVFilter::saturate.
inline Doubles saturate (Doubles u) noexcept
{
    const Doubles v = toFloat (toFloat (u) * splat (0.125));
    Doubles t = toFloat (padeTanh (v));

    const Mask inRange = absolute (v) <= splat (1.25);
    if (!allOf (inRange))
        for (int j = 0; j < SVFilterLanes::width; ++j)
            if (inRange[j] == 0)
                t[j] = static_cast<double> (::tanhf (static_cast<float> (v[j])));
    return splat (8.0) * t;
}

// One vector of lanes from lane g; with steady coefficients, all four lanes
// use the first sample's for the whole chunk.
template <bool steady> inline void runGroup (SVFilterLanes& s, int g, int n) noexcept
{
    constexpr double inverseGain = 1.0 / static_cast<double> (0.25118864f); // FilterBlock::inverseInputGain
    constexpr double floor = 1.0e-15;

    const Doubles gain = load (s.inputGain + g);
    const Doubles pole = load (s.dcCoefficient + g);
    const Doubles oneMinusPole = splat (1.0) - pole;
    Mask m;
    std::memcpy (&m, s.mode + g, sizeof m);
    const Mask isBand = m == Mask{1, 1, 1, 1};
    const Mask isHigh = m == Mask{2, 2, 2, 2};
    const Mask isNotch = m == Mask{3, 3, 3, 3};

    Doubles dc = load (s.dcState + g);
    Doubles ic1 = load (s.ic1 + g);
    Doubles ic2 = load (s.ic2 + g);
    Doubles x = load (s.x + g);
    Doubles b = load (s.b + g);
    Doubles l = load (s.l + g);

    const Doubles steadyA1 = load (s.a1[0] + g);
    const Doubles steadyA2 = load (s.a2[0] + g);
    const Doubles steadyA3 = load (s.a3[0] + g);
    const Doubles steadyK = load (s.k[0] + g);
    for (int i = 0; i < n; ++i)
    {
        const Doubles in = load (s.signal[i] + g);
        const Doubles a1 = steady ? steadyA1 : load (s.a1[i] + g);
        const Doubles a2 = steady ? steadyA2 : load (s.a2[i] + g);
        const Doubles a3 = steady ? steadyA3 : load (s.a3[i] + g);
        const Doubles k = steady ? steadyK : load (s.k[i] + g);

        // Input gain and DC blocker (in single precision).
        const Doubles u = toFloat (gain * in);
        dc = toFloat (oneMinusPole * u + pole * dc);
        const Doubles v = toFloat (u - dc);
        // The rare cases (a non-finite state) cost only a test while absent.
        if (const Mask fine = finite (dc); !allOf (fine))
            dc = select (fine, dc, Doubles{});

        // The model's step.
        x = v;
        const Doubles w = x - ic2;
        b = saturate (a1 * ic1 + a2 * w);
        l = saturate (ic2 + a2 * ic1 + a3 * w);
        ic1 = splat (2.0) * b - ic1;
        ic2 = splat (2.0) * l - ic2;
        ic1 = select (absolute (ic1) <= splat (floor), Doubles{}, ic1);
        ic2 = select (absolute (ic2) <= splat (floor), Doubles{}, ic2);
        if (const Mask ok = finite (ic1 + ic2); !allOf (ok))
        {
            ic1 = select (ok, ic1, Doubles{});
            ic2 = select (ok, ic2, Doubles{});
            x = select (ok, x, Doubles{});
            b = select (ok, b, Doubles{});
            l = select (ok, l, Doubles{});
        }

        // The chosen output, in single precision, and the inverse gain.
        const Doubles notch = x - k * b;
        Doubles y = select (isBand, b, l);
        y = select (isHigh, notch - l, y);
        y = select (isNotch, notch, y);
        store (s.signal[i] + g, toFloat (toFloat (y) * splat (inverseGain)));
    }

    store (s.dcState + g, dc);
    store (s.ic1 + g, ic1);
    store (s.ic2 + g, ic2);
    store (s.x + g, x);
    store (s.b + g, b);
    store (s.l + g, l);
}

inline void runLanes (SVFilterLanes& s, int numLanes, int n) noexcept
{
    for (int g = 0; g < numLanes; g += SVFilterLanes::width)
    {
        bool steady = true;
        for (int lane = g; lane < g + SVFilterLanes::width; ++lane)
            steady = steady && s.steadyFrom[lane] <= 1;
        if (steady)
        {
            runGroup<true> (s, g, n);
            continue;
        }
        // Mixed: the steady tails are written out for the per-sample loads.
        for (int lane = g; lane < g + SVFilterLanes::width; ++lane)
            for (int i = s.steadyFrom[lane]; i < n; ++i)
            {
                const int last = s.steadyFrom[lane] - 1;
                s.a1[i][lane] = s.a1[last][lane];
                s.a2[i][lane] = s.a2[last][lane];
                s.a3[i][lane] = s.a3[last][lane];
                s.k[i][lane] = s.k[last][lane];
            }
        runGroup<false> (s, g, n);
    }
}
} // namespace
