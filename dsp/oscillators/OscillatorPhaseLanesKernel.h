#pragma once

// The step of OscillatorPhaseLanes, included by its two builds only.
// Internal linkage throughout, as LaneVectors.

#include "dsp/core/LaneVectors.h"
#include "dsp/oscillators/OscillatorPhaseLanes.h"
#include "platform/WinRandom.h"

#include <algorithm>
#include <cmath>

namespace
{
static_assert (OscillatorPhaseLanes::width == laneWidth);
constexpr int groups = OscillatorPhaseLanes::maxLanes / laneWidth;
static_assert (groups * laneWidth == OscillatorPhaseLanes::maxLanes);

// Four vectors of four lanes as four of the other index: row r of the
// result holds element r of each.
inline void transpose (Doubles& a, Doubles& b, Doubles& c, Doubles& d) noexcept
{
#if defined(__clang__)
    const Doubles t0 = __builtin_shufflevector (a, b, 0, 4, 2, 6);
    const Doubles t1 = __builtin_shufflevector (a, b, 1, 5, 3, 7);
    const Doubles t2 = __builtin_shufflevector (c, d, 0, 4, 2, 6);
    const Doubles t3 = __builtin_shufflevector (c, d, 1, 5, 3, 7);
    a = __builtin_shufflevector (t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector (t1, t3, 0, 1, 4, 5);
    c = __builtin_shufflevector (t0, t2, 2, 3, 6, 7);
    d = __builtin_shufflevector (t1, t3, 2, 3, 6, 7);
#else
    const Doubles t0 = __builtin_shuffle (a, b, Mask{0, 4, 2, 6});
    const Doubles t1 = __builtin_shuffle (a, b, Mask{1, 5, 3, 7});
    const Doubles t2 = __builtin_shuffle (c, d, Mask{0, 4, 2, 6});
    const Doubles t3 = __builtin_shuffle (c, d, Mask{1, 5, 3, 7});
    a = __builtin_shuffle (t0, t2, Mask{0, 1, 4, 5});
    b = __builtin_shuffle (t1, t3, Mask{0, 1, 4, 5});
    c = __builtin_shuffle (t0, t2, Mask{2, 3, 6, 7});
    d = __builtin_shuffle (t1, t3, Mask{2, 3, 6, 7});
#endif
}

// draw / randMax without a division: the product with the reciprocal is at
// most one step off, and the remainder (exact: randMax is 2^15 - 1, so both
// subtractions cancel exactly) puts it right. The same double as the
// division for every draw the generator gives (0..randMax; the tests try
// all of them).
inline Doubles quotient (Doubles draw, Doubles reciprocal) noexcept
{
    static_assert (platform::randMax == 32767);
    const Doubles q = draw * reciprocal;
    const Doubles remainder = (draw - q * splat (32768.0)) + q;
    return q + remainder * reciprocal;
}

struct LaneState
{
    Doubles p[groups], s[groups], increment[groups], a[groups], length[groups];
    Mask pending[groups], wraps[groups];
};

// The recurrence over blocks [from, to) of four samples. uniform: every lane
// runs through all of them; otherwise the samples past a lane's end change
// nothing of its state. u holds (1 - a) x jitter per lane.
template <bool uniform>
inline void recur (LaneState& st, const double (*u)[OscillatorSection::maxRun],
                   OscillatorSection::PhaseRun* const* lane, int from, int to) noexcept
{
    for (int b = from; b < to; ++b)
    {
        const int first = b * laneWidth;
        for (int g = 0; g < groups; ++g)
        {
            const int j0 = g * laneWidth;
            Doubles x[laneWidth] = {load (&u[j0][first]), load (&u[j0 + 1][first]), load (&u[j0 + 2][first]),
                                    load (&u[j0 + 3][first])};
            transpose (x[0], x[1], x[2], x[3]);
            Doubles read[laneWidth];
            Doubles p = st.p[g], s = st.s[g];
            for (int t = 0; t < laneWidth; ++t)
            {
                const int i = first + t;
                read[t] = p;
                const Doubles state = toFloat (x[t] + st.a[g] * s);
                const Doubles next = (p + st.increment[g]) + state;
                // Inside [1, 2) one step back; inside (0, 1) as it is; below
                // 0, from 2 up, or NaN the floor, lane by lane (rare).
                Doubles wrappedNext = select (next >= splat (1.0), next - splat (1.0), next);
                const Mask usual = (next > splat (0.0)) & (next < splat (2.0));
                Mask live{};
                int far = laneBits (~usual);
                if constexpr (!uniform)
                {
                    live = splat (static_cast<double> (i)) < st.length[g];
                    far &= laneBits (live);
                }
                if (far != 0)
                    for (int k = 0; k < laneWidth; ++k)
                        if ((far >> k & 1) != 0)
                            wrappedNext[k] = next[k] - std::floor (next[k]);

                const auto bit = static_cast<long long> (1ull << i);
                const Mask w = st.pending[g] | (p > wrappedNext);
                if constexpr (uniform)
                {
                    st.wraps[g] |= w & Mask{bit, bit, bit, bit};
                    st.pending[g] = Mask{0, 0, 0, 0};
                    p = wrappedNext;
                    s = state;
                }
                else
                {
                    st.wraps[g] |= w & live & Mask{bit, bit, bit, bit};
                    st.pending[g] = st.pending[g] & ~live;
                    p = select (live, wrappedNext, p);
                    s = select (live, state, s);
                }
            }
            st.p[g] = p;
            st.s[g] = s;
            transpose (read[0], read[1], read[2], read[3]);
            for (int k = 0; k < laneWidth; ++k)
                store (lane[j0 + k]->phases + first, read[k]);
        }
    }
}

inline void stepLanes (OscillatorSection::PhaseRun* const* runs, int count) noexcept
{
    using Run = OscillatorSection::PhaseRun;
    constexpr int lanes = OscillatorPhaseLanes::maxLanes;
    constexpr int maxRun = OscillatorSection::maxRun;
    static_assert (maxRun % laneWidth == 0);
    int longest = 0;
    for (int j = 0; j < count; ++j)
        longest = std::max (longest, runs[j]->n);
    bool uniform = true;
    for (int j = 0; j < count; ++j)
        uniform = uniform && runs[j]->n == longest;

    // Lanes past count step zeros as long as the longest run; their phases
    // go to scratch and nothing else of theirs is kept.
    const int noDraws[maxRun]{};
    double idlePhases[maxRun];
    Run idle;
    idle.draws = noDraws;
    idle.n = longest;
    idle.phases = idlePhases;
    Run* lane[lanes];
    for (int j = 0; j < lanes; ++j)
        lane[j] = j < count ? runs[j] : &idle;
    // Whole blocks of four samples; phases past a lane's end land inside its
    // maxRun entries.
    const int blocks = (longest + laneWidth - 1) / laneWidth;

    // Each lane's jitter along its samples (0 past its end), times 1 - a:
    // the recurrence does not feed back into it.
    alignas (32) double u[lanes][maxRun];
    const Doubles reciprocal = splat (1.0 / static_cast<double> (platform::randMax));
    for (int j = 0; j < lanes; ++j)
    {
        const Run& r = *lane[j];
        const Doubles increment = splat (static_cast<double> (r.increment));
        const Doubles oneMinusA = splat (1.0 - static_cast<double> (r.coefficient));
        for (int b = 0; b < blocks; ++b)
        {
            Ints d{};
            const int i = b * laneWidth;
            if (i + laneWidth <= r.n)
                std::memcpy (&d, r.draws + i, sizeof d);
            else
                for (int k = 0; i + k < r.n; ++k)
                    d[k] = r.draws[i + k];
            const Doubles jitter =
                toFloat ((quotient (widen (d), reciprocal) * splat (0.5) - splat (0.25)) * increment);
            store (&u[j][i], oneMinusA * jitter);
        }
    }

    LaneState st;
    for (int g = 0; g < groups; ++g)
    {
        st.wraps[g] = Mask{0, 0, 0, 0};
        for (int k = 0; k < laneWidth; ++k)
        {
            const Run& r = *lane[g * laneWidth + k];
            st.p[g][k] = r.phase;
            st.s[g][k] = r.state;
            st.increment[g][k] = r.increment;
            st.a[g][k] = r.coefficient;
            st.length[g][k] = r.n;
            st.pending[g][k] = r.wrapPending ? -1 : 0;
        }
    }
    // With runs of one length, the blocks they fill need no lane to stop.
    const int full = uniform ? longest / laneWidth : 0;
    recur<true> (st, u, lane, 0, full);
    recur<false> (st, u, lane, full, blocks);

    for (int j = 0; j < count; ++j)
    {
        const int g = j / laneWidth, k = j % laneWidth;
        Run& r = *runs[j];
        r.phase = st.p[g][k];
        r.state = static_cast<float> (st.s[g][k]);
        r.wrapPending = st.pending[g][k] != 0;
        r.wraps = static_cast<uint64_t> (st.wraps[g][k]);
    }
}
} // namespace
