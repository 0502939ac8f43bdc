/*
 * Checks the envelope display through its setter: how times and sustain become shares, where the
 * five corners of the drawn envelope stand, and when it repaints. setEnvelope limits and stores
 * the shares and asks for the repaint itself, so no timer tick is needed. createPoints then turns
 * the stored shares into corners for a given size.
 */
#include "gui/editor/displays/StaticADSROscope.h"

#include "support/gui/RepaintCounter.h"

#include <cmath>
#include <gtest/gtest.h>

// The parameters in their own units become shares: attack from 0.05..10000,
// decay and release from 1..20000, each as (its place in the range) ^ 0.4.
TEST (StaticADSROscope, EnvelopeMappingTable)
{
    struct Case
    {
        float attack, decay, sustain, release;
        float a, d, s, r;
    };
    const float half = std::pow (0.5f, 0.4f);  // 0.758
    const float tenth = std::pow (0.1f, 0.4f); // 0.398
    // Rows three and four lie outside the ranges and must end at 0 or 1; a negative place raised
    // to 0.4 would be NaN unless limited first. Decay 10000.5 is half-way, (10000.5 - 1) / 19999 =
    // 0.5, and becomes 0.758. Sustain is only limited, not curved.
    const Case cases[] = {
        {0.05f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {10000.0f, 20000.0f, 1.0f, 20000.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {0.0f, 0.0f, -0.2f, -5.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {50000.0f, 90000.0f, 1.5f, 40000.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {5000.025f, 10000.5f, 0.35f, 2000.9f, half, half, 0.35f, tenth},
        {1000.04f, 2000.9f, 0.7f, 10000.5f, tenth, tenth, 0.7f, half},
    };
    for (const auto& c : cases)
    {
        StaticADSROscope scope;
        scope.setEnvelope (c.attack, c.decay, c.sustain, c.release);
        EXPECT_NEAR (scope.getAttack(), c.a, 1e-4f) << c.attack;
        EXPECT_NEAR (scope.getDecay(), c.d, 1e-4f) << c.decay;
        EXPECT_NEAR (scope.getSustain(), c.s, 1e-6f) << c.sustain;
        EXPECT_NEAR (scope.getRelease(), c.r, 1e-4f) << c.release;
    }
}

// Zero times still slope: each counts as 0.05 of a total of 0.4 with the
// fixed 0.25 of the sustain stretch, so at 200 x 100 the corners stand at
// x 25, 50 and 175.
TEST (StaticADSROscope, ZeroTimesStillSlopeAndSustainSpansTheGraph)
{
    struct Case
    {
        float sustain, y;
    };
    // Level 1 stands at y 5 and level 0 at y 95, so sustain 0.5 falls on 95 - 0.5 x 90 = 50.
    for (const auto& c : {Case{1.0f, 5.0f}, Case{0.0f, 95.0f}, Case{0.5f, 50.0f}})
    {
        StaticADSROscope scope;
        scope.setEnvelope (0.05f, 1.0f, c.sustain, 1.0f);
        const auto p = scope.createPoints (200.0f, 100.0f);
        EXPECT_EQ (p[0], juce::Point<float> (0.0f, 95.0f));
        EXPECT_FLOAT_EQ (p[1].x, 25.0f);
        EXPECT_FLOAT_EQ (p[1].y, 5.0f);
        EXPECT_FLOAT_EQ (p[2].x, 50.0f);
        EXPECT_FLOAT_EQ (p[3].x, 175.0f);
        // The end of the decay and the end of the sustain share one height, which keeps the
        // stretch between them flat.
        EXPECT_FLOAT_EQ (p[2].y, c.y) << c.sustain;
        EXPECT_FLOAT_EQ (p[3].y, c.y) << c.sustain;
        EXPECT_EQ (p[4], juce::Point<float> (200.0f, 95.0f));
    }
}

TEST (StaticADSROscope, RepaintsOnlyWhenTheShapeChanges)
{
    StaticADSROscope scope;
    scope.setBounds (0, 0, 187, 49);
    scope.setVisible (true);
    auto& repaints = RepaintCounter::installOn (scope);
    // The first call changes the fresh display's shape and accounts for the one repaint; the other
    // nineteen bring the same values.
    for (int tick = 0; tick < 20; ++tick)
        scope.setEnvelope (20.0f, 300.0f, 0.6f, 500.0f);
    EXPECT_EQ (repaints.count(), 1);
    scope.setEnvelope (20.0f, 300.0f, 0.61f, 500.0f);
    EXPECT_EQ (repaints.count(), 2);
}
