/*
 * Checks the stereo plate reverb by building it on a private host at a chosen rate and comparing
 * its line lengths, printed warnings and output samples with worked-out values. A Plate owns the
 * host and the reverb; a test applies its settings, may run silence until the smoothers rest, and
 * then feeds an impulse or a steady signal. The left output is what tick returns and the right one
 * is read with lastOut (1) before the next tick. Expected lengths are nominal sample counts times
 * rate / 29761 times the room size.
 */
#include "dsp/stk/Lexicon.h"

#include "../effects/ReverbMeasures.h"
#include "dsp/core/DSPHost.h"
#include "platform/WinRandom.h"

#include <cmath>
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>
#include <vector>

namespace
{
constexpr int preDelayL = 0;
constexpr int firstAllPass = 10;

bool isModulated (int line)
{
    return line >= firstAllPass && line < firstAllPass + 4;
}

// A reverb on its own host, built and prepared at one rate.
struct Plate
{
    explicit Plate (double rate)
    {
        host.setSampleRate (rate);
        reverb = std::make_unique<stk::Lexicon> (&host);
        reverb->prepare ({rate, 512, 2});
    }

    // The size must be set before updateDelays, which turns it into line lengths at the host's
    // divided rate.
    void setRoom (double size)
    {
        reverb->setSize (size);
        reverb->updateDelays (host.getDividedRate());
    }

    // Lets the corner, decay and delay smoothers settle on silence.
    void settle (double seconds)
    {
        const auto n = static_cast<int> (seconds * host.getSampleRate());
        for (int i = 0; i < n; ++i)
            reverb->tick (0.0, 0.0);
    }

    // Declared before the reverb so that it is destroyed after it: the reverb is built with a
    // pointer to this host.
    DSPHost host;
    std::unique_ptr<stk::Lexicon> reverb;
};

struct ImpulseResponse
{
    std::vector<double> left, right;
};

// The reverb is not cleared first, so whatever still rings in it ends up in the response; callers
// settle it beforehand. Both channels get the same unit impulse.
ImpulseResponse renderImpulse (stk::Lexicon& reverb, int length)
{
    ImpulseResponse ir;
    for (int i = 0; i < length; ++i)
    {
        const double x = i == 0 ? 1.0 : 0.0;
        ir.left.push_back (reverb.tick (x, x));
        ir.right.push_back (reverb.lastOut (1));
    }
    return ir;
}
} // namespace

TEST (Lexicon, SmallRoomAt44100HasTheNominalLengthsScaled)
{
    Plate plate (44100.0);
    plate.setRoom (static_cast<double> (0.3f));
    auto& reverb = *plate.reverb;
    // 44100 / 29761 is 1.48181, and times 0.3 that makes 0.44454.
    EXPECT_NEAR (reverb.getScale(), 0.44454, 1e-5);
    EXPECT_NEAR (reverb.getModulationDepth(), 8.0 * reverb.getScale(), 1e-12);

    // Diffusers L, diffusers R, AP1..AP4, D1..D4.
    const double expected[16] = {63.12,  47.57,  168.48, 123.14,  63.12,   47.57,   168.48,  123.14,
                                 298.73, 800.17, 403.64, 1180.70, 1979.54, 1653.69, 1874.63, 1406.08};
    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_NEAR (reverb.getLine (i + 2).getTargetDelay(), expected[i], 0.01);
    }
    // The modulated all-passes swing around their new lengths.
    for (int ap = 0; ap < 4; ++ap)
        EXPECT_NEAR (reverb.getModulationCentre (ap), expected[8 + ap], 0.01);
}

TEST (Lexicon, EveryLengthFitsItsLineAtEverySupportedRateWithoutAWarning)
{
    for (double hostRate : {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0})
        for (int factor : {1, 2, 4})
        {
            // The highest rate is 384000 * 4 = 1536000 Hz. At size 1.3 the scale is then about
            // 67.1, and the 4453 line grows to about 298,770 samples.
            const double rate = hostRate * factor;
            SCOPED_TRACE (rate);
            // Capturing starts before the plate is built, so a warning from construction or
            // prepare fails the test too.
            testing::internal::CaptureStderr();
            Plate plate (rate);
            for (double size : {0.3, 1.0, 1.3})
            {
                plate.setRoom (static_cast<double> (static_cast<float> (size)));
                auto& reverb = *plate.reverb;
                // Uses the size the reverb reports, not the loop's double: 0.3 as a float differs
                // from 0.3 as a double by more than EXPECT_DOUBLE_EQ forgives.
                const double k = rate / 29761.0 * reverb.getSize();
                for (int i = 2; i < stk::Lexicon::numLines; ++i)
                {
                    const auto& line = reverb.getLine (i);
                    const double length = stk::Lexicon::getNominalLength (i) * k;
                    EXPECT_DOUBLE_EQ (line.getTargetDelay(), length) << "line " << i;
                    // A modulated line must hold its length at the far end of the swing, with one
                    // whole sample to spare.
                    const double longest = length + (isModulated (i) ? reverb.getModulationDepth() : 0.0);
                    EXPECT_LE (longest + 1.0, static_cast<double> (line.getMaximumDelay())) << "line " << i;
                }
                // Runs the modulation so that a clamp during ticks would print. The next size then
                // starts from moved targets, and setRoom has to bring them back to the exact
                // lengths.
                for (int n = 0; n < 64; ++n)
                    reverb.tick (0.5, -0.5);
            }
            EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
        }
}

TEST (Lexicon, PreDelayLinesHoldATenthOfASecondAndLongerRequestsAreLimited)
{
    const double rate = 384000.0 * 4;
    Plate plate (rate);
    auto& reverb = *plate.reverb;
    // A tenth of a second at 1536000 Hz is 153600 samples, so the line may hold 153602 at most.
    EXPECT_LE (reverb.getLine (preDelayL).getMaximumDelay(), static_cast<unsigned long> (0.1 * rate) + 2);
    EXPECT_LE (reverb.getLine (preDelayL + 1).getMaximumDelay(), static_cast<unsigned long> (0.1 * rate) + 2);

    testing::internal::CaptureStderr();
    // Eight seconds is far beyond the line. The request has to be limited before it reaches the
    // delay, because a clamp there would print a warning.
    reverb.setPreDelay (8.0);
    for (int n = 0; n < 256; ++n)
        reverb.tick (0.1, 0.1);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
    EXPECT_DOUBLE_EQ (reverb.getPreDelay(), 0.1);
    EXPECT_DOUBLE_EQ (reverb.getLine (preDelayL).getTargetDelay(), 0.1 * rate);

    // A request within the limit is taken as it is and reaches the line without a tick or
    // updateDelays: 0.02 s is 30720 samples.
    reverb.setPreDelay (0.02);
    EXPECT_DOUBLE_EQ (reverb.getLine (preDelayL + 1).getTargetDelay(), 0.02 * rate);
}

TEST (Lexicon, RateChangeRescalesEveryLength)
{
    Plate plate (44100.0);
    plate.host.setSampleRate (96000.0);
    auto& reverb = *plate.reverb;
    EXPECT_DOUBLE_EQ (reverb.getScale(), 96000.0 / 29761.0);
    EXPECT_DOUBLE_EQ (reverb.getLine (17).getTargetDelay(), 3163.0 * 96000.0 / 29761.0);
    EXPECT_DOUBLE_EQ (reverb.getModulationCentre (3), 2656.0 * 96000.0 / 29761.0);
}

TEST (Lexicon, MixZeroGivesTheInputWithTheNoiseTraceOnTheLeftOnly)
{
    Plate plate (44100.0);
    auto& reverb = *plate.reverb;
    reverb.setEffectMix (0.0);
    // A fixed seed makes the noise, and with it the two counts below, the same on each run.
    platform::srand (11);
    int withNoise = 0, withoutNoise = 0;
    for (int i = 0; i < 2000; ++i)
    {
        // The right input changes on every tick, so an output late by even one sample would fail
        // the exact comparison.
        const double inL = 0.5, inR = -0.25 + 0.001 * (i % 7);
        const double outL = reverb.tick (inL, inR);
        EXPECT_EQ (reverb.lastOut (1), inR);
        // Size 1: a noise trace of at most 1e-4 times the input's envelope, never negative.
        const double trace = outL - inL;
        EXPECT_GE (trace, 0.0);
        EXPECT_LE (trace, 1e-4 * 0.5);
        (trace > 0.0 ? withNoise : withoutNoise)++;
    }
    // Both counts are needed: a trace that is always there or never there would pass the range
    // checks above.
    EXPECT_GT (withNoise, 500);
    EXPECT_GT (withoutNoise, 500);
}

TEST (Lexicon, MixOneGivesOnlyTheTapsWhichStaySilentUntilTheTankFills)
{
    Plate plate (44100.0);
    plate.setRoom (static_cast<double> (0.3f));
    auto& reverb = *plate.reverb;
    reverb.setEffectMix (1.0);
    plate.settle (0.5);
    // The earliest tap (D3 at 266 nominal) is about 118 samples behind the input here.
    for (int i = 0; i < 100; ++i)
    {
        // 100 ticks stay short of the 118 or so of the earliest tap, so the output must be exactly
        // zero, with no dry signal leaking through.
        EXPECT_EQ (reverb.tick (0.8, 0.8), 0.0);
        EXPECT_EQ (reverb.lastOut (1), 0.0);
    }
    std::vector<double> later;
    for (int i = 0; i < 4000; ++i)
        later.push_back (reverb.tick (0.8, 0.8));
    EXPECT_GT (reverbmeasures::rms (later), 0.01);
}

// The tap sums are rounded to single precision step by step, so with mix 1
// every output sample is a float. Pins a miscompile: GCC 12 at -O3 paired the
// left and right sums into vector operations and dropped the roundings.
TEST (Lexicon, WetOutputIsTheSinglePrecisionTapSum)
{
    for (const double size : {static_cast<double> (0.3f), 1.0, static_cast<double> (1.3f)})
    {
        Plate plate (44100.0);
        plate.setRoom (size);
        auto& reverb = *plate.reverb;
        reverb.setEffectMix (1.0);
        int heard = 0;
        for (int i = 0; i < 6000; ++i)
        {
            const double x = 0.3 * std::sin (0.02 * i);
            const double left = reverb.tick (x, -0.7 * x);
            const double right = reverb.lastOut (1);
            // Going through float and back leaves a double unchanged only if it already is a
            // single-precision value.
            ASSERT_EQ (left, static_cast<double> (static_cast<float> (left))) << "size " << size << " tick " << i;
            ASSERT_EQ (right, static_cast<double> (static_cast<float> (right))) << "size " << size << " tick " << i;
            // Zero survives the round trip as well, so a silent reverb would pass; more than half
            // of the samples have to be non-zero.
            heard += left != 0.0 ? 1 : 0;
        }
        EXPECT_GT (heard, 3000) << "size " << size;
    }
}

TEST (Lexicon, SilenceInGivesExactSilenceOut)
{
    Plate plate (48000.0);
    auto& reverb = *plate.reverb;
    reverb.setEffectMix (1.0);
    for (int i = 0; i < 48000; ++i)
    {
        ASSERT_EQ (reverb.tick (0.0, 0.0), 0.0);
        ASSERT_EQ (reverb.lastOut (1), 0.0);
    }
}

// The tank loop passes the decay four times per trip through all eight tank
// lines, so with damping out of the way the reverberation time is
// 60 dB / (-80 log10 decay dB) trips of sum(lengths) / rate seconds.
TEST (Lexicon, ReverberationTimeFollowsTheTankLoopAtAnyRate)
{
    struct Case
    {
        double rate;
        double decay;
    };
    for (const Case& c : {Case{44100.0, 0.7}, Case{176400.0, 0.7}, Case{44100.0, 0.5}})
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, decay " << c.decay);
        // Flushes denormals to zero for the whole scope, since a decaying tail sinks into them and
        // they can slow the loop badly.
        juce::ScopedNoDenormals noDenormals;
        Plate plate (c.rate);
        auto& reverb = *plate.reverb;
        reverb.setEffectMix (1.0);
        reverb.setDecay (c.decay);
        reverb.setLowCut (200.0);
        reverb.setHighCut (4000.0);
        // 0.45 of the rate lies just below the Nyquist frequency, which leaves the decay as the
        // loss that counts.
        reverb.setDamping (0.45 * c.rate);
        plate.setRoom (static_cast<double> (0.3f));
        plate.settle (4.0);

        const auto ir = renderImpulse (reverb, static_cast<int> (2.5 * c.rate));
        std::vector<double> energy (ir.left.size());
        for (size_t i = 0; i < energy.size(); ++i)
            energy[i] = ir.left[i] * ir.left[i] + ir.right[i] * ir.right[i];

        // The eight lengths add up to 21589, which at size 0.3 is about 0.218 s a trip.
        const double tankLength = (672 + 1800 + 908 + 2656 + 4453 + 3720 + 4217 + 3163) * reverb.getSize() / 29761.0;
        // Decay 0.7 loses 12.4 dB a trip, so 60 dB takes 4.84 trips or about 1.05 s; decay 0.5
        // takes about 0.54 s. The rate cancels out, and the 2.5 s rendered above cover both.
        const double expected = 60.0 / (-80.0 * std::log10 (c.decay)) * tankLength;
        const double measured = reverbmeasures::rt60 (energy, c.rate);
        EXPECT_NEAR (measured, expected, 0.15 * expected);
        RecordProperty ("rt60_" + std::to_string (static_cast<int> (c.rate)) + "_" + std::to_string (c.decay),
                        std::to_string (measured) + " expected " + std::to_string (expected));
    }
}

// A crude brightness: energy of the first difference over the energy, which
// rises with the share of high frequencies.
TEST (Lexicon, DampingDarkensTheTail)
{
    auto brightness = [] (double damping)
    {
        juce::ScopedNoDenormals noDenormals;
        Plate plate (44100.0);
        auto& reverb = *plate.reverb;
        reverb.setEffectMix (1.0);
        reverb.setDecay (0.8);
        reverb.setDamping (damping);
        plate.setRoom (static_cast<double> (0.3f));
        plate.settle (4.0);
        const auto ir = renderImpulse (reverb, 44100);
        double difference = 0.0, energy = 0.0;
        // Starts 0.3 s in, to measure the tail and not the early taps.
        for (size_t i = 13230; i < ir.left.size(); ++i)
        {
            const double step = ir.left[i] - ir.left[i - 1];
            difference += step * step;
            energy += ir.left[i] * ir.left[i];
        }
        // Dividing by the energy takes the loudness out: a constant signal gives 0, one that flips
        // between 1 and -1 gives 4.
        return difference / energy;
    };
    const double open = brightness (20000.0);
    const double damped = brightness (1500.0);
    // A silent tail would give 0 / 0, and NaN fails this check.
    EXPECT_GT (open, 0.0);
    EXPECT_LT (damped, 0.5 * open);
}

TEST (Lexicon, StereoOutputsAreDecorrelated)
{
    juce::ScopedNoDenormals noDenormals;
    Plate plate (44100.0);
    auto& reverb = *plate.reverb;
    reverb.setEffectMix (1.0);
    reverb.setDecay (0.8);
    plate.setRoom (static_cast<double> (0.3f));
    plate.settle (4.0);
    const auto ir = renderImpulse (reverb, 44100);

    // The tail from 50 ms on, both channels fed the same impulse.
    const std::vector<double> left (ir.left.begin() + 2205, ir.left.end());
    const std::vector<double> right (ir.right.begin() + 2205, ir.right.end());
    // Both tails must be audible, or a low correlation would prove nothing.
    EXPECT_GT (reverbmeasures::rms (left), 1e-3);
    EXPECT_GT (reverbmeasures::rms (right), 1e-3);
    // The absolute value also rules out a right channel that is just the left one inverted, which
    // would correlate at -1.
    EXPECT_LT (std::abs (reverbmeasures::correlation (left, right)), 0.3);
}
