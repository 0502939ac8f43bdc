#pragma once

// Four-lane vectors and their helpers for the lane kernels (filter, noise,
// oscillator), included by the kernel headers only. Every kernel is compiled
// twice, for the baseline (SSE2) and for AVX2; everything here has internal
// linkage, so the linker can never hand one build's copy of a helper to the
// other.
//
// No multiply-add is fused in either build, so each operation rounds as the
// scalar code's does.

#include <cstring>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

// The helpers pass vectors by value; they are internal and inlined, so the
// calling convention the compilers warn about never crosses a boundary.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace
{
constexpr int laneWidth = 4;

using Doubles = double __attribute__ ((vector_size (32)));
using Floats = float __attribute__ ((vector_size (16)));
using Ints = int __attribute__ ((vector_size (16)));
using Mask = long long __attribute__ ((vector_size (32)));
using FloatMask = int __attribute__ ((vector_size (16)));

inline Doubles splat (double v) noexcept
{
    return Doubles{v, v, v, v};
}

inline Floats splatFloat (float v) noexcept
{
    return Floats{v, v, v, v};
}

inline Doubles load (const double* p) noexcept
{
    Doubles v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void store (double* p, Doubles v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}

inline Floats loadFloats (const float* p) noexcept
{
    Floats v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void storeFloats (float* p, Floats v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}

// The conversions as single instructions where AVX has them (the compilers
// split the generic ones in halves).
inline Doubles widen (Floats v) noexcept
{
#if defined(__AVX__)
    return (Doubles)_mm256_cvtps_pd ((__m128)v);
#else
    return __builtin_convertvector(v, Doubles);
#endif
}

inline Floats narrow (Doubles v) noexcept
{
#if defined(__AVX__)
    return (Floats)_mm256_cvtpd_ps ((__m256d)v);
#else
    return __builtin_convertvector(v, Floats);
#endif
}

inline Doubles widen (Ints v) noexcept
{
#if defined(__AVX__)
    return (Doubles)_mm256_cvtepi32_pd ((__m128i)v);
#else
    return __builtin_convertvector(v, Doubles);
#endif
}

// Towards zero, as a cast to int.
inline Ints truncate (Doubles v) noexcept
{
#if defined(__AVX__)
    return (Ints)_mm256_cvttpd_epi32 ((__m256d)v);
#else
    return __builtin_convertvector(v, Ints);
#endif
}

// A double rounded to float and held in double again.
inline Doubles toFloat (Doubles v) noexcept
{
    return widen (narrow (v));
}

// Casts between vectors of one size keep the bits.
inline Mask bits (Doubles v) noexcept
{
    return (Mask)v;
}
inline Doubles fromBits (Mask m) noexcept
{
    return (Doubles)m;
}

inline Doubles select (Mask m, Doubles yes, Doubles no) noexcept
{
#if defined(__AVX__)
    return _mm256_blendv_pd (no, yes, (__m256d)m);
#else
    return fromBits ((bits (yes) & m) | (bits (no) & ~m));
#endif
}

// One bit per lane, set where the mask is.
inline int laneBits (Mask m) noexcept
{
#if defined(__AVX__)
    return _mm256_movemask_pd ((__m256d)m);
#elif defined(__SSE2__)
    __m128d low, high;
    std::memcpy (&low, &m, sizeof low);
    std::memcpy (&high, reinterpret_cast<const char*> (&m) + sizeof low, sizeof high);
    return _mm_movemask_pd (low) | _mm_movemask_pd (high) << 2;
#else
    return (m[0] != 0 ? 1 : 0) | (m[1] != 0 ? 2 : 0) | (m[2] != 0 ? 4 : 0) | (m[3] != 0 ? 8 : 0);
#endif
}

inline int laneBits (FloatMask m) noexcept
{
#if defined(__SSE2__)
    return _mm_movemask_ps ((__m128)m);
#else
    return (m[0] != 0 ? 1 : 0) | (m[1] != 0 ? 2 : 0) | (m[2] != 0 ? 4 : 0) | (m[3] != 0 ? 8 : 0);
#endif
}

inline bool allOf (Mask m) noexcept
{
    return laneBits (m) == 0xf;
}

inline bool allOf (FloatMask m) noexcept
{
    return laneBits (m) == 0xf;
}

inline Doubles absolute (Doubles v) noexcept
{
    constexpr long long magnitude = 0x7fffffffffffffffll;
    return fromBits (bits (v) & Mask{magnitude, magnitude, magnitude, magnitude});
}

// True lanes are finite (NaN and infinities are not).
inline Mask finite (Doubles v) noexcept
{
    return absolute (v) <= splat (__DBL_MAX__);
}

// FastTanh's [9/8] approximant in double, before its rounding to float: the
// caller sees to the lanes outside FastTanh::approximantLimit.
inline Doubles padeTanh (Doubles v) noexcept
{
    const Doubles y = v * v;
    const Doubles y2 = y * y;
    const Doubles y4 = y2 * y2;
    const Doubles numerator =
        (splat (34459425.0) + splat (4729725.0) * y) + y2 * (splat (135135.0) + splat (990.0) * y) + y4 * splat (1.0);
    const Doubles denominator = (splat (34459425.0) + splat (16216200.0) * y) +
                                y2 * (splat (945945.0) + splat (13860.0) * y) + y4 * splat (45.0);
    return v * numerator / denominator;
}
} // namespace
