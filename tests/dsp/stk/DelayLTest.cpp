#include "dsp/stk/DelayL.h"

#include "dsp/core/DSPHost.h"
#include "dsp/stk/StkError.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
std::vector<double> impulseResponse (stk::DelayL& line, int length)
{
    std::vector<double> out;
    for (int n = 0; n < length; ++n)
        out.push_back (line.tick (n == 0 ? 1.0 : 0.0));
    return out;
}
} // namespace

TEST (DelayL, IntegerDelayMovesAnImpulse)
{
    DSPHost host;
    for (double d : {0.0, 1.0, 10.0, 4095.0})
    {
        stk::DelayL line (&host, d, 4095);
        const auto out = impulseResponse (line, 4200);
        const auto at = static_cast<size_t> (d);
        EXPECT_EQ (out[at], 1.0) << "delay " << d;
        double others = 0.0;
        for (size_t i = 0; i < out.size(); ++i)
            if (i != at)
                others += std::abs (out[i]);
        EXPECT_EQ (others, 0.0) << "delay " << d;
    }
}

TEST (DelayL, FractionalDelayInterpolatesLinearly)
{
    DSPHost host;
    stk::DelayL line (&host, 2.25, 100);
    const auto out = impulseResponse (line, 6);
    EXPECT_DOUBLE_EQ (out[2], 0.75);
    EXPECT_DOUBLE_EQ (out[3], 0.25);
    EXPECT_EQ (out[1] + out[4], 0.0);
}

struct SetDelayCase
{
    double asked;
    double expected;
    const char* warning;          // nullptr: none
    DSPHost::Warning warningKind; // read only when there is a warning
};

class DelayLSetDelay : public testing::TestWithParam<SetDelayCase>
{
};

TEST_P (DelayLSetDelay, ClampsWithItsWarning)
{
    const auto c = GetParam();
    DSPHost host;
    stk::DelayL line (&host, 0.0, 4095);

    testing::internal::CaptureStderr();
    line.setDelay (c.asked);
    const auto printed = testing::internal::GetCapturedStderr();

    EXPECT_EQ (line.getDelay(), c.expected);
    if (c.warning == nullptr)
        EXPECT_EQ (printed, "");
    else
        EXPECT_NE (printed.find (c.warning), std::string::npos) << printed;

    // The clamped delay is the one heard.
    const auto out = impulseResponse (line, 4200);
    EXPECT_EQ (out[static_cast<size_t> (c.expected)], 1.0);
}

// On a host that defers (a section the audio thread runs) the same clamp
// prints and allocates nothing and is counted; the report prints its text.
TEST_P (DelayLSetDelay, OnADeferringHostCountsItsWarningForTheReport)
{
    const auto c = GetParam();
    DSPHost host;
    host.setWarningsDeferred (true);
    stk::DelayL line (&host, 0.0, 4095);

    testing::internal::CaptureStderr();
    long allocations = -1;
    {
        AllocationCounter counter;
        line.setDelay (c.asked);
        line.setDelay (c.asked);
        allocations = counter.getCount();
    }
    const auto printedWhileRunning = testing::internal::GetCapturedStderr();
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (printedWhileRunning, "");
    EXPECT_EQ (line.getDelay(), c.expected);
    EXPECT_EQ (host.getPendingWarnings(), c.warning == nullptr ? 0u : 2u);
    if (c.warning != nullptr)
    {
        EXPECT_EQ (host.getPendingWarnings (c.warningKind), 2u);
    }

    testing::internal::CaptureStderr();
    host.reportWarnings();
    const auto reported = testing::internal::GetCapturedStderr();
    EXPECT_EQ (host.getPendingWarnings(), 0u);
    if (c.warning == nullptr)
        EXPECT_EQ (reported, "");
    else
        EXPECT_EQ (reported, "\n" + std::string (c.warning) + " (2 times)\n\n");
}

INSTANTIATE_TEST_SUITE_P (
    Cases, DelayLSetDelay,
    testing::Values (SetDelayCase{5000.0, 4095.0, "DelayL::setDelay: argument too big ... setting to maximum!",
                                  DSPHost::Warning::delayTooBig},
                     SetDelayCase{4095.0, 4095.0, nullptr, {}},
                     SetDelayCase{-3.0, 0.0, "DelayL::setDelay: argument less than zero ... setting to zero!",
                                  DSPHost::Warning::delayBelowZero},
                     SetDelayCase{17.0, 17.0, nullptr, {}}));

TEST (DelayL, ConstructorRejectsBadArgumentsWithTypedErrors)
{
    DSPHost host;
    host.printErrors = false;
    for (auto [delay, maxDelay] : {std::pair<double, unsigned long>{-1.0, 10}, {0.0, 0}, {11.0, 10}})
    {
        try
        {
            stk::DelayL line (&host, delay, maxDelay);
            ADD_FAILURE() << "no error for " << delay << ", " << maxDelay;
        }
        catch (const stk::StkError& e)
        {
            EXPECT_EQ (e.getType(), stk::StkError::FUNCTION_ARGUMENT);
        }
    }
}

TEST (DelayL, GrowingTheMaximumClearsTheLine)
{
    DSPHost host;
    stk::DelayL line (&host, 5.0, 100);
    for (int i = 0; i < 50; ++i)
        line.tick (1.0);

    line.setMaximumDelay (50); // smaller: nothing happens
    EXPECT_EQ (line.getMaximumDelay(), 100u);
    EXPECT_EQ (line.tapOut (0), 1.0);

    line.setMaximumDelay (8000);
    EXPECT_EQ (line.getMaximumDelay(), 8000u);
    for (unsigned long t = 0; t < 8000; t += 97)
        ASSERT_EQ (line.tapOut (t), 0.0);

    line.setDelay (6000.0);
    EXPECT_EQ (line.getDelay(), 6000.0);
}

TEST (DelayL, TapOutReadsBackFromTheLastWrite)
{
    DSPHost host;
    stk::DelayL line (&host, 0.0, 16);
    for (int i = 1; i <= 5; ++i)
        line.tick (i);
    EXPECT_EQ (line.tapOut (0), 5.0);
    EXPECT_EQ (line.tapOut (4), 1.0);
    EXPECT_EQ (line.tapOut (5), 0.0);
}

TEST (DelayL, SmoothedDelayApproachesTheTargetGeometricallyAndLands)
{
    DSPHost host;
    stk::DelayL line (&host, 0.0, 4095);
    line.prepare ({44100.0, 44, 1});
    line.setSmoothing (true);
    line.setTargetDelay (1000.0);
    EXPECT_EQ (line.getDelay(), 0.0); // smoothing: nothing moves before a tick

    const double k = static_cast<double> (0.001f); // the line's smoothing step at 44.1 kHz
    ASSERT_DOUBLE_EQ (line.getSmoother().getCoefficient(), k);

    double expected = 0.0;
    int ticks = 0;
    while (line.getDelay() != 1000.0 && ticks < 100000)
    {
        line.tick (0.0);
        ++ticks;
        expected += (1000.0 - expected) * k;
        if (std::abs (1000.0 - expected) < 1e-6)
            expected = 1000.0;
        ASSERT_NEAR (line.getDelay(), expected, 1e-9) << "tick " << ticks;
    }
    EXPECT_EQ (line.getDelay(), 1000.0);
    // ln(1e-9) / ln(1 - k) ticks: the approach is geometric, not linear.
    EXPECT_NEAR (ticks, std::log (1e-6 / 1000.0) / std::log (1.0 - k), 2.0);
}

TEST (DelayL, SmoothingStepScalesWithTheRate)
{
    DSPHost host;
    stk::DelayL line (&host, 0.0, 4095);
    line.prepare ({176400.0, 44, 1});
    EXPECT_DOUBLE_EQ (line.getSmoother().getCoefficient(), static_cast<double> (0.001f) * 4.0);
}

TEST (DelayL, ResampledContentPlaysOnAsTheSameSoundAtTheNewRate)
{
    // A 100 Hz sine through 20 ms of delay, set at once or glided to; the rate
    // changes by each ratio and the delay with it, and the output goes on as
    // the same sine 20 ms late.
    const double hz = 100.0, delaySeconds = 0.02;
    const auto input = [hz] (double seconds)
    { return std::sin (2.0 * juce::MathConstants<double>::pi * hz * seconds); };
    for (const bool smoothing : {false, true})
        for (const double ratio : {2.0, 4.0, 0.5, 0.25})
        {
            const double oldRate = ratio < 1.0 ? 176400.0 : 44100.0;
            const double newRate = oldRate * ratio;
            DSPHost host;
            stk::DelayL line (&host, smoothing ? 0.0 : delaySeconds * oldRate, 16384);
            line.prepare ({oldRate, 32, 1});
            line.setSmoothing (smoothing);
            line.setTargetDelay (delaySeconds * oldRate);

            // Long enough for the glide to land.
            const int before = (int)(1.5 * oldRate);
            for (int n = 0; n < before; ++n)
                line.tick (input (n / oldRate));
            ASSERT_EQ (line.getDelay(), delaySeconds * oldRate);

            const unsigned long span = (unsigned long)(delaySeconds * newRate) + 2;
            AllocationCounter counter;
            line.resampleContent (ratio, span);
            EXPECT_EQ (counter.getCount(), 0) << ratio;
            line.prepare ({newRate, 32, 1});
            line.setTargetDelay (delaySeconds * newRate);
            EXPECT_DOUBLE_EQ (line.getDelay(), delaySeconds * newRate) << ratio;

            // Linear interpolation of a 100 Hz sine at 44.1 kHz is off by at
            // most (2 pi f / fs)^2 / 8, 2.5e-5; extrapolating the newest samples
            // by less than one old period five times that. Content a fraction
            // of a period out of place would be off by 2 pi f times the fraction.
            double worst = 0.0;
            const double start = before / oldRate;
            for (int n = 0; n < (int)(0.03 * newRate); ++n)
            {
                const double t = start + n / newRate;
                worst = std::max (worst, std::abs (line.tick (input (t)) - input (t - delaySeconds)));
            }
            EXPECT_LT (worst, 2.0e-4) << ratio << (smoothing ? ", gliding" : "");
            EXPECT_DOUBLE_EQ (line.getDelay(), delaySeconds * newRate) << ratio;
        }
}
