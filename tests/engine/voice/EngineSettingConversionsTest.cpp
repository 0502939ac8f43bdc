/*
 * Checks the stateless conversions from user-facing settings to the values and codes the engine
 * takes: resonance to Q, choice indexes to engine codes, decibels, pan and semitones to factors,
 * and LFO wave choices to flags. Inputs beyond a table's ends are tested too.
 */
#include "engine/voice/EngineSettingConversions.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
using C = EngineSettingConversions;

TEST (EngineSettingConversions, ResonanceFollowsTheElevenPointCurve)
{
    struct Case
    {
        float resonance, q;
    };
    // Values between points are interpolated: 0.25 gives 0.5 and 0.3 gives 0.7. Inputs outside 0
    // to 1 clamp to the end values, and NaN must land on the lowest Q.
    const Case cases[] = {{-1.0f, 0.1f}, {0.0f, 0.1f},   {0.1f, 0.2f}, {0.25f, 0.5f}, {0.3f, 0.7f}, {0.45f, 1.25f},
                          {0.6f, 2.5f},  {0.95f, 3.85f}, {1.0f, 4.0f}, {2.0f, 4.0f},  {NAN, 0.1f}};
    for (const auto& c : cases)
        EXPECT_NEAR (C::filterResonance (c.resonance), c.q, 1e-5f) << c.resonance;
}

TEST (EngineSettingConversions, ChoiceCodes)
{
    struct Case
    {
        int (*fn) (int);
        int in, out;
    };
    // Lambdas without captures convert to plain function pointers, so one table can hold all three
    // conversions; the casts give them a common int result.
    auto filter = [] (int t) { return static_cast<int> (C::filterTypeCode (t)); };
    auto noise = [] (int t) { return static_cast<int> (C::noiseTypeCode (t)); };
    auto range = [] (int t) { return static_cast<int> (C::oscillatorRangeCode (t)); };
    const Case cases[] = {{filter, 0, 10}, {filter, 1, 9}, {filter, 2, 11}, {filter, 3, 13},
                          {filter, 4, 12}, {noise, 0, 7},  {noise, 1, 8},   {noise, 2, 9},
                          {noise, 3, 11},  {noise, 4, 10}, {range, 0, 6},   {range, 1, 7},
                          {range, 2, 9},   {range, 3, 11}, {range, 4, 13},  {range, 5, 15}};
    for (const auto& c : cases)
        EXPECT_EQ (c.fn (c.in), c.out) << c.in;
    // Out-of-range choices stay inside the tables.
    EXPECT_EQ (C::filterTypeCode (9), 12);
    EXPECT_EQ (C::noiseTypeCode (-2), 7);
    EXPECT_EQ (C::oscillatorRangeCode (17), 15);
}

TEST (EngineSettingConversions, LevelsPansAndTuning)
{
    EXPECT_FLOAT_EQ (C::oscillatorLevel (0.0f), 1.0f);
    EXPECT_NEAR (C::oscillatorLevel (-6.0f), 0.501187f, 1e-5f);
    EXPECT_FLOAT_EQ (C::oscillatorLevel (6.0f), 1.0f); // never above unity
    // Noise may exceed unity, unlike the oscillator level: 10^(6/20) is about 1.995.
    EXPECT_NEAR (C::noiseLevel (6.0f), 1.995262f, 1e-5f);
    EXPECT_NEAR (C::noiseLevel (-20.0f), 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ (C::panGain (0, -1.0f), 1.0f);
    EXPECT_FLOAT_EQ (C::panGain (1, -1.0f), 0.0f);
    // The two sides always sum to 1: pan 0.5 gives (1 - 0.5) / 2 = 0.25 and (1 + 0.5) / 2 = 0.75.
    EXPECT_FLOAT_EQ (C::panGain (0, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ (C::panGain (1, 0.5f), 0.75f);
    EXPECT_NEAR (C::semitonesToRatio (12.0f), 2.0f, 1e-6f);
    EXPECT_NEAR (C::semitonesToRatio (-1.0f), 1.0f / 1.059463094f, 1e-6f);
}

TEST (EngineSettingConversions, LfoWavesRaiseOneFlagEach)
{
    // Indexed by wave; none of the four raises flag 2 or 3.
    const int flagOfWave[] = {1, 0, 4, 5};
    for (int wave = 0; wave < 4; ++wave)
    {
        const auto flags = C::lfoWaveFlags (wave);
        // Must be an ASSERT, because the loop below dereferences the optional.
        ASSERT_TRUE (flags.has_value());
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ ((*flags)[static_cast<size_t> (i)], i == flagOfWave[wave] ? 1 : 0) << wave << " " << i;
    }
    EXPECT_FALSE (C::lfoWaveFlags (4).has_value());
    EXPECT_FALSE (C::lfoWaveFlags (-1).has_value());
}
} // namespace
