#include "dsp/core/FastTanh.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace
{
float fromBits (uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

uint32_t bitsOf (float x)
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// tanh in double, rounded once: the correctly rounded single-precision value
// (double tanh errs by far less than the distance to a float midpoint).
float roundedTanh (float x)
{
    return static_cast<float> (std::tanh (static_cast<double> (x)));
}

int64_t floatSteps (float a, float b)
{
    return std::abs (static_cast<int64_t> (bitsOf (a)) - static_cast<int64_t> (bitsOf (b)));
}
} // namespace

// Every 307th float from 0 up to the approximant's limit, both signs (about
// 7 million values): the result is the rounded tanh, and within the two float
// steps that the C library promises for its own tanhf.
TEST (FastTanh, IsTheRoundedTanhInsideItsRange)
{
    const uint32_t last = bitsOf (FastTanh::approximantLimit);
    int64_t mismatches = 0;
    int64_t worstAgainstLibrary = 0;
    for (uint32_t bits = 0; bits <= last; bits += 307)
    {
        for (const float x : {fromBits (bits), -fromBits (bits)})
        {
            const float fast = FastTanh::tanh (x);
            if (bitsOf (fast) != bitsOf (roundedTanh (x)))
                ++mismatches;
            worstAgainstLibrary = std::max (worstAgainstLibrary, floatSteps (fast, std::tanh (x)));
        }
    }
    EXPECT_EQ (mismatches, 0);
    EXPECT_LE (worstAgainstLibrary, 2);
}

TEST (FastTanh, EdgesOfItsRange)
{
    const float limit = FastTanh::approximantLimit;
    const float justAbove = std::nextafter (limit, 2.0f);
    EXPECT_EQ (FastTanh::tanh (limit), roundedTanh (limit));
    EXPECT_EQ (FastTanh::tanh (-limit), -roundedTanh (limit));
    // Beyond the limit the library's function runs, bit for bit.
    for (const float x : {justAbove, -justAbove, 3.0f, -7.5f, 40.0f, 1.0e30f})
        EXPECT_EQ (bitsOf (FastTanh::tanh (x)), bitsOf (std::tanh (x))) << x;

    EXPECT_EQ (FastTanh::tanh (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ (FastTanh::tanh (-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_TRUE (std::isnan (FastTanh::tanh (std::numeric_limits<float>::quiet_NaN())));

    // Signed zero and the smallest values come back unchanged, as tanh does.
    EXPECT_EQ (bitsOf (FastTanh::tanh (-0.0f)), bitsOf (-0.0f));
    const float tiny = std::numeric_limits<float>::denorm_min();
    EXPECT_EQ (FastTanh::tanh (tiny), tiny);
    EXPECT_EQ (FastTanh::tanh (1.0e-20f), 1.0e-20f);
}
