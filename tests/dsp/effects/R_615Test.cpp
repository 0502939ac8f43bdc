/*
 * Tests the saturation stage R_615, which adds 1 - a of a sample to the shaped value of a times
 * that sample, where a is its amount. Expected values come from the same formula written out in
 * double precision; since the shaper works in float, they are met to about 1e-6. After preparation
 * the amount moves by one step per processed sample, separately for each channel. The fixture
 * therefore fades a stage in before measuring, while the ramp tests watch the movement itself.
 */
#include "dsp/effects/R_615.h"

#include "dsp/core/DSPHost.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
// The clipper written out: limit to +-1, three passes of 1.5 y - 0.5 y^3, -2 dB.
double referenceCubic (double u)
{
    double y = std::clamp (u, -1.0, 1.0);
    for (int i = 0; i < 3; ++i)
        y = 1.5 * y - 0.5 * y * y * y;
    return y * std::pow (10.0, -0.2);
}

double referenceStage (double x, double a)
{
    return (1.0 - a) * x + referenceCubic (a * x);
}

struct SaturationStage : ::testing::Test
{
    DSPHost host;
    R_615 stage{&host};

    // Prepared at 44.1 kHz and faded in to the amount.
    void fadeIn (float amount)
    {
        stage.prepare (44100.0);
        stage.setAmount (amount);
        // Both channels need a full ramp length of calls, since a call moves the ramp of its own
        // channel alone. Zero goes in anew each time because processSample overwrites its
        // argument.
        for (int i = 0; i < stage.getRampLength(); ++i)
        {
            double x = 0.0;
            stage.processSample (x, 0);
            stage.processSample (x, 1);
        }
    }

    // Returns the result by value, so that a test can pass a literal and leave the in-place call
    // to this helper.
    double process (double x, int channel = 0)
    {
        stage.processSample (x, channel);
        return x;
    }
};
} // namespace

TEST (SaturationShaper, GainsAreTheRoundedPowersOfTen)
{
    EXPECT_EQ (R_615::cubicGain, static_cast<float> (std::pow (10.0, -0.2)));
    EXPECT_EQ (R_615::sineGain, static_cast<float> (std::pow (10.0, 0.2)));
}

TEST (SaturationShaper, CubicFollowsItsFormulaAndLimitsAtFullScale)
{
    for (double u : {1e-4, 0.01, 0.1, 0.35, 0.7, 0.99, 1.0, 1.5, 8.0, -0.2, -0.8, -3.0})
    {
        SCOPED_TRACE (u);
        EXPECT_NEAR (R_615::cubicShaper (static_cast<float> (u)), referenceCubic (u), 2e-6);
    }
    // Small signals see 1.5^3 x -2 dB = 2.13; full scale and beyond 0.631.
    EXPECT_NEAR (R_615::cubicShaper (1e-5f) / 1e-5f, 2.13, 0.005);
    EXPECT_FLOAT_EQ (R_615::cubicShaper (1.0f), 0.63095737f);
    EXPECT_FLOAT_EQ (R_615::cubicShaper (40.0f), 0.63095737f);
    EXPECT_FLOAT_EQ (R_615::cubicShaper (-40.0f), -0.63095737f);
}

TEST_F (SaturationStage, TransferAtSeveralLevelsAndAmounts)
{
    for (float amount : {0.29f, 0.5f, 1.0f})
    {
        fadeIn (amount);
        for (double x : {0.001, 0.05, 0.3, 1.0, 2.5, 6.0, -0.7, -4.0})
        {
            SCOPED_TRACE (testing::Message() << "amount " << amount << " x " << x);
            const double expected = referenceStage (x, static_cast<double> (amount));
            // The dry part grows with x, so the tolerance grows with it above 1.
            EXPECT_NEAR (process (x, 0), expected, 1e-6 * std::max (1.0, std::abs (x)));
            EXPECT_NEAR (process (x, 1), expected, 1e-6 * std::max (1.0, std::abs (x)));
        }
    }
}

TEST_F (SaturationStage, SmallSignalGainOfTheOutputEffectsAmount)
{
    fadeIn (0.29f);
    const double gain = process (1e-5) / 1e-5;
    EXPECT_NEAR (gain, 1.33, 0.005);
    EXPECT_NEAR (gain, (1.0 - 0.29) + 0.29 * 3.375 * std::pow (10.0, -0.2), 1e-5);
}

TEST_F (SaturationStage, AmountsAtOrBelowTheThresholdPassEveryChannel)
{
    // 0.0001 is itself still counted as off. Such amounts are stored as exactly 0, and the samples
    // come back unchanged, not merely close.
    for (float amount : {0.0001f, 0.0f, -0.5f})
    {
        fadeIn (amount);
        EXPECT_EQ (stage.getAmount(), 0.0f);
        for (int channel = 0; channel < 4; ++channel)
            for (double x : {0.25, -3.0, 12.0})
                EXPECT_EQ (process (x, channel), x);
    }
}

TEST_F (SaturationStage, AmountAboveOneIsLimitedSoOnlyTheShapedSampleRemains)
{
    // An amount of 2 left as it is would give the dry part a weight of -1; limited to 1, that
    // weight is 0.
    fadeIn (2.0f);
    EXPECT_EQ (stage.getAmount(), 1.0f);
    EXPECT_EQ (stage.getAmountTarget (0), 1.0);
    EXPECT_EQ (stage.getAmountTarget (1), 1.0);
    for (double x : {0.1, 0.6, -0.9})
        EXPECT_NEAR (process (x), referenceCubic (x), 1e-6);
}

TEST_F (SaturationStage, OverdrivenInputsClipTheShapedPart)
{
    fadeIn (0.5f);
    // u = 0.5 x = 2 and -3: the shaped part sits at +-0.631.
    EXPECT_NEAR (process (4.0), 0.5 * 4.0 + 0.63095737, 1e-6);
    EXPECT_NEAR (process (-6.0), 0.5 * -6.0 - 0.63095737, 1e-6);
}

TEST_F (SaturationStage, ChannelsBeyondTheSecondPassEvenAtFullAmount)
{
    fadeIn (1.0f);
    // These channels are passed through untouched, although the same amount of 1 would leave
    // nothing of the dry sample on the first two.
    for (int channel : {2, 3, 7})
        EXPECT_EQ (process (0.8, channel), 0.8);
}

TEST (SaturationStageRamp, AmountRampsLinearlyOverFiftyMilliseconds)
{
    struct Case
    {
        double rate;
        int samples;
    };
    // The rate is cut to a whole number before the ramp length is taken from it: 176400.7 becomes
    // 176400, and 0.05 of that is 8820.
    for (const Case& c : {Case{44100.0, 2205}, Case{48000.0, 2400}, Case{176400.7, 8820}})
    {
        SCOPED_TRACE (c.rate);
        DSPHost host;
        R_615 stage (&host);
        stage.prepare (c.rate);
        EXPECT_EQ (stage.getRate(), static_cast<int> (c.rate));
        EXPECT_EQ (stage.getRampLength(), c.samples);
        EXPECT_EQ (stage.getSmoothedAmount (0), 0.0);

        stage.setAmount (0.29f);
        const double target = static_cast<double> (0.29f);
        for (int i = 1; i <= c.samples; ++i)
        {
            double x = 0.0;
            stage.processSample (x, 0);
            // For 2205 samples the middle is i = 1102, where 0.29 * 1102 / 2205 = 0.1449 is
            // expected.
            if (i == c.samples / 2)
            {
                EXPECT_NEAR (stage.getSmoothedAmount (0), target * i / c.samples, 1e-9);
            }
            if (i == c.samples - 1)
            {
                EXPECT_LT (stage.getSmoothedAmount (0), target);
            }
        }
        // The last step has to land on the target itself; a sum of 2205 rounded steps could miss
        // it by a little and fail this exact comparison.
        EXPECT_EQ (stage.getSmoothedAmount (0), target);
        // Channel 1 ramps on its own and has not moved yet.
        EXPECT_EQ (stage.getSmoothedAmount (1), 0.0);
    }
}

TEST (SaturationStageRamp, BeforePreparationAnAmountAppliesAtOnce)
{
    DSPHost host;
    R_615 stage (&host);
    // Without a preparation there is no ramp, so the first sample already gets the full amount:
    // 0.1 dry plus the shaped value of 0.1.
    stage.setAmount (0.5f);
    double x = 0.2;
    stage.processSample (x, 0);
    EXPECT_NEAR (x, referenceStage (0.2, 0.5), 1e-6);
}

TEST (SaturationSineShaper, SilenceStaysSilentAndModeTwoKeepsTheShaper)
{
    DSPHost host;
    R_615 stage (&host);
    stage.prepare (44100.0);
    stage.setMode (1);
    stage.setAmount (1.0f);
    // The DC blockers start at the shaper's output for silence: no offset, no click.
    for (int i = 0; i < 100; ++i)
    {
        double x = 0.0;
        stage.processSample (x, 0);
        EXPECT_NEAR (x, 0.0, 1e-6);
    }

    stage.setMode (2);
    EXPECT_EQ (stage.getMode(), 2);
    R_615 cubic (&host);
    cubic.setAmount (1.0f);
    double sineShaped = 0.5, cubicShaped = 0.5;
    stage.processSample (sineShaped, 1);
    cubic.processSample (cubicShaped, 1);
    EXPECT_GT (std::abs (sineShaped - cubicShaped), 1e-3);
}

TEST (SaturationSmoothingFrequency, IsSharedByStagesPreparedAfterItWasSet)
{
    DSPHost host;
    host.setSampleRate (48000.0);
    R_615 first (&host), second (&host);
    // The frequency is static and outlives this test, so it is remembered here and put back at the
    // end.
    const float before = R_615::getSmoothingFrequency();
    first.setSmoothingFrequency (15.0f);
    // This stage is never prepared, yet its coefficient already follows the host's 48 kHz: exp (-2
    // pi * 15 / 48000) = 0.99804.
    EXPECT_FLOAT_EQ (first.getDCBlockerCoefficient (0), static_cast<float> (std::exp (-2.0 * M_PI * 15.0 / 48000.0)));
    second.prepare (48000.0);
    EXPECT_EQ (second.getDCBlockerCoefficient (1), first.getDCBlockerCoefficient (0));
    EXPECT_EQ (R_615::getSmoothingFrequency(), 15.0f);
    // The value is the process's: later tests get back what they would have had.
    first.setSmoothingFrequency (before);
}
