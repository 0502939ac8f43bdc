/*
 * Sends test signals through a LevelModule and checks the gain it applies: a sum of inputs
 * weighted by their amounts, multiplied by level A, level B and a final gain. Inputs are connected
 * and given an amount, then setActive switches the module on and process renders one block.
 * Parameters and amounts set before switching on apply at once, while later changes glide, so the
 * order of the set-up calls decides which behaviour a test sees.
 */
#include "dsp/modules/LevelModule.h"

#include "ModuleTestSource.h"
#include "dsp/core/Smoothing.h"

#include <gtest/gtest.h>

namespace
{
constexpr int blockLength = 44;
// The coefficient for a whole block of steps at once, for values that move once per block. A block
// is about 1 ms, so each step covers roughly a tenth of the distance.
const float blockC10 = Smoothing::onePole (10.0, 44.1, blockLength);

class LevelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        level.prepare (44100.0, blockLength);
        out = level.getOutput();
    }

    void connectSignal (ModuleTestSource& s, int id, float amount)
    {
        // A failed assertion here leaves this helper but not the calling test, which would go on
        // without the connection.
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
    // The ratio of the two levels is the gain, independent of the sine's own size and of where in
    // its cycle the block falls.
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
    // Even sample 0 has the full gain: both the level and the connection's amount jump to their
    // targets when the module is switched on.
    for (int n = 0; n < blockLength; ++n)
        ASSERT_FLOAT_EQ (out->data[n], 0.5f * in.buffer[static_cast<size_t> (n)]) << n;
}

TEST_F (LevelFixture, BlockConstantSignalsGiveABlockConstantOutputFromTheirFirstSample)
{
    ModuleTestSource a (blockLength, OutputPort::blockConstant), b (blockLength, OutputPort::blockConstant);
    // The large values fill the elements that must be ignored; reading any of them would throw the
    // sum far off.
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
    // The index is arbitrary, as a block-constant port has one value: 0.8 x (0.25 + 0.25) = 0.4.
    EXPECT_FLOAT_EQ (out->valueAt (17), 0.8f * (0.25f + 0.5f * 0.5f));
}

TEST_F (LevelFixture, AppliedAmountGlidesOncePerBlockThenSnaps)
{
    connectSignal (in, 1, 0.0f);
    level.setActive (1);
    in.set (1.0f);
    level.process();
    EXPECT_EQ (out->data[0], 0.0f); // a new connection is silent until its amount is set

    // Set after switching on, so the applied amount has to glide to 1.
    level.setInputAmount (1, LevelModule::signalInput, 1.0f);
    // A reference into the slot follows the glide live; it relies on no connection being added or
    // removed during the loop.
    const auto& connection = (*level.inputBus (LevelModule::signalInput))[0];
    double expected = 0.0;
    int blocks = 0;
    // The limit of 500 ends the loop if the amount never arrives at exactly 1.
    while (connection.appliedAmount != 1.0f && blocks < 500)
    {
        level.process();
        ++blocks;
        // The same rule in double precision: step while more than 0.0001 remains, then set the
        // target exactly. Without the snap the amount would creep toward 1 for a long time.
        if (1.0 - expected > 0.0001)
            expected += (1.0 - expected) * blockC10;
        else
            expected = 1.0;
        ASSERT_NEAR (connection.appliedAmount, expected, 1e-5) << blocks;
        // With a unit signal the output is the amount itself, and one value serves the whole
        // block.
        EXPECT_FLOAT_EQ (out->data[3], connection.appliedAmount);
    }
    // After n steps the remaining distance is (1 - c)^n. The rounded-up quotient is the first n at
    // which it no longer exceeds 0.0001, and one more block does the snap. For c = 0.095 that is
    // 93 + 1 = 94.
    EXPECT_EQ (blocks, static_cast<int> (std::ceil (std::log (0.0001) / std::log (1.0 - blockC10))) + 1);
}

namespace
{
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
    // The second argument picks the rule for the control input: 1 multiplies level A, 0 adds to
    // it.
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
    // About 60 ms, so that a control that is smoothed has settled before the last sample is read.
    for (int b = 0; b < 60; ++b)
        level.process();
    EXPECT_NEAR (out->data[blockLength - 1], tc.expectedGain, 1e-5f);
}

// Worked: 0.4 x 0.5 + 0.5 = 0.7, times 0.5 gives 0.35. A negative amount pulls down from 1
// instead: 1 - 0.5 x 1 = 0.5, giving 0.25. The negative additive case is 0.5 + 0.5 x (1 - 0.4) =
// 0.8.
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
    level.setScale (2); // scale 0.8 reaches level A and B only
    level.setActive (1);
    level.setParameter (0.5f, LevelModule::finalGainParameter);
    in.set (1.0f);
    level.process();
    // Level A glides 1 -> 0.8 once per block; the final gain glides per sample from 1.
    const float a = 1.0f + (0.8f - 1.0f) * blockC10;
    const float c10 = Smoothing::onePole (10.0, 44.1);
    EXPECT_NEAR (out->data[0], a * a * (1.0f + (0.5f - 1.0f) * c10), 1e-6f); // level B glides like A
    // Both levels are constant within the block, so a fall from sample 0 to 43 can come from the
    // final gain alone.
    EXPECT_LT (out->data[43], out->data[0]);
    for (int b = 0; b < 200; ++b)
        level.process();
    // The product is 0.32. Were the final gain scaled as well, it would be 0.256.
    EXPECT_NEAR (out->data[10], 0.8f * 0.8f * 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ (level.getCurrentFinalGain(), 0.5f);
}

TEST_F (LevelFixture, NoSignalConnectionGivesSilence)
{
    level.setActive (1);
    // A leftover value shows that process writes silence and does not just skip the block.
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
    // Checked before any further process call: switching off clears the buffer itself, so readers
    // do not get the last block again.
    EXPECT_EQ (out->data[0], 0.0f);
    in.set (1.0f);
    // While off, processing keeps the output at 0 although the connection and its signal are still
    // there.
    level.process();
    EXPECT_EQ (out->data[0], 0.0f);
}
