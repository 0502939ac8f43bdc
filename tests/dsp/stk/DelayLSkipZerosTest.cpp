#include "dsp/core/DSPHost.h"
#include "dsp/stk/DelayL.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

// A line that holds only zeros is moved on through silence without ticking
// (the silent plate). Whatever comes after must sound exactly as if it had
// been ticked with zeros all along.
namespace
{
bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

double signalAt (int n)
{
    return std::sin (0.0123 * n) + 0.3 * std::sin (0.377 * n + 1.0);
}

// A target that moves every tick, as the reverb's modulated all-passes do.
double movingTarget (double centre, int n)
{
    return centre + 8.0 * std::sin (0.002 * n);
}

struct SkipCase
{
    const char* name;
    bool smoothing;
    bool moving;                     // a target that moves every tick (skipZerosTowards)
    double before, during;           // targets while the signal fills the line and while it is skipped
    std::vector<unsigned long> gaps; // silences skipped, each followed by a burst of signal
};

void PrintTo (const SkipCase& c, std::ostream* os)
{
    *os << c.name;
}

class DelayLSkipZeros : public testing::TestWithParam<SkipCase>
{
};
} // namespace

TEST_P (DelayLSkipZeros, SkippedSilenceSoundsAsTickedSilence)
{
    const auto& c = GetParam();
    constexpr unsigned long maxDelay = 3000;
    DSPHost host;
    const juce::dsp::ProcessSpec spec{88200.0, 44, 1};
    stk::DelayL ticked (&host, 0.0, maxDelay), skipped (&host, 0.0, maxDelay);
    for (auto* line : {&ticked, &skipped})
    {
        line->prepare (spec);
        line->setSmoothing (c.smoothing);
        line->setTargetDelay (c.before);
    }

    int n = 0;
    const auto tickBoth = [&] (double x, double target)
    {
        if (c.moving)
        {
            ticked.setTargetDelay (movingTarget (target, n));
            skipped.setTargetDelay (movingTarget (target, n));
        }
        const double a = ticked.tick (x);
        const double b = skipped.tick (x);
        ++n;
        return sameBits (a, b);
    };

    for (const unsigned long gap : c.gaps)
    {
        for (int i = 0; i < 5000; ++i)
            ASSERT_TRUE (tickBoth (signalAt (n), c.before)) << c.name << ", signal tick " << i;
        // Enough zeros to flush the whole line; the skipped one must hold
        // only zeros before it may be skipped.
        for (unsigned long i = 0; i <= maxDelay; ++i)
            ASSERT_TRUE (tickBoth (0.0, c.before));
        ASSERT_TRUE (skipped.holdsOnlyZeros()) << c.name;

        if (!c.moving)
        {
            ticked.setTargetDelay (c.during);
            skipped.setTargetDelay (c.during);
        }
        const int start = n;
        for (unsigned long i = 0; i < gap; ++i, ++n)
        {
            if (c.moving)
                ticked.setTargetDelay (movingTarget (c.during, n));
            ticked.tick (0.0);
        }
        int m = start;
        if (c.moving)
            skipped.skipZerosTowards (gap, [&] { return movingTarget (c.during, m++); });
        else
            skipped.skipZeros (gap);

        ASSERT_TRUE (sameBits (skipped.getDelay(), ticked.getDelay())) << c.name << ", gap " << gap;
        ASSERT_TRUE (sameBits (skipped.lastOut(), ticked.lastOut())) << c.name << ", gap " << gap;
        // Where the line reads and writes next, before any later tick can
        // work the read position out again.
        ASSERT_EQ (skipped.getWriteIndex(), ticked.getWriteIndex()) << c.name << ", gap " << gap;
        ASSERT_EQ (skipped.getReadIndex(), ticked.getReadIndex()) << c.name << ", gap " << gap;
        ASSERT_TRUE (sameBits (skipped.getReadFraction(), ticked.getReadFraction())) << c.name << ", gap " << gap;
        for (int i = 0; i < 5000; ++i)
            ASSERT_TRUE (tickBoth (signalAt (n), c.during)) << c.name << ", gap " << gap << ", tick " << i;
    }
}

// Gaps shorter and longer than the line, across the write index's wrap, and
// long enough for a glide to land and run steady.
INSTANTIATE_TEST_SUITE_P (
    Cases, DelayLSkipZeros,
    testing::Values (SkipCase{"fixed", false, false, 1200.25, 1200.25, {1, 44, 2999, 3001, 7777, 100000}},
                     SkipCase{"gliding to a new length", true, false, 400.5, 2500.125, {30000, 1, 257, 60000}},
                     SkipCase{"landed", true, false, 777.7, 777.7, {100000, 3, 256, 9999}},
                     SkipCase{"modulated", true, true, 1500.0, 1500.0, {1, 2, 256, 4000, 20000}},
                     SkipCase{"modulated, unsmoothed", false, true, 900.0, 1900.0, {1, 256, 5000}}));
