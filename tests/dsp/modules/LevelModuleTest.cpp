/*
 * Drives a gain stage block by block and compares its output with gains worked out by hand, or
 * with a second stage. A test fills a source buffer, process() reads it through the connected
 * port, and the result appears in the port from getOutput(). That call also registers a user,
 * without which nothing is computed, so it comes before the first process(). A level or amount set
 * before setActive (1) applies at once, while one set later glides. The last part runs two stages
 * in lockstep on shared buffers and compares output and state bit by bit.
 */
#include "dsp/modules/LevelModule.h"

#include "ModuleTestSource.h"
#include "dsp/core/Smoothing.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace
{
constexpr int blockLength = 44;
const float blockC10 = Smoothing::onePole (10.0, 44.1, blockLength);

class LevelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        level.prepare (44100.0, blockLength);
        out = level.getOutput();
    }

    // A fatal assertion leaves only this helper, so the calling test runs on after a refused
    // connection. The amount is addressed by id and therefore follows the connection.
    void connectSignal (ModuleTestSource& s, int id, float amount)
    {
        ASSERT_EQ (level.connectInput (LevelModule::signalInput, &s.port, id, 0, 0), 0);
        level.setInputAmount (id, LevelModule::signalInput, amount);
    }

    LevelModule level;
    OutputPort* out = nullptr;
    ModuleTestSource in{blockLength};
};
} // namespace

TEST_F (LevelFixture, SettlesAtTheLevelAfterAboutTenMilliseconds)
{
    connectSignal (in, 1, 1.0f);
    level.setActive (1);
    level.setParameter (0.5f, LevelModule::levelAParameter); // after switch-on: glides from 1.0
    for (int b = 0; b < 150; ++b)                            // ten 10 ms time constants
    {
        in.sine (100.0);
        level.process();
    }
    // Both are measured over the same last block, so the ratio does not depend on where the
    // 100-sample sine stands in it.
    EXPECT_NEAR (rmsOf (out->data, blockLength) / rmsOf (in.buffer.data(), blockLength), 0.5, 1e-4);
    EXPECT_EQ (out->rate, OutputPort::perSample);
}

TEST_F (LevelFixture, SwitchingOnJumpsToTheLevel)
{
    connectSignal (in, 1, 1.0f);
    level.setParameter (0.5f, LevelModule::levelAParameter);
    level.setActive (1);
    in.sine (100.0);
    level.process();
    for (int n = 0; n < blockLength; ++n)
        ASSERT_FLOAT_EQ (out->data[n], 0.5f * in.buffer[static_cast<size_t> (n)]) << n;
}

TEST_F (LevelFixture, BlockConstantSignalsGiveABlockConstantOutputFromTheirFirstSample)
{
    ModuleTestSource a (blockLength, OutputPort::blockConstant), b (blockLength, OutputPort::blockConstant);
    a.set (9.0f);
    a.buffer[0] = 0.25f; // only element 0 counts
    b.set (-4.0f);
    b.buffer[0] = 0.5f;
    connectSignal (a, 1, 1.0f);
    connectSignal (b, 2, 0.5f);
    level.setParameter (0.8f, LevelModule::levelAParameter);
    level.setActive (1);
    level.process();
    EXPECT_EQ (out->rate, OutputPort::blockConstant);
    // 0.8 x (0.25 + 0.25) = 0.4. Reading later elements would give 0.8 x (9 - 2) = 5.6 instead.
    EXPECT_FLOAT_EQ (out->valueAt (17), 0.8f * (0.25f + 0.5f * 0.5f));
}

TEST_F (LevelFixture, AppliedAmountGlidesOncePerBlockThenSnaps)
{
    connectSignal (in, 1, 0.0f);
    level.setActive (1);
    in.set (1.0f);
    level.process();
    EXPECT_EQ (out->data[0], 0.0f); // a new connection is silent until its amount is set

    level.setInputAmount (1, LevelModule::signalInput, 1.0f);
    const auto& connection = (*level.inputBus (LevelModule::signalInput))[0];
    double expected = 0.0;
    int blocks = 0;
    while (connection.appliedAmount != 1.0f && blocks < 500)
    {
        level.process();
        ++blocks;
        // While more than 0.0001 is left, a block covers the blockC10 share of it; the first block
        // that starts closer lands on exactly 1.0, which is what ends the loop.
        if (1.0 - expected > 0.0001)
            expected += (1.0 - expected) * blockC10;
        else
            expected = 1.0;
        ASSERT_NEAR (connection.appliedAmount, expected, 1e-5) << blocks;
        EXPECT_FLOAT_EQ (out->data[3], connection.appliedAmount);
    }
    // After n blocks (1 - blockC10)^n of the distance is left. The ceiling is the first n that
    // brings this to 0.0001 or below, and the snap takes one block more. With a coefficient of
    // 0.1, for example, ln 0.0001 / ln 0.9 = 87.4, so 88 gliding blocks and 89 in all.
    EXPECT_EQ (blocks, static_cast<int> (std::ceil (std::log (0.0001) / std::log (1.0 - blockC10))) + 1);
}

namespace
{
// One control on level A and the gain it must lead to. The rows take x' = x for kind 1 and x' = x
// + 0.5 for kind 0.
struct ControlCase
{
    const char* name;
    int multiplicative;
    int rate;
    int kind;
    float x;
    float amount;
    float expectedGain; // of a unit signal with level A = 0.5
};

class LevelControl : public ::testing::TestWithParam<ControlCase>
{
};
} // namespace

TEST_P (LevelControl, ModulatesLevelAByTheStageRule)
{
    const auto& tc = GetParam();
    LevelModule level;
    level.prepare (44100.0, blockLength);
    auto* out = level.getOutput();
    level.setModes (0, tc.multiplicative);
    level.setParameter (0.5f, LevelModule::levelAParameter);
    ModuleTestSource in (blockLength), control (blockLength, tc.rate);
    in.set (1.0f);
    control.set (tc.x);
    level.connectInput (LevelModule::signalInput, &in.port, 1, 0, 0);
    level.setInputAmount (1, LevelModule::signalInput, 1.0f);
    level.connectInput (LevelModule::controlInputA, &control.port, 2, tc.kind, 0);
    level.setInputAmount (2, LevelModule::controlInputA, tc.amount);
    level.setActive (1);
    for (int b = 0; b < 60; ++b)
        level.process();
    EXPECT_NEAR (out->data[blockLength - 1], tc.expectedGain, 1e-5f);
}

// With a = -0.5 and x' = 1 the multiplying factor is 1 - 0.5 = 0.5, so the gain is 0.25. In the
// additive mode a = -0.5 and x' = 0.4 add 0.6 x 0.5 = 0.3, so a negative amount still raises the
// level there.
INSTANTIATE_TEST_SUITE_P (
    Level, LevelControl,
    ::testing::Values (
        // Multiplicative: 0.5 x f, f = x' a + 1 - a.
        ControlCase{"MulUnipolar", 1, OutputPort::perSample, 1, 0.4f, 0.5f, 0.5f * 0.7f},
        ControlCase{"MulNegativeAmount", 1, OutputPort::perSample, 1, 1.0f, -0.5f, 0.5f * 0.5f},
        // Kind 0, x = -0.7: x' = -0.2 per sample, clamped to 0 when block-constant.
        ControlCase{"MulPerSampleUnclamped", 1, OutputPort::perSample, 0, -0.7f, 1.0f, 0.5f * -0.2f},
        ControlCase{"MulBlockConstantClamped", 1, OutputPort::blockConstant, 0, -0.7f, 1.0f, 0.0f},
        // Additive: (0.5 + t), t = x' a or (1 - x') |a|.
        ControlCase{"AddPositive", 0, OutputPort::perSample, 1, 0.4f, 0.5f, 0.5f + 0.2f},
        ControlCase{"AddNegative", 0, OutputPort::blockConstant, 1, 0.4f, -0.5f, 0.5f + 0.3f}),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (LevelFixture, FinalGainSmoothsPerSampleAndIsNotScaled)
{
    connectSignal (in, 1, 1.0f);
    // Set before switching on, yet the first block is expected only one step away from 1: a scale
    // is not jumped to as a level parameter is.
    level.setScale (2); // scale 0.8 reaches level A and B only
    level.setActive (1);
    level.setParameter (0.5f, LevelModule::finalGainParameter);
    in.set (1.0f);
    level.process();
    // Level A glides 1 -> 0.8 once per block; the final gain glides per sample from 1.
    const float a = 1.0f + (0.8f - 1.0f) * blockC10;
    const float c10 = Smoothing::onePole (10.0, 44.1);
    EXPECT_NEAR (out->data[0], a * a * (1.0f + (0.5f - 1.0f) * c10), 1e-6f); // level B glides like A
    // Levels A and B hold still within a block, so the fall from first to last sample comes from
    // the final gain.
    EXPECT_LT (out->data[43], out->data[0]);
    for (int b = 0; b < 200; ++b)
        level.process();
    EXPECT_NEAR (out->data[10], 0.8f * 0.8f * 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ (level.getCurrentFinalGain(), 0.5f);
}

TEST_F (LevelFixture, NoSignalConnectionGivesSilence)
{
    level.setActive (1);
    // A marker that tells written zeros from a block that was left alone.
    out->data[3] = 1.0f;
    level.process();
    EXPECT_EQ (out->data[3], 0.0f);
}

TEST_F (LevelFixture, SwitchingOffZeroesTheOutput)
{
    connectSignal (in, 1, 1.0f);
    level.setActive (1);
    in.set (1.0f);
    level.process();
    ASSERT_NE (out->data[0], 0.0f);
    level.setActive (0);
    // Read before the next process(), because setActive (0) itself has to clear the block.
    EXPECT_EQ (out->data[0], 0.0f);
    in.set (1.0f);
    level.process();
    EXPECT_EQ (out->data[0], 0.0f);
}

// A stage with one per-sample signal, plain levels and a settled final gain
// runs in one pass. Through level changes, a level held at 0 and then turned
// up, a final gain that moves, a control that comes and goes, an extra signal
// and odd samples, the one pass must give the general steps' output and leave
// their state, bit for bit.
namespace
{
struct PassCase
{
    const char* name;
    int multiplicative;
    float firstLevelA, laterLevelA; // before and after block 60
    float finalGain;                // set at block 90, settled by about block 280
    bool controlBetween;            // control B connected for blocks 30..50
    bool constantJoins;             // a block-constant signal joins at block 70
    bool oddSamples;                // NaN, infinities, signed zeros, denormals
};

const PassCase passCases[] = {
    {"LevelDownThenUp", 0, 0.0f, 0.7f, 1.0f, false, false, false},
    {"MultiplicativeUnity", 1, 1.0f, 1.0f, 1.0f, false, false, false},
    {"FinalGainMoves", 0, 0.3f, 0.3f, 0.25f, false, false, false},
    {"FinalGainToZero", 0, 1.0f, 0.5f, 0.0f, false, false, false},
    {"ControlComesAndGoes", 1, 0.6f, 0.2f, 1.0f, true, false, false},
    {"ConstantSignalJoins", 0, 0.0f, 0.9f, 1.0f, false, true, false},
    {"OddSamples", 0, 0.0f, -0.4f, 2.0f, false, false, true},
};

// One of the two stages under comparison. It keeps references to the case and the sources and
// hands their ports to the stage by pointer, so they must outlive it.
struct PassStage
{
    PassStage (bool onePass, const PassCase& c, ModuleTestSource& in, ModuleTestSource& constant,
               ModuleTestSource& control)
        : c (c), in (in), constant (constant), control (control)
    {
        level.setOnePass (onePass);
        level.prepare (88200.0, blockLength);
        out = level.getOutput();
        level.setModes (0, c.multiplicative);
        level.setScale (1);
        level.setParameter (c.firstLevelA, LevelModule::levelAParameter);
        level.setParameter (0.8f, LevelModule::levelBParameter);
        level.connectInput (LevelModule::signalInput, &in.port, 1, 0, 0);
        level.setInputAmount (1, LevelModule::signalInput, 0.75f);
        level.setActive (1);
    }

    // Changes precede process() and so act in the block whose number they carry: a control
    // connected at 30 and removed at 50 is read in blocks 30 to 49. The caller must count up
    // without gaps, since a skipped number loses its change.
    void block (int b)
    {
        if (b == 20)
            level.setInputAmount (1, LevelModule::signalInput, -1.5f); // the applied amount glides
        if (b == 30 && c.controlBetween)
        {
            level.connectInput (LevelModule::controlInputB, &control.port, 2, 1, 0);
            level.setInputAmount (2, LevelModule::controlInputB, 0.5f);
        }
        if (b == 50 && c.controlBetween)
            level.disconnectInput (LevelModule::controlInputB, 2);
        if (b == 60)
            level.setParameter (c.laterLevelA, LevelModule::levelAParameter);
        if (b == 70 && c.constantJoins)
        {
            level.connectInput (LevelModule::signalInput, &constant.port, 3, 0, 0);
            level.setInputAmount (3, LevelModule::signalInput, 1.0f);
        }
        if (b == 90)
            level.setParameter (c.finalGain, LevelModule::finalGainParameter);
        level.process();
    }

    const PassCase& c;
    ModuleTestSource &in, &constant, &control;
    LevelModule level;
    OutputPort* out = nullptr;
};

class LevelOnePass : public ::testing::TestWithParam<PassCase>
{
};

TEST_P (LevelOnePass, GivesWhatTheGeneralStepsGive)
{
    const auto& c = GetParam();
    ModuleTestSource in (blockLength, OutputPort::perSample, OutputPort::bipolar);
    ModuleTestSource constant (blockLength, OutputPort::blockConstant), control (blockLength);
    constant.set (0.4f);
    control.set (0.3f);
    PassStage pass (true, c, in, constant, control);
    PassStage general (false, c, in, constant, control);
    const float odd[] = {std::nanf (""), INFINITY, -INFINITY, -0.0f, 0.0f, 1e-42f, -1e-42f, 3.0e38f};
    double heard = 0.0;
    for (int b = 0; b < 360; ++b)
    {
        in.sine (37.0);
        // The eight values sit five places apart and move on by one per block: 0, 5 ... 35 at b =
        // 0, and 10, 15 ... 40, 1 at b = 10. Within 44 blocks each value has stood at each index.
        for (size_t i = 0; c.oddSamples && i < std::size (odd); ++i)
            in.buffer[(i * 5 + static_cast<size_t> (b)) % blockLength] = odd[i];
        pass.block (b);
        general.block (b);
        SCOPED_TRACE (testing::Message() << "block " << b);
        ASSERT_EQ (pass.out->rate, general.out->rate);
        // Bytes are compared because == would reject identical NaNs and accept 0.0 for -0.0.
        ASSERT_EQ (std::memcmp (pass.out->data, general.out->data, sizeof (float) * blockLength), 0);
        const float state[] = {pass.level.getCurrentLevelA(), pass.level.getCurrentFinalGain(),
                               (*pass.level.inputBus (LevelModule::signalInput))[0].appliedAmount};
        const float expected[] = {general.level.getCurrentLevelA(), general.level.getCurrentFinalGain(),
                                  (*general.level.inputBus (LevelModule::signalInput))[0].appliedAmount};
        ASSERT_EQ (std::memcmp (state, expected, sizeof state), 0);
        // Block 100 is ten blocks after the final gain moved, so FinalGainToZero still adds its
        // decay. A NaN from the odd samples would spoil the sum, hence their exclusion.
        if (b >= 100 && !c.oddSamples)
            heard += rmsOf (pass.out->data, blockLength);
    }
    // The comparison is of a real signal, not of silence.
    if (!c.oddSamples)
    {
        EXPECT_GT (heard, 0.1);
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, LevelOnePass, ::testing::ValuesIn (passCases),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
