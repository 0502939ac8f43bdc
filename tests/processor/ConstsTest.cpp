#include "processor/Consts.h"

#include "processor/ParameterTexts.h"

#include <gtest/gtest.h>

TEST (Consts, DivisionTablesHaveOneRateForEveryName)
{
    EXPECT_EQ (Consts::arpSyncDivisions.size(), 21);
    EXPECT_EQ (Consts::lfoSyncDivisions.size(), 30);
    EXPECT_EQ ((int)Consts::arpSyncBeats.size(), Consts::arpSyncDivisions.size());
    EXPECT_EQ ((int)Consts::lfoSyncBeats.size(), Consts::lfoSyncDivisions.size());
}

TEST (Consts, SameDurationInTheTwoSignConventions)
{
    // "1/4D" is -1.5 beats per step for the arpeggiator, 2/3 cycles per beat for the LFOs.
    EXPECT_EQ (Consts::arpSyncBeats[(size_t)Consts::arpSyncDivisions.indexOf ("1/4D")], -1.5f);
    EXPECT_EQ (Consts::lfoSyncBeats[(size_t)Consts::lfoSyncDivisions.indexOf ("1/4D")], 2.0f / 3.0f);
    EXPECT_EQ (Consts::arpSyncBeats[8], 1.3333334f); // 4/3 as its nearest float
}

TEST (Consts, ArpListIsSortedByLengthTheLfoListIsNot)
{
    // Duration of one step or cycle in beats, whichever sign convention.
    auto beats = [] (float rate) { return rate < 0.0f ? -rate : 1.0f / rate; };

    for (size_t i = 1; i < Consts::arpSyncBeats.size(); ++i)
        EXPECT_GT (beats (Consts::arpSyncBeats[i - 1]), beats (Consts::arpSyncBeats[i])) << i;

    EXPECT_EQ (Consts::lfoSyncDivisions[0], "8");
    EXPECT_EQ (Consts::lfoSyncDivisions[1], "8D");
    EXPECT_LT (beats (Consts::lfoSyncBeats[0]), beats (Consts::lfoSyncBeats[1])); // 32 beats, then 48
}

TEST (Consts, DivisionIndexSpansTheWholeListOverTheRange)
{
    // The formulas use one less than the counts: the range ends hit the first and last names.
    EXPECT_EQ (ParameterTexts::arpDivisionIndex (0.1f), 0);
    EXPECT_EQ (ParameterTexts::arpDivisionIndex (12.0f), 20);
    EXPECT_EQ (ParameterTexts::arpDivisionIndex (11.99f), 19);
    EXPECT_EQ (ParameterTexts::lfoDivisionIndex (0.01f), 0);
    EXPECT_EQ (ParameterTexts::lfoDivisionIndex (30.0f), 29);
    EXPECT_EQ (ParameterTexts::lfoDivisionIndex (29.99f), 28);
}

TEST (Consts, ModulationKeysAreIdentifierFriendly)
{
    ASSERT_EQ (Consts::modSourceNames.size(), 13);
    ASSERT_EQ (Consts::modTargetNames.size(), 44);

    for (const auto& key : Consts::modSourceNames)
        EXPECT_TRUE (key.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")) << key;

    for (const auto& key : Consts::modTargetNames)
    {
        EXPECT_FALSE (key.contains ("_")) << key;
        EXPECT_FALSE (key.contains ("  ")) << key;
        EXPECT_EQ (key, key.trim()) << key;
    }
}
