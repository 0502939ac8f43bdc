#include "gui/editor/displays/StaticNoiseScope.h"

#include "DisplayTestSupport.h"
#include "gui/editor/displays/DisplayColours.h"
#include "support/gui/RepaintCounter.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// The bin whose frequency lies nearest f.
int binNear (float f)
{
    int best = 0;
    for (int i = 1; i < StaticNoiseScope::numBins; ++i)
        if (std::abs (std::log (StaticNoiseScope::binFrequency (i) / f)) <
            std::abs (std::log (StaticNoiseScope::binFrequency (best) / f)))
            best = i;
    return best;
}

// The bin's level averaged over many ticks once it has settled.
float settledMean (StaticNoiseScope& scope, int bin)
{
    for (int tick = 0; tick < 100; ++tick)
        scope.updateBins();
    double sum = 0.0;
    constexpr int ticks = 600;
    for (int tick = 0; tick < ticks; ++tick)
    {
        scope.updateBins();
        sum += scope.bins[(size_t)bin];
    }
    return (float)(sum / ticks);
}
} // namespace

TEST (StaticNoiseScope, BinsSpreadFrom20HzTo20kHzCrowdingUpwards)
{
    EXPECT_FLOAT_EQ (StaticNoiseScope::binFrequency (0), 20.0f);
    EXPECT_NEAR (StaticNoiseScope::binFrequency (StaticNoiseScope::numBins - 1), 20000.0f, 0.5f);
    // Half-way along is the square root of a half of three decades up: above 600 Hz.
    EXPECT_NEAR (StaticNoiseScope::binFrequency (179 / 4), 20.0f * std::pow (10.0f, 3.0f * std::sqrt (44.0f / 179.0f)),
                 0.01f);
    for (int i = 1; i < StaticNoiseScope::numBins; ++i)
    {
        const float step = StaticNoiseScope::binFrequency (i) / StaticNoiseScope::binFrequency (i - 1);
        EXPECT_GT (step, 1.0f);
        if (i > 1)
        {
            EXPECT_LT (step, StaticNoiseScope::binFrequency (i - 1) / StaticNoiseScope::binFrequency (i - 2))
                << "the steps shrink upwards";
        }
    }
}

// What the bins settle at, on average, for each type through the filters:
// the jitter averages out (fray's crackle lifts it by 0.06 x 0.6 x 12 dB).
// The cut-offs are given as multiples of the bin's frequency, 0 for a filter
// far out of the way.
TEST (StaticNoiseScope, BinsSettleOnTheTiltThroughTheFilters)
{
    struct Case
    {
        const char* what;
        int type;
        float lowPass, highPass, level, at;
        float expectedDb; // for white and fray; pink and ether follow the bin's frequency
    };
    const Case cases[] = {
        {"white, open", 0, 0.0f, 0.0f, 1.0f, 1000.0f, 0.0f},
        {"white, half level", 0, 0.0f, 0.0f, 0.5f, 1000.0f, -6.02f},
        {"white at the low-pass cut-off", 0, 1.0f, 0.0f, 1.0f, 1000.0f, -3.01f},
        {"white a decade above the low-pass", 0, 0.1f, 0.0f, 1.0f, 2000.0f, -40.0f},
        {"white a decade below the high-pass", 0, 0.0f, 10.0f, 1.0f, 200.0f, -40.0f},
        {"white at the high-pass cut-off", 0, 0.0f, 1.0f, 1.0f, 200.0f, -3.01f},
        {"pink", 1, 0.0f, 0.0f, 1.0f, 320.0f, 0.0f},
        {"ether", 2, 0.0f, 0.0f, 1.0f, 200.0f, 0.0f},
        {"fray at its hump", 3, 0.0f, 0.0f, 1.0f, 400.0f, 0.0f + 0.43f},
        {"fray below the humps", 3, 0.0f, 0.0f, 1.0f, 20.0f, 20.0f * std::log10 (0.65f) + 0.43f},
    };
    for (const auto& c : cases)
    {
        StaticNoiseScope scope;
        scope.random.setSeed (3);
        const int bin = binNear (c.at);
        const float f = StaticNoiseScope::binFrequency (bin);
        scope.noiseType = c.type;
        scope.level = c.level;
        scope.lowPassQ = scope.highPassQ = 0.70710678f;
        scope.lowPassCutoff = c.lowPass == 0.0f ? 1.0e7f : f * c.lowPass;
        scope.highPassCutoff = c.highPass == 0.0f ? 0.001f : f * c.highPass;
        float expected = c.expectedDb;
        if (c.type == 1)
            expected = 10.0f * std::log10 (20.0f / f);
        if (c.type == 2)
            expected = 20.0f * std::log10 (20.0f / f);
        EXPECT_NEAR (settledMean (scope, bin), expected, 0.6f) << c.what << " at " << f << " Hz";
    }
}

TEST (StaticNoiseScope, BinsStayBetweenTheFloorAndTheCeiling)
{
    StaticNoiseScope scope;
    scope.random.setSeed (9);
    scope.noiseType = 3;
    scope.level = 1.0f;
    scope.lowPassQ = 9.0f; // a resonant peak far above the ceiling
    scope.lowPassCutoff = 2000.0f;
    scope.highPassCutoff = 20000.0f;
    for (int tick = 0; tick < 200; ++tick)
    {
        scope.updateBins();
        for (const float b : scope.bins)
        {
            ASSERT_GE (b, StaticNoiseScope::floorDb);
            ASSERT_LE (b, StaticNoiseScope::ceilingDb);
        }
    }
}

TEST (StaticNoiseScope, AFixedSeedRepeatsTheBins)
{
    const auto run = [] (juce::int64 seed)
    {
        StaticNoiseScope scope;
        scope.random.setSeed (seed);
        scope.noiseType = 3;
        for (int tick = 0; tick < 10; ++tick)
            scope.updateBins();
        return scope.bins;
    };
    EXPECT_EQ (run (42), run (42));
    EXPECT_NE (run (42), run (43));
}

// Each type's caption and colour, checked in the picture: with the spectrum
// off only the caption is drawn (its colour at 0.6 over a white glow at
// 0.1); with it on, the area under the curve is the colour at 0.4 over the
// black shade at 0.3.
TEST (StaticNoiseScope, CaptionsAndColoursOfTheFourTypes)
{
    ScopedEditorFont font;
    struct Case
    {
        int type;
        const char* caption;
        juce::uint32 colour;
    };
    const Case cases[] = {
        {0, "WHITE", 0xffffffff},
        {1, "PINK", 0xffffc0cb},
        {2, "ETHER", 0xff90ee90},
        {3, "FRAY", 0xffff0000},
    };
    const juce::Colour shade (0x4c000000), glow (0x1affffff);
    for (const auto& c : cases)
    {
        const juce::Colour colour (c.colour);
        EXPECT_STREQ (StaticNoiseScope::styleFor (c.type).caption, c.caption);
        EXPECT_EQ (StaticNoiseScope::styleFor (c.type).colour, colour);

        StaticNoiseScope scope;
        scope.random.setSeed (1);
        scope.noiseType = c.type;
        scope.level = 0.0f;
        const auto silent = ComponentImage::render (scope, 374, 98);
        const juce::Rectangle<int> captionBox (130, 37, 150, 24);
        EXPECT_GT (countPixels (silent, captionBox, over (colour.withAlpha (0.6f), glow), 6), 20) << c.caption;
        // The caption's letters stand taller than its box, but not wider.
        EXPECT_EQ (countPixels (silent, {0, 0, 125, 90}, juce::Colours::transparentBlack, 0), 125 * 90)
            << "nothing but the caption and the base line without a spectrum";
        EXPECT_GT (countPixels (silent, {0, 93, 125, 1}, DisplayColours::baseLine, 1), 120);

        scope.level = 1.0f;
        for (int tick = 0; tick < 30; ++tick)
            scope.updateBins();
        const auto sounding = ComponentImage::render (scope, 374, 98);
        // Just above the base line (at 93) near the left, below every curve.
        EXPECT_TRUE (ComponentImage::pixelIs (sounding, {20, 90}, over (colour.withAlpha (0.4f), shade), 3))
            << c.caption;
        EXPECT_TRUE (ComponentImage::pixelIs (sounding, {20, 2}, shade, 1)) << "above the curve only the shade";
    }
}

TEST (StaticNoiseScope, RepaintsWhenThePictureMoves)
{
    StaticNoiseScope scope;
    scope.setBounds (0, 0, 187, 49);
    scope.setVisible (true);
    auto& repaints = RepaintCounter::installOn (scope);
    scope.level = 0.0f;
    scope.timerCallback(); // the first picture
    repaints.reset();
    for (int tick = 0; tick < 20; ++tick)
        scope.timerCallback();
    EXPECT_EQ (repaints.count(), 0) << "silent: only the caption, which stands still";
    scope.noiseType = 2;
    scope.timerCallback();
    EXPECT_EQ (repaints.count(), 1) << "a new caption";
    repaints.reset();
    scope.level = 1.0f;
    for (int tick = 0; tick < 20; ++tick)
        scope.timerCallback();
    EXPECT_EQ (repaints.count(), 20) << "a sounding spectrum moves on every tick";
}
