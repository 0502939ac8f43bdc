/*
 * Drives an LfoModule block by block and checks its rate, waveforms, restart and gate handling,
 * fade, modulation and seeding against values worked out by hand. The fixture prepares one LFO at
 * 44100 Hz with 44-sample blocks and a shared sine table, and takes the sum output before a test
 * body runs. Timing is measured by calling process() repeatedly and watching the square level in
 * getState(), so times come out in blocks of about 1 ms. Modulation, triggers and gates come from
 * ModuleTestSource ports that must outlive the process() calls reading them. The seed tests depend
 * on a sequence shared by LfoModule objects, so construction order matters there.
 */
#include "dsp/modules/LfoModule.h"

#include "ModuleTestSource.h"
#include "dsp/core/Smoothing.h"
#include "dsp/modules/ModuleSampleRate.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

namespace
{
constexpr int blockLength = 44;
constexpr double fs = 44100.0;
constexpr double blocksPerSecond = fs / blockLength;
constexpr double pi = 3.14159265358979323846;

// One full sine period in sineTableSize steps plus a guard entry. The last entry repeats the
// first, so reading at index sineTableSize gives the same value as index 0 and the wrap has no
// step.
std::vector<double> makeSineTable()
{
    std::vector<double> t (LfoModule::sineTableSize + 1);
    for (int i = 0; i < LfoModule::sineTableSize; ++i)
        t[static_cast<size_t> (i)] = std::sin (2.0 * pi * i / LfoModule::sineTableSize);
    t.back() = t.front();
    return t;
}

// Built once on first use and kept for the whole run, so the raw pointer handed to prepare() stays
// valid for any LFO in the tests, including those made outside the fixture.
const std::vector<double>& sineTable()
{
    static const std::vector<double> table = makeSineTable();
    return table;
}

class LfoFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lfo.prepare (fs, sineTable().data(), blockLength, 1, 1, 1, 1);
        sum = lfo.getOutput (LfoModule::sumOutput);
    }

    // The square's internal level: 1 in the falling half, 0 in the rising
    // half. Read through the state so that no reader switches a wave on.
    int32_t squareLevel() const
    {
        float phase = 0.0f, value = 0.0f;
        int32_t half = 0, level = 0;
        lfo.getState (phase, value, half, level);
        return level;
    }

    // The triangle's raw value taken from the state, before the sum output's fade and smoothing.
    // Right after a restart it falls from 1.
    float rampValue() const
    {
        float phase = 0.0f, value = 0.0f;
        int32_t half = 0, level = 0;
        lfo.getState (phase, value, half, level);
        return value;
    }

    // Blocks from now until the raw square output changes to `level`.
    int blocksUntilSquare (int32_t level, int limit = 100000)
    {
        // Processes at least one block before looking, so a level that already matches returns 1
        // and not 0. Returns -1 when the limit runs out; measuredPeriodBlocks() adds results
        // without checking for that, so a stuck square shows up as an absurd period.
        for (int b = 1; b <= limit; ++b)
        {
            lfo.process();
            if (squareLevel() == level)
                return b;
        }
        return -1;
    }

    // Mean cycle length in blocks over `cycles` cycles, from cycle start to cycle start.
    double measuredPeriodBlocks (int cycles)
    {
        // The random start phase means the first edge comes after a partial half. These two waits
        // discard it, so counting begins exactly on a 1 to 0 change.
        blocksUntilSquare (1); // out of any rising half in progress
        blocksUntilSquare (0); // to the next cycle start
        int total = 0;
        for (int c = 0; c < cycles; ++c)
        {
            total += blocksUntilSquare (1);
            total += blocksUntilSquare (0);
        }
        return static_cast<double> (total) / cycles;
    }

    LfoModule lfo;
    OutputPort* sum = nullptr;
};

// v is the rate knob, worth v / 2 Hz when sync is 0. With sync 1 the tempo and q decide instead: a
// positive q is cycles per beat, a negative q is beats per cycle. For 90 BPM and q = 4 that is 90
// / 60 * 4 = 6 Hz; for 120 BPM and q = -2 it is 2 / 2 = 1 Hz.
struct RateCase
{
    float v;
    int32_t sync;
    double bpm, q;
    double hz;
};
} // namespace

class LfoRate : public LfoFixture, public ::testing::WithParamInterface<RateCase>
{
};

TEST_P (LfoRate, CycleLengthFollowsRateAndTempo)
{
    const auto c = GetParam();
    lfo.setWaveFlags (0, 1, 0, 0, 0, 0);
    lfo.setRate (c.v, c.q);
    lfo.setSync (c.sync, c.bpm);
    // Slow cases average fewer cycles to keep the run short: 0.25 Hz already needs about 4009
    // blocks for a single cycle.
    const int cycles = c.hz > 3.0 ? 8 : 2;
    const double expected = blocksPerSecond / c.hz;
    // Edges are seen only at block boundaries, so one block of error is allowed plus 0.2 percent.
    // At 1 Hz that is 1002.27 blocks with a tolerance of about 3.
    EXPECT_NEAR (measuredPeriodBlocks (cycles), expected, 1.0 + expected * 0.002);
}

INSTANTIATE_TEST_SUITE_P (Rates, LfoRate,
                          ::testing::Values (RateCase{2.0f, 0, 120.0, 1.0, 1.0},  // 1 Hz parameter
                                             RateCase{10.0f, 0, 120.0, 1.0, 5.0}, // 5 Hz
                                             RateCase{0.5f, 0, 120.0, 1.0, 0.25}, // 0.25 Hz
                                             RateCase{2.0f, 1, 120.0, 0.5, 1.0},  // two cycles per beat... at 120
                                             RateCase{2.0f, 1, 120.0, -2.0, 1.0}, // one cycle per two beats
                                             RateCase{2.0f, 1, 90.0, 4.0, 6.0})); // 4 per beat at 90 BPM

TEST_F (LfoFixture, SineRunsAtTheRate)
{
    auto* sine = lfo.getOutput (LfoModule::rawSineOutput);
    lfo.setRate (8.0f, 1.0); // 4 Hz
    int upward = 0;
    float previous = 0.0f;
    // 1002.27 * 5 rounds to 5011 blocks, which is 20 cycles at 4 Hz.
    const int blocks = static_cast<int> (std::round (blocksPerSecond * 5.0));
    for (int b = 0; b < blocks; ++b)
    {
        lfo.process();
        // Counts a step from below zero to zero or above, which happens once per cycle where the
        // phase wraps. The start phase lies in the first quarter, where the sine is not negative,
        // so the start itself adds no crossing.
        if (b > 0 && previous < 0.0f && sine->data[0] >= 0.0f)
            ++upward;
        previous = sine->data[0];
    }
    EXPECT_EQ (upward, 20); // 4 Hz for 5 s, starting inside the first quarter
}

// The knob rate is 1 Hz, so the expected rate is 2^(amount / 12): 12 gives 2 and -12 gives 0.5.
// The two extreme cases would give 1024 Hz and about 1e-10 Hz, and must stop at the limits 50 and
// 1e-5.
struct RateModulationCase
{
    float amount; // semitones for a source at 1.0
    double expected;
};

class LfoRateModulation : public LfoFixture, public ::testing::WithParamInterface<RateModulationCase>
{
};

TEST_P (LfoRateModulation, ScalesAndLimitsTheRate)
{
    ModuleTestSource mod (blockLength, OutputPort::blockConstant, OutputPort::bipolar);
    mod.set (1.0f);
    lfo.setRate (2.0f, 1.0);
    // The third argument, 7, is the id under which setInputAmount() finds this connection again;
    // the amount is not part of connecting.
    ASSERT_EQ (lfo.connectInput (LfoModule::rateInput, &mod.port, 7, 2, 0), 0);
    lfo.setInputAmount (7, LfoModule::rateInput, GetParam().amount);
    // The modulated rate is worked out while a block is processed, so one block has to run before
    // getRate() reflects the new amount.
    lfo.process();
    EXPECT_NEAR (lfo.getRate(), GetParam().expected, GetParam().expected * 1e-5);
}

INSTANTIATE_TEST_SUITE_P (Semitones, LfoRateModulation,
                          ::testing::Values (RateModulationCase{12.0f, 2.0}, RateModulationCase{-12.0f, 0.5},
                                             RateModulationCase{24.0f, 4.0}, RateModulationCase{120.0f, 50.0},
                                             RateModulationCase{-400.0f, 1e-5}));

TEST_F (LfoFixture, RateModulationDoublesTheMeasuredRateAndReturnsWhenTheAmountGoesToZero)
{
    ModuleTestSource mod (blockLength, OutputPort::blockConstant, OutputPort::bipolar);
    mod.set (1.0f);
    lfo.setWaveFlags (0, 1, 0, 0, 0, 0);
    lfo.setRate (2.0f, 1.0);
    lfo.connectInput (LfoModule::rateInput, &mod.port, 7, 2, 0);
    lfo.setInputAmount (7, LfoModule::rateInput, 12.0f);
    EXPECT_NEAR (measuredPeriodBlocks (2), blocksPerSecond / 2.0, 1.5);

    // A wheel back at rest (sum exactly 0) must give the knob's rate again.
    lfo.setInputAmount (7, LfoModule::rateInput, 0.0f);
    lfo.process();
    // Compared as doubles and not within a loose tolerance: a modulation sum of 0 must leave the
    // knob's rate unscaled, without a rounding residue.
    EXPECT_DOUBLE_EQ (lfo.getRate(), 1.0);
    EXPECT_NEAR (measuredPeriodBlocks (1), blocksPerSecond, 1.5);
}

TEST_F (LfoFixture, SquareIsHighForTheFirstHalfAfterARestart)
{
    ModuleTestSource trigger (blockLength, OutputPort::blockConstant, OutputPort::unipolar);
    // The fifth flag is the square. Elsewhere in these tests the first is the sine, the second the
    // triangle and the sixth the random wave.
    lfo.setWaveFlags (0, 0, 0, 0, 1, 0);
    lfo.setRate (2.0f, 1.0);
    lfo.connectTrigger (LfoModule::restartInput, &trigger.port, 3);
    for (int b = 0; b < 300; ++b)
        lfo.process();

    trigger.set (0.5f);
    lfo.process();
    // Dropped directly after the restart block, so the two halves measured below run through
    // without another restart.
    trigger.set (0.0f);
    EXPECT_EQ (squareLevel(), 1);
    const int high = blocksUntilSquare (0);
    const int low = blocksUntilSquare (1);
    // Half of a 1 Hz cycle is about 501 blocks. The restart block itself is not counted in the
    // first half, which the tolerance of one block covers.
    EXPECT_NEAR (high, blocksPerSecond / 2.0, 1.0);
    EXPECT_NEAR (low, blocksPerSecond / 2.0, 1.0);
}

TEST_F (LfoFixture, TriggerStartsTheBlockFromPhaseZeroAndOutputFiveJumps)
{
    ModuleTestSource trigger (blockLength, OutputPort::blockConstant, OutputPort::unipolar);
    auto* sine = lfo.getOutput (LfoModule::rawSineOutput);
    lfo.setWaveFlags (1, 1, 0, 0, 0, 0); // sine plus triangle in output 5
    lfo.setRate (2.0f, 1.0);
    lfo.connectTrigger (LfoModule::restartInput, &trigger.port, 3);
    for (int b = 0; b < 123; ++b)
        lfo.process();

    // Together with the 0.5 used below, this brackets the trigger threshold: 0.3 must be ignored
    // and 0.5 must restart.
    trigger.set (0.3f); // below the threshold: no restart
    lfo.process();
    const float sineBefore = sine->data[0];
    const float before = sum->data[blockLength - 1];

    trigger.set (0.5f);
    lfo.process();
    // A restart resets the phase and then still advances by one block, so the expected values lie
    // at dt = 44 / 44100, about 0.000998 s, and not at 0. That gives a sine of about 0.00627 and a
    // triangle of about 0.99601.
    const double dt = blockLength / fs;
    const double expectedSine = std::sin (2.0 * pi * dt * 1.0);
    const double expectedTriangle = 1.0 - dt * 4.0; // slope 2r / (1 - 0.5), falling from 1
    EXPECT_NEAR (sine->data[0], expectedSine, 1e-6);
    EXPECT_NEAR (rampValue(), expectedTriangle, 1e-6);
    // Checking the whole block shows that the sum output takes the new value from sample 0 on.
    // With smoothing across the restart, the early samples would still be near the old value.
    for (int n = 0; n < blockLength; ++n)
        ASSERT_NEAR (sum->data[n], expectedSine + expectedTriangle, 1e-6) << n;
    EXPECT_GT (std::abs (sum->data[0] - before), 0.1f);
    EXPECT_NE (sineBefore, sine->data[0]);
}

TEST_F (LfoFixture, HeldGateFollowsEachBlockAndReleasedGateSmooths)
{
    ModuleTestSource gate (blockLength, OutputPort::blockConstant, OutputPort::unipolar);
    lfo.setWaveFlags (0, 0, 0, 0, 1, 0);
    lfo.setRate (20.0f, 1.0);   // 10 Hz: a square edge every 50 blocks
    lfo.setDelay (0.0f, 0.01f); // no audible fade
    lfo.connectTrigger (LfoModule::gateInput, &gate.port, 1);
    gate.set (1.0f);
    blocksUntilSquare (0);
    // While the gate is held, the output has the square's new value across the entire block in
    // which the edge falls, with no ramp from +1.
    for (int n = 0; n < blockLength; ++n)
        ASSERT_FLOAT_EQ (sum->data[n], -1.0f) << n;

    gate.set (0.0f);
    lfo.process(); // gate drops: smoothing from the next block on
    // The 8 ms coefficient per sample, with fs / 1000 as samples per millisecond. The wait below
    // stops on the very block of the edge, so sample 0 is exactly one smoothing step from -1
    // towards +1, a distance of 2.
    const float c8 = Smoothing::onePole (8.0, fs / 1000.0);
    blocksUntilSquare (1);
    EXPECT_NEAR (sum->data[0], -1.0f + 2.0f * c8, 1e-5);
    // A block lasts about 1 ms, an eighth of the time constant, so roughly 12 percent of the step
    // is done and the last sample is near -0.77.
    EXPECT_LT (sum->data[blockLength - 1], 0.0f); // still far from +1 after one block
}

TEST_F (LfoFixture, FadeInRisesWithTheBlockCoefficient)
{
    ModuleTestSource gate (blockLength, OutputPort::blockConstant, OutputPort::unipolar);
    lfo.setWaveFlags (0, 0, 0, 0, 1, 0);
    lfo.setRate (0.02f, 1.0); // slow enough that the square stays put
    lfo.setDelay (0.0f, 1000.0f);
    lfo.connectTrigger (LfoModule::gateInput, &gate.port, 1);
    // A block with the gate low comes first, so that the next one is a rising gate and restarts
    // the fade.
    lfo.process();
    const double blocks = fs / 1000.0 * 1000.0 / blockLength; // 1002.27 blocks per time constant
    EXPECT_NEAR (lfo.getFadeCoefficient(), 1.0 - std::exp (-1.0 / blocks), 1e-9);

    gate.set (1.0f);
    lfo.process(); // rising gate: F starts from 0
    lfo.process();
    // The first gate block leaves the fade at 0 and the second adds one step, so the level equals
    // the coefficient itself, about 0.001. The absolute value is used because the square may be at
    // +1 or -1.
    EXPECT_NEAR (std::abs (sum->data[0]), lfo.getFadeCoefficient(), 1e-6);
    // Adds 1001 blocks to the two above. Since the first of them made no step, the fade has taken
    // 1002 steps, one time constant.
    for (int b = 2; b < 1003; ++b)
        lfo.process();
    // One time constant after the gate: 1 - 1/e of the full level.
    EXPECT_NEAR (std::abs (sum->data[0]), 1.0 - std::exp (-1.0), 0.01);
}

TEST_F (LfoFixture, DelayHoldsTheFadeAtZero)
{
    ModuleTestSource gate (blockLength, OutputPort::blockConstant, OutputPort::unipolar);
    lfo.setWaveFlags (0, 0, 0, 0, 1, 0);
    lfo.setRate (0.02f, 1.0);
    lfo.setDelay (100.0f, 10.0f);
    EXPECT_EQ (lfo.getDelayBlocks(), 100); // floor(4410 / 44)
    lfo.connectTrigger (LfoModule::gateInput, &gate.port, 1);
    lfo.process();
    gate.set (1.0f);
    // Runs 101 blocks: the one with the rising gate, which is not checked, and the 100 delay
    // blocks, which must be exactly 0. The block after the loop is the first that may sound.
    for (int b = 0; b <= 100; ++b)
    {
        lfo.process();
        if (b > 0)
        {
            ASSERT_EQ (sum->data[0], 0.0f) << b;
        }
    }
    lfo.process();
    EXPECT_GT (std::abs (sum->data[0]), 0.0f);
}

TEST_F (LfoFixture, RandomWaveHoldsOneValuePerCycle)
{
    auto* random = lfo.getOutput (LfoModule::rawRandomOutput);
    lfo.setWaveFlags (0, 0, 0, 0, 0, 1);
    lfo.setRate (40.0f, 1.0); // 20 Hz
    std::vector<float> held;
    int cycleStarts = 0;
    int32_t previousSquare = squareLevel();
    float previous = random->data[0];
    for (int b = 0; b < 2000; ++b)
    {
        lfo.process();
        // A cycle starts where the square goes from 1 to 0, the beginning of the rising half. A
        // trigger restart, by contrast, enters at the falling half with level 1.
        const bool cycleStart = previousSquare == 1 && squareLevel() == 0;
        cycleStarts += cycleStart ? 1 : 0;
        if (random->data[0] != previous)
        {
            ASSERT_TRUE (cycleStart) << "held value changed inside a cycle at block " << b;
            held.push_back (random->data[0]);
        }
        ASSERT_GE (random->data[0], -1.0f);
        ASSERT_LE (random->data[0], 1.0f);
        previous = random->data[0];
        previousSquare = squareLevel();
    }
    // 2000 blocks last about 1.996 s, so some 39.9 cycles are expected at 20 Hz.
    EXPECT_NEAR (cycleStarts, 2000 / blocksPerSecond * 20.0, 1.0);
    // Each cycle start should draw a new value; one is forgiven. The set check below then rules
    // out a short pattern that merely alternates between a few values.
    EXPECT_GE (static_cast<int> (held.size()), cycleStarts - 1);
    EXPECT_GT (std::set<float> (held.begin(), held.end()).size(), held.size() / 2);
}

TEST_F (LfoFixture, NoWaveGivesSilenceOnOutputFive)
{
    lfo.setWaveFlags (0, 0, 0, 0, 1, 0);
    for (int b = 0; b < 10; ++b)
        lfo.process();
    ASSERT_NE (sum->data[0], 0.0f);
    lfo.setWaveFlags (0, 0, 0, 0, 0, 0);
    for (int b = 0; b < 300; ++b) // 37 time constants of 8 ms
        lfo.process();
    EXPECT_NEAR (sum->data[blockLength - 1], 0.0f, 1e-9);
}

TEST_F (LfoFixture, WaveFlagsLeaveGroupsWithReadersAlone)
{
    // Taking an output registers a reader, and that keeps the triangle group running although the
    // flags below leave the triangle out.
    lfo.getOutput (LfoModule::triangleOutput);
    lfo.setWaveFlags (1, 0, 0, 0, 0, 0);
    EXPECT_TRUE (lfo.isGroupOn (LfoModule::sineGroup));
    EXPECT_TRUE (lfo.isGroupOn (LfoModule::triangleGroup)); // has a reader
    EXPECT_FALSE (lfo.isGroupOn (LfoModule::squareGroup));
    EXPECT_FALSE (lfo.isGroupOn (LfoModule::randomGroup));
}

// Kind 1 uses x as it is, kind 2 uses x + 0.5, and a negative result counts as 0. For kind 2 with
// x = 0.3, v is 0.8: amount 0.5 gives 0.8 * 0.5 = 0.4, amount -0.5 gives (1 - 0.8) * 0.5 = 0.1.
// With x = -0.9, v would be -0.4 and the amplitude is 0.
struct AmCase
{
    int32_t kind;
    float x, amount, expected; // expected amplitude with depth 0
};

class LfoAm : public LfoFixture, public ::testing::WithParamInterface<AmCase>
{
};

TEST_P (LfoAm, AmplitudeRule)
{
    const auto c = GetParam();
    ModuleTestSource mod (blockLength, OutputPort::blockConstant, OutputPort::bipolar);
    mod.set (c.x);
    lfo.setDepth (0.0f);
    lfo.connectInput (LfoModule::amInput, &mod.port, 4, c.kind, 0);
    lfo.setInputAmount (4, LfoModule::amInput, c.amount);
    // About 0.4 s of blocks, so that the amplitude has settled before it is compared to within
    // 1e-5.
    for (int b = 0; b < 400; ++b)
        lfo.process();
    EXPECT_NEAR (lfo.getAmplitude(), c.expected, 1e-5);
}

// Negative amounts work through 1 - v, and for unipolar kinds v is flipped
// first, so a negative amount there acts like a positive one.
INSTANTIATE_TEST_SUITE_P (Rules, LfoAm,
                          ::testing::Values (AmCase{1, 0.8f, 0.5f, 0.4f}, AmCase{1, 0.8f, -0.5f, 0.4f},
                                             AmCase{1, -0.3f, 0.5f, 0.0f}, AmCase{2, 0.3f, 0.5f, 0.4f},
                                             AmCase{2, 0.3f, -0.5f, 0.1f}, AmCase{2, -0.9f, 1.0f, 0.0f}));

TEST_F (LfoFixture, AmConnectionsFromOneSourceMergeToTheLargest)
{
    ModuleTestSource a (blockLength, OutputPort::blockConstant, OutputPort::unipolar);
    ModuleTestSource b (blockLength, OutputPort::blockConstant, OutputPort::unipolar);
    a.set (0.2f);
    b.set (0.6f);
    lfo.setDepth (0.0f);
    // Both ports use id 4, so a single setInputAmount() covers them and they count as one source:
    // the result is the larger value, 0.6, and not the sum, 0.8.
    lfo.connectInput (LfoModule::amInput, &a.port, 4, 1, 0);
    lfo.connectInput (LfoModule::amInput, &b.port, 4, 1, 0);
    lfo.setInputAmount (4, LfoModule::amInput, 1.0f);
    for (int n = 0; n < 400; ++n)
        lfo.process();
    EXPECT_NEAR (lfo.getAmplitude(), 0.6f, 1e-5);

    // Must clear the id completely. If b stayed connected under 4, the second part would yield 0.6
    // + 0.6 = 1.2 instead of 0.2 + 0.6 = 0.8.
    lfo.disconnectInput (LfoModule::amInput, 4);
    lfo.connectInput (LfoModule::amInput, &a.port, 4, 1, 0);
    lfo.connectInput (LfoModule::amInput, &b.port, 5, 1, 0);
    lfo.setInputAmount (4, LfoModule::amInput, 1.0f);
    lfo.setInputAmount (5, LfoModule::amInput, 1.0f);
    for (int n = 0; n < 400; ++n)
        lfo.process();
    EXPECT_NEAR (lfo.getAmplitude(), 0.8f, 1e-5);
}

TEST_F (LfoFixture, StateCopyMakesAnotherLfoFollow)
{
    LfoModule follower;
    follower.prepare (fs, sineTable().data(), blockLength, 1, 1, 1, 1);
    auto* followerSquare = follower.getOutput (LfoModule::rawSquareOutput);
    auto* square = lfo.getOutput (LfoModule::rawSquareOutput);
    lfo.setRate (20.0f, 1.0);
    follower.setRate (20.0f, 1.0);
    for (int b = 0; b < 73; ++b)
    {
        lfo.process();
        float phase = 0.0f, value = 0.0f;
        int32_t half = 0, sq = 0;
        lfo.getState (phase, value, half, sq);
        // The follower does not process inside the loop; it merely takes over the state. The two
        // LFOs start at different phases, so equal output after one block each can come only from
        // the copied state and the equal rate.
        follower.restoreState (phase, value, half, sq);
    }
    lfo.process();
    follower.process();
    EXPECT_EQ (followerSquare->data[0], square->data[0]);
}

TEST (LfoSeed, SuccessiveLfosStartAtDifferentPhasesAlongTheSequence)
{
    LfoModule first;
    LfoModule second;
    const double s1 = first.getSeed();
    // Each construction advances the shared sequence by s -> 3.996 * s * (1 - s), so nothing may
    // construct an LFO between these two. The factor is a float widened to double; a plain double
    // 3.996 differs from about the eighth digit and would fail the comparison.
    EXPECT_DOUBLE_EQ (second.getSeed(), static_cast<double> (3.996f) * s1 * (1.0 - s1));
    first.prepare (fs, sineTable().data(), blockLength, 1, 1, 1, 1);
    second.prepare (fs, sineTable().data(), blockLength, 1, 1, 1, 1);
    float p1 = 0.0f, p2 = 0.0f, v = 0.0f;
    int32_t h = 0, q = 0;
    first.getState (p1, v, h, q);
    second.getState (p2, v, h, q);
    EXPECT_NE (p1, p2);
    for (float p : {p1, p2})
    {
        EXPECT_GE (p, 0.0f);
        // The phase is counted in table entries, so a quarter of the table size is a quarter
        // cycle.
        EXPECT_LT (p, LfoModule::sineTableSize * 0.25f);
    }
}

TEST (LfoSeed, RestartingTheSequenceDrawsItsSeedsAgainFromTheStart)
{
    LfoModule::restartSeedSequence();
    LfoModule first, second;
    LfoModule::restartSeedSequence();
    LfoModule again;
    // The sequence restarts from 0.2, and the first LFO gets its successor, 3.996 * 0.2 * 0.8 =
    // 0.63936, not 0.2 itself.
    EXPECT_DOUBLE_EQ (first.getSeed(), static_cast<double> (3.996f) * 0.2 * 0.8);
    EXPECT_EQ (again.getSeed(), first.getSeed());
    EXPECT_NE (second.getSeed(), first.getSeed());
}

TEST (LfoSeed, ConcurrentConstructionDrawsEverySeedOnce)
{
    const double before = LfoModule().getSeed();
    constexpr int threads = 4;
    constexpr int perThread = 200;
    std::vector<std::vector<double>> seeds (threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back (
            [&seeds, t]
            {
                // Each thread appends to its own inner vector, and the outer one is sized
                // beforehand, so the test needs no lock and the seed sequence is the only thing
                // contended for.
                for (int i = 0; i < perThread; ++i)
                    seeds[static_cast<size_t> (t)].push_back (LfoModule().getSeed());
            });
    for (auto& w : workers)
        w.join();

    std::vector<double> all;
    for (auto& s : seeds)
        all.insert (all.end(), s.begin(), s.end());
    // The draws form one unbroken chain from `before`: each seed is the
    // successor of exactly the one drawn before it.
    std::set<double> remaining (all.begin(), all.end());
    // A seed drawn twice would collapse in the set, so this catches two threads that read the same
    // predecessor.
    ASSERT_EQ (remaining.size(), all.size());
    double current = before;
    for (size_t i = 0; i < all.size(); ++i)
    {
        double next = static_cast<double> (3.996f) * current * (1.0 - current);
        // 0 and 1 would end the sequence, since both map to 0 from then on. They are replaced by
        // close neighbours, and the chain has to follow the same replacement to find the next
        // seed.
        if (next == 0.0)
            next = 1e-6;
        else if (next == 1.0)
            next = 0.999999;
        ASSERT_EQ (remaining.erase (next), 1u) << "chain broken after " << i << " draws";
        current = next;
    }
}

class LfoBadRate : public ::testing::TestWithParam<double>
{
};

TEST_P (LfoBadRate, ClampsTheRateAndStaysFinite)
{
    LfoModule lfo;
    lfo.prepare (GetParam(), sineTable().data(), blockLength, 1, 1, 1, 1);
    // A NaN rate that slipped through would fail here too, because comparisons with NaN are false.
    EXPECT_GE (lfo.getSampleRate(), ModuleSampleRate::minimum);
    EXPECT_LE (lfo.getSampleRate(), ModuleSampleRate::maximum);
    lfo.setSampleRate (GetParam());
    EXPECT_GE (lfo.getSampleRate(), ModuleSampleRate::minimum);

    std::vector<OutputPort*> outs;
    // Taking every output gives all the waves a reader, so none of them is skipped while looking
    // for non-finite values.
    for (int local = LfoModule::firstOutput; local < LfoModule::firstOutput + LfoModule::numOutputs; ++local)
        outs.push_back (lfo.getOutput (local));
    lfo.setRate (60.0f, 1.0); // 30 Hz, the fastest knob setting
    lfo.setSync (1, 0.0);     // and a tempo of 0 on top
    for (int b = 0; b < 500; ++b)
    {
        lfo.process();
        for (auto* o : outs)
            ASSERT_TRUE (std::isfinite (o->data[0])) << b;
        float phase = 0.0f, value = 0.0f;
        int32_t h = 0, q = 0;
        lfo.getState (phase, value, h, q);
        ASSERT_GE (phase, 0.0f);
        ASSERT_LT (phase, static_cast<float> (LfoModule::sineTableSize));
        // The first half runs with sync on at tempo 0; from here on the free 30 Hz rate is tested
        // at the same clamped sample rate.
        if (b == 250)
            lfo.setSync (0, 120.0);
    }
    // A state holding NaN must not spread: the very next block has to be finite on all outputs
    // again.
    lfo.restoreState (std::nanf (""), std::nanf (""), 1, 1);
    lfo.process();
    for (auto* o : outs)
        EXPECT_TRUE (std::isfinite (o->data[0]));
}

INSTANTIATE_TEST_SUITE_P (Rates, LfoBadRate,
                          ::testing::Values (0.0, 1e-9, 10.0, -44100.0, std::nan (""), 1e15,
                                             std::numeric_limits<double>::infinity()));
