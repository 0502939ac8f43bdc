#include "dsp/core/DSPHost.h"
#include "dsp/core/ParameterSmoother.h"
#include "dsp/stk/DelayL.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

// A smoothed line skips its setDelay while a landed glide would not move the
// read pointer's fraction. It must sound exactly like the plain rule: every
// tick, setDelay(smoother.next(target)) and then the tick. The reference line
// does that by hand with smoothing off.
namespace
{
struct ReferenceLine
{
    ReferenceLine (DSPHost* host, unsigned long maxDelay, const juce::dsp::ProcessSpec& spec)
        : line (host, 0.0, maxDelay)
    {
        smoother.prepare (spec);
        smoother.setTime (static_cast<double> (0.001f));
    }

    double tick (double x)
    {
        line.setDelay (smoother.next (target));
        return line.tick (x);
    }

    stk::DelayL line;
    ParameterSmoother smoother;
    double target = 0.0;
};

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// A test signal with every mantissa bit busy, so any change of the
// interpolation fraction shows in the output.
double signalAt (int n)
{
    return std::sin (0.0123 * n) + 0.3 * std::sin (0.377 * n + 1.0);
}

struct GlideCase
{
    unsigned long maxDelay;
    double rate;
    std::vector<double> targets; // taken in turn, each held for `hold` ticks
    int hold;
};

void PrintTo (const GlideCase& c, std::ostream* os)
{
    *os << "max " << c.maxDelay << " at " << c.rate << " Hz";
}

class DelayLLandedGlide : public testing::TestWithParam<GlideCase>
{
};
} // namespace

TEST_P (DelayLLandedGlide, SoundsExactlyLikeSettingTheDelayEveryTick)
{
    const auto& c = GetParam();
    DSPHost host;
    const juce::dsp::ProcessSpec spec{c.rate, 44, 1};

    stk::DelayL line (&host, 0.0, c.maxDelay);
    line.prepare (spec);
    line.setSmoothing (true);
    ReferenceLine reference (&host, c.maxDelay, spec);

    int n = 0;
    for (const double target : c.targets)
    {
        line.setTargetDelay (target);
        reference.target = target;
        for (int i = 0; i < c.hold; ++i, ++n)
        {
            const double x = signalAt (n);
            const double out = line.tick (x);
            const double expected = reference.tick (x);
            ASSERT_TRUE (sameBits (out, expected))
                << "target " << target << " tick " << i << ": " << out << " vs " << expected;
            ASSERT_TRUE (sameBits (line.getDelay(), reference.line.getDelay())) << "tick " << i;
        }
    }
    // The glides did land, so the skipping was exercised.
    EXPECT_EQ (line.getDelay(), c.targets.back());
}

// Holds long enough to land (about 22k ticks at 44.1 kHz from 4000 samples
// away) and then run several times round each line; fractional targets of
// every size so that the read position's rounding changes between binades.
INSTANTIATE_TEST_SUITE_P (
    Cases, DelayLLandedGlide,
    testing::Values (GlideCase{4095, 44100.0, {1000.3, 63.12345678901, 4094.0, 0.5, 2047.999999}, 40000},
                     GlideCase{100, 44100.0, {37.77777, 99.0, 1.25, 0.0}, 30000},
                     GlideCase{44100, 176400.0, {12345.678901, 3.3, 44099.5}, 60000},
                     GlideCase{8191, 44100.0, {4096.1, 8190.9, 1024.0001}, 40000}));

// A target that moves every tick (the reverb's modulated all-passes) never
// lands; the line follows it exactly as well.
TEST (DelayLLandedGlide, FollowsATargetThatMovesEveryTick)
{
    DSPHost host;
    const juce::dsp::ProcessSpec spec{44100.0, 44, 1};
    stk::DelayL line (&host, 0.0, 4095);
    line.prepare (spec);
    line.setSmoothing (true);
    ReferenceLine reference (&host, 4095, spec);

    for (int n = 0; n < 50000; ++n)
    {
        const double target = 900.0 + 8.0 * std::sin (0.001 * n);
        line.setTargetDelay (target);
        reference.target = target;
        const double x = signalAt (n);
        ASSERT_TRUE (sameBits (line.tick (x), reference.tick (x))) << "tick " << n;
    }
}
