#include "dsp/R_527C/FilterBlock.h"
#include "dsp/core/DSPHost.h"

#include <cmath>
#include <gtest/gtest.h>

// Once the cutoff and resonance smoothers stand still the block stops
// stepping them; whatever moves them again (a target, the rate, a reset)
// must still reach the state-variable model's coefficients.
namespace
{
struct SettledBlock : testing::Test
{
    SettledBlock()
    {
        host.setSampleRate (44100.0);
        block.setModel (R_527C::stateVariableModel);
        block.setCutoffTarget (1000.0f);
        block.setResonanceTarget (0.7f);
        block.reset();
        run (64); // the smoothers start on their targets: settled at once
    }

    void run (int n)
    {
        for (int i = 0; i < n; ++i)
        {
            double x = i % 2 == 0 ? 0.5 : -0.5;
            block.processSample (x);
        }
    }

    const SVFilter& model() const { return dynamic_cast<const SVFilter&> (block.getActiveModel()); }

    // g of the model for the smoothed cutoff at the host's rate.
    double expectedG() const
    {
        const double fs = host.getSampleRate();
        return std::tan (M_PI * static_cast<double> (block.getSmoothedCutoff()) / fs);
    }

    DSPHost host;
    R_527C::FilterBlock block{&host};
};
} // namespace

TEST_F (SettledBlock, CoefficientsFollowTheSmoothedTargets)
{
    ASSERT_EQ (block.getSmoothedCutoff(), 1000.0f);
    EXPECT_EQ (model().getG(), expectedG());
    EXPECT_EQ (model().getK(), 2.0 - 2.0 * static_cast<double> (block.getSmoothedResonance()));

    // A new target after settling moves the smoother and the coefficients.
    block.setCutoffTarget (3000.0f);
    block.setResonanceTarget (0.9f);
    run (1);
    EXPECT_GT (block.getSmoothedCutoff(), 1000.0f);
    EXPECT_GT (block.getSmoothedResonance(), 0.7f);
    EXPECT_EQ (model().getG(), expectedG());
    EXPECT_EQ (model().getK(), 2.0 - 2.0 * static_cast<double> (block.getSmoothedResonance()));

    // Back to the old target: the coefficients come back with the smoother.
    block.setCutoffTarget (1000.0f);
    run (1);
    EXPECT_LT (block.getSmoothedCutoff(), 3000.0f);
    EXPECT_EQ (model().getG(), expectedG());
}

TEST_F (SettledBlock, RateChangeAfterSettlingGivesTheNewRatesCoefficients)
{
    const double before = model().getG();
    host.setSampleRate (88200.0);
    run (1);
    EXPECT_NE (model().getG(), before);
    EXPECT_EQ (model().getG(), expectedG());
}

TEST_F (SettledBlock, ResetOnNewTargetsAndModelSwitchesReachTheModel)
{
    block.setCutoffTarget (5000.0f);
    block.reset(); // the smoothers jump to the new target
    run (1);
    EXPECT_EQ (block.getSmoothedCutoff(), 5000.0f);
    EXPECT_EQ (model().getG(), expectedG());

    // Away to another model while the target moves, then back.
    block.setModel (R_527C::transistorLadderModel);
    block.setCutoffTarget (500.0f);
    run (2000);
    // Back on the target the model last settled on, with the smoother elsewhere.
    block.setCutoffTarget (5000.0f);
    block.setModel (R_527C::stateVariableModel);
    run (1);
    EXPECT_LT (block.getSmoothedCutoff(), 4000.0f);
    EXPECT_EQ (model().getG(), expectedG());
}
