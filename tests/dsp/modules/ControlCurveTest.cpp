/*
 * Feeds known source values through an InputBus into ControlCurve::build and compares the gain
 * buffer it fills with hand-worked numbers. A connection needs bus.clear, then add, then setAmount
 * before the build, because a new one starts with no amount. Per-sample sources shape the curve
 * directly, while block-constant ones pass through a smoother whose state lives in the curve and
 * carries over between builds. The tests therefore either run many blocks until that state settles
 * or check the ramp itself.
 */
#include "dsp/modules/ControlCurve.h"

#include "ModuleTestSource.h"
#include "dsp/core/Smoothing.h"

#include <gtest/gtest.h>

namespace
{
constexpr int blockLength = 44;
// At 44.1 samples per ms, 2 ms is 88.2 samples, so a step covers a little over 1 % of the
// remaining distance.
const float c2ms = Smoothing::onePole (2.0, 44.1);

struct RuleCase
{
    const char* name;
    ControlCurve::Rule rule;
    // Decides how x becomes x': kind 1 takes x as it is, while 0 and 2 add 0.5.
    int kind;
    // Selects the source's rate, and with it both the smoothing and the clamp at 0.
    bool blockConstant;
    float x;
    float amount;
    float expected; // hand-worked from the two rules
};

class ControlRules : public ::testing::TestWithParam<RuleCase>
{
};
} // namespace

TEST_P (ControlRules, GainOfOneConnection)
{
    const auto& tc = GetParam();
    ModuleTestSource source (blockLength, tc.blockConstant ? OutputPort::blockConstant : OutputPort::perSample);
    source.set (tc.x);
    OutputPort nullPort;
    InputBus bus;
    bus.clear (&nullPort);
    bus.add (1, &source.port, tc.kind, 0);
    bus.setAmount (1, tc.amount);

    ControlCurve curve;
    // Starts at 0, a value most of the cases do not expect, so a build that wrote nothing would
    // show.
    std::vector<float> g (blockLength, 0.0f);
    // Block-constant parts arrive through the 2 ms smoother: give it 60 ms.
    for (int block = 0; block < 60; ++block)
        ASSERT_TRUE (curve.build (bus, tc.rule, c2ms, g.data(), blockLength));
    // First and last sample must agree: a part still ramping would differ across the block. After
    // 60 blocks, 2640 samples or about 30 time constants, the rest of the ramp is far below the
    // tolerance.
    EXPECT_NEAR (g[0], tc.expected, 1e-5f);
    EXPECT_NEAR (g[blockLength - 1], tc.expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P (
    Combination, ControlRules,
    ::testing::Values (
        // Multiplicative: a > 0 blends 1 -> x', a <= 0 pulls 1 down by |a| x'.
        RuleCase{"MulHalfAtZero", ControlCurve::Rule::multiplicative, 1, false, 0.0f, 0.5f, 0.5f},
        RuleCase{"MulHalfAtOne", ControlCurve::Rule::multiplicative, 1, false, 1.0f, 0.5f, 1.0f},
        RuleCase{"MulNegHalfAtZero", ControlCurve::Rule::multiplicative, 1, false, 0.0f, -0.5f, 1.0f},
        RuleCase{"MulNegHalfAtOne", ControlCurve::Rule::multiplicative, 1, false, 1.0f, -0.5f, 0.5f},
        RuleCase{"MulZeroAmountIsUnity", ControlCurve::Rule::multiplicative, 1, false, 0.3f, 0.0f, 1.0f},
        RuleCase{"MulBlockConstantSettles", ControlCurve::Rule::multiplicative, 1, true, 0.25f, 1.0f, 0.25f},
        // Kind other than 1: x' = x + 0.5; clamped at 0 only when block-constant.
        RuleCase{"KindZeroPerSampleNotClamped", ControlCurve::Rule::multiplicative, 0, false, -0.7f, 1.0f, -0.2f},
        RuleCase{"KindZeroBlockConstantClamped", ControlCurve::Rule::multiplicative, 0, true, -0.7f, 1.0f, 0.0f},
        RuleCase{"BipolarKindShifted", ControlCurve::Rule::multiplicative, 2, true, 0.3f, 0.5f, 0.9f},
        // Additive: a > 0 adds a x', a <= 0 adds |a| (1 - x').
        RuleCase{"AddPositive", ControlCurve::Rule::additive, 1, false, 0.4f, 0.5f, 0.2f},
        RuleCase{"AddNegative", ControlCurve::Rule::additive, 1, false, 0.4f, -0.5f, 0.3f},
        RuleCase{"AddBlockConstant", ControlCurve::Rule::additive, 1, true, 0.4f, -0.5f, 0.3f}),
    [] (const auto& info) { return std::string (info.param.name); });

// A fresh curve starts its smoother at 0, not at the target, so the first block is a fade-in:
// about 0.011 at sample 0 and about 0.39 at sample 43.
TEST (ControlCurve, BlockConstantPartRampsInWithTheTwoMillisecondSmoother)
{
    ModuleTestSource source (blockLength, OutputPort::blockConstant);
    source.set (1.0f);
    OutputPort nullPort;
    InputBus bus;
    bus.clear (&nullPort);
    bus.add (1, &source.port, 1, 0);
    bus.setAmount (1, 1.0f); // factor = x' = 1

    ControlCurve curve;
    std::vector<float> g (blockLength, 0.0f);
    curve.build (bus, ControlCurve::Rule::multiplicative, c2ms, g.data(), blockLength);
    // From s = 0 toward 1: s_n = 1 - (1 - c)^(n+1).
    for (int n : {0, 10, 43})
        EXPECT_NEAR (g[static_cast<size_t> (n)], 1.0 - std::pow (1.0 - c2ms, n + 1), 1e-5) << n;
    // The state is the last smoothed value, which lets the next block continue the ramp without a
    // step.
    EXPECT_FLOAT_EQ (curve.getState(), g[blockLength - 1]);
}

TEST (ControlCurve, MixedSourcesMultiplyAndPerSampleSourcesReadEverySample)
{
    ModuleTestSource perSample (blockLength), blockConstant (blockLength, OutputPort::blockConstant);
    // A ramp from 0 to 43/44 gives neighbouring samples different values, so holding one value for
    // the block would fail. Sample 11 is 0.25, and times the settled 0.5 that gives 0.125.
    for (int n = 0; n < blockLength; ++n)
        perSample.buffer[static_cast<size_t> (n)] = static_cast<float> (n) / blockLength;
    blockConstant.set (0.5f);
    OutputPort nullPort;
    InputBus bus;
    bus.clear (&nullPort);
    bus.add (1, &perSample.port, 1, 0);
    bus.add (2, &blockConstant.port, 1, 0);
    bus.setAmount (1, 1.0f);
    bus.setAmount (2, 1.0f);

    ControlCurve curve;
    std::vector<float> g (blockLength, 0.0f);
    for (int block = 0; block < 60; ++block)
        curve.build (bus, ControlCurve::Rule::multiplicative, c2ms, g.data(), blockLength);
    for (int n : {0, 11, 43})
        EXPECT_NEAR (g[static_cast<size_t> (n)], 0.5f * static_cast<float> (n) / blockLength, 1e-5f) << n;
}

TEST (ControlCurve, NoConnectionLeavesTheCurveAndClearsTheState)
{
    ModuleTestSource source (blockLength, OutputPort::blockConstant);
    source.set (1.0f);
    OutputPort nullPort;
    InputBus bus;
    bus.clear (&nullPort);
    bus.add (1, &source.port, 1, 0);
    bus.setAmount (1, 1.0f);

    ControlCurve curve;
    std::vector<float> g (blockLength, 0.0f);
    curve.build (bus, ControlCurve::Rule::multiplicative, c2ms, g.data(), blockLength);
    // The state must be above 0 first, or the later check that it was cleared would prove nothing.
    ASSERT_GT (curve.getState(), 0.0f);
    // 7 is a marker no gain here would produce; finding it again shows that build left the buffer
    // untouched. A caller must look at the false result and not use the buffer as a curve.
    std::fill (g.begin(), g.end(), 7.0f);
    bus.remove (1);
    EXPECT_FALSE (curve.build (bus, ControlCurve::Rule::multiplicative, c2ms, g.data(), blockLength));
    EXPECT_FALSE (curve.hasConnections());
    EXPECT_EQ (curve.getState(), 0.0f);
    EXPECT_EQ (g[0], 7.0f);
}
