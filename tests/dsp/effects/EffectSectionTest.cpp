/*
 * Tests the output effect, two saturation stages followed by a plate reverb, and the plate R_618
 * on its own. Expected samples come either from double-precision formulas written out here or from
 * a second instance that gets the same input. The amounts of the stages ramp up after preparation,
 * so an effect is first run on silence and measured afterwards. Noise in the reverb comes from the
 * shared platform::rand, which is why tests that compare two reverb runs seed it again before each
 * run.
 */
#include "dsp/effects/EffectSection.h"

#include "ReverbMeasures.h"
#include "dsp/core/DSPHost.h"
#include "dsp/effects/R_618.h"
#include "platform/WinRandom.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
double referenceCubic (double u)
{
    double y = std::clamp (u, -1.0, 1.0);
    for (int i = 0; i < 3; ++i)
        y = 1.5 * y - 0.5 * y * y * y;
    return y * std::pow (10.0, -0.2);
}

// Plate at 0: 24 dB down, two stages at 0.29, 24 dB up.
double referenceSaturation (double x)
{
    const double a = 0.29;
    double v = x * std::pow (10.0, -1.2);
    // Each stage leaves 1 - a of its input unshaped, so the sum is not limited and the second
    // stage still sees a level that grows with x.
    for (int stage = 0; stage < 2; ++stage)
        v = (1.0 - a) * v + referenceCubic (a * v);
    return v * std::pow (10.0, 1.2);
}

juce::AudioBuffer<double> constantBlock (int channels, int samples, double value)
{
    juce::AudioBuffer<double> block (channels, samples);
    for (int c = 0; c < channels; ++c)
        std::fill_n (block.getWritePointer (c), samples, value);
    return block;
}

// An output effect prepared at a rate, with the stages faded in on silence.
struct OutputEffect
{
    explicit OutputEffect (double rate, int channels = 2, float plateAmount = 0.0f) : rate (rate), channels (channels)
    {
        effect.prepare ({rate, 512, static_cast<juce::uint32> (channels)});
        effect.setPlateAmount (plateAmount);
        // A tenth of a second is twice the 50 ms ramp of the stages: 4410 samples at 44.1 kHz
        // against 2205. Shorter silence than the ramp would leave the first measured samples with
        // a partial amount.
        auto silence = constantBlock (channels, static_cast<int> (0.1 * rate), 0.0);
        effect.process (silence);
    }

    // Takes the block by value because process() works in place; the caller's input stays as it
    // was and can go to another effect.
    juce::AudioBuffer<double> run (juce::AudioBuffer<double> block)
    {
        effect.process (block);
        return block;
    }

    double rate;
    int channels;
    EffectSection effect;
};

// The plate set up as the output effect sets up its own.
void prepareLikeTheOutputEffect (R_618& plate, const juce::dsp::ProcessSpec& spec)
{
    plate.prepare (spec);
    plate.setPreDelay (0.0f);
    plate.setLowCut (160.0f);
    plate.setHighCut (10000.0f);
    // Has to follow the two cuts, because the size replaces them: 0.64 leaves the reverb at 532 Hz
    // and 3080 Hz, the values the preparation test expects, and not at 160 and 10000.
    plate.setSize (0.64f);
    plate.setDiffusion (70.0f, 65.0f);
    plate.setDamping (6000.0f);
    plate.setColour (0.0f);
    plate.setRoomMode (0);
}
} // namespace

// The constants are floats, so they are compared exactly with the rounded powers. Cut times boost
// is therefore not exactly 1, one reason why later comparisons with the double formulas need a
// tolerance.
TEST (OutputEffect, GainsAreTheRoundedPowersOfTen)
{
    EXPECT_EQ (EffectSection::driveCut, static_cast<float> (std::pow (10.0, -1.2)));
    EXPECT_EQ (EffectSection::driveBoost, static_cast<float> (std::pow (10.0, 1.2)));
    EXPECT_EQ (EffectSection::plateMakeUp, static_cast<float> (std::pow (10.0, 0.075)));
    EXPECT_NEAR (20.0 * std::log10 (EffectSection::plateMakeUp), 1.5, 1e-6);
    EXPECT_NEAR (20.0 * std::log10 (EffectSection::driveCut), -24.0, 1e-5);
}

TEST (OutputEffect, PreparationSetsUpStagesAndPlate)
{
    EffectSection effect;
    // The fractional rate has to reach the host unrounded, while the ramp is a whole number of
    // samples: 0.05 * 44100.7 = 2205.035 becomes 2205.
    effect.prepare ({44100.7, 512, 2});
    EXPECT_EQ (effect.getHost().getSampleRate(), 44100.7);
    EXPECT_EQ (effect.getStage (0).getAmount(), 0.29f);
    EXPECT_EQ (effect.getStage (1).getAmount(), 0.29f);
    // The third stage stays at amount 0, at which a stage passes its samples unchanged.
    EXPECT_EQ (effect.getStage (2).getAmount(), 0.0f);
    EXPECT_EQ (effect.getStage (0).getRampLength(), 2205);
    EXPECT_EQ (R_615::getSmoothingFrequency(), 15.0f);

    const auto& reverb = effect.getPlate().getReverb();
    // The reverb delivers wet signal alone; the dry share is added by the section when it mixes.
    EXPECT_EQ (reverb.getEffectMix(), 1.0);
    EXPECT_NEAR (reverb.getLowCut(), 532.0, 1e-3);
    EXPECT_NEAR (reverb.getHighCut(), 3080.0, 1e-3);
    // Diffusion percentages are scaled by 0.9: 70 gives 0.63 and 65 gives 0.585.
    EXPECT_NEAR (reverb.getDecayDiffusion1(), 0.63, 1e-6);
    EXPECT_NEAR (reverb.getDecayDiffusion2(), 0.585, 1e-6);
    EXPECT_EQ (reverb.getDamping(), 6000.0);
    // The size is held as a float, and 0.3f widened to double differs from 0.3, so the cast is
    // needed for an exact match.
    EXPECT_EQ (reverb.getSize(), static_cast<double> (0.3f));
    EXPECT_EQ (reverb.getPreDelay(), 0.0);
}

TEST (OutputEffect, SmallSignalGainWithThePlateOff)
{
    OutputEffect fx (44100.0);
    const auto out = fx.run (constantBlock (2, 256, 0.001));
    // The 24 dB cut and boost cancel, and 0.001 lies in the linear part of the shaper. One stage
    // gives 0.71 + 0.29 * 2.1295 = 1.3275, two give 1.7624, hence 0.00176.
    const double perStage = (1.0 - 0.29) + 0.29 * 3.375 * std::pow (10.0, -0.2);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_NEAR (out.getSample (c, 255), 0.00176, 0.00001);
        EXPECT_NEAR (out.getSample (c, 255), 0.001 * perStage * perStage, 1e-8);
    }
}

TEST (OutputEffect, SaturationAcrossTheDriveRange)
{
    OutputEffect fx (48000.0);
    // Starts above the small-signal gain of 1.76, so that the first level passes the comparison.
    double lastGain = 2.0;
    for (double x : {0.01, 0.3, 1.0, 3.0, 10.0, 30.0, 100.0, 300.0})
    {
        SCOPED_TRACE (x);
        const auto out = fx.run (constantBlock (2, 8, x));
        EXPECT_NEAR (out.getSample (0, 7), referenceSaturation (x), 1e-6 * x);
        EXPECT_NEAR (out.getSample (1, 7), referenceSaturation (x), 1e-6 * x);
        // Louder inputs are compressed more.
        const double gain = out.getSample (0, 7) / x;
        EXPECT_LE (gain, lastGain);
        lastGain = gain;
        // The shaper is odd, so a negated input has to give the negated output. The block has one
        // channel although the effect was prepared for two.
        const auto negative = fx.run (constantBlock (1, 8, -x));
        EXPECT_NEAR (negative.getSample (0, 7), -referenceSaturation (x), 1e-6 * x);
    }
    // Far beyond the 24 dB boost the shaped parts are pinned at 0.631, so the
    // gain falls toward the dry parts' 0.71 per stage.
    EXPECT_GT (lastGain, 0.71 * 0.71);
    // At 300 the cut gives 18.93, the stages 14.07 and then 10.62, and the boost 168.3, which is a
    // gain of 0.561.
    EXPECT_LT (lastGain, 0.6);
}

// One sample goes in and exact zeros have to follow. The reference formula uses no earlier sample,
// so any later output would have to come from the plate.
TEST (OutputEffect, WithThePlateOffNothingOfTheReverbIsHeard)
{
    OutputEffect fx (44100.0);
    auto block = constantBlock (2, 44100, 0.0);
    block.setSample (0, 0, 0.5);
    block.setSample (1, 0, 0.5);
    const auto out = fx.run (block);
    EXPECT_NEAR (out.getSample (0, 0), referenceSaturation (0.5), 1e-6);
    for (int c = 0; c < 2; ++c)
        for (int i = 1; i < out.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (c, i), 0.0);
}

// 82 % of the saturated block plus 18 % of the plate's output of it, +1.5 dB.
TEST (OutputEffect, PlateIsMixedAtEighteenPercentWithMakeUp)
{
    const double rate = 44100.0;
    const juce::dsp::ProcessSpec spec{rate, 512, 2};
    OutputEffect dryOnly (rate, 2, 0.0f);
    OutputEffect withPlate (rate, 2, 100.0f);
    DSPHost host;
    host.setSampleRate (rate);
    R_618 plate (&host);
    prepareLikeTheOutputEffect (plate, spec);
    // Matches the plate amount of 100 given to withPlate: the amount sets the decay, while the
    // share of the plate in the mix stays at 18 %.
    plate.setDecay (100.0f);
    {
        // The plates of the two sections have ticked as long on silence.
        auto silence = constantBlock (2, static_cast<int> (0.1 * rate), 0.0);
        plate.process (silence);
    }

    juce::AudioBuffer<double> input (2, 3000);
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        input.setSample (0, i, 0.4 * std::sin (0.05 * i));
        input.setSample (1, i, 0.3 * std::cos (0.031 * i));
    }

    // The same seed goes before each of the three runs, so that the plate inside withPlate and the
    // separate one draw the same noise for the same samples.
    platform::srand (5);
    const auto saturated = dryOnly.run (input);
    platform::srand (5);
    const auto mixed = withPlate.run (input);
    platform::srand (5);
    // The plate comes after the saturation, so it is fed the saturated block and not the input;
    // process() then overwrites this copy with the wet signal.
    auto wet = saturated;
    plate.process (wet);

    const double makeUp = static_cast<double> (EffectSection::plateMakeUp);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (mixed.getSample (c, i),
                         (0.82 * saturated.getSample (c, i) + 0.18 * wet.getSample (c, i)) * makeUp, 1e-12)
                << "channel " << c << " sample " << i;

    // Before the tank has answered, the block is only the dry part lifted by 1.5 dB.
    EXPECT_EQ (wet.getSample (0, 10), 0.0);
    EXPECT_NEAR (mixed.getSample (0, 10), 0.82 * makeUp * saturated.getSample (0, 10), 1e-15);
    // Makes sure the plate was sounding by the end of the block. Without this, the match above
    // could also hold for a plate that never answered.
    std::vector<double> tail;
    for (int i = 2000; i < 3000; ++i)
        tail.push_back (wet.getSample (0, i));
    EXPECT_GT (reverbmeasures::rms (tail), 1e-3);
}

TEST (OutputEffect, BlocksLongerThanTheCopyPieceAndOfOtherChannelCounts)
{
    // Three channels: the plate does not run, so every channel gets 82 % + 18 % of itself.
    OutputEffect dryOnly (44100.0, 3, 0.0f);
    OutputEffect withPlate (44100.0, 3, 50.0f);
    juce::AudioBuffer<double> input (3, 1000);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 1000; ++i)
            input.setSample (c, i, 0.2 * std::sin (0.01 * (i + 100 * c)));
    const auto saturated = dryOnly.run (input);
    const auto mixed = withPlate.run (input);
    const double makeUp = static_cast<double> (EffectSection::plateMakeUp);
    // Compared exactly, so the expected value has to be computed as two separate products. In
    // doubles 0.82 s + 0.18 s need not round to s.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (mixed.getSample (c, i),
                       (0.82 * saturated.getSample (c, i) + 0.18 * saturated.getSample (c, i)) * makeUp);
}

TEST (PlateUnit, MonoDrivesBothInputsAndKeepsTheLeftOutput)
{
    const juce::dsp::ProcessSpec spec{44100.0, 512, 2};
    DSPHost hostA, hostB;
    R_618 mono (&hostA), stereo (&hostB);
    prepareLikeTheOutputEffect (mono, spec);
    prepareLikeTheOutputEffect (stereo, spec);
    mono.setDecay (80.0f);
    stereo.setDecay (80.0f);

    juce::AudioBuffer<double> one (1, 4000), two (2, 4000);
    for (int i = 0; i < 4000; ++i)
    {
        const double x = i < 50 ? 0.5 : 0.0;
        one.setSample (0, i, x);
        two.setSample (0, i, x);
        two.setSample (1, i, x);
    }
    // Both plates need the same draws, or their noise would break the exact comparison below.
    platform::srand (9);
    mono.process (one);
    platform::srand (9);
    stereo.process (two);
    for (int i = 0; i < 4000; ++i)
        ASSERT_EQ (one.getSample (0, i), two.getSample (0, i));
    // Equal inputs still give different left and right outputs, so the match above tells which of
    // the two the mono path keeps.
    EXPECT_NE (two.getSample (0, 3999), two.getSample (1, 3999));
}

TEST (PlateUnit, DecayCurveAndSettings)
{
    DSPHost host;
    R_618 plate (&host);
    struct Case
    {
        float amount, field, reverbDecay;
    };
    // From 1 upwards the expected field is amount / 100, but it is 0.05 at 0 and 0.5475 at 0.5, so
    // it does not rise steadily with the amount. The reverb gets 0.95 times the field: 0.1 becomes
    // 0.095.
    for (const Case& c : {Case{100.0f, 1.0f, 0.95f}, Case{10.0f, 0.1f, 0.095f}, Case{1.0f, 0.01f, 0.0095f},
                          Case{0.0f, 0.05f, 0.0475f}, Case{0.5f, 0.5475f, 0.52012f}})
    {
        SCOPED_TRACE (c.amount);
        plate.setDecay (c.amount);
        EXPECT_NEAR (plate.getDecayField(), c.field, 1e-6);
        EXPECT_NEAR (plate.getReverb().getDecay(), c.reverbDecay, 1e-5);
    }

    // Setting the size alone moves both cuts, with no call to setLowCut or setHighCut.
    plate.setSize (0.25f);
    EXPECT_EQ (plate.getReverb().getLowCut(), 220.0);
    EXPECT_EQ (plate.getReverb().getHighCut(), 4250.0);
    plate.setDiffusion (100.0f, 50.0f);
    EXPECT_NEAR (plate.getReverb().getDecayDiffusion1(), 0.9, 1e-7);
    EXPECT_NEAR (plate.getReverb().getDecayDiffusion2(), 0.45, 1e-7);

    struct Room
    {
        int mode;
        float size;
    };
    // Mode 7 has no size of its own and gets the 0.3 of mode 0; the second visit to mode 2 shows
    // that this does not stick. The scale uses 44100 because the host was never given a rate.
    for (const Room& r : {Room{1, 1.0f}, Room{2, 1.3f}, Room{0, 0.3f}, Room{7, 0.3f}, Room{2, 1.3f}})
    {
        plate.setRoomMode (r.mode);
        EXPECT_EQ (plate.getReverb().getSize(), static_cast<double> (r.size));
        EXPECT_DOUBLE_EQ (plate.getReverb().getScale(), 44100.0 / 29761.0 * static_cast<double> (r.size));
    }
}

// With the processor's flush-to-zero in force, a tail ends in true zeros and
// never lingers as denormals that would cost CPU on every sample.
TEST (OutputEffect, TailEndsInExactZeros)
{
    struct Case
    {
        float amount;
        double seconds;     // rendered after the burst
        double silentAfter; // exact zeros from here on, 0: not reached in the render
        double quietAfter;  // below -100 dB from here on
    };
    for (const Case& c : {Case{25.0f, 12.0, 10.0, 2.0}, Case{100.0f, 20.0, 0.0, 15.0}})
    {
        SCOPED_TRACE (c.amount);
        // Set before the effect is built and kept for the whole case, so that the fade-in, the
        // burst and the tail all run under it.
        juce::ScopedNoDenormals noDenormals;
        OutputEffect fx (44100.0, 2, c.amount);
        auto burst = constantBlock (2, 4410, 0.0);
        // The signal lasts 10 ms; the rest of the 0.1 s block already belongs to the tail.
        for (int i = 0; i < 441; ++i)
        {
            burst.setSample (0, i, 0.8 * std::sin (0.07 * i));
            burst.setSample (1, i, 0.8 * std::sin (0.05 * i));
        }
        fx.run (burst);

        double lastNonZero = 0.0, lastLoud = 0.0;
        // Blocks last 0.1 s, so 12 s are 120 of them. Times count from the end of the burst block
        // and name the end of the block in which a sample was found, which makes them exact to 0.1
        // s.
        const auto blocks = static_cast<int> (c.seconds * 10.0);
        for (int b = 0; b < blocks; ++b)
        {
            const auto out = fx.run (constantBlock (2, 4410, 0.0));
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < out.getNumSamples(); ++i)
                {
                    const double x = out.getSample (ch, i);
                    ASSERT_NE (std::fpclassify (x), FP_SUBNORMAL);
                    if (x != 0.0)
                        lastNonZero = 0.1 * (b + 1);
                    // 1e-5 is -100 dB relative to full scale.
                    if (std::abs (x) > 1e-5)
                        lastLoud = 0.1 * (b + 1);
                }
        }
        EXPECT_GT (lastLoud, 0.2); // a tail beyond the burst
        EXPECT_LE (lastLoud, c.quietAfter);
        if (c.silentAfter > 0.0)
        {
            EXPECT_LE (lastNonZero, c.silentAfter);
        }
    }
}

// A plate whose reverb has fallen silent is only moved on through silence,
// not ticked. Raised afterwards, or fed again, it must sound exactly like a
// plate that was ticked all along: the modulation, the glides, the smoothers
// and the noise draws carry on as if every sample had been computed.
TEST (PlateUnit, ResumingAfterASkippedSilenceSoundsAsNeverSkipping)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr double rate = 44100.0;
    constexpr int piece = EffectSection::plateChunk;
    const juce::dsp::ProcessSpec spec{rate, 512, 2};
    DSPHost skippingHost, tickedHost;
    skippingHost.setSampleRate (rate);
    tickedHost.setSampleRate (rate);
    R_618 skipping (&skippingHost), ticked (&tickedHost);
    for (auto* plate : {&skipping, &ticked})
    {
        prepareLikeTheOutputEffect (*plate, spec);
        plate->setDecay (0.0f);
    }

    // Seconds from which each event applies to both plates.
    struct Event
    {
        double at;
        const char* what;
    };
    // The tail of the first burst has died by about 7 s.
    const Event events[] = {{9.0, "low cut"}, {9.5, "room"}, {11.0, "decay"}, {12.0, "burst"}};
    // The "burst" entry matches no branch and changes no setting; the burst itself comes from
    // input(), which starts it at the same 12 s.
    const auto apply = [] (R_618& plate, const char* what)
    {
        if (std::strcmp (what, "low cut") == 0)
            plate.setLowCut (300.0f);
        else if (std::strcmp (what, "room") == 0)
            plate.setRoomMode (1);
        else if (std::strcmp (what, "decay") == 0)
            plate.setDecay (70.0f);
    };
    // Both bursts last 4410 samples. The channel number is added to the phase, so left and right
    // differ.
    const auto input = [] (long n, int channel)
    {
        const bool burst = n < 4410 || (n >= 12 * static_cast<long> (rate) && n < 12 * static_cast<long> (rate) + 4410);
        return burst ? 0.5 * std::sin (0.031 * static_cast<double> (n) + channel) : 0.0;
    };

    constexpr long total = static_cast<long> (14.0 * rate);
    // Renders the same input and events in one of two ways: through process(), which may skip
    // silence, or by ticking the reverb sample by sample, which cannot. The result holds a piece
    // of left, then the same piece of right, and so on.
    const auto render = [&] (R_618& plate, bool throughProcess, bool& skippingWhenRaised)
    {
        std::vector<double> out;
        out.reserve (static_cast<size_t> (2 * total));
        size_t next = 0;
        double left[piece], right[piece];
        double* channels[2] = {left, right};
        for (long start = 0; start < total; start += piece)
        {
            // An event waits for the first piece that starts at or after its time. Both runs use
            // the same pieces, so the settings change at the same sample.
            for (; next < std::size (events) && start >= static_cast<long> (events[next].at * rate); ++next)
            {
                // Read before the decay is raised, because the raise may end the skipping.
                if (std::strcmp (events[next].what, "decay") == 0)
                    skippingWhenRaised = plate.isSkippingSilence();
                apply (plate, events[next].what);
            }
            for (int i = 0; i < piece; ++i)
            {
                left[i] = input (start + i, 0);
                right[i] = input (start + i, 1);
            }
            if (throughProcess)
                plate.process (channels, 2, piece);
            else
                for (int i = 0; i < piece; ++i)
                {
                    // The call takes both inputs before either is overwritten and returns the left
                    // output. The right one is fetched at once, before the next tick replaces it.
                    left[i] = plate.getReverb().tick (left[i], right[i]);
                    right[i] = plate.getReverb().lastOut (1);
                }
            out.insert (out.end(), left, left + piece);
            out.insert (out.end(), right, right + piece);
        }
        return out;
    };

    bool skippingWhenRaised = false, tickedWasSkipping = false;
    platform::srand (11);
    const auto heard = render (skipping, true, skippingWhenRaised);
    // The next draw shows where the generator stands after a run; equal values mean that skipping
    // used up the draws that ticking would have made.
    const int drawAfterSkipping = platform::rand();
    platform::srand (11);
    const auto reference = render (ticked, false, tickedWasSkipping);
    const int drawAfterTicking = platform::rand();

    ASSERT_TRUE (skippingWhenRaised); // through the low cut's and the room's glides, up to the raise
    EXPECT_FALSE (tickedWasSkipping);
    EXPECT_EQ (drawAfterSkipping, drawAfterTicking);
    double loudest = 0.0;
    for (size_t i = 0; i < heard.size(); ++i)
    {
        // Compares the bits, so 0.0 and -0.0 count as different. The message turns the index back
        // into a sample time: with pieces of length P, index 2P + 3 (left) and 3P + 3 (right) both
        // give P + 3.
        ASSERT_EQ (std::memcmp (&heard[i], &reference[i], sizeof (double)), 0)
            << "sample " << i / (2 * piece) * piece + i % piece << ": " << heard[i] << " vs " << reference[i];
        // There are two values per sample time, so 12 s begin at index 1058400.
        if (i >= static_cast<size_t> (2 * 12 * rate))
            loudest = std::max (loudest, std::abs (heard[i]));
    }
    EXPECT_GT (loudest, 0.01); // the second burst was heard through the raised plate
}
