/*
 * Checks the envelope sample by sample against the one-pole formula, and checks its states,
 * modulated times, derived outputs and skipping of resting blocks. A fixture holds an envelope
 * with block-constant trigger and gate sources; render() sets them, runs block after block and
 * returns the samples, so a test can search for the exact sample where a stage ends. Expected
 * positions come from coefficient() and samplesToPass(). The final part drives two envelopes from
 * shared sources with scripted blocks, one of them allowed to skip, and demands identical bits
 * after each block.
 */
#include "dsp/modules/EnvelopeModule.h"

#include "ModuleTestSource.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr int blockLength = 44;
constexpr int gateId = 104;
constexpr int triggerId = 103;

// The one-pole coefficient for a time of ms at samplesPerMs.
float coefficient (double ms, double samplesPerMs)
{
    // For 10 ms at 44.1 samples per ms this is 1 - e^(-1/441) = 0.002265. The result is narrowed
    // to float so that the sample counts derived from it include that rounding.
    return static_cast<float> (1.0 - std::exp (-1.0 / (ms * samplesPerMs)));
}

// Samples a one-pole at coefficient c needs to carry y from `from` toward
// `target` past `limit` (the envelope's cut-off rule).
int samplesToPass (double from, double target, double limit, float c)
{
    // The distance to the target shrinks by the factor k per sample, so the limit is passed once
    // k^n falls below the ratio; floor + 1 is the first whole n beyond that. From 0 toward 1.8
    // with limit 0.9999 and 441 samples the ratio is 0.4445 and ln(ratio)/ln(k) = 357.6, giving
    // 358. The limit must lie between the start and the target, or the logarithms give no usable
    // count.
    const double k = 1.0 - static_cast<double> (c);
    const double ratio = (limit - target) / (from - target);
    return static_cast<int> (std::floor (std::log (ratio) / std::log (k))) + 1;
}

// An envelope wired as the engine wires it: trigger on input 20, gate on
// input 21 (both block-constant control signals), output 24 taken.
class EnvelopeFixture
{
public:
    explicit EnvelopeFixture (double sampleRate = 44100.0)
        : trigger (blockLength, OutputPort::blockConstant), gate (blockLength, OutputPort::blockConstant)
    {
        env.prepare (sampleRate, blockLength);
        // The last four values shape the curves the tests compute: the attack aims at 1.8, decay
        // and release aim 0.02 too low, and a stage ends within 0.0001 of its goal. Aiming past
        // the goal is what lets a one-pole get there in finite time.
        env.configure (0, 0, 0, 0, 0, 1.8, 0.02, 0.02, 0.0001);
        env.setFlag (1);
        env.connectTrigger (EnvelopeModule::gateInput, &gate.port, gateId);
        env.connectTrigger (EnvelopeModule::triggerInput, &trigger.port, triggerId);
        // Taking the output also counts as using it; without a user the envelope does not run.
        out = env.getOutput (EnvelopeModule::envelopeOutput);
    }

    // Renders blocks; the trigger is high only in the first one when noteOn.
    std::vector<float> render (int blocks, bool noteOn = false)
    {
        // Holds this call's samples only, so index 0 is the first sample after whatever was
        // rendered before.
        std::vector<float> samples;
        for (int b = 0; b < blocks; ++b)
        {
            trigger.set (noteOn && b == 0 ? 1.0f : 0.0f);
            if (noteOn && b == 0)
                gate.set (1.0f);
            // The gate is not touched after the first block of a note: it stays high through later
            // render() calls until gateOff().
            env.run();
            samples.insert (samples.end(), out->data, out->data + blockLength);
        }
        // Leaves the trigger low for tests that call run() themselves afterwards.
        trigger.set (0.0f);
        return samples;
    }

    void gateOff() { gate.set (0.0f); }

    EnvelopeModule env;
    ModuleTestSource trigger, gate;
    OutputPort* out = nullptr;
};

int firstIndexOf (const std::vector<float>& x, float value, int from = 0)
{
    // Exact comparison works because the envelope is set to 1, to the sustain level or to 0 when a
    // stage ends, not merely brought near it. The result is -1 if the value does not occur, so
    // callers check it before using it as an index.
    for (int i = from; i < static_cast<int> (x.size()); ++i)
        if (x[static_cast<size_t> (i)] == value)
            return i;
    return -1;
}

struct AttackCase
{
    const char* name;
    double sampleRate;
    float attackMs;
    // A step of -1 gives the scale 0.9, so a 10 ms attack runs with the time constant of 9 ms.
    float timeScaleStep; // setTimeScale argument: scale = 1 + 0.1 v
};

class EnvelopeAttackTiming : public ::testing::TestWithParam<AttackCase>
{
};
} // namespace

TEST_P (EnvelopeAttackTiming, EntersDecayWhenTheOnePolePassesThePeak)
{
    const auto& tc = GetParam();
    EnvelopeFixture f (tc.sampleRate);
    f.env.setAttack (tc.attackMs);
    f.env.setDecay (200.0f);
    f.env.setSustain (0.5f);
    f.env.setTimeScale (tc.timeScaleStep);

    const auto x = f.render (200, true);

    // From idle: the trigger block and the first sample of the next stay at rest.
    for (int i = 0; i <= blockLength; ++i)
        ASSERT_EQ (x[static_cast<size_t> (i)], 0.0f) << i;
    // Sample 45 is the first one-pole step away from 0, which is why the count below adds 1 to the
    // index difference.
    const int firstAttackSample = blockLength + 1;

    const double spms = tc.sampleRate / 1000.0 * (1.0 + 0.1 * tc.timeScaleStep);
    const float cA = coefficient (tc.attackMs, spms);
    const int expected = samplesToPass (0.0, 1.8, 0.9999, cA);
    // About 0.81 of the attack time: a one-pole toward 1.8 passes 0.9999 at ln(1.8/0.8001).
    EXPECT_NEAR (expected, std::log (1.8 / 0.8001) * tc.attackMs * spms, 1.0);

    // Only the cut-off produces an exact 1: the sample that passes 0.9999 is replaced by the peak.
    // For 10 ms at 44100 Hz that is index 44 + 358 = 402.
    const int peakIndex = firstIndexOf (x, 1.0f);
    ASSERT_GT (peakIndex, 0);
    EXPECT_EQ (peakIndex - firstAttackSample + 1, expected);
    // The first comparison is with sample 44, still at 0, so the rise has to begin right at sample
    // 45.
    for (int i = firstAttackSample; i < peakIndex; ++i)
        ASSERT_GT (x[static_cast<size_t> (i)], x[static_cast<size_t> (i - 1)]) << i;
    // Then decay falls toward the sustain.
    EXPECT_LT (x[static_cast<size_t> (peakIndex + 1)], 1.0f);
    EXPECT_GT (x[static_cast<size_t> (peakIndex + 1)], 0.5f);
}

INSTANTIATE_TEST_SUITE_P (Envelope, EnvelopeAttackTiming,
                          ::testing::Values (AttackCase{"TenMsAt44k1", 44100.0, 10.0f, 0.0f},
                                             AttackCase{"TenMsAt48k", 48000.0, 10.0f, 0.0f},
                                             AttackCase{"FiveMsAt96k", 96000.0, 5.0f, 0.0f},
                                             AttackCase{"TwoMsAt44k1", 44100.0, 2.0f, 0.0f},
                                             AttackCase{"TenMsShortenedBySpread", 44100.0, 10.0f, -1.0f}),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (Envelope, TenMillisecondAttackAt44k1EntersDecayAfter358Samples)
{
    EnvelopeFixture f;
    f.env.setAttack (10.0f);
    f.env.setSustain (0.5f);
    const auto x = f.render (20, true);
    // The literal 358 pins the timing without samplesToPass(), so an error in that helper cannot
    // hide here.
    EXPECT_EQ (firstIndexOf (x, 1.0f) - blockLength, 358);
}

struct SustainCase
{
    const char* name;
    float sustain;
};

class EnvelopeSustain : public ::testing::TestWithParam<SustainCase>
{
};

TEST_P (EnvelopeSustain, HoldsTheSustainLevelWhileTheGateIsHeld)
{
    EnvelopeFixture f;
    f.env.setAttack (2.0f);
    f.env.setDecay (20.0f);
    f.env.setSustain (GetParam().sustain);
    f.render (1, true);
    // 100 blocks leave room for the slowest case. With sustain 0 the decay needs ln(1.02/0.0201) x
    // 882, about 3464 samples, after an attack of 72, and the last block begins at sample 4356.
    const auto x = f.render (100);
    EXPECT_EQ (f.env.getState(), EnvelopeModule::sustainState);
    EXPECT_EQ (x.back(), GetParam().sustain);
    EXPECT_EQ (x[x.size() - blockLength], GetParam().sustain);
}

INSTANTIATE_TEST_SUITE_P (Envelope, EnvelopeSustain,
                          ::testing::Values (SustainCase{"Full", 1.0f}, SustainCase{"Half", 0.5f},
                                             SustainCase{"Zero", 0.0f}),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (Envelope, FullSustainEndsTheDecayAtOnce)
{
    EnvelopeFixture f;
    f.env.setAttack (2.0f);
    f.env.setDecay (500.0f);
    f.env.setSustain (1.0f);
    // The decay starts at its own goal. Despite the 500 ms setting, no sample after the peak may
    // dip below 1, not even by one step of the one-pole.
    const auto x = f.render (10, true);
    const int peak = firstIndexOf (x, 1.0f);
    ASSERT_GT (peak, 0);
    for (size_t i = static_cast<size_t> (peak); i < x.size(); ++i)
        ASSERT_EQ (x[i], 1.0f) << i;
}

TEST (Envelope, ZeroSustainDecaysBelowTheThresholdThenJumpsToZero)
{
    EnvelopeFixture f;
    f.env.setAttack (1.0f);
    f.env.setDecay (10.0f);
    f.env.setSustain (0.0f);
    const auto x = f.render (60, true);
    const int peak = firstIndexOf (x, 1.0f);
    ASSERT_GT (peak, 0);
    const float cD = coefficient (10.0, 44.1);
    // The decay aims at -0.02, so it crosses 0.0001 in finite time.
    EXPECT_NEAR (x[static_cast<size_t> (peak + 100)], -0.02 + 1.02 * std::pow (1.0 - cD, 100), 2e-5);
    // The search starts at the peak because the samples before the attack are 0 too. The fall
    // takes ln(1.02/0.0201) x 441, so 1732 samples.
    const int zeroAt = firstIndexOf (x, 0.0f, peak);
    EXPECT_EQ (zeroAt - peak, samplesToPass (1.0, -0.02, 0.0001, cD));
    // The sample before the jump is still at or above the threshold, so the level drops to 0
    // straight from there and does not creep below it.
    EXPECT_GE (x[static_cast<size_t> (zeroAt - 1)], 0.0001f);
    // The level is 0 but the note is not over: the gate is still high, so the envelope waits in
    // sustain.
    EXPECT_EQ (f.env.getState(), EnvelopeModule::sustainState);
}

TEST (Envelope, ReleaseFollowsTheOnePoleTowardMinusTwoHundredthsAndEndsAtZero)
{
    EnvelopeFixture f;
    f.env.setAttack (1.0f);
    f.env.setDecay (5.0f);
    f.env.setSustain (0.5f);
    f.env.setRelease (100.0f);
    f.render (1, true);
    f.render (20);
    ASSERT_EQ (f.env.getState(), EnvelopeModule::sustainState);

    f.gateOff();
    // From 0.5 the release covers ln(0.52/0.0201) x 4410, so 14347 samples, and 400 blocks give
    // 17600.
    const auto x = f.render (400);
    const float cR = coefficient (100.0, 44.1);
    // Sample 0 still leaves the sustain; sample k is k one-pole steps down.
    EXPECT_EQ (x[0], 0.5f);
    for (int k : {1, 100, 1000, 3000})
        EXPECT_NEAR (x[static_cast<size_t> (k)], -0.02 + 0.52 * std::pow (1.0 - cR, k), 2e-5) << k;

    const int end = firstIndexOf (x, 0.0f);
    EXPECT_EQ (end, samplesToPass (0.5, -0.02, 0.0001, cR));
    EXPECT_EQ (f.env.getState(), EnvelopeModule::finishedState);
}

namespace
{
struct TimeCase
{
    const char* name;
    int input;
    float baseMs;
    float x; // block-constant source value
    float amount;
    // Doubling takes 8 x 0.5 x 0.25 = 1 octave: 10 ms becomes 20 ms. A full -8 octaves would make
    // 10 ms into 0.04 ms, which the attack's floor raises to 0.1 ms; decay and release stop at 0.3
    // ms.
    double expectedMs; // base x 2^(8 x a), limited
};

class EnvelopeModulatedTime : public ::testing::TestWithParam<TimeCase>
{
};
} // namespace

TEST_P (EnvelopeModulatedTime, EightOctavesPerUnitWithinTheLimits)
{
    const auto& tc = GetParam();
    EnvelopeFixture f;
    // Only the stage under test gets the base time; the others get fixed short ones. A release
    // base of 5 ms counts as 10 ms, which the case with amount 0 shows by itself.
    f.env.setAttack (tc.input == EnvelopeModule::attackTimeInput ? tc.baseMs : 1.0f);
    f.env.setDecay (tc.input == EnvelopeModule::decayTimeInput ? tc.baseMs : 1.0f);
    f.env.setRelease (tc.input == EnvelopeModule::releaseTimeInput ? tc.baseMs : 10.0f);
    ModuleTestSource mod (blockLength, OutputPort::blockConstant, OutputPort::bipolar);
    mod.set (tc.x);
    ASSERT_EQ (f.env.connectInput (tc.input, &mod.port, 7, 2, 0), 0);
    f.env.setInputAmount (7, tc.input, tc.amount);
    // The coefficients are read after a block has run with the modulation connected, so that the
    // source's value has gone into them.
    f.render (1, true);

    const float expected = coefficient (tc.expectedMs, 44.1);
    const float actual = tc.input == EnvelopeModule::attackTimeInput  ? f.env.getAttackCoefficient()
                         : tc.input == EnvelopeModule::decayTimeInput ? f.env.getDecayCoefficient()
                                                                      : f.env.getReleaseCoefficient();
    // The tolerance is relative, since the coefficients range from about 0.2 for 0.1 ms down to
    // about 1e-6 for 20 s.
    EXPECT_NEAR (actual, expected, expected * 1e-5f);
}

INSTANTIATE_TEST_SUITE_P (
    Envelope, EnvelopeModulatedTime,
    ::testing::Values (
        TimeCase{"AttackDoubled", EnvelopeModule::attackTimeInput, 10.0f, 0.5f, 0.25f, 20.0},
        TimeCase{"AttackQuartered", EnvelopeModule::attackTimeInput, 10.0f, -1.0f, 0.25f, 2.5},
        TimeCase{"AttackFloorPointOneMs", EnvelopeModule::attackTimeInput, 10.0f, -1.0f, 1.0f, 0.1},
        TimeCase{"DecayFourTimes", EnvelopeModule::decayTimeInput, 100.0f, 1.0f, 0.25f, 400.0},
        TimeCase{"DecayFloorPointThreeMs", EnvelopeModule::decayTimeInput, 1.0f, -1.0f, 1.0f, 0.3},
        TimeCase{"ReleaseRaisedToTenThenUnmodulated", EnvelopeModule::releaseTimeInput, 5.0f, 1.0f, 0.0f, 10.0},
        TimeCase{"ReleaseMinusTwoHitsFloor", EnvelopeModule::releaseTimeInput, 5.0f, -1.0f, 2.0f, 0.3},
        TimeCase{"ReleaseHalved", EnvelopeModule::releaseTimeInput, 200.0f, -0.5f, 0.25f, 100.0},
        TimeCase{"ReleaseCeilingTwentySeconds", EnvelopeModule::releaseTimeInput, 1000.0f, 1.0f, 1.0f, 20000.0}),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (Envelope, AttackTimeModulationMovesTheDecayEntryOnAudio)
{
    EnvelopeFixture f;
    f.env.setAttack (10.0f);
    f.env.setSustain (0.5f);
    ModuleTestSource mod (blockLength, OutputPort::blockConstant);
    mod.set (0.5f);
    f.env.connectInput (EnvelopeModule::attackTimeInput, &mod.port, 7, 1, 0);
    f.env.setInputAmount (7, EnvelopeModule::attackTimeInput, 0.25f); // 2^(8 x 0.125) = twice as long
    const auto x = f.render (40, true);
    // Twice the time constant is 882 samples, so the peak comes 716 samples after the trigger
    // block instead of 358.
    EXPECT_EQ (firstIndexOf (x, 1.0f) - blockLength, samplesToPass (0.0, 1.8, 0.9999, coefficient (20.0, 44.1)));
}

TEST (Envelope, RetriggerDuringReleaseContinuesFromThePresentLevelInTheSameBlock)
{
    EnvelopeFixture f;
    f.env.setAttack (5.0f);
    f.env.setDecay (5.0f);
    f.env.setSustain (0.8f);
    f.env.setRelease (500.0f);
    f.render (1, true);
    f.render (20);
    f.gateOff();
    const auto released = f.render (10);
    ASSERT_EQ (f.env.getState(), EnvelopeModule::releaseState);
    // Taking the count also resets it: the first note is reported once and the second call finds
    // nothing.
    EXPECT_EQ (f.env.takeEventCount(), 1);
    EXPECT_EQ (f.env.takeEventCount(), 0);

    const auto x = f.render (1, true);
    // One delay sample at the held level, then the attack rises from there.
    EXPECT_EQ (x[0], released.back());
    const float cA = coefficient (5.0, 44.1);
    EXPECT_NEAR (x[1], released.back() + (1.8f - released.back()) * cA, 1e-6f);
    EXPECT_EQ (f.env.getState(), EnvelopeModule::attackState);
    EXPECT_EQ (f.env.takeEventCount(), 1);
}

TEST (Envelope, RetriggerModeRestartsTheAttackFromRest)
{
    EnvelopeFixture f;
    f.env.setMode (1);
    f.env.setAttack (5.0f);
    f.env.setSustain (0.8f);
    f.env.setRelease (500.0f);
    f.render (1, true);
    f.render (20);
    f.gateOff();
    f.render (5);
    const auto x = f.render (1, true);
    // In this mode the level drops to 0 within the trigger block, although the 500 ms release was
    // still sounding. The next sample is one step from 0: 1.8 x 0.004525 = 0.0081.
    EXPECT_EQ (x[0], 0.0f);
    EXPECT_NEAR (x[1], 1.8f * coefficient (5.0, 44.1), 1e-6f);
}

namespace
{
struct EarlyReleaseCase
{
    const char* name;
    int gateBlocks; // blocks the gate stays high after the trigger block; 0 = low already at the trigger
};

class EnvelopeEarlyRelease : public ::testing::TestWithParam<EarlyReleaseCase>
{
};
} // namespace

TEST_P (EnvelopeEarlyRelease, AttackAndDecayRunToTheirEndsBeforeTheRelease)
{
    EnvelopeFixture f;
    f.env.setAttack (20.0f);
    f.env.setDecay (20.0f);
    f.env.setSustain (0.3f);
    f.env.setRelease (20.0f);

    std::vector<float> x;
    if (GetParam().gateBlocks == 0)
    {
        // render() would raise the gate along with the trigger, so this block is run by hand. Its
        // samples are kept, so that x starts at the trigger block in both branches.
        f.trigger.set (1.0f);
        f.gate.set (0.0f);
        f.env.run();
        x.assign (f.out->data, f.out->data + blockLength);
        f.trigger.set (0.0f);
    }
    else
    {
        // The 20 ms attack ends at sample 44 + 716 = 760. With 3 further blocks the gate falls at
        // sample 176, inside the attack; with 22 it falls at sample 1012, inside the decay.
        x = f.render (1 + GetParam().gateBlocks, true);
        f.gateOff();
    }
    const auto rest = f.render (200);
    x.insert (x.end(), rest.begin(), rest.end());

    // The peak is reached, the decay lands on the sustain level, then the release starts at once.
    const int peak = firstIndexOf (x, 1.0f);
    ASSERT_GT (peak, 0);
    const int sustainAt = firstIndexOf (x, 0.3f, peak);
    ASSERT_GT (sustainAt, peak);
    for (int i = peak + 1; i < sustainAt; ++i)
        ASSERT_LT (x[static_cast<size_t> (i)], x[static_cast<size_t> (i - 1)]) << i;
    // Two samples on, the level must be below the sustain, which leaves room for one sample spent
    // in the sustain state.
    EXPECT_LT (x[static_cast<size_t> (sustainAt + 2)], 0.3f);
    EXPECT_EQ (f.env.getState(), EnvelopeModule::finishedState);
    EXPECT_EQ (x.back(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Envelope, EnvelopeEarlyRelease,
                          ::testing::Values (EarlyReleaseCase{"GateLowAtTrigger", 0},
                                             EarlyReleaseCase{"GateOffDuringAttack", 3},
                                             EarlyReleaseCase{"GateOffDuringDecay", 22}),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (Envelope, QuickReleaseFallsWithTheTenMillisecondCoefficient)
{
    EnvelopeFixture f;
    ModuleTestSource quick (blockLength, OutputPort::blockConstant);
    f.env.connectTrigger (EnvelopeModule::quickReleaseInput, &quick.port, 9);
    f.env.setAttack (1.0f);
    f.env.setDecay (1.0f);
    f.env.setSustain (0.6f);
    // With a release of 2000 ms, the fall measured below can only come from the quick release.
    f.env.setRelease (2000.0f);
    f.render (1, true);
    f.render (10);
    ASSERT_EQ (f.env.getState(), EnvelopeModule::sustainState);

    quick.set (1.0f);
    const auto x = f.render (40);
    const float c10 = coefficient (10.0, 44.1);
    // The quick release takes over before the block, so sample k is k + 1 steps down.
    for (int k : {0, 50, 400})
        EXPECT_NEAR (x[static_cast<size_t> (k)], -0.02 + 0.62 * std::pow (1.0 - c10, k + 1), 2e-5) << k;
    // The gate was not lowered, so the quick release ends the note even while the gate is held.
    EXPECT_EQ (f.env.getState(), EnvelopeModule::finishedState);
    // Index 0 is already one step down, hence the + 1. From 0.6 the count is ln(0.62/0.0201) x
    // 441, so 1513 samples of the 1760 rendered.
    EXPECT_EQ (firstIndexOf (x, 0.0f) + 1, samplesToPass (0.6, -0.02, 0.0001, c10));

    // The latch holds until the next trigger; that note can be cut short again.
    quick.set (0.0f);
    f.render (1, true);
    f.render (10);
    ASSERT_EQ (f.env.getState(), EnvelopeModule::sustainState);
    quick.set (1.0f);
    f.render (1);
    EXPECT_EQ (f.env.getState(), EnvelopeModule::quickReleaseState);
}

TEST (Envelope, RemovingTheGateConnectionReleasesAHeldNote)
{
    EnvelopeFixture f;
    f.env.setAttack (1.0f);
    f.env.setSustain (0.7f);
    f.env.setRelease (50.0f);
    f.render (1, true);
    f.render (10);
    ASSERT_EQ (f.env.getState(), EnvelopeModule::sustainState);

    f.env.disconnectTrigger (EnvelopeModule::gateInput, gateId);
    // The state changes inside disconnectTrigger() itself, before another block is run.
    EXPECT_EQ (f.env.getState(), EnvelopeModule::releaseState);
    const auto x = f.render (2);
    EXPECT_LT (x.back(), 0.7f);
}

TEST (Envelope, DerivedOutputsFollowTheAmountModulation)
{
    EnvelopeFixture f;
    // Derived outputs are filled only while in use, so they are taken before the first block.
    auto* scaled = f.env.getOutput (EnvelopeModule::scaledOutput);
    auto* bipolar = f.env.getOutput (EnvelopeModule::bipolarOutput);
    auto* scaledBipolar = f.env.getOutput (EnvelopeModule::scaledBipolarOutput);
    ASSERT_NE (scaled, nullptr);
    EXPECT_EQ (scaled->polarity, OutputPort::unipolar);
    EXPECT_EQ (bipolar->polarity, OutputPort::bipolar);

    // Kind 1, x = 0.75, a = -0.5: S = 2x - 1 = 0.5, amount = 1 + a S = 0.75.
    ModuleTestSource mod (blockLength, OutputPort::blockConstant);
    mod.set (0.75f);
    f.env.connectInput (EnvelopeModule::amountInput, &mod.port, 3, 1, 0);
    f.env.setInputAmount (3, EnvelopeModule::amountInput, -0.5f);
    f.env.setAttack (20.0f);
    f.env.setSustain (0.5f);
    f.render (1, true);
    // Six blocks are still inside the 20 ms attack, so the level differs at the three samples
    // compared.
    f.render (5);
    EXPECT_FLOAT_EQ (f.env.getAmount(), 0.75f);
    for (int n : {0, 20, 43})
    {
        const float e = f.out->data[n];
        ASSERT_GT (e, 0.0f);
        EXPECT_FLOAT_EQ (scaled->data[n], e * 0.75f);
        EXPECT_FLOAT_EQ (bipolar->data[n], 2.0f * e - 1.0f);
        // The amount scales the finished bipolar value. With e = 0.25 this gives -0.5 x 0.75 =
        // -0.375, whereas making the scaled envelope bipolar would give -0.625.
        EXPECT_FLOAT_EQ (scaledBipolar->data[n], (2.0f * e - 1.0f) * 0.75f);
    }
}

TEST (Envelope, RunsOnlyWhileAnOutputHasAUserAndRestsOnceAfterTheLastLeft)
{
    EnvelopeFixture f;
    f.env.setAttack (50.0f);
    f.render (1, true);
    f.render (3);
    const int32_t state = f.env.getState();
    ASSERT_EQ (state, EnvelopeModule::attackState);

    f.env.releaseOutput (EnvelopeModule::envelopeOutput);
    EXPECT_FALSE (f.env.isInUse());
    // The envelope was in mid-attack, so this run has to drop the note and clear the buffer, or
    // its last samples would stay there.
    EXPECT_EQ (f.env.run(), EnvelopeModule::idleState);
    for (int n = 0; n < blockLength; ++n)
        ASSERT_EQ (f.out->data[n], 0.0f);

    // Later runs leave the buffer alone.
    f.out->data[5] = 0.25f;
    EXPECT_EQ (f.env.run(), EnvelopeModule::idleState);
    EXPECT_EQ (f.out->data[5], 0.25f);
}

TEST (Envelope, UnusedDerivedOutputsAreNotWritten)
{
    EnvelopeFixture f;
    // outputPort() only looks at the port and, unlike getOutput(), does not make it used.
    const OutputPort& bipolar = f.env.outputPort (EnvelopeModule::bipolarOutput);
    f.env.setAttack (5.0f);
    f.render (1, true);
    f.render (3);
    ASSERT_GT (f.out->data[0], 0.0f);
    EXPECT_EQ (bipolar.data[0], 0.0f); // 2e - 1 would be far from 0 here
}

namespace
{
// One block's inputs: trigger, gate and quick-release levels, and whether the
// voice's reset (clearState) comes first.
struct RestStep
{
    float trigger = 0.0f, gate = 0.0f, quick = 0.0f;
    bool clear = false;
};

// Builds a list of blocks by chaining: each call appends steps and returns the same object. The
// finished chain is copied into its RestCase before the temporary goes away.
struct RestScript
{
    std::vector<RestStep> steps;

    RestScript& rest (int blocks, float gate = 0.0f, float quick = 0.0f)
    {
        for (int b = 0; b < blocks; ++b)
            steps.push_back ({0.0f, gate, quick, false});
        return *this;
    }
    // A note: triggered and gated for its first block, gated for `held` more.
    RestScript& note (int held, float quick = 0.0f)
    {
        // The trigger block comes on top of the held ones, so note (30) adds 31 blocks, and a
        // rest() must follow to let the gate fall.
        steps.push_back ({1.0f, 1.0f, quick, false});
        return rest (held, 1.0f, quick);
    }
    // A trigger with the gate low: the envelope runs through once.
    RestScript& pulse()
    {
        steps.push_back ({1.0f, 0.0f, 0.0f, false});
        return *this;
    }
    RestScript& clear()
    {
        steps.push_back ({0.0f, 0.0f, 0.0f, true});
        return *this;
    }
};

struct RestCase
{
    const char* name;
    std::function<void (EnvelopeModule&)> setUp;
    bool withTrigger, withQuickRelease;
    RestScript script;
};

// Two envelopes on the same sources, one allowed to pass over its resting
// blocks, every output taken.
struct RestPair
{
    ModuleTestSource trigger{blockLength, OutputPort::blockConstant}, gate{blockLength, OutputPort::blockConstant},
        quick{blockLength, OutputPort::blockConstant};
    EnvelopeModule skipping, reference;

    explicit RestPair (const RestCase& c)
    {
        // The reference runs its resting blocks in full; this switch is the only difference in how
        // the two are set up.
        reference.setRestSkipping (false);
        for (auto* env : {&skipping, &reference})
        {
            env->prepare (88200.0, blockLength);
            env->configure (0, 0, 0, 0, 0, 1.8, 0.02, 0.02, 0.0001);
            env->setFlag (1);
            env->setAttack (2.0f);
            env->setDecay (30.0f);
            env->setSustain (0.6f);
            env->setRelease (12.0f);
            // The case's own settings come after the common ones so that they can override them.
            // An empty function means that the common ones stand.
            if (c.setUp)
                c.setUp (*env);
            env->connectTrigger (EnvelopeModule::gateInput, &gate.port, gateId);
            if (c.withTrigger)
                env->connectTrigger (EnvelopeModule::triggerInput, &trigger.port, triggerId);
            if (c.withQuickRelease)
                env->connectTrigger (EnvelopeModule::quickReleaseInput, &quick.port, 9);
            // With all four outputs taken, a skipped block must leave the derived buffers right as
            // well as the envelope's own.
            for (int local = EnvelopeModule::firstOutput;
                 local < EnvelopeModule::firstOutput + EnvelopeModule::numOutputs; ++local)
                env->getOutput (local);
        }
    }

    // Whether both ran the block alike: returned state, level, event count
    // and all four outputs, bit for bit.
    ::testing::AssertionResult step (const RestStep& s)
    {
        trigger.set (s.trigger);
        gate.set (s.gate);
        quick.set (s.quick);
        if (s.clear)
        {
            // The reset falls between blocks, before run(), and reaches both envelopes so that
            // their histories stay the same.
            skipping.clearState();
            reference.clearState();
        }
        // Both read the same source buffers, so any difference comes from the skipping.
        const int32_t a = skipping.run(), b = reference.run();
        if (a != b || skipping.getState() != reference.getState())
            return ::testing::AssertionFailure() << "state " << a << " against " << b;
        const double la = skipping.getLevel(), lb = reference.getLevel();
        if (std::memcmp (&la, &lb, sizeof la) != 0)
            return ::testing::AssertionFailure() << "level " << la << " against " << lb;
        // Reading the count resets it, so each comparison covers the events of one block.
        if (skipping.takeEventCount() != reference.takeEventCount())
            return ::testing::AssertionFailure() << "event count";
        for (int local = EnvelopeModule::firstOutput; local < EnvelopeModule::firstOutput + EnvelopeModule::numOutputs;
             ++local)
            if (std::memcmp (skipping.outputPort (local).data, reference.outputPort (local).data,
                             sizeof (float) * blockLength) != 0)
                return ::testing::AssertionFailure() << "output " << local;
        return ::testing::AssertionSuccess();
    }
};
} // namespace

// A resting envelope that nothing starts passes over its block; whatever
// comes next (a note after one or many blocks, a gate, a quick release, a
// reset) must find it exactly as the whole block would have left it.
TEST (Envelope, RestingBlocksPassedOverLeaveEverythingAsRunningThemWould)
{
    const auto retrigger = [] (EnvelopeModule& e) { e.setMode (1); };
    const auto smoothed = [] (EnvelopeModule& e)
    {
        e.configure (1, 1, 1, 0, 0, 1.4, 0.1, 0.2, 0.001);
        e.setTimeScale (-0.7f);
    };
    const auto held = [] (EnvelopeModule& e) { e.configure (0, 0, 0, 0, 1, 1.8, 0.02, 0.02, 0.0001); };
    const auto triggered = [] (EnvelopeModule& e) { e.configure (0, 0, 0, 1, 0, 1.8, 0.02, 0.02, 0.0001); };
    const auto longRelease = [] (EnvelopeModule& e)
    {
        e.setSustain (1.0f);
        // At 88200 Hz this release takes ln(1.02/0.0201) x 35280 samples, about 3149 blocks. A
        // rest of 4000 blocks thus holds the entire tail and then some 850 resting blocks.
        e.setRelease (400.0f);
    };

    const RestCase cases[] = {
        {"a note after one resting block", nullptr, true, false, RestScript{}.rest (1).note (30).rest (60)},
        {"a note after several resting blocks", nullptr, true, false, RestScript{}.rest (7).note (5).rest (50)},
        {"notes after many resting blocks", nullptr, true, false,
         RestScript{}.rest (3000).note (40).rest (2000).note (2).rest (300)},
        {"a release tail that ends, then rests", longRelease, true, false,
         RestScript{}.note (80).rest (4000).note (10).rest (4000)},
        {"retrigger mode", retrigger, true, false, RestScript{}.rest (5).note (20).rest (3).note (20).rest (400)},
        {"smoothed stages at another time scale", smoothed, true, false,
         RestScript{}.rest (9).note (60).rest (600).note (1).rest (400)},
        {"hold mode", held, true, false, RestScript{}.rest (4).note (10).rest (500).note (3).rest (200)},
        {"trigger mode", triggered, true, false, RestScript{}.rest (4).note (10).rest (500).note (3).rest (200)},
        {"a gate without a trigger while resting", nullptr, true, false,
         RestScript{}.rest (20).rest (6, 1.0f).rest (200).rest (10, 0.2f).rest (20).note (5).rest (300)},
        {"gate only, no trigger input", nullptr, false, false,
         RestScript{}.rest (20).rest (30, 1.0f).rest (400).rest (3, 1.0f).rest (100)},
        {"a quick release raised while resting", nullptr, true, true,
         RestScript{}
             .rest (10)
             .rest (5, 0.0f, 1.0f)
             .rest (30)
             .note (20)
             .rest (5, 0.0f, 1.0f)
             .rest (200)
             .note (30, 1.0f)},
        {"trigger pulses without a gate", nullptr, true, false,
         RestScript{}.rest (3).pulse().rest (400).pulse().rest (2).pulse().rest (300)},
        {"a reset while resting and while sounding", nullptr, true, false,
         RestScript{}.rest (10).clear().rest (10).note (10).clear().rest (300).note (4).rest (200)},
    };
    for (const auto& c : cases)
    {
        RestPair pair (c);
        int resting = 0;
        for (size_t b = 0; b < c.script.steps.size(); ++b)
        {
            // Stops at the first block that differs and names it, since a difference in state
            // would carry into the blocks after it.
            ASSERT_TRUE (pair.step (c.script.steps[b])) << c.name << ", block " << b;
            const int32_t state = pair.reference.getState();
            // Idle (before a note) and finished (after one) both count as rest. The state is taken
            // from the reference, which does not skip.
            resting += state == EnvelopeModule::idleState || state == EnvelopeModule::finishedState ? 1 : 0;
        }
        // Every case sounds and rests, so both paths are taken.
        EXPECT_GT (resting, 0) << c.name;
        EXPECT_LT (resting, (int)c.script.steps.size()) << c.name;
    }
}
