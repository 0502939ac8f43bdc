#include "dsp/oscillators/DriftGenerator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <vector>

TEST (DriftGenerator, PeriodIsTheRateOverTheStepFrequency)
{
    struct Case
    {
        double rate;
        float hz;
        int period;
    };
    const Case cases[] = {
        {44100.0, 6.0f, 7350}, {48000.0, 2.0f, 24000}, {44100.0, 0.0f, 44100000}, {44100.0, 1.0e6f, 1}};
    juce::Random random (1);
    for (const auto& c : cases)
    {
        DriftGenerator drift (random);
        drift.setSampleRate (c.rate);
        drift.setParameters (0.6f, 6.0f, c.hz);
        EXPECT_EQ (drift.getPeriod(), c.period) << c.rate << " Hz rate, " << c.hz << " Hz steps";
    }
}

TEST (DriftGenerator, WalkStepsOncePerPeriodAndTheOutputFollowsSmoothly)
{
    juce::Random random (3);
    DriftGenerator drift (random);
    drift.setSampleRate (44100.0);
    drift.setParameters (0.6f, 6.0f, 6.0f);

    for (int i = 1; i < 7350; ++i)
        ASSERT_EQ (drift.tick(), 0.0f);
    const float out = drift.tick();
    const float walk = drift.getWalk();
    EXPECT_NE (walk, 0.0f);
    // at most 3 deviations of sqrt(dt) x step
    EXPECT_LE (std::abs (walk), 3.0f * std::sqrt (1.0f / 44100.0f) * 6.0f + 1.0e-6f);
    const float smoothing = static_cast<float> (1.0 - std::exp (-1.0 / (44100.0 * 0.05)));
    EXPECT_FLOAT_EQ (out, walk * smoothing);

    // Between steps the output approaches the walk without reaching past it.
    float previous = out;
    for (int i = 0; i < 5000; ++i)
    {
        const float o = drift.tick();
        ASSERT_EQ (drift.getWalk(), walk);
        ASSERT_LE (std::abs (walk - o), std::abs (walk - previous));
        previous = o;
    }
}

// Skipping while the drift is not heard must leave the walks, and what the
// shared generator gives next, as ticking would: the note offsets draw from
// the same generator.
TEST (DriftGenerator, SkippedTicksStepTheWalkAsTicksDo)
{
    struct Case
    {
        const char* name;
        std::vector<int> pieces; // skipped in these lengths, in turn
        float laterHz;           // the step frequency from half-way on (0: unchanged)
    };
    const Case cases[] = {
        {"one by one", std::vector<int> (20000, 1), 0.0f},
        {"chunks", std::vector<int> (1000, 44), 0.0f},
        {"around the period", {7349, 1, 7350, 7351, 14700, 1}, 0.0f},
        {"long", {200000}, 0.0f},
        // The period shrinks below the count already reached: the next tick steps.
        {"shorter period", {7000, 7000, 30, 5000}, 60.0f},
    };
    for (const auto& c : cases)
    {
        juce::Random tickedSource (9), skippedSource (9);
        DriftGenerator tickedPitch (tickedSource), tickedLevel (tickedSource);
        DriftGenerator skippedPitch (skippedSource), skippedLevel (skippedSource);
        for (auto* d : {&tickedPitch, &tickedLevel, &skippedPitch, &skippedLevel})
            d->setSampleRate (44100.0);
        // The oscillator section's two: steps at 6 Hz and 2 Hz, so that both
        // step on every third step of the first.
        tickedPitch.setParameters (0.6f, 6.0f, 6.0f);
        skippedPitch.setParameters (0.6f, 6.0f, 6.0f);
        tickedLevel.setParameters (0.3f, 0.5f, 2.0f);
        skippedLevel.setParameters (0.3f, 0.5f, 2.0f);

        for (size_t p = 0; p < c.pieces.size(); ++p)
        {
            if (c.laterHz > 0.0f && p == c.pieces.size() / 2)
            {
                tickedPitch.setParameters (0.6f, 6.0f, c.laterHz);
                skippedPitch.setParameters (0.6f, 6.0f, c.laterHz);
            }
            for (int i = 0; i < c.pieces[p]; ++i)
            {
                tickedPitch.tick();
                tickedLevel.tick();
            }
            DriftGenerator::skipTogether (skippedPitch, skippedLevel, c.pieces[p]);
            ASSERT_EQ (skippedPitch.getWalk(), tickedPitch.getWalk()) << c.name << ", piece " << p;
            ASSERT_EQ (skippedLevel.getWalk(), tickedLevel.getWalk()) << c.name << ", piece " << p;
            ASSERT_EQ (skippedPitch.ticksUntilStep(), tickedPitch.ticksUntilStep()) << c.name << ", piece " << p;
        }
        EXPECT_NE (tickedPitch.getWalk(), 0.0f) << c.name;
        EXPECT_EQ (skippedSource.nextInt(), tickedSource.nextInt()) << c.name;
    }
}

TEST (GaussianSource, ValuesAreStandardNormal)
{
    juce::Random random (11);
    GaussianSource gaussian (random);
    const int n = 40000;
    double sum = 0.0, squares = 0.0;
    int beyondTwo = 0;
    for (int i = 0; i < n; ++i)
    {
        const double g = gaussian.next();
        sum += g;
        squares += g * g;
        beyondTwo += std::abs (g) > 2.0 ? 1 : 0;
    }
    EXPECT_NEAR (sum / n, 0.0, 0.03);
    EXPECT_NEAR (squares / n, 1.0, 0.04);
    EXPECT_NEAR (beyondTwo / static_cast<double> (n), 0.0455, 0.006); // two-sided tail beyond 2 sigma
}
