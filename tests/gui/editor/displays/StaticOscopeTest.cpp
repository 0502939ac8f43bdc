/*
 * Checks the oscillator display from its setters to its picture: the limits on the shape, the
 * choice of wave or noise, the path drawn for each, and the repaints. setShape and setMode only
 * change state, while createPath turns that state into points for a given size. timerCallback
 * scrolls the noise table and asks for a repaint when the picture has changed. Tests that look at
 * noise values fix the seed before entering noise mode, since entering it is what draws the table.
 */
#include "gui/editor/displays/StaticOscope.h"

#include "support/gui/RepaintCounter.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// The points of a path in order, one per element (lines and the start).
std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (it.x1, it.y1);
    return points;
}

struct ShapeCase
{
    // The rate has no stored counterpart below, because it must come back just as it was given,
    // even negative.
    float rate, level, morph, duty;
    float storedLevel, storedMorph, storedDuty;
};
} // namespace

TEST (StaticOscope, SetShapeLimitsLevelMorphAndDutyButNotRate)
{
    // Level and morph are held to 0..1 and the duty cycle to 0.01..0.99, so a duty of 0 becomes
    // 0.01 and one of 1 becomes 0.99. The third row lies inside all the limits and must pass
    // unchanged.
    const ShapeCase cases[] = {
        {2.0f, 2.0f, -1.0f, 0.0f, 1.0f, 0.0f, 0.01f},
        {0.0f, -0.5f, 1.5f, 1.0f, 0.0f, 1.0f, 0.99f},
        {35.0f, 0.4f, 0.5f, 0.3f, 0.4f, 0.5f, 0.3f},
        {-3.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f},
    };
    for (const auto& c : cases)
    {
        StaticOscope scope;
        scope.setShape (c.rate, c.level, c.morph, c.duty);
        EXPECT_EQ (scope.getRate(), c.rate);
        EXPECT_EQ (scope.getLevel(), c.storedLevel) << c.level;
        EXPECT_EQ (scope.getMorph(), c.storedMorph) << c.morph;
        EXPECT_EQ (scope.getDutyCycle(), c.storedDuty) << c.duty;
    }
}

TEST (StaticOscope, SetModeChoosesTheWaveOrNoise)
{
    struct Case
    {
        int mode;
        float morph;
        bool noise;
    };
    // From a blended shape (morph 0.5) that is in noise mode or not.
    const Case cases[] = {
        {0, 0.66f, false}, {1, 1.0f, false}, {2, 0.33f, false}, {3, 0.5f, true}, {4, 0.5f, false}, {-1, 0.5f, false},
    };
    for (const auto& c : cases)
        for (const bool fromNoise : {false, true})
        {
            StaticOscope scope;
            scope.setShape (1.0f, 1.0f, 0.5f, 0.5f);
            if (fromNoise)
                scope.setMode (3);
            scope.setMode (c.mode);
            // Modes outside 0..3 are ignored altogether: they neither move the morph nor end noise
            // mode, so the result depends on where the display started.
            const bool staysAsItWas = c.mode < 0 || c.mode > 3;
            EXPECT_EQ (scope.getMorph(), c.morph) << c.mode;
            EXPECT_EQ (scope.isNoiseMode(), staysAsItWas ? fromNoise : c.noise) << c.mode << " " << fromNoise;
        }
}

TEST (StaticOscope, EnteringNoiseModeDrawsAFreshTableStayingInItKeepsIt)
{
    StaticOscope scope;
    scope.setRandomSeed (11);
    scope.setMode (3);
    // A copy, so that later draws cannot change what the comparisons below are made against.
    const auto first = scope.getNoiseTable();
    for (const float v : first)
    {
        EXPECT_GE (v, -1.0f);
        EXPECT_LT (v, 1.0f);
    }
    // Guards against a table filled with one repeated value, which would pass the range check.
    EXPECT_NE (first[0], first[1]);
    scope.setMode (3);
    EXPECT_EQ (scope.getNoiseTable(), first) << "a second setMode (3) draws nothing";
    // The seed is not set again, so the generator runs on and the next table differs from the
    // first.
    scope.setMode (0);
    scope.setMode (3);
    EXPECT_NE (scope.getNoiseTable(), first) << "leaving and entering again draws a new table";
}

// Sampled points of the picture at 200 x 100 (level 1 unless given): y is
// 50 - v x 50, point x stands at x + 0.5.
TEST (StaticOscope, WaveformPathAt200By100)
{
    struct Case
    {
        const char* what;
        float rate, level, morph, duty;
        int x;
        float y;
    };
    // A point's place in the wave is t = x / 200 x the periods shown, and the periods are twice
    // the rate. With the narrow rectangle, duty 0.25, x 40 is t 0.2 and still high, while x 60 is
    // t 0.3 and already low. The saw rises as 2t - 1, so x 50 gives -0.5 and y 75. Morph 0.165 is
    // half-way to the rectangle's 0.33: (-0.5 + 1) / 2 = 0.25, so y 37.5.
    const Case cases[] = {
        // rate 0.5: one period over the width
        {"saw start", 0.5f, 1.0f, 0.0f, 0.5f, 0, 100.0f},
        {"saw quarter", 0.5f, 1.0f, 0.0f, 0.5f, 50, 75.0f},
        {"saw three quarters", 0.5f, 1.0f, 0.0f, 0.5f, 150, 25.0f},
        {"rectangle high", 0.5f, 1.0f, 0.33f, 0.5f, 40, 0.0f},
        {"rectangle low", 0.5f, 1.0f, 0.33f, 0.5f, 120, 100.0f},
        {"narrow rectangle low", 0.5f, 1.0f, 0.33f, 0.25f, 60, 100.0f},
        {"narrow rectangle high", 0.5f, 1.0f, 0.33f, 0.25f, 40, 0.0f},
        {"triangle start", 0.5f, 1.0f, 0.66f, 0.5f, 0, 100.0f},
        {"triangle quarter", 0.5f, 1.0f, 0.66f, 0.5f, 50, 50.0f},
        {"triangle peak", 0.5f, 1.0f, 0.66f, 0.5f, 100, 0.0f},
        {"sine peak", 0.5f, 1.0f, 1.0f, 0.5f, 50, 0.0f},
        {"sine trough", 0.5f, 1.0f, 1.0f, 0.5f, 150, 100.0f},
        {"half level", 0.5f, 0.5f, 1.0f, 0.5f, 50, 25.0f},
        // half-way from saw (-0.5) to rectangle (+1) at t 0.25
        {"saw-rectangle blend", 0.5f, 1.0f, 0.165f, 0.5f, 50, 37.5f},
        // rate 1: two periods
        {"two periods peak", 1.0f, 1.0f, 1.0f, 0.5f, 25, 0.0f},
        {"two periods trough", 1.0f, 1.0f, 1.0f, 0.5f, 75, 100.0f},
        // rate 0 still shows a quarter period: t = 0.125 at the middle
        {"rate 0", 0.0f, 1.0f, 1.0f, 0.5f, 100, 50.0f - 50.0f * 0.70710678f},
    };
    for (const auto& c : cases)
    {
        StaticOscope scope;
        scope.setShape (c.rate, c.level, c.morph, c.duty);
        const auto points = pointsOf (scope.createPath (200.0f, 100.0f));
        // Fatal, because the case's x is used as an index next.
        ASSERT_EQ (points.size(), 200u) << c.what;
        EXPECT_FLOAT_EQ (points[(size_t)c.x].x, (float)c.x + 0.5f) << c.what;
        EXPECT_NEAR (points[(size_t)c.x].y, c.y, 0.01f) << c.what;
    }
}

TEST (StaticOscope, NoiseStepsShowTheNewestEntriesAndScrollAtTheRate)
{
    StaticOscope scope;
    scope.setRandomSeed (5);
    scope.setShape (0.0f, 1.0f, 0.0f, 0.5f);
    scope.setMode (3);
    const auto table = scope.getNoiseTable();

    // Rate 0: twenty steps of 10 pixels, the table's last twenty values.
    const auto points = pointsOf (scope.createPath (200.0f, 100.0f));
    // Each step adds two points, its left and its right end at one height, so twenty steps make
    // forty.
    ASSERT_EQ (points.size(), 40u);
    for (size_t i = 0; i < 20; ++i)
    {
        // The table holds 500 values, so the twenty newest begin at 480. Level 1 lets them through
        // unscaled.
        const float y = 50.0f - table[480 + i] * 50.0f;
        EXPECT_FLOAT_EQ (points[2 * i].x, 10.0f * (float)i);
        EXPECT_FLOAT_EQ (points[2 * i + 1].x, 10.0f * (float)(i + 1));
        EXPECT_FLOAT_EQ (points[2 * i].y, y);
        EXPECT_FLOAT_EQ (points[2 * i + 1].y, y);
    }
    for (int tick = 0; tick < 100; ++tick)
        scope.timerCallback();
    EXPECT_EQ (scope.getNoiseTable(), table) << "rate 0 does not scroll";

    // Rate 15: one step every second tick.
    scope.setShape (15.0f, 1.0f, 0.0f, 0.5f);
    scope.timerCallback();
    EXPECT_EQ (scope.getNoiseTable(), table);
    scope.timerCallback();
    const auto& moved = scope.getNoiseTable();
    // Entries 1 to 499 have become entries 0 to 498, and the freed last place holds a new value.
    EXPECT_TRUE (std::equal (table.begin() + 1, table.end(), moved.begin())) << "one place towards the start";
    EXPECT_NE (moved.back(), table.back());

    // A high rate shows more steps: ceil (2 x 100) = 200.
    scope.setShape (100.0f, 1.0f, 0.0f, 0.5f);
    EXPECT_EQ (pointsOf (scope.createPath (200.0f, 100.0f)).size(), 400u);
}

TEST (StaticOscope, TheTimerRepaintsOnlyAChangedPicture)
{
    StaticOscope scope;
    scope.setBounds (0, 0, 200, 100);
    scope.setVisible (true);
    auto& repaints = RepaintCounter::installOn (scope);
    scope.timerCallback(); // the first picture
    repaints.reset();

    // The first round brings the new shape and the one repaint; the other nine set and tick
    // without a change.
    for (int tick = 0; tick < 10; ++tick)
    {
        scope.setShape (1.0f, 0.8f, 0.4f, 0.5f);
        scope.timerCallback();
    }
    EXPECT_EQ (repaints.count(), 1) << "one repaint for the new shape, none for the same one again";

    repaints.reset();
    scope.setShape (1.0f, 0.8f, 0.4f, 0.6f);
    // The same values again before the tick: this second call must not cancel the repaint still
    // owed for the first.
    scope.setShape (1.0f, 0.8f, 0.4f, 0.6f);
    EXPECT_EQ (repaints.count(), 0) << "setShape itself does not repaint";
    scope.timerCallback();
    EXPECT_EQ (repaints.count(), 1);

    // Noise at 7.5 steps a second (a quarter step per tick): one repaint per
    // step, not one per tick.
    repaints.reset();
    scope.setShape (7.5f, 0.8f, 0.0f, 0.5f);
    scope.setMode (3);
    for (int tick = 0; tick < 30; ++tick)
        scope.timerCallback();
    // Thirty ticks of a quarter step come to 7.5 steps, and the half step left over moves nothing.
    EXPECT_EQ (repaints.count(), 7 + 1) << "seven steps and the change into noise mode";
}
