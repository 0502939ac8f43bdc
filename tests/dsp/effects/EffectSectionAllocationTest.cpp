/*
 * Checks that EffectSection takes its memory in the first preparation or in an explicit
 * reservation, and none while it is re-prepared or run afterwards. Each test sets the effect up
 * first and creates the AllocationCounter after that, so the set-up stays out of the count.
 */
#include "dsp/effects/EffectSection.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
void processSomeBlocks (EffectSection& effect, juce::AudioBuffer<double>& block)
{
    for (int b = 0; b < 4; ++b)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (c, i, 0.3 * std::sin (0.01 * (i + b * block.getNumSamples())));
        effect.process (block);
    }
}
} // namespace

TEST (OutputEffectAllocation, RateChangesAfterTheFirstPreparationAllocateNothing)
{
    for (double hostRate : {44100.0, 48000.0, 96000.0, 192000.0, 384000.0})
    {
        SCOPED_TRACE (hostRate);
        EffectSection effect;
        effect.prepare ({hostRate, 512, 2});
        effect.setPlateAmount (100.0f);
        // Larger than any block the effect was prepared for: it still must not allocate.
        juce::AudioBuffer<double> block (2, 4 * 2048);
        juce::AudioBuffer<double> monoBlock (1, 600);

        // Created after both buffers, whose own memory would otherwise be counted.
        AllocationCounter counter;
        // The factors fall and rise again, so a rate is also re-entered after a lower one. At
        // 384000 Hz the highest is 1536000 Hz.
        for (int factor : {4, 2, 1, 4, 1, 2})
        {
            const auto f = static_cast<juce::uint32> (factor);
            effect.prepare ({hostRate * factor, 512 * f, 2});
            effect.setPlateAmount (static_cast<float> (25 * factor));
            processSomeBlocks (effect, block);
            processSomeBlocks (effect, monoBlock);
        }
        EXPECT_EQ (counter.getCount(), 0);
    }
}

TEST (OutputEffectAllocation, ARateBeyondEverythingReservedDoesAllocate)
{
    // Shows that the counter sees the effect's allocations at all.
    EffectSection effect;
    effect.prepare ({44100.0, 512, 2});
    AllocationCounter counter;
    // 352800 Hz, twice the fourfold rate that the first test reaches from 44100 Hz without
    // allocating.
    effect.prepare ({44100.0 * 8, 512, 2});
    EXPECT_GT (counter.getCount(), 0);
}

TEST (OutputEffectAllocation, AnExplicitReservationCoversALaterPreparation)
{
    EffectSection effect;
    effect.reserve (384000.0 * 4);
    AllocationCounter counter;
    effect.prepare ({384000.0 * 4, 2048, 2});
    EXPECT_EQ (counter.getCount(), 0);
}
