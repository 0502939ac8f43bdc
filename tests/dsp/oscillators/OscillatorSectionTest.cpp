/*
 * Runs an OscillatorSection sample by sample and compares its waves, phases and wrap flag with
 * computed values or with a second section. The fixture seeds the random generator and prepares
 * the section at 44.1 kHz, so the jitter sequence is repeatable. That generator lives outside the
 * sections, which is why a test comparing two renders reseeds it before each of them. The sine
 * oscillator is the master: the other three are read at the phase it had when the sample began.
 */
#include "dsp/oscillators/OscillatorSection.h"

#include "WaveSeries.h"
#include "platform/WinRandom.h"
#include "support/AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
// One sample of output with the wrap flag taken right after it. Equality is exact, with no
// tolerance, and a NaN in a wave makes two frames differ.
struct Frame
{
    double sawtooth = 0.0, triangle = 0.0, sine = 0.0, square = 0.0;
    bool wrapped = false;

    bool operator== (const Frame& o) const
    {
        return sawtooth == o.sawtooth && triangle == o.triangle && sine == o.sine && square == o.square &&
               wrapped == o.wrapped;
    }
};

// Takes the flag after each sample, because it stays set until taken: reading it without clearing
// would mark each frame after the first wrap. The flag is therefore clear when a render of at
// least one sample returns.
std::vector<Frame> render (OscillatorSection& section, float hz, int samples)
{
    std::vector<Frame> out (static_cast<size_t> (samples));
    for (auto& f : out)
    {
        section.processSample (hz, f.sawtooth, f.triangle, f.sine, f.square);
        f.wrapped = section.takeCycleWrapped();
    }
    return out;
}

class OscillatorSectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Seeding comes first, so that random numbers drawn in prepare or later repeat from run to
        // run.
        platform::srand (1);
        section.prepare (44100);
    }

    double phaseOf (int osc) const { return section.getOscillator (osc)->getPhase(); }

    OscillatorSection section;
};

constexpr int allOscillators[] = {OscillatorSection::sawtoothOsc, OscillatorSection::squareOsc,
                                  OscillatorSection::triangleOsc, OscillatorSection::sineOsc};
} // namespace

TEST (OscillatorSectionUnprepared, OutputsZeroAndHasNoTablesYet)
{
    OscillatorSection section;
    EXPECT_EQ (section.getBank(), nullptr);
    EXPECT_EQ (section.getOscillator (OscillatorSection::sawtoothOsc), nullptr);
    // The outputs start at 5.0 so that a processSample that returned without writing them would
    // fail the zero checks.
    double saw = 5.0, tri = 5.0, sine = 5.0, square = 5.0;
    section.processSample (440.0f, saw, tri, sine, square);
    EXPECT_EQ (saw, 0.0);
    EXPECT_EQ (tri, 0.0);
    EXPECT_EQ (sine, 0.0);
    EXPECT_EQ (square, 0.0);
    EXPECT_FALSE (section.takeCycleWrapped());
}

TEST_F (OscillatorSectionTest, FrequencyIsLimitedBeforeTheIncrement)
{
    struct Case
    {
        float hz;
        float playedHz;
    };
    // The range is 0.1 Hz to 16 kHz with both ends included. NaN has to end at the lower limit,
    // although a plain comparison with NaN is false either way round.
    const Case cases[] = {
        {0.0f, 0.1f},         {-50.0f, 0.1f},       {std::numeric_limits<float>::quiet_NaN(), 0.1f},
        {20000.0f, 16000.0f}, {16000.0f, 16000.0f}, {441.0f, 441.0f},
    };
    // The expected increment is a float product widened to double. Dividing in double would differ
    // in the last bits, and the check below is exact.
    const float inverseRate = 1.0f / 44100.0f;
    for (const auto& c : cases)
    {
        // One sample is enough, since processSample sets the increments from the frequency it is
        // given.
        render (section, c.hz, 1);
        for (const int osc : allOscillators)
            EXPECT_EQ (section.getOscillator (osc)->getIncrement(), static_cast<double> (inverseRate * c.playedHz))
                << "asked " << c.hz << " Hz";
    }
    render (section, 441.0f, 1);
    EXPECT_FLOAT_EQ (static_cast<float> (section.getOscillator (OscillatorSection::sineOsc)->getIncrement()), 0.01f);
}

TEST_F (OscillatorSectionTest, AllWavesAreReadAtTheMasterPhaseOfTheSameSample)
{
    section.setSquareWidth (0.3f);
    const Wavetable* saw = section.getBank()->find (WavetableBank::sawtoothName);
    const Wavetable* triangle = section.getBank()->find (WavetableBank::triangleName);
    for (int i = 0; i < 300; ++i)
    {
        // Taken before the sample, because the sine oscillator advances within processSample.
        // Afterwards the other three still hold p while the master is already one step ahead.
        const double p = phaseOf (OscillatorSection::sineOsc);
        const Frame f = render (section, 441.0f, 1)[0];
        for (const int osc :
             {OscillatorSection::sawtoothOsc, OscillatorSection::triangleOsc, OscillatorSection::squareOsc})
            ASSERT_EQ (phaseOf (osc), p);
        // The index also serves the square below, which reads the sawtooth table. The triangle has
        // a table of its own, so its index is looked up separately for the increment 441 / 44100 =
        // 0.01.
        const int index = section.getOscillator (OscillatorSection::sawtoothOsc)->selectSubTable();
        ASSERT_EQ (f.sawtooth, saw->read (index, p));
        ASSERT_EQ (f.triangle, triangle->read (triangle->findSubTable (0.01f), p));
        ASSERT_FLOAT_EQ (static_cast<float> (f.square),
                         -(saw->read (index, p) - saw->read (index, p + static_cast<double> (0.3f))));
        // the master phase moved on by about one increment
        const double moved = phaseOf (OscillatorSection::sineOsc) - p;
        // Subtracting the floor undoes a wrap: from 0.995 to 0.005 the difference is -0.99, its
        // floor is -1, and 0.01 remains. The tolerance of a quarter increment leaves room for the
        // jitter.
        ASSERT_NEAR (moved - std::floor (moved), 0.01, 0.01 * 0.25);
    }
}

TEST_F (OscillatorSectionTest, SetPhaseLimitsAndSetsAllFour)
{
    // Phases are clamped to 0..1 rather than wrapped: 1.5 becomes 1.0, not 0.5, and 1.0 itself is
    // kept.
    const std::pair<float, double> cases[] = {{1.5f, 1.0}, {-1.0f, 0.0}, {0.3f, 0.3f}};
    for (const auto& [asked, set] : cases)
    {
        section.setPhase (asked);
        for (const int osc : allOscillators)
            EXPECT_EQ (phaseOf (osc), set) << "asked " << asked;
    }
}

TEST_F (OscillatorSectionTest, ResetPhasesClearsPhasesAndWidthOffsets)
{
    section.setSquareWidth (0.4f);
    // 37 samples at 300 Hz cover about 0.25 of a cycle, so there are phases to clear. The render
    // also hands the width to the square oscillator as its offset, which the next check confirms
    // before the reset.
    render (section, 300.0f, 37);
    EXPECT_EQ (section.getOscillator (OscillatorSection::squareOsc)->getSquareOffset(), static_cast<double> (0.4f));
    section.resetPhases();
    for (const int osc : allOscillators)
    {
        EXPECT_EQ (phaseOf (osc), 0.0);
        EXPECT_EQ (section.getOscillator (osc)->getSquareOffset(), 0.0);
    }
}

// Width w: +2w R for the part 1 - w of the cycle and (2w - 2) R for the part w,
// R being the sawtooth's ramp height (its Gibbs overshoot is what reaches 0.999).
TEST_F (OscillatorSectionTest, SquareDutyCycleFollowsTheWidthWithoutDC)
{
    using WaveSeries::Wave;
    // The ideal series reaches pi / 2 at the jump, while the sum of 1023 harmonics overshoots to
    // about 1.85. Scaling that peak to 0.999 leaves a ramp height of about 0.847.
    const double ramp = 0.999 * (M_PI / 2.0) / WaveSeries::peak (Wave::sawtooth, 1023, 2048);
    struct Case
    {
        float width;
        double positiveShare;
        double high, low; // in units of the ramp height
    };
    // The levels cancel over a cycle: width 0.25 gives 0.5 for 0.75 of it and -1.5 for 0.25 of it,
    // so 0.375 - 0.375 = 0.
    const Case cases[] = {
        {0.1f, 0.9, 0.2, -1.8}, {0.25f, 0.75, 0.5, -1.5},  {0.5f, 0.5, 1.0, -1.0}, {0.75f, 0.25, 1.5, -0.5},
        {0.9f, 0.1, 1.8, -0.2}, {-0.25f, 0.25, 1.5, -0.5}, // a negative width reads behind: the same as 0.75
    };
    for (const auto& c : cases)
    {
        // Preparing again restarts the phases, so a width does not begin where the one before it
        // stopped.
        section.prepare (44100);
        section.setSquareWidth (c.width);
        // 100 Hz gives 441 samples per cycle and about 100 cycles, enough to average out the
        // jitter.
        const auto frames = render (section, 100.0f, 44100);

        // Whole cycles only, from the first wrap to the last.
        std::vector<double> cycle;
        bool inside = false;
        size_t lastWrap = 0;
        for (size_t i = 0; i < frames.size(); ++i)
        {
            // The wrapping sample is the last one of its cycle.
            if (inside)
                cycle.push_back (frames[i].square);
            // The sample has been stored by now, so the size counts it as the end of its cycle. On
            // the first wrap nothing is stored yet and lastWrap stays 0, so collection starts with
            // the next sample.
            if (frames[i].wrapped)
            {
                inside = true;
                lastWrap = cycle.size();
            }
        }
        // Drops the unfinished cycle after the last wrap, which would bias both the mean and the
        // duty cycle.
        cycle.resize (lastWrap);
        ASSERT_GT (cycle.size(), 40000u);

        double sum = 0.0;
        std::vector<double> highs, lows;
        for (const double x : cycle)
        {
            sum += x;
            (x > 0.0 ? highs : lows).push_back (x);
        }
        // The median ignores the few overshooting samples beside the edges, which would pull a
        // mean or a maximum away from the flat level. It takes a copy because nth_element reorders
        // its input, and that input must not be empty.
        const auto median = [] (std::vector<double> v)
        {
            std::nth_element (v.begin(), v.begin() + static_cast<long> (v.size() / 2), v.end());
            return v[v.size() / 2];
        };
        EXPECT_NEAR (sum / static_cast<double> (cycle.size()), 0.0, 1.0e-3) << "width " << c.width;
        EXPECT_NEAR (static_cast<double> (highs.size()) / static_cast<double> (cycle.size()), c.positiveShare, 0.01)
            << "width " << c.width;
        EXPECT_NEAR (median (highs), c.high * ramp, 0.01) << "width " << c.width;
        EXPECT_NEAR (median (lows), c.low * ramp, 0.01) << "width " << c.width;
    }
}

TEST_F (OscillatorSectionTest, WidthZeroOrPastOneGivesSilence)
{
    // At width 0 both sawtooth reads fall on the same point, and at 1 or -1 they are a whole cycle
    // apart, so they cancel exactly. 1.5 has to be limited to 1: taken as it is, it would read
    // half a cycle away and sound.
    for (const float width : {0.0f, 1.0f, 1.5f, -1.0f})
    {
        section.setSquareWidth (width);
        for (const auto& f : render (section, 777.0f, 2000))
            ASSERT_EQ (f.square, 0.0) << "width " << width;
    }
}

TEST_F (OscillatorSectionTest, CycleWrappedIsSetOncePerCycleAndKeptUntilTaken)
{
    // 441 Hz at 44.1 kHz: a wrap every 100 samples, give or take the jitter.
    const auto frames = render (section, 441.0f, 44100);
    std::vector<size_t> wraps;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].wrapped)
            wraps.push_back (i);
    // One second at 441 Hz holds 441 cycles. The margin of one covers jitter moving a wrap across
    // the end of the render.
    ASSERT_GE (wraps.size(), 440u);
    ASSERT_LE (wraps.size(), 442u);
    for (size_t i = 1; i < wraps.size(); ++i)
    {
        EXPECT_GE (wraps[i] - wraps[i - 1], 99u);
        EXPECT_LE (wraps[i] - wraps[i - 1], 101u);
    }

    // Set exactly when the master phase falls back.
    double saw, tri, sine, square;
    for (int i = 0; i < 500; ++i)
    {
        const double before = phaseOf (OscillatorSection::sineOsc);
        section.processSample (441.0f, saw, tri, sine, square);
        // The flag must belong to the sample just processed: the phase is lower than before only
        // if this very call wrapped it.
        ASSERT_EQ (section.takeCycleWrapped(), phaseOf (OscillatorSection::sineOsc) < before);
    }

    // Several wraps without taking: one true, then false.
    section.setPhase (0.0f);
    // About ten cycles pass here, and their wraps merge into a single flag rather than a count.
    for (int i = 0; i < 1000; ++i)
        section.processSample (441.0f, saw, tri, sine, square);
    // isCycleWrapped only looks at the flag. If it also cleared it, the take that follows would
    // return false.
    EXPECT_TRUE (section.isCycleWrapped());
    EXPECT_TRUE (section.takeCycleWrapped());
    EXPECT_FALSE (section.takeCycleWrapped());
    section.processSample (441.0f, saw, tri, sine, square); // phase 0.0x: no wrap
    EXPECT_FALSE (section.takeCycleWrapped());
}

TEST_F (OscillatorSectionTest, SineGainFollowsTheVariant)
{
    // Variants 1 and 2 have their own gain; the other values tried, negative ones included, share
    // 1.001.
    const std::pair<int, double> cases[] = {{1, 1.0}, {2, 1.005}, {0, 1.001}, {3, 1.001}, {-4, 1.001}};
    // The sine table peaks at 0.999 and is driven by 1.2 into tanh.
    const double softPeak = std::tanh (1.2 * 0.999);
    for (const auto& [variant, gain] : cases)
    {
        section.prepare (44100);
        section.setVariant (variant);
        double peak = 0.0, trough = 0.0;
        // 882 samples are two cycles at 100 Hz, so both the crest and the trough are met.
        for (const auto& f : render (section, 100.0f, 882))
        {
            peak = std::max (peak, f.sine);
            trough = std::min (trough, f.sine);
        }
        // The gains 1.0 and 1.001 differ by about 8.3e-4 at this peak of 0.833, so a tolerance of
        // 2e-4 still tells them apart.
        EXPECT_NEAR (peak, softPeak * gain, 2.0e-4) << "variant " << variant;
        EXPECT_NEAR (trough, -softPeak * gain, 2.0e-4) << "variant " << variant;
    }
}

TEST_F (OscillatorSectionTest, SineRisesFromPhaseZero)
{
    // Frame n is read at phase n x 0.01, before the advance, so 26 frames are needed to reach
    // 0.25. The bank stores the sine negated, so a rising output also shows that its sign is
    // turned round.
    const auto frames = render (section, 441.0f, 26);
    EXPECT_NEAR (frames[0].sine, 0.0, 1.0e-6);
    EXPECT_GT (frames[5].sine, 0.2);
    EXPECT_NEAR (frames[25].sine, std::tanh (1.2 * 0.999) * 1.001, 2.0e-3); // a quarter cycle
}

TEST_F (OscillatorSectionTest, DriftIsOffSoNoteOffsetsDoNotChangeTheSound)
{
    OscillatorSection other;
    other.prepare (44100);
    for (int i = 0; i < 100; ++i)
    {
        other.newNoteOffset();
        EXPECT_LE (std::abs (other.getNoteOffset()), 6.0f); // 2 x at most 3 deviations
    }
    // Without a non-zero offset the comparison below would prove nothing.
    EXPECT_NE (other.getNoteOffset(), 0.0f);
    other.updateRates();

    // The same seed before each render gives both sections the same jitter, whatever the note
    // offsets drew from the generator.
    platform::srand (5);
    const auto a = render (section, 523.25f, 5000);
    platform::srand (5);
    const auto b = render (other, 523.25f, 5000);
    EXPECT_TRUE (a == b);
}

TEST_F (OscillatorSectionTest, TwoSectionsReadTheSameTableMemory)
{
    OscillatorSection other;
    // The rates differ on purpose: sub-tables are ranked by cycles per sample, not by hertz, so
    // one set of tables serves any rate.
    other.prepare (96000);
    ASSERT_EQ (section.getBank(), other.getBank());
    EXPECT_EQ (section.getBank(), &WavetableBank::getShared());
    for (const int osc : allOscillators)
    {
        const Wavetable* mine = section.getOscillator (osc)->getWavetable();
        const Wavetable* theirs = other.getOscillator (osc)->getWavetable();
        ASSERT_NE (mine, nullptr);
        EXPECT_EQ (mine, theirs);
        EXPECT_EQ (mine->getSubTable (0).samples.get(), theirs->getSubTable (0).samples.get());
    }
    // The square is read from the sawtooth table.
    EXPECT_EQ (section.getOscillator (OscillatorSection::squareOsc)->getWavetable(),
               section.getBank()->find (WavetableBank::sawtoothName));
}

TEST_F (OscillatorSectionTest, PrepareRestartsLikeANewSectionAtTheNewRate)
{
    section.setSquareWidth (0.3f);
    render (section, 300.0f, 5000); // phases, jitter and increments all moved
    section.prepare (88200);
    EXPECT_EQ (section.getOscillator (OscillatorSection::sineOsc)->getJitterSmoother().getCoefficient(),
               OnePoleLP::coefficientFor (0.1, 88200.0));

    OscillatorSection fresh;
    // The width is set before prepare, as in the reused section, so both must carry it through the
    // same call.
    fresh.setSquareWidth (0.3f);
    fresh.prepare (88200);

    platform::srand (7);
    const auto reused = render (section, 1234.0f, 4000);
    platform::srand (7);
    const auto made = render (fresh, 1234.0f, 4000);
    EXPECT_TRUE (reused == made);

    // The same rate again also restarts the waves.
    section.prepare (88200);
    // Returning early for an unchanged rate would leave the phases of the previous 4000 samples in
    // place and fail this comparison.
    platform::srand (7);
    EXPECT_TRUE (render (section, 1234.0f, 4000) == made);
}

// Oversampled 2x, a 7.5 kHz wave keeps to the host's 22.05 kHz: two
// harmonics, not the five that fit under 44.1 kHz, on both render paths.
TEST_F (OscillatorSectionTest, BandLimitFactorReachesEveryWaveAndOutlivesPrepare)
{
    // Set before prepare on purpose: WTableOsc::reset puts an oscillator's factor back to 1, so
    // the value has to survive whatever resetting prepare does.
    section.setBandLimitFactor (2.0);
    section.prepare (88200);
    EXPECT_EQ (section.getBandLimitFactor(), 2.0);
    for (const int osc : allOscillators)
        EXPECT_EQ (section.getOscillator (osc)->getBandLimitFactor(), 2.0) << osc;

    // Asks for the choice at the oscillator's present increment, so a sample or chunk must have
    // been processed first. 7500 / 88200 is 0.085 cycles per sample: 0.5 / 0.085 = 5.9 allows five
    // harmonics, and factor 2 halves that to 2.9, allowing two.
    const auto harmonicsOf = [this] (int osc)
    {
        const WTableOsc* o = section.getOscillator (osc);
        return o->getWavetable()->getSubTable (o->selectSubTable()).harmonicCount;
    };
    double saw, tri, sine, square;
    section.processSample (7500.0f, saw, tri, sine, square);
    EXPECT_EQ (harmonicsOf (OscillatorSection::sawtoothOsc), 2u);
    EXPECT_EQ (harmonicsOf (OscillatorSection::triangleOsc), 2u);

    section.setBandLimitFactor (1.0);
    // All four waves may share this buffer because its contents are not looked at; only the
    // sub-table choice is.
    double chunk[8];
    section.processChunk (7500.0f, OscillatorSection::allWaves, 8, chunk, chunk, chunk, chunk, nullptr);
    EXPECT_EQ (harmonicsOf (OscillatorSection::sawtoothOsc), 5u);
    section.setBandLimitFactor (2.0);
    section.processChunk (7500.0f, OscillatorSection::allWaves, 8, chunk, chunk, chunk, chunk, nullptr);
    EXPECT_EQ (harmonicsOf (OscillatorSection::sawtoothOsc), 2u);
}

TEST_F (OscillatorSectionTest, RateChangesAndProcessingDoNotAllocate)
{
    double saw, tri, sine, square;
    // Counting starts after the fixture has prepared the section, so building the shared tables is
    // left out.
    const AllocationCounter counter;
    section.prepare (88200);
    section.prepare (176400);
    section.setBandLimitFactor (4.0);
    section.prepare (44100);
    section.setBandLimitFactor (1.0);
    section.prepare (44100);
    // The sweep from 100 to 2099 Hz crosses many sub-tables, so switching between them is covered
    // as well.
    for (int i = 0; i < 2000; ++i)
        section.processSample (100.0f + i, saw, tri, sine, square);
    section.setPhase (0.5f);
    section.resetPhases();
    section.newNoteOffset();
    EXPECT_EQ (counter.getCount(), 0);
}
