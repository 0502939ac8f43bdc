/*
 * Drives one filter unit chunk by chunk and checks the cutoff, resonance, route amounts and
 * samples it reports. The small fixture sets up the unit and starts its voice; a test then adds
 * sources, runs enough chunks for the glides to settle, and reads the unit's getters or its output
 * buffer. Sources are filled before the chunk that reads them. The parameterised tests take their
 * expected values from tables, the others work them out beside the checks.
 */
#include "engine/voice/VoiceFilter.h"

#include "VoiceUnitTestSources.h"
#include "support/AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
// 44 samples at 44.1 kHz last just under 1 ms, so chunk counts in the tests read roughly as
// milliseconds.
constexpr int kChunk = 44;

// A filter with its output taken and its voice active.
struct Vcf
{
    explicit Vcf (float hz, float resonance = 0.0f, int type = VoiceFilter::lowpass)
    {
        filter.init (kRate, kChunk);
        out = filter.getOutput();
        filter.setParameters (hz, resonance, type, 1.0f);
        // Starts the voice with its parameters already set, so a test can read the resonance
        // without rendering. Routes connected later meet a running voice, and their amounts glide
        // up from 0 instead of jumping.
        filter.beginChunk (true);
    }

    // Feeds a sine of this amplitude and frequency into the audio input.
    void feedSine (double amplitude, double hz)
    {
        sineAmplitude = amplitude;
        sineHz = hz;
        // A new route has amount 0, so connecting alone lets no sound in; the next call finds the
        // route by the same key, 19, and opens it.
        filter.connect (VoiceFilter::audioInput, &input.port, 19, 0);
        filter.setConnectionAmount (1.0f, VoiceFilter::audioInput, 19);
    }

    void chunk()
    {
        // The source must hold this chunk's samples before render() reads them. Without feedSine()
        // the source is not routed, and the filter has no audio input.
        input.nextSine (sineAmplitude, sineHz, kRate);
        filter.beginChunk (true);
        filter.render();
    }

    void run (int chunks)
    {
        for (int c = 0; c < chunks; ++c)
            chunk();
    }

    // Renders further chunks, so calling it moves the filter on. Callers run the glides out first,
    // or they would weigh on the level.
    double rms (int chunks)
    {
        std::vector<float> all;
        for (int c = 0; c < chunks; ++c)
        {
            chunk();
            // The next chunk reuses the same output buffer, so the samples are copied out at once.
            all.insert (all.end(), out->data, out->data + kChunk);
        }
        return rmsOf (all.data(), all.size());
    }

    // A block-constant control source routed into a modulation input.
    void modulate (int input, TestSource& source, float amount, int32_t key)
    {
        // Here input is the parameter, the number of a modulation input, and hides the fixture's
        // audio source of that name. The route gets the address of the source's port, so the
        // source has to outlive the chunks rendered with it.
        filter.connect (input, &source.port, key, 1);
        filter.setConnectionAmount (amount, input, key);
    }

    VoiceFilter filter;
    const OutputPort* out = nullptr;
    TestSource input{OutputPort::perSample};
    double sineAmplitude = 0.0, sineHz = 0.0;
};
} // namespace

struct ResonanceCase
{
    float resonance;
    int type;
    float handed; // 0.5 + 0.5 r, the notch the other way round
};

class FilterResonance : public ::testing::TestWithParam<ResonanceCase>
{
};

TEST_P (FilterResonance, ResonanceMapsOntoTheModelsRange)
{
    const auto& c = GetParam();
    Vcf vcf (1000.0f, c.resonance, c.type);
    EXPECT_FLOAT_EQ (vcf.filter.getResonanceTarget(), c.handed);
    // Read before any render: starting the voice is enough to hand the resonance on, with no
    // glide.
    EXPECT_FLOAT_EQ (vcf.filter.getLastResonance(), c.handed);
    EXPECT_EQ (vcf.filter.getType(), c.type);
}

// Bandpass at 0.5 gives 0.5 + 0.25 = 0.75. The last case shows the setting is limited to 1 before
// it is mapped, as 3 would otherwise give 2.
INSTANTIATE_TEST_SUITE_P (VoiceFilter, FilterResonance,
                          ::testing::Values (ResonanceCase{0.0f, VoiceFilter::lowpass, 0.5f},
                                             ResonanceCase{1.0f, VoiceFilter::lowpass, 1.0f},
                                             ResonanceCase{0.5f, VoiceFilter::bandpass, 0.75f},
                                             ResonanceCase{0.0f, VoiceFilter::notch, 1.0f},
                                             ResonanceCase{1.0f, VoiceFilter::notch, 0.5f},
                                             ResonanceCase{3.0f, VoiceFilter::highpass, 1.0f}));

struct CutoffCase
{
    float base;      // Hz
    float semitones; // cutoff modulation
    bool withInput;
    float expected; // Hz: base x 2^(s/12), limited to 1..20000 (5..20000 published without input)
};

class FilterCutoff : public ::testing::TestWithParam<CutoffCase>
{
};

TEST_P (FilterCutoff, ModulationInSemitonesMovesTheCutoff)
{
    const auto& c = GetParam();
    Vcf vcf (c.base);
    if (c.withInput)
        vcf.feedSine (0.1, 200.0);
    TestSource one (OutputPort::blockConstant, 1.0f);
    vcf.modulate (VoiceFilter::cutoffInput, one, c.semitones, 28);
    vcf.run (40); // the control sum settles with 2 ms per sample

    // Relative, because the expected values run from 1 to 20000 Hz: 2 Hz of slack at the top,
    // 0.0001 Hz at the bottom.
    const float tolerance = c.expected * 1e-4f;
    for (const int i : {0, 17, kChunk - 1})
    {
        if (c.withInput)
            // Published before the unit's limits.
            EXPECT_NEAR (std::clamp (vcf.filter.readCutoff (i), 1.0, 20000.0), c.expected, tolerance) << "sample " << i;
        else
            EXPECT_NEAR (vcf.filter.readCutoff (i), c.expected, tolerance) << "sample " << i;
    }
    // The cutoff last used for filtering is compared only when there is audio. This is also where
    // the unit's own limits are checked, since the reading above was clamped by the test.
    if (c.withInput)
        EXPECT_NEAR (vcf.filter.getLastCutoff(), c.expected, tolerance);
    else
        EXPECT_EQ (rmsOf (vcf.out->data, kChunk), 0.0); // nothing to filter: silence
}

// 96 semitones are 8 octaves, a factor of 256: 100 Hz would go up to 25600 and is held at 20000,
// or down to 0.39 and is held at 1 with input and at 5 without.
INSTANTIATE_TEST_SUITE_P (
    VoiceFilter, FilterCutoff,
    ::testing::Values (CutoffCase{100.0f, 96.0f, true, 20000.0f}, CutoffCase{100.0f, 96.0f, false, 20000.0f},
                       CutoffCase{100.0f, -12.0f, true, 50.0f}, CutoffCase{100.0f, -12.0f, false, 50.0f},
                       CutoffCase{100.0f, 12.0f, true, 200.0f}, CutoffCase{100.0f, -96.0f, true, 1.0f},
                       CutoffCase{100.0f, -96.0f, false, 5.0f}, CutoffCase{1000.0f, 0.0f, false, 1000.0f}));

// Semitones per sample of a per-sample cutoff modulation, chunk by chunk.
struct PublishedCutoffCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    // In semitones, as the route's amount is 1. A chunk's list needs at least one value, because
    // the padding reads its last one.
    std::vector<std::vector<float>> chunks; // each shorter one is padded with its last value
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct.
void PrintTo (const PublishedCutoffCase& c, std::ostream* os)
{
    *os << c.name;
}

// A chunk of one value but for its last sample.
std::vector<float> lastDiffers (float value, float last)
{
    std::vector<float> v (kChunk, value);
    v.back() = last;
    return v;
}

class PublishedCutoff : public ::testing::TestWithParam<PublishedCutoffCase>
{
};

// A filter with nothing to filter publishes its cutoff by its own shortcuts;
// within the published limits it must give, sample for sample, what a filter
// with audio hands on.
TEST_P (PublishedCutoff, AFilterWithoutInputPublishesWhatAFilteringOneDoes)
{
    Vcf withInput (700.0f), withoutInput (700.0f);
    withInput.feedSine (0.1, 200.0);
    TestSource modulation (OutputPort::perSample);
    withInput.filter.connect (VoiceFilter::cutoffInput, &modulation.port, 28, 0);
    withoutInput.filter.connect (VoiceFilter::cutoffInput, &modulation.port, 28, 0);
    for (auto* vcf : {&withInput, &withoutInput})
        vcf->filter.setConnectionAmount (1.0f, VoiceFilter::cutoffInput, 28);

    int chunkNumber = 0;
    for (const auto& values : GetParam().chunks)
    {
        // Both filters read this one source, so it is filled once, before either of them renders.
        for (int i = 0; i < kChunk; ++i)
            modulation.samples[(size_t)i] = values[(size_t)std::min (i, (int)values.size() - 1)];
        withInput.chunk();
        withoutInput.chunk();
        // Compared exactly, with no tolerance: a shortcut that merely rounds differently fails
        // here.
        for (int i = 0; i < kChunk; ++i)
            ASSERT_EQ (withoutInput.filter.readCutoff (i), withInput.filter.readCutoff (i))
                << "chunk " << chunkNumber << " sample " << i;
        ++chunkNumber;
    }
}

// The values stay within -5 to 7 semitones, about 524 to 1049 Hz around 700, so the differing
// limits of the two filters never come into play.
INSTANTIATE_TEST_SUITE_P (
    VoiceFilter, PublishedCutoff,
    ::testing::Values (PublishedCutoffCase{"steady", {{0.0f}, {0.0f}, {3.5f}, {3.5f}}},
                       PublishedCutoffCase{"stepMidChunk", {{0.0f, 0.0f, 0.0f, 7.0f}, {7.0f}, {-5.0f, 2.0f}}},
                       PublishedCutoffCase{"lastSampleDiffers",
                                           {lastDiffers (1.0f, 2.0f), {1.0f}, lastDiffers (1.0f, 2.0f)}},
                       PublishedCutoffCase{"alternating", {{1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 2.0f}}},
                       PublishedCutoffCase{"signedZeros", {{0.0f, -0.0f, 0.0f}, {-0.0f}, {0.0f, -0.0f}}},
                       PublishedCutoffCase{"ramp", {{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f}, {-2.0f, -1.0f}}}),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (VoiceFilter, KeyFollowOpensTheLowPassForHigherKeys)
{
    // A 2 kHz tone through a 500 Hz low-pass; the key-tracking route adds
    // 48 x tracking semitones per unit of the key signal.
    std::vector<double> levels;
    for (const float tracking : {0.0f, 0.5f, 1.0f})
    {
        Vcf vcf (500.0f);
        vcf.feedSine (0.25, 2000.0);
        TestSource key (OutputPort::blockConstant, 0.5f);
        // The key signal of 0.5 gives 24 x tracking semitones: 0, 12 and 24, so the cutoff lands
        // at 500, 1000 and 2000 Hz.
        vcf.modulate (VoiceFilter::cutoffInput, key, 48.0f * tracking, 27);
        vcf.run (100);
        EXPECT_NEAR (vcf.filter.getLastCutoff(), 500.0f * std::exp2 (2.0f * tracking), 0.05f);
        // Divided by the RMS of the sine that was fed in, so the levels are gains, with 1 meaning
        // unchanged.
        levels.push_back (vcf.rms (200) / (0.25 / std::sqrt (2.0)));
    }
    // Two octaves below the tone a two-pole low-pass is down about 24 dB; at
    // the tone it passes about unity (Q 1).
    EXPECT_LT (levels[0], 0.1);
    EXPECT_GT (levels[1], 2.0 * levels[0]);
    EXPECT_GT (levels[2], 0.7);
}

TEST (VoiceFilter, ResonanceModulationRaisesThePeakAtTheCutoff)
{
    struct Case
    {
        float modulation;
        float handed; // 2 x modulation + 0.5, limited to 0.5..2
    };
    std::vector<double> levels;
    // 0.125 gives 0.25 + 0.5 = 0.75; -1 would give -1.5 and stops at 0.5; 5 would give 10.5 and
    // stops at 2. For the last case only the resonance is checked, not the level.
    for (const Case c : {Case{0.0f, 0.5f}, Case{0.125f, 0.75f}, Case{-1.0f, 0.5f}, Case{5.0f, 2.0f}})
    {
        Vcf vcf (1000.0f);
        vcf.feedSine (0.05, 1000.0);
        TestSource source (OutputPort::blockConstant, c.modulation);
        vcf.modulate (VoiceFilter::resonanceInput, source, 1.0f, 2);
        vcf.run (100);
        EXPECT_NEAR (vcf.filter.getLastResonance(), c.handed, 1e-5f) << c.modulation;
        levels.push_back (vcf.rms (200));
    }
    // Damping 2 - 2r: Q 1 at 0.5, Q 2 at 0.75, so the tone at the cutoff doubles.
    EXPECT_NEAR (levels[1] / levels[0], 2.0, 0.3);
    EXPECT_NEAR (levels[2] / levels[0], 1.0, 0.02);
}

TEST (VoiceFilter, TheOutputIsLimitedToOneAndAHalf)
{
    Vcf vcf (20000.0f);
    vcf.feedSine (1.0, 100.0);
    // Replaces the amount of 1 set by feedSine(), so the sine reaches the filter with a peak of
    // 20, far above the limit.
    vcf.filter.setConnectionAmount (20.0f, VoiceFilter::audioInput, 19);
    float peak = 0.0f;
    for (int c = 0; c < 200; ++c)
    {
        vcf.chunk();
        for (int i = 0; i < kChunk; ++i)
            peak = std::max (peak, std::abs (vcf.out->data[i]));
    }
    // Exact equality checks both sides: the limit is reached and never passed, at either polarity.
    // The 200 chunks hold about 20 cycles of the tone.
    EXPECT_EQ (peak, VoiceFilter::outputLimit);
}

TEST (VoiceFilter, ANewFrequencyGlidesOncePerChunkWithA30msTimeConstant)
{
    Vcf vcf (1000.0f);
    vcf.feedSine (0.1, 100.0);
    vcf.run (3);
    vcf.filter.setParameters (2000.0f, 0.0f, VoiceFilter::lowpass, 1.0f);
    // exp (-44 / 1323), about 0.967: the share of the distance left after each chunk. The first
    // chunk ends near 1032.7 Hz, the fortieth near 1735.6.
    const double perChunk = std::exp (-kChunk / (30.0 * 44.1));
    for (int k = 1; k <= 40; ++k)
    {
        vcf.chunk();
        const double expected = 2000.0 - 1000.0 * std::pow (perChunk, k);
        ASSERT_NEAR (vcf.filter.getBaseCutoff(), expected, 0.05) << "chunk " << k;
        // One cutoff for the whole chunk.
        ASSERT_NEAR (vcf.filter.readCutoff (kChunk - 1), vcf.filter.readCutoff (0), 1e-9);
    }
    EXPECT_NEAR (vcf.filter.getBaseCutoff(), 2000.0 - 1000.0 * std::exp (-40.0 * kChunk / 1323.0), 0.05);
}

TEST (VoiceFilter, AudioRouteAmountsMoveOncePerChunkAndJumpWhenAVoiceStarts)
{
    Vcf vcf (1000.0f);
    vcf.feedSine (0.1, 100.0); // amount 1 set before the first render: glides from 0
    const RouteList& routes = *vcf.filter.getRoutes (VoiceFilter::audioInput);
    vcf.chunk();
    // About 0.095, the share of the way covered in one chunk with a 10 ms time constant. The
    // second chunk covers the same share of what is left and reaches about 0.181.
    const float c10 = static_cast<float> (1.0 - std::exp (-kChunk / (10.0 * 44.1)));
    EXPECT_NEAR (routes[0].smoothedAmount, c10, 1e-6f);
    vcf.chunk();
    EXPECT_NEAR (routes[0].smoothedAmount, c10 + (1.0f - c10) * c10, 1e-6f);

    vcf.filter.setConnectionAmount (0.25f, VoiceFilter::audioInput, 19);
    // Letting the voice rest is what makes the next beginChunk (true) a start. On a running voice
    // the amount would only glide towards 0.25.
    vcf.filter.beginChunk (false);
    EXPECT_EQ (rmsOf (vcf.out->data, kChunk), 0.0);
    vcf.filter.beginChunk (true);
    EXPECT_EQ (routes[0].smoothedAmount, 0.25f);
}

TEST (VoiceFilter, SixteenRoutesFitAndASeventeenthReplacesTheLast)
{
    Vcf vcf (1000.0f);
    TestSource source (OutputPort::perSample, 0.01f);
    for (int k = 0; k < 16; ++k)
        vcf.filter.connect (VoiceFilter::audioInput, &source.port, k, 0);
    const RouteList& routes = *vcf.filter.getRoutes (VoiceFilter::audioInput);
    EXPECT_EQ (routes.size(), 16);
    // The list is full, so the route with key 15 gives up its slot; the others stay where they
    // were.
    vcf.filter.connect (VoiceFilter::audioInput, &source.port, 77, 0);
    EXPECT_EQ (routes.size(), 16);
    EXPECT_EQ (routes[15].key, 77);
    vcf.filter.setConnectionAmount (0.5f, VoiceFilter::audioInput, 77);
    EXPECT_EQ (routes[15].amount, 0.5f);
    EXPECT_EQ (routes[14].amount, 0.0f);
    vcf.filter.connect (VoiceFilter::fourthInput + 1, &source.port, 1, 0); // no such input
    EXPECT_EQ (vcf.filter.getRoutes (VoiceFilter::fourthInput + 1), nullptr);
}

TEST (VoiceFilter, AnExternalCutoffReplacesTheOwnOne)
{
    Vcf vcf (800.0f);
    vcf.feedSine (0.1, 100.0);
    vcf.filter.writeCutoff (0, 3000.0); // ignored without the flag
    vcf.run (2);
    EXPECT_NEAR (vcf.filter.readCutoff (0), 800.0, 1e-3);

    vcf.filter.setExternalCutoff (true);
    // While the cutoff comes from outside, a reading gives this fixed value for the sample instead
    // of a frequency.
    EXPECT_EQ (vcf.filter.readCutoff (5), VoiceFilter::externalCutoffReading);
    for (int i = 0; i < kChunk; ++i)
        vcf.filter.writeCutoff (i, 3000.0);
    // The new cutoff applies in full in this very chunk, without a glide from 800 Hz, and the own
    // one returns just as directly below.
    vcf.chunk();
    EXPECT_FLOAT_EQ (vcf.filter.getLastCutoff(), 3000.0f);

    vcf.filter.setExternalCutoff (false);
    vcf.chunk();
    EXPECT_NEAR (vcf.filter.getLastCutoff(), 800.0f, 1e-3f);
    EXPECT_NEAR (vcf.filter.readCutoff (99), 800.0, 1e-3); // sample numbers are clamped
}

TEST (VoiceFilter, NonFiniteSettingsAreIgnoredAndTheTypeIsClamped)
{
    Vcf vcf (700.0f, 0.5f);
    // Each setting is judged on its own: the bad numbers are dropped, yet the type in the same
    // call still takes effect. A resonance of 0.5 maps to 0.75 for the notch as for the low-pass,
    // so the change of type leaves that expectation alone.
    vcf.filter.setParameters (std::nanf (""), std::nanf (""), 9, INFINITY);
    EXPECT_EQ (vcf.filter.getFrequency(), 700.0f);
    EXPECT_EQ (vcf.filter.getType(), VoiceFilter::notch);
    EXPECT_FLOAT_EQ (vcf.filter.getResonanceTarget(), 0.75f);
    vcf.filter.setParameters (700.0f, 0.5f, -4, 1.0f);
    EXPECT_EQ (vcf.filter.getType(), VoiceFilter::lowpass);
    vcf.feedSine (0.1, 100.0);
    vcf.filter.setConnectionAmount (std::nanf (""), VoiceFilter::audioInput, 19);
    vcf.run (20);
    // The route keeps its amount of 1, so the tone comes through at an RMS near 0.07. A NaN in the
    // output would fail too, as it compares false.
    EXPECT_GT (vcf.rms (10), 0.01);
}

TEST (VoiceFilter, RenderingAndRatePreparationsDoNotAllocate)
{
    Vcf vcf (900.0f, 0.3f);
    vcf.feedSine (0.2, 300.0);
    TestSource lfo (OutputPort::perSample);
    vcf.modulate (VoiceFilter::cutoffInput, lfo, 12.0f, 25);
    vcf.run (2);

    // Counting starts after setup and two chunks, so connecting routes is not included. Everything
    // in the loop is, the test sources too, which rules out rms() here because it grows a vector.
    AllocationCounter counter;
    for (const double rate : {88200.0, 176400.0, 44100.0})
    {
        vcf.filter.setSampleRate (rate);
        for (int k = 0; k < 20; ++k)
        {
            lfo.nextSine (1.0, 3.0, rate);
            vcf.chunk();
        }
    }
    EXPECT_EQ (counter.getCount(), 0);
}
