#pragma once

// The lane step of NoiseBiquadLanes, included by its two builds only. Each
// line repeats one operation of the noise section's loops (its biquad, the
// white noise's DC blocker, the output's float gain) in the same order.
// Internal linkage throughout, as LaneVectors.

#include "dsp/core/LaneVectors.h"
#include "dsp/modules/NoiseBiquadLanes.h"

#include <cstring>

namespace
{
static_assert (NoiseBiquadLanes::width == laneWidth);

struct StageVectors
{
    Doubles b0, b1, b2, a1, a2, x1, x2, y1, y2;

    StageVectors (const NoiseBiquadLanes::Stage& s, int g) noexcept
        : b0 (load (s.b0 + g)), b1 (load (s.b1 + g)), b2 (load (s.b2 + g)), a1 (load (s.a1 + g)), a2 (load (s.a2 + g)),
          x1 (load (s.x1 + g)), x2 (load (s.x2 + g)), y1 (load (s.y1 + g)), y2 (load (s.y2 + g))
    {
    }

    void storeState (NoiseBiquadLanes::Stage& s, int g) const noexcept
    {
        store (s.x1 + g, x1);
        store (s.x2 + g, x2);
        store (s.y1 + g, y1);
        store (s.y2 + g, y2);
    }

    // The section's biquad: b0 in + b1 x1 + b2 x2 - a1 y1 - a2 y2, left to right.
    Doubles step (Doubles in) noexcept
    {
        const Doubles y = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The group's lanes that are real (the rest are padding).
inline int liveIn (const NoiseBiquadLanes& s, int g) noexcept
{
    const int live = s.getUsedLanes() - g;
    return live < NoiseBiquadLanes::width ? live : NoiseBiquadLanes::width;
}

inline void shelfLanes (NoiseBiquadLanes& s, int numLanes, int n, double dcA, double dcOneMinusA) noexcept
{
    const Doubles a = splat (dcA);
    const Doubles oneMinusA = splat (dcOneMinusA);
    for (int g = 0; g < numLanes; g += NoiseBiquadLanes::width)
    {
        const int live = liveIn (s, g);
        double* p[NoiseBiquadLanes::width];
        for (int j = 0; j < NoiseBiquadLanes::width; ++j)
            p[j] = s.samples[g + (j < live ? j : 0)];

        StageVectors shelf (s.first, g);
        Doubles dc = load (s.dc + g);
        for (int i = 0; i < n; ++i)
        {
            const Doubles y = shelf.step (Doubles{p[0][i], p[1][i], p[2][i], p[3][i]});
            dc = a * dc + oneMinusA * y;
            const Doubles o = y - dc;
            for (int j = 0; j < live; ++j)
                p[j][i] = o[j];
        }
        shelf.storeState (s.first, g);
        store (s.dc + g, dc);
    }
}

inline void outputLanes (NoiseBiquadLanes& s, int numLanes, int n) noexcept
{
    for (int g = 0; g < numLanes; g += NoiseBiquadLanes::width)
    {
        const int live = liveIn (s, g);
        const double* in[NoiseBiquadLanes::width];
        for (int j = 0; j < NoiseBiquadLanes::width; ++j)
            in[j] = s.source[g + (j < live ? j : 0)];

        StageVectors low (s.first, g);
        StageVectors high (s.second, g);
        const Floats gain = loadFloats (s.gain + g);
        const Floats level = loadFloats (s.level + g);
        for (int i = 0; i < n; ++i)
        {
            const Doubles y = high.step (low.step (Doubles{in[0][i], in[1][i], in[2][i], in[3][i]}));
            const Floats o = narrow (y) * gain * level;
            for (int j = 0; j < live; ++j)
                s.out[g + j][i] = o[j];
        }
        low.storeState (s.first, g);
        high.storeState (s.second, g);
    }
}
} // namespace
