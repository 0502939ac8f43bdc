#pragma once

// The steps of ModulatedGlideLanes, included by its two builds only.
// Internal linkage throughout, as LaneVectors.

#include "dsp/core/LaneVectors.h"
#include "dsp/stk/ModulatedGlideLanes.h"

namespace
{
static_assert (stk::ModulatedGlideLanes::width == laneWidth);

#if defined(__AVX2__) || !defined(__SSE2__)
// The four lanes in one vector.
using Vector = Doubles;
using VectorMask = Mask;

inline Mask less (Vector a, Vector b) noexcept
{
    return a < b;
}

inline Mask atLeast (Vector a, Vector b) noexcept
{
    return a >= b;
}

inline Mask equal (Vector a, Vector b) noexcept
{
    return a == b;
}

inline Mask either (Mask a, Mask b) noexcept
{
    return a | b;
}

inline bool any (Mask m) noexcept
{
    return laneBits (m) != 0;
}

inline Vector magnitude (Vector v) noexcept
{
    return absolute (v);
}

inline Vector splatVector (double v) noexcept
{
    return splat (v);
}

inline Vector toSingle (Vector v) noexcept
{
    return toFloat (v);
}

inline Vector choose (Mask m, Vector yes, Vector no) noexcept
{
    return select (m, yes, no);
}

// table[index] lane by lane, as scalar loads: as fast here as gathers, and
// not slowed down where a processor's microcode guards its gathers.
inline Vector lookUp (const double* table, Ints index) noexcept
{
    return Vector{table[index[0]], table[index[1]], table[index[2]], table[index[3]]};
}

// The table's values either side of each lane's time, and the fraction
// between them. Inside the table, truncation is the scalar read's cast to
// unsigned.
inline void readTable (const double* table, Vector time, Vector& below, Vector& above, Vector& fraction) noexcept
{
    const Ints index = truncate (time);
    fraction = time - widen (index);
    below = lookUp (table, index);
    above = lookUp (table + 1, index);
}
#else
// Two lanes to a vector: the compilers split four-lane vectors for SSE2 into
// scalar compares and stores.
using Vector = __m128d;
// Compares as the instructions, which GCC 12 does not always make of the
// vector operators here.
using VectorMask = __m128d;

inline VectorMask less (Vector a, Vector b) noexcept
{
    return _mm_cmplt_pd (a, b);
}

inline VectorMask atLeast (Vector a, Vector b) noexcept
{
    return _mm_cmpge_pd (a, b);
}

inline VectorMask equal (Vector a, Vector b) noexcept
{
    return _mm_cmpeq_pd (a, b);
}

inline VectorMask either (VectorMask a, VectorMask b) noexcept
{
    return _mm_or_pd (a, b);
}

inline bool any (VectorMask m) noexcept
{
    return _mm_movemask_pd (m) != 0;
}

inline Vector splatVector (double v) noexcept
{
    return Vector{v, v};
}

inline Vector toSingle (Vector v) noexcept
{
    return _mm_cvtps_pd (_mm_cvtpd_ps (v));
}

inline Vector choose (VectorMask m, Vector yes, Vector no) noexcept
{
    return _mm_or_pd (_mm_and_pd (m, yes), _mm_andnot_pd (m, no));
}

inline Vector magnitude (Vector v) noexcept
{
    return _mm_andnot_pd (_mm_set1_pd (-0.0), v);
}

inline void readTable (const double* table, Vector time, Vector& below, Vector& above, Vector& fraction) noexcept
{
    const __m128i index = _mm_cvttpd_epi32 (time);
    fraction = time - _mm_cvtepi32_pd (index);
    const int first = _mm_cvtsi128_si32 (index);
    const int second = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (index, 1));
    below = Vector{table[first], table[second]};
    above = Vector{table[first + 1], table[second + 1]};
}
#endif

constexpr int lanesPerVector = static_cast<int> (sizeof (Vector) / sizeof (double));
constexpr int vectors = laneWidth / lanesPerVector;
static_assert (vectors == 1 || vectors == 2);

// SineWave::tick's loops, lane by lane: each lane steps while its own
// condition holds, so it sees the scalar loops' additions and subtractions.
inline void wrap (Vector& time) noexcept
{
    const Vector zero = splatVector (0.0), tableEnd = splatVector (stk::ModulatedGlideLanes::tableSize);
    for (VectorMask below = less (time, zero); any (below); below = less (time, zero))
        time = choose (below, time + tableEnd, time);
    for (VectorMask above = atLeast (time, tableEnd); any (above); above = atLeast (time, tableEnd))
        time = choose (above, time - tableEnd, time);
}

// One lane vector's state and its fixed settings.
struct Chains
{
    Vector time, glide, rate, centre, coefficient;
};

// One step of the chains of one vector: SineWave::tick, the target, and
// ParameterSmoother::next, operation for operation.
inline void stepChains (Chains& c, Vector scale, const double* table) noexcept
{
    const Vector zero = splatVector (0.0), tableEnd = splatVector (stk::ModulatedGlideLanes::tableSize);
    const Vector epsilon = splatVector (stk::ModulatedGlideLanes::settleDistance);
    // The read position into the table: a lane leaves it once a cycle.
    // Branches rather than selects keep the rare cases off the chains.
    if (any (either (less (c.time, zero), atLeast (c.time, tableEnd))))
        wrap (c.time);
    Vector below, above, fraction;
    readTable (table, c.time, below, above, fraction);
    const Vector read = below + fraction * (above - below);
    c.time = c.time + c.rate;

    const Vector target = c.centre + toSingle (scale * read);
    const Vector next = c.glide + (target - c.glide) * c.coefficient;
    // Landed (a zero difference) or within epsilon of the target: the target.
    const VectorMask settled = either (equal (target - c.glide, zero), less (magnitude (target - next), epsilon));
    c.glide = any (settled) ? choose (settled, target, next) : next;
}

inline void stepLanes (stk::ModulatedGlideLanes::Lanes& lanes, double depth, const double* table, size_t n) noexcept
{
    Chains chains[vectors];
    for (int v = 0; v < vectors; ++v)
    {
        const auto at = [v] (const double* lane)
        {
            Vector x;
            std::memcpy (&x, lane + v * lanesPerVector, sizeof x);
            return x;
        };
        chains[v] = {at (lanes.time), at (lanes.glide), at (lanes.rate), at (lanes.centre), at (lanes.coefficient)};
    }
    const Vector scale = splatVector (depth);
    for (size_t i = 0; i < n; ++i)
    {
        stepChains (chains[0], scale, table);
        if constexpr (vectors > 1)
            stepChains (chains[1], scale, table);
    }
    for (int v = 0; v < vectors; ++v)
    {
        std::memcpy (lanes.time + v * lanesPerVector, &chains[v].time, sizeof (Vector));
        std::memcpy (lanes.glide + v * lanesPerVector, &chains[v].glide, sizeof (Vector));
    }
}
} // namespace
